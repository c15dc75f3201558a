// What the aim's tests need beyond its public face: the pickup's assignments (the landing rules
// own the real one), bullets put straight into ring slots, and the aim's own fixture files.
#pragma once

#include <filesystem>
#include <string>

#include "aim/aim.h"
#include "tests/support/pngWriter.h"
#include "tests/support/wavWriter.h"

struct aimTestAccess {
    // What an item pickup does to the aim: the busy period, if any, restarts under the new mode.
    static void pickUp(aim& a, int mode, int rest) {
        a.mode = mode;
        a.rest = rest;
        a.animCount = 0;
        a.angle = 0;
    }
    static bullet& slot(aim& a, int s) { return a.bullets[s]; }
    static void setNewest(aim& a, int s) { a.newest = s; }
    static void addBullet(aim& a, int dx, int dy) { a.addBullet(dx, dy); }
    static int sound(const aim& a, int index) { return a.sounds[index]; }
};

namespace testing_support {

// A live bullet of the given age in a slot, launched at (x, y) hundredths of a pixel.
inline void placeBullet(aim& a, int s, int x, int y, int age, int shade = 1) {
    bullet& b = aimTestAccess::slot(a, s);
    b.launch(x, y, RGBColor(1, 2, 3), shade);
    for (int i = 0; i < age; ++i) {
        b.tick();
    }
}

// The aim's crosshair pictures and sounds in ./pic and ./sound of the working folder.
inline void writeAimFixtures() {
    std::filesystem::create_directories("pic");
    std::filesystem::create_directories("sound");
    for (const char* name : {"aim1", "aim2", "aim3"}) {
        writeSolidPng(std::string("pic/") + name + ".png", 16, 16, 0xFF0000FFu);
    }
    for (const char* name : {"aim1", "aim2", "reroad", "onepoint"}) {
        writeToneWav(std::string("sound/") + name + ".wav", 200);
    }
}

}  // namespace testing_support
