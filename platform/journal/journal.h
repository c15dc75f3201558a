// The journal: the one place the kit's answers pass through on their way to the game. Off, it
// hands them on; recording, it also writes them to a file frame by frame; replaying, it gives the
// game the recorded answers instead, so a game plays again exactly, over any kit. Time is not
// journaled: the game counts in frames and reads the clock only to pace them. Nor are the pauses
// while the window is in the background: the game never learns of them, only of the answers that
// follow, which are journaled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/journal/journalFormat.h"

namespace journal {

// Exit statuses of a replay: a recording that does not match the game (a check of its state or
// score, or the answers the game asks for); one that cannot be read or is damaged; a replay
// that ran out of memory (under a board's limit, say), which zuvelo-replay says apart from a
// crash.
constexpr int statusMismatch = 1;
constexpr int statusBadRecording = 2;
constexpr int statusOutOfMemory = 3;

// Prepares a recording to path. The file is made only at the end of the game's first frame, and
// only as a new regular file: nothing that exists is ever replaced. False, with error set to one
// line, when something is already at path or its folder cannot be written. program names the
// program in later messages.
bool startRecording(const char* program, const char* path, std::string& error);
// Reads and checks a whole recording before anything plays. False, with error set to one line,
// when it cannot be read, is damaged or holds an answer no kit gives: nothing was changed.
bool startReplay(const char* program, const char* path, std::string& error);
// The same for a recording already in memory; name stands for its file in every message.
bool startReplayOf(const char* program, const char* name, std::string bytes, std::string& error);
// What the replay's header and end say; empty facts when not replaying.
const recordingFacts& replayFacts();

// Ends a recording (writing its end) or a replay and drops the frame hook; the kit's answers
// are handed on again.
void stop();

// Called after the kit's PumpWindowMessages at each frame's end, for tests and tools that act
// between frames (a script feeding the real kit). Empty: none.
void setFrameHook(std::function<void()> hook);

// How a replay that has to stop ends the program (its recording ran out, or differs from the
// game), once its line is said: by default std::exit with the status (0, or statusMismatch). A
// harness that plays many recordings in one process gives its own, which notes the status and
// returns; the replay then ends as a real Escape ends it, the kit answering from then on, so the
// game runs on until the harness has it quit. Kept across stop(); null puts the default back.
void setReplayStop(void (*stopped)(int status));

// True from the start of a replay to the end of the program, even after a real Escape or a
// closed window ended it early.
bool replaying();

// The next game plays this seed instead of a fresh one (once; a replay keeps its recording's):
// how a client plays the seed a board issued.
void useSeed(std::uint32_t seed);
// The seed for the game's generator: fresh when off (or the one given to useSeed; written to the
// recording when recording), the recorded one when replaying.
unsigned seed(unsigned fresh);
// The world board's answer to "which seed does this round play?", asked as the player starts a
// round: not yet (pending; ask again next frame), none (the round plays unranked on the seed it
// has), or the seed to reseed the generator with.
enum class roundSeedState { none, pending, seed };
struct roundSeedAnswer {
    roundSeedState state = roundSeedState::none;
    std::uint32_t seed = 0;
};
// Where roundSeed() asks when off or recording: the client's, which starts its request at the
// first call and polls it at the later ones. Empty: no board, and always none. Setting one (even
// the same) starts afresh: the next round may be given a seed again.
void setRoundSeedSource(std::function<roundSeedAnswer()> source);
// The answer for this frame: the source's (pending and seed recorded, none not, so a game for no
// board records nothing of it), or the recorded one in a replay, none when the recording holds
// none here. Once a seed was given or a game ended, none: a run plays one ranked round, its first.
roundSeedAnswer roundSeed();

// The game's check of its own state: recorded, or held to the recording's in a replay, where a
// difference ends the program with one line naming the frame and the part, and statusMismatch.
void checkState(const gameState& state);
// A game ran out its time with this score: said on stdout when recording or replaying, recorded,
// and in a replay held to the recorded score as checkState does.
void gameOver(int score);
// The program's last frame has passed: in a replay, a recording that goes on further does not
// match the game.
void programEnded();

// The high-score table as the game reads it: from readFile, or the recorded one in a replay.
void answerTable(int table[5], void (*readFile)(int table[5]));

// The kit's answers that decide what happens in the game, in place of the platform.h operations
// of the same names.
int QueryMousePos(int* x, int* y);
int QueryMouseButtons();
int KeyIsDown(int code);
int PumpWindowMessages();
int SoundIsPlaying(int sound);
int MusicIsPlaying();
int QueryImageSize(int image, int* w, int* h);

}  // namespace journal
