// The cue box's 600-frame cycle: a new cue at the top of each cycle, and over its last 180 frames
// the numerals 3, 2, 1, each shrinking for 60 frames, with two ticks and a closing sound.
#include "scenes/que.h"

#include <cstdlib>

#include "app/common.h"
#include "app/gameRandom.h"
#include "objects/colourMarks.h"
#include "platform/journal/journal.h"

namespace {

constexpr int cycleFrames = 600;
constexpr int numeralFrames = 60;
constexpr int countDownStart = cycleFrames - 3 * numeralFrames;  // 420: no numeral up to here
constexpr int cueCount = 6;
constexpr int halfSide = 40;
constexpr int soundVolume = 25;
constexpr int soundBuffers = 3;
constexpr int markScale = 2;

int loadCountSound(const char* file) {
    const int sound = LoadSoundFile(file, soundBuffers, -1);
    SetSoundVolume(soundVolume, sound);
    return sound;
}

void haltIfPlaying(int sound) {
    if (journal::SoundIsPlaying(sound) == 1) {
        HaltSound(sound);
    }
}

}  // namespace

que::que(int x, int y) : cue(gameRandom::rand() % cueCount) {
    this->x = x;
    this->y = y;
    for (int i = 0; i < cueCount; ++i) {
        colors[i] = cueColors[i];
    }
    countSound1 = loadCountSound("./sound/queCount1.wav");
    countSound2 = loadCountSound("./sound/queCount2.wav");
}

que::~que() {
    haltIfPlaying(countSound1);
    haltIfPlaying(countSound2);
    ReleaseSound(countSound1, 0);
    ReleaseSound(countSound2, 0);
}

void que::update() {
    if (counter == cycleFrames) {
        cue = gameRandom::rand() % cueCount;
        counter = 0;
    } else if (counter == cycleFrames - 2 * numeralFrames ||
               counter == cycleFrames - numeralFrames) {
        StartSound(countSound1, 1, 1);
    } else if (counter == cycleFrames - 1) {
        StartSound(countSound2, 1, 1);
    }
    ++counter;
}

void que::draw() const {
    DrawRectangle(x - halfSide, y - halfSide, x + halfSide, y + halfSide, colors[cue], 1);
    drawColourMark(x, y, cue / 2 + 1, markScale, cue % 2 == 0 ? markInk::light : markInk::dark);
    if (counter <= countDownStart) {
        return;
    }
    // Numeral 3 for counters 421..480, 2 for 481..540, 1 for 541..600; each ends at scale 0.
    const int numeral = 3 - (counter - countDownStart - 1) / numeralFrames;
    const int numeralEnd = cycleFrames - (numeral - 1) * numeralFrames;
    const double scale = static_cast<double>(numeralEnd - counter) / 60.0;
    DrawImageCentered(x, y, scale, 0.0, countImages[numeral], 1, 0);
}
