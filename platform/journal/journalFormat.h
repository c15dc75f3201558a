// The bytes of a recording: a header with the seed, then the kit's answers one record each in the
// order the game asked for them, and last an end mark holding the frame count and a checksum of
// every byte before it. Kit-free, so the fuzz target reads recordings exactly as a replay does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace journal {

constexpr std::uint16_t formatVersion = 1;
constexpr int tablePlaces = 5;
constexpr std::size_t endMarkBytes = 9;  // kind and flag, frame count, checksum
// Far beyond hours of play (a round takes some tens of kilobytes); a bigger file is not ours.
constexpr std::size_t largestRecording = 64u << 20;

enum class answerKind : std::uint8_t {
    mousePos = 1,
    buttons,
    key,
    pump,  // PumpWindowMessages: ends a frame
    sound,
    music,
    imageSize,
    table,  // the high-score table as the game read it
};

const char* kindName(answerKind kind);

// One answer of the kit. value is the operation's result; x, y the position or the size it
// handed back; table the five stored scores.
struct answer {
    answerKind kind = answerKind::pump;
    int value = 0;
    int x = 0;
    int y = 0;
    std::array<int, tablePlaces> table{};
};

// Builds a recording's bytes frame by frame.
class recordingWriter {
  public:
    // The header; the first bytes of the file.
    std::string start(std::uint32_t seed);
    // Encodes an answer into the frame being built.
    void add(const answer& a);
    // The bytes of the frame built since the last call (possibly none), then an end mark for
    // everything so far. Written over the previous end mark, they leave a whole recording.
    std::string takeFrame(bool finished);
    int frames() const { return frameCount; }

  private:
    void put(std::string_view bytes);

    std::string pending;
    std::uint32_t crcState = 0xFFFFFFFFu;  // over every byte before the end mark
    int frameCount = 0;
    int lastX = 0;
    int lastY = 0;
};

// What the header and end mark of a whole recording say.
struct recordingFacts {
    std::uint32_t seed = 0;
    bool finished = false;  // false: the game that recorded it stopped before its end
    int frames = 0;
};

// Reads the answers of a recording one by one. check() must pass before next() is used.
class recordingReader {
  public:
    explicit recordingReader(std::string_view bytes) : bytes(bytes) {}
    // Walks the whole recording: false, with error set to one line saying what is wrong, for a
    // recording that is cut short, of another version, garbled, or whose checksum fails.
    bool check(recordingFacts& facts, std::string& error);
    // The next answer; false at the end mark.
    bool next(answer& a);
    std::size_t offset() const { return at; }

  private:
    bool readHeader(recordingFacts& facts, std::string& error);
    bool readRecord(answer& a, std::string& error);
    bool readEnd(recordingFacts& facts, int framesSeen, std::string& error);
    bool readVarint(std::uint32_t& v);

    std::string_view bytes;
    std::size_t at = 0;
    std::size_t answersStart = 0;
    int lastX = 0;
    int lastY = 0;
};

}  // namespace journal
