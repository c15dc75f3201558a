// The music file check: MIDI chunks whole, two MP3 frames in a row near the start (or a tag
// and a frame right after it), a WAV header.
#include "platform/common/musicFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace kit {
namespace {

constexpr std::size_t lookedAt = 64 * 1024;  // an MP3's first frame lies within this

std::uint32_t bigEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool startsWith(const std::vector<unsigned char>& bytes, const char* tag, std::size_t at = 0) {
    const std::size_t n = std::strlen(tag);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, tag, n) == 0;
}

// The header chunk and at least one track, each chunk whole within the file.
std::string midiProblem(const std::vector<unsigned char>& bytes, std::size_t fileSize) {
    if (bytes.size() < 14 || bigEndian32(bytes.data() + 4) < 6) {
        return "a MIDI header cut short";
    }
    int tracks = 0;
    for (std::size_t pos = 0; pos + 8 <= bytes.size();) {
        const std::uint64_t end =
            pos + 8 + static_cast<std::uint64_t>(bigEndian32(&bytes[pos + 4]));
        if (end > fileSize) {
            return "a MIDI track cut short";
        }
        tracks += startsWith(bytes, "MTrk", pos) ? 1 : 0;
        pos = static_cast<std::size_t>(end);
    }
    return tracks > 0 ? "" : "a MIDI file without tracks";
}

// An MP3 frame header: sync bits, a known version, layer III (the tables of jump addresses in
// a program hold runs of layer I look-alikes), a real bit rate and rate, a known emphasis.
bool mpegFrameAt(const std::vector<unsigned char>& b, std::size_t i) {
    return i + 4 <= b.size() && b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0 &&
           (b[i + 1] & 0x18) != 0x08 && (b[i + 1] & 0x06) == 0x02 && (b[i + 2] & 0xF0) != 0xF0 &&
           (b[i + 2] & 0xF0) != 0 && (b[i + 2] & 0x0C) != 0x0C && (b[i + 3] & 0x03) != 0x02;
}

// The length in bytes of the layer III frame whose header is at i (mpegFrameAt holds there).
std::size_t mpegFrameLength(const std::vector<unsigned char>& b, std::size_t i) {
    static const int kbits[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},  // MPEG 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};     // MPEG 2 and 2.5
    static const int rates[3] = {44100, 48000, 32000};
    const int version = (b[i + 1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const long bitRate = kbits[version == 3 ? 0 : 1][b[i + 2] >> 4] * 1000L;
    const long rate = rates[(b[i + 2] >> 2) & 3] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    const long padding = (b[i + 2] >> 1) & 1;
    const long perSample = version == 3 ? 144 : 72;  // 1152 or 576 samples a frame
    return static_cast<std::size_t>(perSample * bitRate / rate + padding);
}

// A frame header at i and, right after its frame, another of the same stream: one header alone
// turns up by chance in any file of some size.
bool mpegFramesAt(const std::vector<unsigned char>& b, std::size_t i) {
    if (!mpegFrameAt(b, i)) {
        return false;
    }
    const std::size_t next = i + mpegFrameLength(b, i);
    // Version, layer and sample rate do not change within a stream.
    return mpegFrameAt(b, next) && (b[next + 1] & 0xFE) == (b[i + 1] & 0xFE) &&
           (b[next + 2] & 0x0C) == (b[i + 2] & 0x0C);
}

bool hasMpegFrames(const std::vector<unsigned char>& bytes) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (mpegFramesAt(bytes, i)) {
            return true;
        }
    }
    return false;
}

// An ID3v2 tag and a frame header right after it (its size is four 7-bit bytes after the flags,
// a footer 10 bytes more).
bool id3ThenFrame(std::ifstream& in, const std::vector<unsigned char>& head) {
    if (head.size() < 10 || ((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0) {
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(head[6]) << 21 |
                             static_cast<std::size_t>(head[7]) << 14 |
                             static_cast<std::size_t>(head[8]) << 7 | head[9];
    const std::size_t frame = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
    std::vector<unsigned char> header(4);
    in.clear();
    in.seekg(static_cast<std::streamoff>(frame));
    in.read(reinterpret_cast<char*>(header.data()), 4);
    return in.gcount() == 4 && mpegFrameAt(header, 0);
}

}  // namespace

std::string musicFileProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "cannot open it";
    }
    std::vector<unsigned char> head(lookedAt);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::size_t>(in.tellg());
    if (head.empty()) {
        return "an empty file";
    }
    if (startsWith(head, "MThd")) {
        return midiProblem(head, fileSize);
    }
    if (startsWith(head, "RIFF") && startsWith(head, "WAVE", 8)) {
        return "";
    }
    if (startsWith(head, "ID3")) {
        return id3ThenFrame(in, head) ? "" : "an MP3 tag with no sound after it";
    }
    return hasMpegFrames(head) ? "" : "neither MIDI, MP3 nor WAV";
}

}  // namespace kit
