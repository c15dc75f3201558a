// The first look at a music file that every kit shares: what a real MP3, MIDI or WAV file has,
// and what other files only seem to have (one stray frame header turns up in most binaries).
#include "platform/common/musicFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/badPictures.h"
#include "tests/support/scratchDir.h"

namespace {

using testing_support::writeBytes;

// An MPEG 1 layer III frame of 128 kbit/s at 44.1 kHz: a 4-byte header and 413 bytes of data.
std::string mp3Frame() {
    return std::string("\xFF\xFB\x90\x44", 4) + std::string(413, '\x55');
}

// An ID3v2.3 tag holding size bytes, its size in four 7-bit bytes.
std::string id3Tag(unsigned size) {
    std::string tag = std::string("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag += static_cast<char>((size >> shift) & 0x7F);
    }
    return tag + std::string(size, '\0');
}

std::string noise(std::size_t n) {
    std::string out;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        out += static_cast<char>(x >> 24);
    }
    return out;
}

struct musicCase {
    const char* name;
    std::string bytes;  // written to a file of that name, unless copied from `copy`
    const char* copy;   // a file of the system or the project, relative to the source folder
    bool music;
};

class musicFileTest : public ::testing::TestWithParam<musicCase> {
  protected:
    testing_support::scratchDir dir{false};
};

TEST_P(musicFileTest, takesOnlyWhatARealFileHas) {
    const musicCase& c = GetParam();
    std::string path = dir.file(c.name);
    if (c.copy != nullptr) {
        path = c.copy[0] == '/' ? c.copy : testing_support::sourceDir() + "/" + c.copy;
    } else {
        writeBytes(path, c.bytes);
    }
    const std::string problem = kit::musicFileProblem(path);
    EXPECT_EQ(problem.empty(), c.music) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    cases, musicFileTest,
    ::testing::Values(musicCase{"theTitleMusic", "", "sound/BGM.mp3", true},
                      musicCase{"twoFrames", mp3Frame() + mp3Frame(), nullptr, true},
                      musicCase{"framesAfterNoise", noise(300) + mp3Frame() + mp3Frame(), nullptr,
                                true},
                      musicCase{"tagThenFrame", id3Tag(300) + mp3Frame(), nullptr, true},
                      musicCase{"bigTagThenFrame", id3Tag(100000) + mp3Frame(), nullptr, true},
                      musicCase{"aMidiPiece", "", "sound/BGM.mid", true},
                      musicCase{"randomBytes", noise(64 * 1024), nullptr, false},
                      musicCase{"aProgram", "", "/bin/true", false},
                      musicCase{"aPicture", "", "pic/scoreScr.png", false},
                      musicCase{"oneFrameThenNoise", mp3Frame() + noise(2000), nullptr, false},
                      musicCase{"tagThenNoise", id3Tag(300) + noise(2000), nullptr, false},
                      musicCase{"tagCutShort", id3Tag(300).substr(0, 200), nullptr, false}),
    [](const ::testing::TestParamInfo<musicCase>& info) { return info.param.name; });

}  // namespace
