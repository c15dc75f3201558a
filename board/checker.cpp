// The child process that replays a recording: its file, its limits, its output and its end.
#include "board/checker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/common.h"

namespace board {
namespace {

constexpr std::size_t mostOutput = 64 * 1024;  // more than a replay ever says

// The recording in a private temporary file, removed when this goes.
class recordingFile {
  public:
    explicit recordingFile(const std::string& bytes) {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zuvelo-board-XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0) {
            path.clear();
            return;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ok = done == bytes.size() && close(fd) == 0;
    }
    ~recordingFile() {
        if (!path.empty()) {
            unlink(path.c_str());
        }
    }
    std::string path;
    bool ok = false;
};

void limit(int resource, rlim_t value) {
    const rlimit r{value, value};
    setrlimit(resource, &r);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeReplay(const checkLimits& limits, char* const argv[], int out, int err) {
    setpgid(0, 0);
    // The board's own signal settings are not the replay's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(out, 1);
    dup2(err, 2);
    close_range(3, ~0u, 0);  // the board's sockets and database stay the board's
    limit(RLIMIT_CPU, static_cast<rlim_t>(limits.seconds));
    if (limits.memoryMb > 0) {
        limit(RLIMIT_AS, static_cast<rlim_t>(limits.memoryMb) << 20);
    }
    limit(RLIMIT_FSIZE, 0);  // a replay writes no file
    limit(RLIMIT_CORE, 0);
    execv(argv[0], argv);
    _exit(127);
}

struct childEnd {
    bool timedOut = false;
    int status = 0;
    std::string out, err;
};

// Reads both pipes until the child closes them or its wall time runs out, then reaps it.
childEnd collect(pid_t child, int out, int err, int seconds) {
    childEnd end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&end.out, &end.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            end.timedOut = true;
            break;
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
    // The pipes can close before the child ends; it still gets no more than its wall time.
    // Waiting with WNOTWAIT leaves it a zombie, keeping its process group for the kill below.
    siginfo_t info{};
    while (!end.timedOut) {
        info.si_pid = 0;
        const int rc = waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT);
        if ((rc == 0 && info.si_pid == child) || (rc != 0 && errno != EINTR)) {
            break;
        }
        end.timedOut = std::chrono::steady_clock::now() >= deadline;
        usleep(10000);
    }
    kill(-child, SIGKILL);  // with anything it started
    while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

std::string firstLine(const std::string& text, const std::string& dropPrefix) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.starts_with(dropPrefix)) {
        line.erase(0, dropPrefix.size());
    }
    return printable(line.empty() ? "no reason given" : line);
}

checkVerdict judge(const childEnd& end, const checkLimits& limits, int expectedScore) {
    if (end.timedOut) {
        return {.reason = "the replay ran over its time limit of " +
                          std::to_string(limits.seconds) + " s"};
    }
    if (WIFSIGNALED(end.status)) {
        const int sig = WTERMSIG(end.status);
        if (sig == SIGXCPU || sig == SIGKILL) {
            return {.reason =
                        "the replay ran over its limits (signal " + std::to_string(sig) + ")"};
        }
        return {.reason = "the replay crashed (signal " + std::to_string(sig) + ", " +
                          sigabbrev_np(sig) + ")"};
    }
    const int status = WEXITSTATUS(end.status);
    if (status == 127 && end.err.empty()) {
        return {.reason = "the board could not start the replay"};
    }
    const std::string why = firstLine(end.err, "zuvelo-replay: ");
    if (status == 1) {
        return {.reason = "the replay does not match the recording: " + why};
    }
    if (status != 0) {
        return {.reason = "the recording cannot be replayed: " + why};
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
        return {.reason =
                    "the replay holds " + std::to_string(games) + " finished games instead of one"};
    }
    if (expectedScore >= 0 && score != expectedScore) {
        return {.reason = "the replay reaches " + std::to_string(score) + " instead of " +
                          std::to_string(expectedScore)};
    }
    return {.accepted = true, .score = score, .reason = {}};
}

}  // namespace

checkVerdict checkRecording(const std::string& recording, const checkLimits& limits,
                            int expectedScore) {
    recordingFile file(recording);
    if (!file.ok) {
        return {.reason = "the board could not write the recording for its replay"};
    }
    std::string program = limits.program;
    char* argv[] = {program.data(), file.path.data(), nullptr};
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return {.reason = "the board could not start the replay"};
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return {.reason = "the board could not start the replay"};
    }
    const pid_t child = fork();
    if (child == 0) {
        becomeReplay(limits, argv, out[1], err[1]);
    }
    close(out[1]);
    close(err[1]);
    childEnd end;
    if (child > 0) {
        setpgid(child, child);  // as the child does: whichever runs first
        end = collect(child, out[0], err[0], limits.seconds);
    }
    close(out[0]);
    close(err[0]);
    if (child < 0) {
        return {.reason = "the board could not start the replay"};
    }
    return judge(end, limits, expectedScore);
}

}  // namespace board
