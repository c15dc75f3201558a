// The journal: the one place the kit's answers pass through on their way to the game. Off, it
// hands them on; recording, it also writes them to a file frame by frame; replaying, it gives the
// game the recorded answers instead, so a game plays again exactly, over any kit. Time is not
// journaled: the game counts in frames and reads the clock only to pace them. Nor are the pauses
// while the window is in the background: the game never learns of them, only of the answers that
// follow, which are journaled.
#pragma once

#include <functional>
#include <string>

namespace journal {

// Starts writing a recording to path (created or emptied). False, with error set, when the file
// cannot be made. program names the program in later messages.
bool startRecording(const char* program, const char* path, std::string& error);
// Reads and checks a whole recording before anything plays. False, with error set to one line,
// when it cannot be read or is damaged: nothing was changed.
bool startReplay(const char* program, const char* path, std::string& error);

// Ends a recording (writing its end) or a replay and drops the frame hook; the kit's answers
// are handed on again.
void stop();

// Called after the kit's PumpWindowMessages at each frame's end, for tests and tools that act
// between frames (a script feeding the real kit). Empty: none.
void setFrameHook(std::function<void()> hook);

// True from the start of a replay to the end of the program, even after a real Escape or a
// closed window ended it early.
bool replaying();

// The seed for srand: fresh when off (and written to the recording when recording), the
// recorded one when replaying.
unsigned seed(unsigned fresh);
// A game ran out its time with this score: said on stdout when recording or replaying.
void gameOver(int score);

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
