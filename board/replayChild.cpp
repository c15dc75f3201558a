// Starting the replay's child: everything it is given is made before the fork, as between fork
// and exec only async-signal-safe calls may run; what fails there is reported on a pipe that
// closes by itself when the exec succeeds.
#include "board/replayChild.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace board {
namespace {

// The board's environment is not the replay's (PGPASSWORD, say): it passes on only the options
// of the sanitizers a test build runs under, when they are set.
constexpr const char* passedVariables[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS",
                                           "TSAN_OPTIONS", "MSAN_OPTIONS"};

// In the child: 0 the recording, 1 and 2 the pipes, 3 the report of a failed start.
constexpr int reportFd = 3;
// Where the child's descriptors are parked before they take their places, above any of those.
constexpr int parkedFds = 10;

enum class startStep : int { descriptors, limits, exec };
struct startReport {
    startStep step;
    int error;
};

class descriptor {
  public:
    descriptor() = default;
    explicit descriptor(int fd) : fd(fd) {}
    ~descriptor() { reset(); }
    descriptor(descriptor&& other) noexcept : fd(other.release()) {}
    descriptor& operator=(descriptor&& other) noexcept {
        reset();
        fd = other.release();
        return *this;
    }
    int get() const { return fd; }
    int release() { return std::exchange(fd, -1); }
    void reset() {
        if (fd >= 0) {
            close(std::exchange(fd, -1));
        }
    }

  private:
    int fd = -1;
};

struct pipeEnds {
    descriptor read, write;
    bool open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        read = descriptor(ends[0]);
        write = descriptor(ends[1]);
        return true;
    }
};

// What the child is given, made before the fork.
struct childPlan {
    std::vector<std::string> words;
    std::vector<char*> argv, envp;
    pid_t board = getpid();
    rlim_t cpuSeconds = 0;
    rlim_t memoryBytes = 0;  // 0: none
    int input = -1, out = -1, err = -1, report = -1;
};

std::vector<char*> pointers(std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::vector<char*> out;
    for (std::size_t i = from; i < to; ++i) {
        out.push_back(words[i].data());
    }
    out.push_back(nullptr);
    return out;
}

void plan(childPlan& p, const checkLimits& limits) {
    p.words = {limits.program, recordingInput};
    for (const char* name : passedVariables) {
        if (const char* value = std::getenv(name)) {
            p.words.push_back(std::string(name) + "=" + value);
        }
    }
    p.argv = pointers(p.words, 0, 2);
    p.envp = pointers(p.words, 2, p.words.size());
    p.cpuSeconds = static_cast<rlim_t>(limits.seconds);
    p.memoryBytes = limits.memoryMb > 0 ? static_cast<rlim_t>(limits.memoryMb) << 20 : 0;
}

std::string errorText(const std::string& what, int error = errno) {
    return what + ": " + std::strerror(error);
}

// The recording in sealed memory: no file of it anywhere to outlive the check.
descriptor recordingInMemory(const std::string& bytes, std::string& fault) {
    descriptor fd(memfd_create("zuvelo-recording", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd.get() < 0) {
        fault = errorText("cannot hold the recording in memory");
        return fd;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fault = errorText("cannot hold the recording in memory", n < 0 ? errno : ENOSPC);
            fd.reset();
            return fd;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL)) {
        fault = errorText("cannot seal the recording");
        fd.reset();
    }
    return fd;
}

[[noreturn]] void failStart(int report, startStep step) {
    const startReport r{step, errno};
    [[maybe_unused]] const ssize_t n = write(report, &r, sizeof r);
    _exit(127);
}

bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    return setrlimit(resource, &r) == 0;
}

// The child's four descriptors in their places, and every other one closed: the board's
// sockets and database stay the board's.
void takePlaces(const childPlan& p) {
    const int parked[] = {
        fcntl(p.input, F_DUPFD_CLOEXEC, parkedFds), fcntl(p.out, F_DUPFD_CLOEXEC, parkedFds),
        fcntl(p.err, F_DUPFD_CLOEXEC, parkedFds), fcntl(p.report, F_DUPFD_CLOEXEC, parkedFds)};
    for (const int fd : parked) {
        if (fd < 0) {
            failStart(p.report, startStep::descriptors);
        }
    }
    if (dup3(parked[3], reportFd, O_CLOEXEC) < 0) {
        failStart(p.report, startStep::descriptors);
    }
    for (int place = 0; place < 3; ++place) {
        if (dup3(parked[place], place, 0) < 0) {
            failStart(reportFd, startStep::descriptors);
        }
    }
    if (close_range(reportFd + 1, ~0u, 0) != 0) {
        failStart(reportFd, startStep::descriptors);
    }
}

[[noreturn]] void becomeReplay(const childPlan& p) {
    setpgid(0, 0);
    // It dies with its board; a board that died before this line shows in the parent's pid.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != p.board) {
        _exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);  // the board ignores it; the replay need not
    takePlaces(p);
    // No network where the kernel gives a namespace of its own (to root, or through a user
    // namespace); else the replay, which opens no socket anyway, goes on without.
    if (unshare(CLONE_NEWNET) != 0) {
        unshare(CLONE_NEWUSER | CLONE_NEWNET);
    }
    // SIGXCPU at the CPU limit, SIGKILL a second later if it is ignored.
    if (!setLimit(RLIMIT_CPU, p.cpuSeconds, p.cpuSeconds + 1) ||
        (p.memoryBytes > 0 && !setLimit(RLIMIT_AS, p.memoryBytes, p.memoryBytes)) ||
        !setLimit(RLIMIT_FSIZE, 0, 0) || !setLimit(RLIMIT_CORE, 0, 0)) {
        failStart(reportFd, startStep::limits);
    }
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    execve(p.argv[0], p.argv.data(), p.envp.data());
    failStart(reportFd, startStep::exec);
}

// What the child reported before its exec; empty when the exec succeeded.
std::string readReport(int fd, const std::string& program) {
    startReport r{};
    ssize_t n;
    while ((n = read(fd, &r, sizeof r)) < 0 && errno == EINTR) {
    }
    if (n == 0) {
        return {};
    }
    if (n != static_cast<ssize_t>(sizeof r)) {
        return "the replay's child ended before it started the replay";
    }
    switch (r.step) {
        case startStep::descriptors:
            return errorText("cannot close the board's descriptors in the replay's child", r.error);
        case startStep::limits:
            return errorText("cannot set the replay's limits", r.error);
        default:
            return errorText("cannot run the replay program " + program, r.error);
    }
}

}  // namespace

replayChild::replayChild(const std::string& recording, const checkLimits& limits) {
    childPlan p;
    plan(p, limits);
    const descriptor input = recordingInMemory(recording, fault);
    pipeEnds outPipe, errPipe, reportPipe;
    if (input.get() < 0) {
        return;
    }
    if (!outPipe.open() || !errPipe.open() || !reportPipe.open()) {
        fault = errorText("cannot make the replay's pipes");
        return;
    }
    p.input = input.get();
    p.out = outPipe.write.get();
    p.err = errPipe.write.get();
    p.report = reportPipe.write.get();
    const pid_t child = fork();
    if (child == 0) {
        becomeReplay(p);
    }
    if (child < 0) {
        fault = errorText("cannot start the replay's child");
        return;
    }
    setpgid(child, child);  // as the child does: whichever runs first
    reportPipe.write.reset();
    fault = readReport(reportPipe.read.get(), limits.program);
    if (!fault.empty()) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    pid = child;
    out = outPipe.read.release();
    err = errPipe.read.release();
}

replayChild::~replayChild() {
    for (const int fd : {out, err}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

}  // namespace board
