// The game thread asks for a larger share of a busy machine as far as it is allowed, never
// lowers its own priority and goes on quietly when refused.
#include "platform/sdl/threadPriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sdl_tests {
namespace {

constexpr uid_t nobody = 65534;

struct priorityCase {
    const char* what;
    int startNice;     // set before, while still allowed to
    rlim_t niceLimit;  // RLIMIT_NICE then: 20 - the lowest nice allowed
    bool asNobody;     // without the right to any nice value (needs root to arrange)
    int expected;
};

// The nice value the thread has after raiseThreadPriority, in a child process so that nothing
// here changes the test program; -100 when the case could not be arranged.
int niceAfter(const priorityCase& c) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{c.niceLimit, c.niceLimit};
        const bool arranged = setpriority(PRIO_PROCESS, 0, c.startNice) == 0 &&
                              setrlimit(RLIMIT_NICE, &limit) == 0 &&
                              (!c.asNobody || (setgid(nobody) == 0 && setuid(nobody) == 0));
        _exit(arranged ? sdlkit::raiseThreadPriority() + 20 : 200);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 201;
    return code >= 200 ? -100 : code - 20;
}

TEST(threadPriority, GoesAsFarAsAllowedAndNeverBack) {
    const bool root = geteuid() == 0;
    const priorityCase cases[] = {
        {"refused outright: unchanged", 0, 0, root, 0},
        {"a limit allows part of the way", 0, 25, root, -5},
        {"a limit allows more than asked", 0, 35, root, sdlkit::gameNice},
        {"with the right to it", 0, 0, false, root ? sdlkit::gameNice : 0},
        {"already higher: kept", -15, 0, false, -15},
        {"started lower: raised", 5, 0, false, root ? sdlkit::gameNice : 5},
    };
    for (const priorityCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int nice = niceAfter(c);
        if (nice == -100) {
            continue;  // this user may not arrange the case (a negative nice, a higher limit)
        }
        EXPECT_EQ(nice, c.expected);
    }
}

}  // namespace
}  // namespace sdl_tests
