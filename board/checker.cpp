// The replay's end made a verdict: its output, its exit, the limits it ran into, and whether
// the board or the recording is to blame when it ended early.
#include "board/checker.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "board/common.h"
#include "board/replayChild.h"
#include "platform/journal/journal.h"

namespace board {
namespace {

constexpr std::size_t mostOutput = 64 * 1024;  // more than a replay ever says
// A replay stopped at its wall time was kept from a processor for more than this share of it:
// the board was too busy, and its lateness proves nothing of the recording.
constexpr double mostWaitingShare = 0.25;

struct childEnd {
    bool timedOut = false;
    bool overloaded = false;  // at a wall-time stop: the board was too busy (see above)
    int status = 0;
    double cpuSeconds = 0;
    std::string out, err;
};

// How long the child waited for a processor while it could run, from the scheduler's count
// (/proc/PID/schedstat: time run, time waited, in ns); else whether the machine's load is over
// its processors.
bool keptWaiting(pid_t child, int seconds) {
    std::ifstream stats("/proc/" + std::to_string(child) + "/schedstat");
    double ranNs = 0, waitedNs = 0;
    if (stats >> ranNs >> waitedNs) {
        return waitedNs > mostWaitingShare * seconds * 1e9;
    }
    double load = 0;
    return getloadavg(&load, 1) == 1 && load > static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
}

// Reads both pipes until the child closes them or its wall time runs out.
bool readOutput(const replayChild& child, childEnd& end,
                std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    std::string* texts[2] = {&end.out, &end.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    fds[i].fd = -1;
                    --open;
                } else if (texts[i]->size() < mostOutput) {
                    texts[i]->append(buffer, static_cast<std::size_t>(n));
                }
            }
        }
    }
    return true;
}

// The child's end, within its wall time, then reaped with its CPU time.
childEnd collect(const replayChild& child, int seconds) {
    childEnd end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    end.timedOut = !readOutput(child, end, deadline);
    // The pipes can close before the child ends; it still gets no more than its wall time.
    // Waiting with WNOWAIT leaves it a zombie, keeping its process group for the kill below.
    siginfo_t info{};
    while (!end.timedOut) {
        info.si_pid = 0;
        const int rc = waitid(P_PID, child.pid, &info, WEXITED | WNOHANG | WNOWAIT);
        if ((rc == 0 && info.si_pid == child.pid) || (rc != 0 && errno != EINTR)) {
            break;
        }
        end.timedOut = std::chrono::steady_clock::now() >= deadline;
        usleep(10000);
    }
    if (end.timedOut) {
        end.overloaded = keptWaiting(child.pid, seconds);
    }
    kill(-child.pid, SIGKILL);  // with anything it started
    rusage usage{};
    while (wait4(child.pid, &end.status, 0, &usage) < 0 && errno == EINTR) {
    }
    end.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return end;
}

// The text with every word that starts as an absolute path in its place: a reason names no
// file of the board's machine.
std::string withoutPaths(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const bool wordStart = at == 0 || std::strchr(" (\"'=", text[at - 1]) != nullptr;
        if (text[at] == '/' && wordStart) {
            at = std::min(text.find_first_of(" \t\"'),;:", at), text.size());
            out += "(a file)";
        } else {
            out += text[at++];
        }
    }
    return out;
}

// The first line the replay said on its error output, as a player may read it.
std::string replayReason(const std::string& err) {
    std::string line = err.substr(0, err.find('\n'));
    for (const std::string& prefix :
         {std::string("zuvelo-replay: "), std::string(recordingInput) + ": "}) {
        if (line.starts_with(prefix)) {
            line.erase(0, prefix.size());
        }
    }
    return printable(line.empty() ? "no reason given" : withoutPaths(line));
}

checkVerdict refused(std::string reason) {
    return {.reason = std::move(reason)};
}

checkVerdict boardFailed(std::string reason) {
    return {.reason = std::move(reason), .boardFault = true};
}

// Signals a program raises on itself when it goes wrong, as opposed to those sent to it.
bool ownFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT ||
           sig == SIGTRAP || sig == SIGSYS;
}

checkVerdict judgeSignal(const childEnd& end, const checkLimits& limits) {
    const int sig = WTERMSIG(end.status);
    const std::string name = std::to_string(sig) + ", " + sigabbrev_np(sig);
    // The kernel sends SIGKILL past the hard CPU limit; from anyone else it says nothing of
    // the recording (the OOM killer, an operator).
    if (sig == SIGXCPU || (sig == SIGKILL && end.cpuSeconds >= limits.seconds)) {
        return refused("the replay ran over its CPU limit of " + std::to_string(limits.seconds) +
                       " s");
    }
    if (ownFault(sig)) {
        return refused("the replay crashed (signal " + name + ")");
    }
    return boardFailed("the replay was killed from outside (signal " + name + ")");
}

checkVerdict judgeExit(const childEnd& end, const checkLimits& limits) {
    const int status = WEXITSTATUS(end.status);
    if (status == journal::statusOutOfMemory) {
        // Without a limit of the board's, it was the machine's memory that ran out.
        return limits.memoryMb > 0 ? refused("the replay ran over its memory limit of " +
                                             std::to_string(limits.memoryMb) + " MB")
                                   : boardFailed("the machine ran out of memory for the replay");
    }
    const std::string why = replayReason(end.err);
    if (status == journal::statusBadRecording &&
        end.err.find(std::string(recordingInput) + ": cannot be read") != std::string::npos) {
        return boardFailed("the replay cannot read its standard input: " + why);
    }
    if (status == journal::statusMismatch) {
        return refused("the replay does not match the recording: " + why);
    }
    return refused("the recording cannot be replayed: " + why);
}

checkVerdict judge(const childEnd& end, const checkLimits& limits, int expectedScore) {
    if (end.timedOut) {
        return end.overloaded ? boardFailed("the board was too busy to give the replay its time")
                              : refused("the replay ran over its time limit of " +
                                        std::to_string(limits.seconds) + " s");
    }
    if (WIFSIGNALED(end.status)) {
        return judgeSignal(end, limits);
    }
    if (WEXITSTATUS(end.status) != 0) {
        return judgeExit(end, limits);
    }
    std::istringstream lines(end.out);
    std::string line;
    int games = 0;
    int score = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("score: ")) {
            ++games;
            score = std::atoi(line.c_str() + 7);
        }
    }
    if (games != 1) {
        return refused("the replay holds " + std::to_string(games) +
                       " finished games instead of one");
    }
    if (expectedScore >= 0 && score != expectedScore) {
        return refused("the replay reaches " + std::to_string(score) + " instead of " +
                       std::to_string(expectedScore));
    }
    return {.accepted = true, .score = score, .reason = {}};
}

}  // namespace

checkVerdict checkRecording(const std::string& recording, const checkLimits& limits,
                            int expectedScore) {
    const replayChild child(recording, limits);
    if (child.pid < 0) {
        return boardFailed(child.fault);
    }
    return judge(collect(child, limits.seconds), limits, expectedScore);
}

}  // namespace board
