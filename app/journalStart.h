// Starting a recording or a replay from the command line's choices, for every program of the game
// (the desktop game, zuvelo-replay and the page's program).
#pragma once

#include "platform/journal/journal.h"

using journal::statusBadRecording;  // a recording that cannot be made or played

// Starts recording to recordPath or replaying replayPath (either may be null; both is an error).
// -1 to go on; otherwise the exit status, after one line on stderr saying what is wrong.
int startJournal(const char* program, const char* recordPath, const char* replayPath);
