// When a MIDI piece ends for the listener: at its last note plus a short release. SDL_mixer
// counts a piece as playing through the synthesizer's tail, seconds of silence after it.
#pragma once

#include <string>

namespace sdlkit {

// Seconds from the start of a standard MIDI file (its bytes) to the end of its last note (a note
// never ended lasts to the end of its track); the end of its longest track when it has no
// notes; -1 when the bytes are not a MIDI file. Never more than longestPieceSeconds: a crafted
// file's ticks and tempos may claim an end past what any count of mixed frames holds.
double midiLastNoteSeconds(const std::string& bytes);
constexpr double longestPieceSeconds = 24.0 * 60 * 60;

// After the mixer opens: starts the mixer's own clock, which counts the frames it has mixed.
void startPieceClock();
// A piece has just started playing from the file at path: a MIDI piece is given its end.
void pieceStarted(const std::string& path);
// Once its last note has sounded, fades the piece out over the release, after which the mixer
// counts it as ended. Called while the game asks whether music is playing.
void endPieceAfterItsLastNote();
// Seconds of the current piece mixed so far, by the mixer's clock.
double pieceSecondsMixed();

}  // namespace sdlkit
