// Fuzz target: any bytes as a recording, checked and read as a replay reads one, then played
// through the whole game over the headless kit as zuvelo-replay plays it. Nothing may crash, read
// out of bounds or reach undefined behaviour; a recording that passes the check must read to its
// end with as many frames as its end mark counts, and written again from its answers give the
// same bytes; a replay ends only with status 0 or 1.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/entry.h"
#include "app/frame.h"
#include "platform/headless/headless.h"
#include "platform/journal/journal.h"
#include "platform/journal/journalFormat.h"

namespace {

// A whole round, title to scores, takes some 3,400 frames: longer inputs are cut here, by the
// Escape a player would press, so every input stays quick.
constexpr int mostFrames = 4000;

bool replayStopped = false;

struct windowClosed {};  // thrown where the program would end on a closed window

void noteStop(int status) {
    if (status != 0 && status != journal::statusMismatch) {
        std::abort();
    }
    replayStopped = true;
}

// The real program ends here at once: its scenes' clean-up asks the journal nothing more.
void endRun() {
    journal::stop();
    throw windowClosed{};
}

bool readsAsWritten(std::string_view bytes, journal::recordingFacts& facts) {
    journal::recordingReader reader(bytes);
    std::string error;
    if (!reader.check(facts, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::abort();  // a refusal says what is wrong, on one line
        }
        return false;
    }
    journal::recordingWriter writer;
    std::string again = writer.start(facts);
    journal::answer a;
    while (reader.next(a)) {
        writer.add(a);
    }
    again += writer.takeFrame(facts.finished);
    if (writer.frames() != facts.frames || again != bytes) {
        std::abort();
    }
    return true;
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(v >> (8 * i));
    }
}

// The end mark's frame count and checksum, for the bytes before it.
void markEnd(std::string& bytes, std::uint32_t frames) {
    const std::size_t end = bytes.size() - journal::endMarkBytes;
    putU32(bytes, end + 1, frames);
    putU32(bytes, end + 5,
           static_cast<std::uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(end + 5))));
}

// The header rewritten by the writer and the end mark put right, which a fuzzer can hardly do,
// so that changed answers reach the game instead of stopping at a checksum. Bytes that do not
// even hold a header and an end mark are left as they are.
std::string mended(std::string bytes) {
    constexpr std::size_t versionAt = 8;
    constexpr std::size_t seedAt = 10;
    constexpr std::size_t textsAt = 14;
    if (bytes.size() < textsAt || bytes[versionAt] < 2 ||
        bytes[versionAt] > journal::formatVersion || bytes[versionAt + 1] != 0) {
        return bytes;
    }
    journal::recordingFacts facts;
    facts.version = bytes[versionAt];
    facts.seed = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[seedAt])) |
                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[seedAt + 1])) << 8 |
                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[seedAt + 2])) << 16 |
                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[seedAt + 3])) << 24;
    std::size_t at = textsAt;
    for (std::string* text : {&facts.gameVersion, &facts.kit}) {
        const std::size_t length = at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
        if (at + 1 + length > bytes.size()) {
            return bytes;
        }
        *text = bytes.substr(at + 1, length);
        at += 1 + length;
    }
    at += 4;  // the header's checksum
    if (at + journal::endMarkBytes > bytes.size()) {
        return bytes;
    }
    journal::recordingWriter writer;
    bytes = writer.start(facts) + bytes.substr(at);
    auto& endHead = bytes[bytes.size() - journal::endMarkBytes];
    endHead = static_cast<char>(0xF0 | (endHead & 1));
    markEnd(bytes, 0);
    // The reader counts the frames it walked when the end mark counts others.
    journal::recordingReader reader(bytes);
    std::string error;
    const std::string counted = "but it holds ";
    if (!reader.check(facts, error) && error.find(counted) != std::string::npos) {
        markEnd(bytes, static_cast<std::uint32_t>(
                           std::stoul(error.substr(error.find(counted) + counted.size()))));
    }
    return bytes;
}

void play(std::string bytes) {
    headless::reset();
    headless::setCheckingOnly(true);
    replayStopped = false;
    std::string error;
    if (!journal::startReplayOf("recording_fuzz", "input", std::move(bytes), error)) {
        std::abort();  // it passed the same check a moment ago
    }
    headless::setScript(
        [](int frame) { return headless::input{.escape = replayStopped || frame >= mostFrames}; });
    try {
        runGame(0);
    } catch (const windowClosed&) {
    }
    journal::stop();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The game loads its pictures and sounds from the source folder, as zuvelo-replay does.
    if (chdir(ZUVELO_SOURCE_DIR) != 0) {
        std::abort();
    }
    journal::setReplayStop(noteStop);
    setProgramExit(endRun);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    journal::recordingFacts facts;
    if (readsAsWritten(bytes, facts)) {
        play(std::string(bytes));
        return 0;
    }
    std::string fixed = mended(std::string(bytes));
    if (readsAsWritten(fixed, facts)) {
        play(std::move(fixed));
    }
    return 0;
}
