// Replays a recording in a child process of the headless build (zuvelo-replay), under limits
// on CPU time, memory and wall time, and turns what it says into a verdict. A hostile recording
// costs at most one child's limits; nothing it does reaches the board. Only the replay's own
// verdict and the limits the board set refuse a game; a check the board itself failed says so,
// for the caller to try again.
#pragma once

#include <string>

namespace board {

struct checkLimits {
    std::string program;  // zuvelo-replay, or a program that answers as it does
    int seconds = 20;     // wall time; the CPU time limit is the same
    long memoryMb = 512;  // address space; 0 for none (sanitizer builds reserve terabytes)
};

struct checkVerdict {
    bool accepted = false;
    int score = 0;
    std::string reason;  // one line, when refused; naming no path of the board's machine
    // The board failed the check, not the recording (its child killed from outside, a child
    // that would not start, a board too busy to give it its time): reason is for the log, and
    // the game must be checked again.
    bool boardFault = false;
};

// expectedScore < 0 takes any score; else the replay must reach exactly that one.
checkVerdict checkRecording(const std::string& recording, const checkLimits& limits,
                            int expectedScore = -1);

}  // namespace board
