// Raising the game thread's priority as far as the system lets a program do by itself.
#include "platform/sdl/threadPriority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace sdlkit {

namespace {

// getpriority may rightly answer -1, so errors are told apart through errno.
bool currentNice(int& nice) {
    errno = 0;
    nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0;
}

}  // namespace

int raiseThreadPriority() {
    int before = 0;
    if (!currentNice(before)) {
        return 0;
    }
    if (before <= gameNice) {
        return before;
    }
    // On Linux PRIO_PROCESS with 0 is the calling thread alone: the sound threads keep theirs.
    if (setpriority(PRIO_PROCESS, 0, gameNice) == 0) {
        return gameNice;
    }
    // Without the right to any nice value, RLIMIT_NICE (20 - nice) may still allow some.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const int allowed = 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
        const int wanted = std::max(allowed, gameNice);
        if (wanted < before && setpriority(PRIO_PROCESS, 0, wanted) == 0) {
            return wanted;
        }
    }
    return before;
}

}  // namespace sdlkit
