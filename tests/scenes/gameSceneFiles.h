// The files the game scene loads, written as small fixtures into the test's working folder: the
// aim's pictures and sounds, the numerals, the go and hit-mark pictures, the frame, the item's
// two kinds, the cue box's sounds and the music.
#pragma once

#include <fstream>
#include <string>

#include "tests/aim/aimTestAccess.h"
#include "tests/support/midiWriter.h"
#include "tests/support/pngWriter.h"
#include "tests/support/wavWriter.h"

namespace testing_support {

inline void writeGameSceneFiles() {
    writeAimFixtures();
    for (const char* name : {"1", "2", "3", "go", "right", "back", "item1", "item2"}) {
        writeSolidPng(std::string("pic/") + name + ".png", 8, 8, 0xFFFFFFFFu);
    }
    for (const char* name : {"queCount1", "queCount2"}) {
        writeToneWav(std::string("sound/") + name + ".wav", 300);
    }
    writeOneNoteMidi("sound/BGM.mp3");  // music to the test kit, which looks only at its start
}

}  // namespace testing_support
