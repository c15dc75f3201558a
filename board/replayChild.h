// The replay's child process, holding nothing of the board's: its recording in sealed memory on
// its standard input, two pipes for what it says, an empty environment, no other descriptor, no
// network where the kernel allows, and the board's limits. It dies with its board.
#pragma once

#include <sys/types.h>

#include <string>

#include "board/checker.h"

namespace board {

// The name the replay is given for its recording: its standard input.
constexpr const char* recordingInput = "/dev/stdin";

class replayChild {
  public:
    // Starts the replay of recording; when it cannot, pid is -1 and fault says why (a fault of
    // the board's, never the recording's), every descriptor closed.
    replayChild(const std::string& recording, const checkLimits& limits);
    ~replayChild();  // closes the pipes; reaping the child is the caller's
    replayChild(const replayChild&) = delete;
    replayChild& operator=(const replayChild&) = delete;

    pid_t pid = -1;  // also its process group
    int out = -1;    // the read ends of its standard output and error
    int err = -1;
    std::string fault;
};

}  // namespace board
