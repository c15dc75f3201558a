// The music file check: MIDI chunks whole, an MP3 frame or tag near the start, a WAV header.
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

// An MPEG audio frame header: sync bits, a known version and layer, a real bit rate and rate.
bool mpegFrameAt(const std::vector<unsigned char>& b, std::size_t i) {
    return b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0 && (b[i + 1] & 0x18) != 0x08 &&
           (b[i + 1] & 0x06) != 0 && (b[i + 2] & 0xF0) != 0xF0 && (b[i + 2] & 0xF0) != 0 &&
           (b[i + 2] & 0x0C) != 0x0C;
}

bool hasMpegFrame(const std::vector<unsigned char>& bytes) {
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (mpegFrameAt(bytes, i)) {
            return true;
        }
    }
    return false;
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
    if (startsWith(head, "ID3") || (startsWith(head, "RIFF") && startsWith(head, "WAVE", 8)) ||
        hasMpegFrame(head)) {
        return "";
    }
    return "neither MIDI, MP3 nor WAV";
}

}  // namespace kit
