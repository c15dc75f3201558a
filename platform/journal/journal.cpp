// The journal's files: the recording written frame by frame, each frame with a fresh end mark
// over the last one so a crash leaves a whole recording; the replay read and checked in full
// before the first answer is taken.
#include "platform/journal/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/journal/journalState.h"

namespace journal {
namespace {

constexpr int mismatchStatus = 1;

struct journalState {
    detail::mode mode = detail::mode::off;
    std::string program = "zuvelo";
    std::string path;
    // Recording.
    int fd = -1;
    off_t endMarkAt = 0;  // where the end mark starts: the next frame is written over it
    recordingWriter writer;
    // Replaying.
    std::string bytes;
    recordingFacts facts;
    recordingReader reader{std::string_view()};
    int framesTaken = 0;
    std::function<void()> frameHook;
};

journalState& state() {
    static journalState s;
    return s;
}

void say(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", state().program.c_str(), what.c_str());
}

// Writes the bytes at the end mark's place; they end with a new end mark. A failed write stops
// the recording and the game goes on.
void writeAtEnd(const std::string& bytes) {
    journalState& s = state();
    if (s.fd < 0) {
        return;
    }
    const ssize_t wrote = pwrite(s.fd, bytes.data(), bytes.size(), s.endMarkAt);
    if (wrote != static_cast<ssize_t>(bytes.size())) {
        say("the recording " + s.path + " could not be written (" +
            (wrote < 0 ? std::strerror(errno) : "disk full?") + "); it stops here");
        close(s.fd);
        s.fd = -1;
        return;
    }
    s.endMarkAt += static_cast<off_t>(bytes.size() - endMarkBytes);  // written over next time
}

void finishRecording() {
    journalState& s = state();
    if (s.fd >= 0 && s.endMarkAt > 0) {  // after the header
        writeAtEnd(s.writer.takeFrame(true));
    }
    if (s.fd >= 0) {
        close(s.fd);
        s.fd = -1;
    }
}

}  // namespace

bool startRecording(const char* program, const char* path, std::string& error) {
    finishRecording();  // a recording already open is ended whole, not left with its file open
    journalState& s = state();
    s.program = program;
    s.path = path;
    s.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (s.fd < 0) {
        error = std::string("cannot write the recording ") + path + ": " + std::strerror(errno);
        return false;
    }
    s.mode = detail::mode::recording;
    static const bool finishAtExit = std::atexit(finishRecording) == 0;
    (void)finishAtExit;
    return true;
}

bool startReplay(const char* program, const char* path, std::string& error) {
    journalState& s = state();
    s.program = program;
    s.path = path;
    struct stat file {};
    if (stat(path, &file) != 0) {
        error = std::string(path) + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(file.st_mode) || static_cast<std::size_t>(file.st_size) > largestRecording) {
        error = std::string(path) + (S_ISREG(file.st_mode) ? ": too large to be a recording"
                                                           : ": cannot be read: not a file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = std::string(path) + ": cannot be read";
        return false;
    }
    s.reader = recordingReader(s.bytes);
    if (!s.reader.check(s.facts, error)) {
        error = std::string(path) + ": " + error;
        return false;
    }
    s.mode = detail::mode::replaying;
    return true;
}

void stop() {
    finishRecording();
    state() = journalState{};
}

void setFrameHook(std::function<void()> hook) {
    state().frameHook = std::move(hook);
}

bool replaying() {
    return state().mode == detail::mode::replaying || state().mode == detail::mode::replayEnded;
}

unsigned seed(unsigned fresh) {
    journalState& s = state();
    if (s.mode == detail::mode::replaying) {
        return s.facts.seed;
    }
    if (s.mode == detail::mode::recording && s.fd >= 0) {
        const std::string header = s.writer.start(fresh);
        writeAtEnd(header + s.writer.takeFrame(false));
    }
    return fresh;
}

void gameOver(int score) {
    if (state().mode != detail::mode::off) {
        std::printf("score: %d\n", score);
        std::fflush(stdout);
    }
}

void answerTable(int table[5], void (*readFile)(int table[5])) {
    if (state().mode == detail::mode::replaying) {
        const answer a = detail::take(answerKind::table);
        std::copy(a.table.begin(), a.table.end(), table);
        return;
    }
    readFile(table);
    if (state().mode == detail::mode::recording) {
        answer a{answerKind::table};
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
        writeAtEnd(s.writer.takeFrame(false));
    }
}

answer take(answerKind kind) {
    journalState& s = state();
    answer a;
    if (!s.reader.next(a)) {
        if (!s.facts.finished) {
            say(s.path + " ends after frame " + std::to_string(s.framesTaken) +
                ": the game that recorded it stopped there");
            std::exit(0);
        }
        say(s.path + " does not match this game: after its last frame the game asked for " +
            kindName(kind));
        std::exit(mismatchStatus);
    }
    if (a.kind != kind) {
        say(s.path + " does not match this game: in frame " + std::to_string(s.framesTaken + 1) +
            " the game asked for " + kindName(kind) + " where the recording holds " +
            kindName(a.kind));
        std::exit(mismatchStatus);
    }
    s.framesTaken += kind == answerKind::pump ? 1 : 0;
    return a;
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
