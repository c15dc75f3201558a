// Where a MIDI piece ends: the end of its last note read from the file through its tempo map,
// and the kit counting the piece as ended within half a second of it by the mixer's clock.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/midiEnd.h"
#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

std::string be(unsigned value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// A MIDI file of the given division whose tracks hold the given event bytes, each track closed
// by an end-of-track event `tail` ticks (one delta byte) after its last event.
std::string midi(unsigned division, const std::vector<std::string>& tracks, int tail = 0) {
    std::string out = "MThd" + be(6, 4) + be(1, 2) + be(tracks.size(), 2) + be(division, 2);
    for (const std::string& events : tracks) {
        const std::string body = events + static_cast<char>(tail) + std::string("\xFF\x2F\x00", 3);
        out += "MTrk" + be(body.size(), 4) + body;
    }
    return out;
}

const std::string noteOn = std::string("\x00\x90\x3C\x64", 4);
const std::string offAfter960 = std::string("\x87\x40\x80\x3C\x00", 5);  // delta 960
// count note-offs, each after the longest delta a MIDI file can hold (0x0FFFFFFF ticks), in
// running status.
std::string longRests(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += std::string("\xFF\xFF\xFF\x7F\x3C\x00", 6);
    }
    return out;
}
const std::string tempo240At480 = std::string("\x83\x60\xFF\x51\x03\x03\xD0\x90", 8);

TEST(midiLastNote, ReadThroughTheTempoMap) {
    struct entry {
        const char* what;
        std::string bytes;
        double seconds;
    };
    const entry table[] = {
        {"one note, 120 per minute", midi(480, {noteOn + offAfter960}), 1.0},
        {"a rest after the last note does not count", midi(480, {noteOn + offAfter960}, 0x7F), 1.0},
        {"tempo doubles halfway", midi(480, {tempo240At480, noteOn + offAfter960}), 0.75},
        {"running status, note-on of velocity 0 as the end",
         midi(480, {std::string("\x00\x90\x3C\x64\x00\x40\x64\x87\x40\x3C\x00\x00\x40\x00", 14)}),
         1.0},
        {"program change and pitch bend between",
         midi(480, {std::string("\x00\xC0\x05\x00\xE0\x00\x40", 7) + noteOn + offAfter960}), 1.0},
        {"no notes: the end of the track", midi(480, {std::string()}, 0x60), 0.1},
        {"a note never ended lasts to its track's end", midi(480, {noteOn}, 0x60), 0.1},
        {"frames per second: 25 of 40 ticks", midi(0xE728, {noteOn + offAfter960}), 0.96},
        {"division 1 at the slowest tempo with the longest deltas ends at the cap",
         midi(1, {std::string("\x00\xFF\x51\x03\xFF\xFF\xFF", 7) + noteOn + longRests(60000)}),
         sdlkit::longestPieceSeconds},
    };
    for (const entry& e : table) {
        EXPECT_NEAR(sdlkit::midiLastNoteSeconds(e.bytes), e.seconds, 1e-9) << e.what;
    }
}

TEST(midiLastNote, WhatIsNoMidiFileHasNoEnd) {
    const std::string good = midi(480, {noteOn + offAfter960});
    const std::string refused[] = {
        "",
        "RIFF....WAVE",
        good.substr(0, 13),                               // header cut short
        good.substr(0, good.size() - 3),                  // track chunk longer than the file
        midi(480, {std::string("\x85\x85\x85\x85", 4)}),  // delta never ends
        midi(480, {std::string("\x00\x3C\x64", 3)}),      // data with no status before it
        midi(480, {std::string("\x00\xFF\x51\x7F", 4)}),  // meta event longer than its track
        midi(0, {noteOn + offAfter960}),
    };
    for (const std::string& bytes : refused) {
        EXPECT_EQ(sdlkit::midiLastNoteSeconds(bytes), -1.0) << bytes.size() << " bytes";
    }
}

// The piece's last note ends at 1 s; its track goes on silently to about 6 s, and the
// synthesizer's release would ring on after that.
TEST_F(sdlKitTest, AMidiPieceEndsWithinHalfASecondOfItsLastNote) {
    const std::string piece = dir.file("piece.mid");
    const std::string volumeAfter4736 = std::string("\xA5\x00\xB0\x07\x64", 5);
    std::ofstream(piece, std::ios::binary) << midi(480, {noteOn + offAfter960 + volumeAfter4736});
    ASSERT_EQ(StartMusicFile(piece.c_str(), 1), 0);
    double lastPlaying = 0;
    for (int frame = 0; frame < 1000 && MusicIsPlaying() == 1; ++frame) {
        lastPlaying = sdlkit::pieceSecondsMixed();
        WaitMs(10);
        PumpWindowMessages();
    }
    EXPECT_EQ(MusicIsPlaying(), 0);
    EXPECT_GE(lastPlaying, 1.0);  // the note sounded whole
    EXPECT_LE(sdlkit::pieceSecondsMixed(), 1.5);
}

}  // namespace
}  // namespace sdl_tests
