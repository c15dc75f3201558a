// The bytes of a recording: a header with the seed (and, from version 2, the game's version and
// the kit that made it), then the kit's answers one record each in the order the game asked for
// them, the game's own checks of its state and score among them (and, from version 3, the world
// board's seed for the round), and last an end mark holding the frame count and a checksum of
// every byte before it. Kit-free, so the fuzz target reads
// recordings exactly as a replay does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

constexpr std::uint16_t formatVersion = 3;
constexpr std::uint16_t firstVersion = 1;      // still played: no checks of the game inside
constexpr std::uint16_t roundSeedVersion = 3;  // the first that may hold the board's round seed
constexpr int tablePlaces = 5;
constexpr std::size_t endMarkBytes = 9;  // kind and flag, frame count, checksum
// Far beyond hours of play (a round takes some tens of kilobytes); a bigger file is not ours.
constexpr std::size_t largestRecording = 64u << 20;
// The longest game version and kit name a header holds.
constexpr std::size_t longestHeaderText = 40;

// What any kit can answer: a recording holding more is not of this game.
// The mouse: a window reports it over the game's 800 × 600 picture or over the bars and margins
// beside it, never farther outside the picture than the picture's own width or height.
constexpr int pictureWidth = 800;
constexpr int pictureHeight = 600;
constexpr int mouseLeftmost = -pictureWidth;
constexpr int mouseRightmost = 2 * pictureWidth - 1;
constexpr int mouseTopmost = -pictureHeight;
constexpr int mouseBottommost = 2 * pictureHeight - 1;
constexpr int largestPictureSide = 8192;  // the kit refuses bigger pictures (MaxImageSide)
constexpr int allButtons = 7;

enum class answerKind : std::uint8_t {
    mousePos = 1,
    buttons,
    key,
    pump,  // PumpWindowMessages: ends a frame
    sound,
    music,
    imageSize,
    table,      // the high-score table as the game read it
    state,      // the game's check of its own state (version 2)
    gameEnd,    // a game ran out its time, with its score (version 2)
    roundSeed,  // the world board's answer as a round begins: still pending, or its seed (3)
};

// The value of a roundSeed answer: the board has not answered yet, or it gave its seed.
constexpr int roundSeedPending = 0;
constexpr int roundSeedGiven = 1;

const char* kindName(answerKind kind);

// The parts of the game's state a recording checks: small values as they are, the rest as
// hashes, so a replay that parts from its recording can say what went another way.
enum class statePart : std::uint8_t {
    timer,
    score,
    cue,
    shade,
    aimMode,
    shots,
    targets,
    item,
    count,
};
constexpr std::size_t statePartCount = static_cast<std::size_t>(statePart::count);
using gameState = std::array<std::uint32_t, statePartCount>;

const char* statePartName(statePart part);

// One answer of the kit. value is the operation's result (the score at a game's end, or
// roundSeedPending / roundSeedGiven); x, y the position or the size it handed back; table the
// five stored scores; state the game's check; seed the board's seed of a roundSeedGiven answer.
struct answer {
    answerKind kind = answerKind::pump;
    int value = 0;
    int x = 0;
    int y = 0;
    std::array<int, tablePlaces> table{};
    gameState state{};
    std::uint32_t seed = 0;
};

// True when a kit could have given the answer: the mouse from mouseLeftmost to mouseRightmost
// and from mouseTopmost to mouseBottommost, buttons within
// allButtons, keys, sounds and music 0 or 1 (or -1), picture sizes up to largestPictureSide.
bool answerInRange(const answer& a);

// What a recording's header says, and what walking it to its end mark found.
struct recordingFacts {
    int version = formatVersion;
    std::uint32_t seed = 0;
    std::string gameVersion;  // version 2: the version of the game that recorded it
    std::string kit;          // version 2: "sdl", "headless" or "web"
    bool finished = false;    // false: the game that recorded it stopped before its end
    int frames = 0;
    std::vector<int> scores;  // version 2: the score of each game played, in order
    // Version 3: the world board's seed, which the generator took as the round began, and the
    // frame (counted from 1, as a replay's messages count) in which it came: the round's first.
    bool hasRoundSeed = false;
    std::uint32_t roundSeed = 0;
    int roundFrame = 0;
};

// Builds a recording's bytes frame by frame.
class recordingWriter {
  public:
    // The header; the first bytes of the file. Version 1 keeps only the seed.
    std::string start(const recordingFacts& header);
    // Encodes an answer into the frame being built.
    void add(const answer& a);
    // The bytes of the frame built since the last call (possibly none), then an end mark for
    // everything so far. Written over the previous end mark, they leave a whole recording.
    std::string takeFrame(bool finished);
    int frames() const { return frameCount; }

  private:
    void put(std::string_view bytes);

    std::string pending;
    std::uint32_t crcState = 0;  // over every byte before the end mark
    int frameCount = 0;
    int lastX = 0;
    int lastY = 0;
};

// Reads the answers of a recording one by one. check() must pass before next() is used.
class recordingReader {
  public:
    explicit recordingReader(std::string_view bytes) : bytes(bytes) {}
    // Walks the whole recording: false, with error set to one line saying what is wrong, for a
    // recording that is cut short, of another version, garbled, holds an answer no kit gives,
    // or whose checksum fails.
    bool check(recordingFacts& facts, std::string& error);
    // The next answer; false at the end mark.
    bool next(answer& a);
    // True when the next answer is of this kind (false at the end mark); nothing is read.
    bool nextIs(answerKind kind) const;
    std::size_t offset() const { return at; }

  private:
    bool readHeader(recordingFacts& facts, std::string& error);
    bool readText(std::string& text);
    bool readRecord(answer& a, int frame, std::string& error);
    bool readValue(answer& a, std::uint8_t low);
    bool readEnd(recordingFacts& facts, int framesSeen, std::string& error);
    bool noteRoundSeed(const answer& a, std::size_t start, int frame, recordingFacts& facts,
                       std::string& error);
    bool readVarint(std::uint32_t& v);

    std::string_view bytes;
    std::size_t at = 0;
    std::size_t answersStart = 0;
    int version = formatVersion;
    int lastX = 0;
    int lastY = 0;
};

}  // namespace journal
