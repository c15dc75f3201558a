// Starting a recording or a replay: the one line of error and the status every program gives.
#include "app/journalStart.h"

#include <cstdio>
#include <string>

#include "platform/journal/journal.h"

int startJournal(const char* program, const char* recordPath, const char* replayPath) {
    std::string error;
    if (recordPath && replayPath) {
        error = "a game is either recorded or replayed, not both at once";
    } else if (recordPath) {
        journal::startRecording(program, recordPath, error);
    } else if (replayPath) {
        journal::startReplay(program, replayPath, error);
    }
    if (error.empty()) {
        return -1;
    }
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return statusBadRecording;
}
