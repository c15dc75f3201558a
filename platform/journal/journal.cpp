// The journal's files: the recording written frame by frame, each frame with a fresh end mark
// over the last one so a crash or a full disk leaves a whole recording; the replay read and
// checked in full before the first answer is taken, and the game's checks held to it.
#include "platform/journal/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/journal/journalState.h"
#include "platform/platform.h"

#ifndef ZUVELO_VERSION
#define ZUVELO_VERSION "unknown"
#endif

namespace journal {
namespace {

struct journalState {
    detail::mode mode = detail::mode::off;
    std::string program = "zuvelo";
    std::string path;
    std::optional<std::uint32_t> givenSeed;
    // Recording.
    int fd = -1;
    bool failed = false;  // the file could not be made or written: the game goes on without it
    off_t endMarkAt = 0;  // where the end mark starts: the next frame is written over it
    std::string endMark;  // the end mark now in the file, put back when a write falls short
    std::string header;   // written with the first frame
    recordingWriter writer;
    // Replaying.
    std::string bytes;
    recordingFacts facts;
    recordingReader reader{std::string_view()};
    int framesTaken = 0;
    answerKind lastTaken = answerKind::pump;
    std::function<void()> frameHook;
};

journalState& state() {
    static journalState s;
    return s;
}

// See setReplayStop; null: the program ends.
void (*replayStop)(int status) = nullptr;

// The replay has to stop, its line said: the program ends with status, or goes on over the kit.
void stopReplay(int status) {
    std::fflush(stdout);
    if (!replayStop) {
        std::exit(status);
    }
    replayStop(status);
    state().mode = detail::mode::replayEnded;
}

void say(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", state().program.c_str(), what.c_str());
}

void stopWriting(const std::string& why) {
    journalState& s = state();
    say("the recording " + s.path + " " + why + "; the game goes on without it");
    if (s.fd >= 0) {
        close(s.fd);
    }
    s.fd = -1;
    s.failed = true;
}

// Makes the file, new: never through a symbolic link, never over anything already there.
bool createFile() {
    journalState& s = state();
    s.fd = open(s.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (s.fd < 0) {
        stopWriting(std::string("could not be made (") + std::strerror(errno) + ")");
        return false;
    }
    return true;
}

// Writes the bytes at the end mark's place; they end with a new end mark. A write that falls
// short (a full disk, a file-size limit) is undone: the file is cut back and the last end mark
// put back, so it stays a whole recording up to its last whole frame.
void writeAtEnd(const std::string& bytes) {
    journalState& s = state();
    if (s.failed || (s.fd < 0 && !createFile())) {
        return;
    }
    const ssize_t wrote = pwrite(s.fd, bytes.data(), bytes.size(), s.endMarkAt);
    if (wrote != static_cast<ssize_t>(bytes.size())) {
        const std::string why = wrote < 0 ? std::strerror(errno) : "the disk is full";
        if (s.endMark.empty()) {
            unlink(s.path.c_str());  // ours, made a moment ago, and holding not one whole frame
        } else if (ftruncate(s.fd, s.endMarkAt + static_cast<off_t>(s.endMark.size())) == 0) {
            [[maybe_unused]] const ssize_t back =
                pwrite(s.fd, s.endMark.data(), s.endMark.size(), s.endMarkAt);
        }
        stopWriting("stops at frame " + std::to_string(s.writer.frames()) + " (" + why + ")");
        return;
    }
    s.endMark = bytes.substr(bytes.size() - endMarkBytes);
    s.endMarkAt += static_cast<off_t>(bytes.size() - endMarkBytes);  // written over next time
}

void finishRecording() {
    journalState& s = state();
    if (s.fd >= 0) {
        writeAtEnd(s.writer.takeFrame(true));
    }
    if (s.fd >= 0) {
        close(s.fd);
        s.fd = -1;
    }
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The whole file, read to its end; false with error set when it cannot be read or is larger
// than any recording.
bool readWhole(const char* path, std::string& bytes, std::string& error) {
    // Not blocking: a FIFO would otherwise hold the program before it could say anything.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat file {};
    if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        error = std::string(path) + ": cannot be read: " +
                (fd < 0 || S_ISREG(file.st_mode) ? std::strerror(errno) : "not a file");
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    bytes.clear();
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > largestRecording) {
            error = std::string(path) +
                    (got < 0 ? std::string(": cannot be read: ") + std::strerror(errno)
                             : std::string(": too large to be a recording"));
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

std::string shown(statePart part, std::uint32_t v) {
    if (static_cast<std::size_t>(part) >= static_cast<std::size_t>(statePart::shots)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", v);
        return hex;
    }
    return std::to_string(static_cast<int>(v));
}

void mismatch(const std::string& what) {
    journalState& s = state();
    say(s.path + ": frame " + std::to_string(s.framesTaken + 1) + ": " + what);
    stopReplay(statusMismatch);
}

// A version 1 recording holds no checks: the game's are passed over.
bool checksRecorded() {
    return state().facts.version != firstVersion;
}

}  // namespace

bool startRecording(const char* program, const char* path, std::string& error) {
    finishRecording();  // a recording already open is ended whole, not left with its file open
    journalState& s = state();
    const std::optional<std::uint32_t> given = s.givenSeed;
    s = journalState{};
    s.givenSeed = given;
    s.program = program;
    s.path = path;
    struct stat there {};
    if (lstat(path, &there) == 0) {
        error = std::string("will not record into ") + path +
                ": it exists (a recording is always a new file)";
        return false;
    }
    if (access(folderOf(s.path).c_str(), W_OK | X_OK) != 0) {
        error = std::string("cannot write the recording ") + path + ": " + std::strerror(errno);
        return false;
    }
    // A file-size limit makes a write fall short instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    s.mode = detail::mode::recording;
    static const bool finishAtExit = std::atexit(finishRecording) == 0;
    (void)finishAtExit;
    return true;
}

bool startReplay(const char* program, const char* path, std::string& error) {
    std::string bytes;
    return readWhole(path, bytes, error) && startReplayOf(program, path, std::move(bytes), error);
}

bool startReplayOf(const char* program, const char* name, std::string bytes, std::string& error) {
    journalState& s = state();
    s.program = program;
    s.path = name;
    s.bytes = std::move(bytes);
    s.reader = recordingReader(s.bytes);
    if (!s.reader.check(s.facts, error)) {
        error = std::string(name) + ": " + error;
        return false;
    }
    if (s.facts.version == firstVersion) {
        say(s.path +
            ": a recording of format version 1 carries no proof of its game: it plays "
            "without checks of its state and score");
    }
    s.mode = detail::mode::replaying;
    return true;
}

const recordingFacts& replayFacts() {
    static const recordingFacts none;
    return replaying() ? state().facts : none;
}

void stop() {
    finishRecording();
    state() = journalState{};
}

void setReplayStop(void (*stopped)(int status)) {
    replayStop = stopped;
}

void setFrameHook(std::function<void()> hook) {
    state().frameHook = std::move(hook);
}

bool replaying() {
    return state().mode == detail::mode::replaying || state().mode == detail::mode::replayEnded;
}

void useSeed(std::uint32_t seed) {
    state().givenSeed = seed;
}

unsigned seed(unsigned fresh) {
    journalState& s = state();
    if (s.mode == detail::mode::replaying) {
        return s.facts.seed;
    }
    if (s.givenSeed) {
        fresh = *s.givenSeed;
        s.givenSeed.reset();
    }
    if (s.mode == detail::mode::recording) {
        recordingFacts header;
        header.seed = fresh;
        header.gameVersion = ZUVELO_VERSION;
        header.kit = KitName();
        s.header = s.writer.start(header);
    }
    return fresh;
}

void checkState(const gameState& now) {
    journalState& s = state();
    if (s.mode == detail::mode::recording) {
        answer a{answerKind::state};
        a.state = now;
        detail::note(a);
    } else if (s.mode == detail::mode::replaying && checksRecorded()) {
        answer a;
        if (!detail::take(answerKind::state, a)) {
            return;
        }
        for (std::size_t p = 0; p < statePartCount; ++p) {
            if (a.state[p] != now[p]) {
                const auto part = static_cast<statePart>(p);
                mismatch(std::string("the ") + statePartName(part) + " differs: recorded " +
                         shown(part, a.state[p]) + ", replayed " + shown(part, now[p]));
                return;
            }
        }
    }
}

void gameOver(int score) {
    journalState& s = state();
    detail::roundsSettled();
    if (s.mode == detail::mode::recording) {
        detail::note(answer{answerKind::gameEnd, score});
    } else if (s.mode == detail::mode::replaying && checksRecorded()) {
        answer recorded;
        if (!detail::take(answerKind::gameEnd, recorded)) {
            return;
        }
        if (recorded.value != score) {
            mismatch("the score at the game's end differs: recorded " +
                     std::to_string(recorded.value) + ", replayed " + std::to_string(score));
            return;
        }
    }
    if (s.mode != detail::mode::off) {
        std::printf("score: %d\n", score);
        std::fflush(stdout);
    }
}

void programEnded() {
    journalState& s = state();
    answer a;
    if (s.mode == detail::mode::replaying && s.reader.next(a)) {
        mismatch(std::string("the game ended, but the recording goes on with ") + kindName(a.kind));
    }
}

void answerTable(int table[5], void (*readFile)(int table[5])) {
    answer a{answerKind::table};
    if (state().mode == detail::mode::replaying && detail::take(answerKind::table, a)) {
        std::copy(a.table.begin(), a.table.end(), table);
        return;
    }
    readFile(table);
    if (state().mode == detail::mode::recording) {
        std::copy(table, table + tablePlaces, a.table.begin());
        detail::note(a);
    }
}

namespace detail {

mode current() {
    return state().mode;
}

void note(const answer& a) {
    journalState& s = state();
    s.writer.add(a);
    if (a.kind == answerKind::pump) {
        writeAtEnd(std::exchange(s.header, std::string()) + s.writer.takeFrame(false));
    }
}

bool take(answerKind kind, answer& a) {
    journalState& s = state();
    if (!s.reader.next(a)) {
        // A board game's recording ends whole with its game: the replay has checked all of it.
        if (s.facts.finished && s.lastTaken == answerKind::gameEnd) {
            stopReplay(0);
        } else if (!s.facts.finished) {
            say(s.path + " ends after frame " + std::to_string(s.framesTaken) +
                ": the game that recorded it stopped there");
            stopReplay(0);
        } else {
            say(s.path + " does not match this game: after its last frame the game asked for " +
                kindName(kind));
            stopReplay(statusMismatch);
        }
        return false;
    }
    if (a.kind != kind) {
        mismatch(std::string("the game asked for ") + kindName(kind) +
                 " where the recording holds " + kindName(a.kind));
        return false;
    }
    s.framesTaken += kind == answerKind::pump ? 1 : 0;
    s.lastTaken = a.kind;
    return true;
}

bool nextIs(answerKind kind) {
    return state().reader.nextIs(kind);
}

void frameEnded() {
    if (state().frameHook) {
        state().frameHook();
    }
}

void endReplayEarly() {
    state().mode = mode::replayEnded;
}

}  // namespace detail
}  // namespace journal
