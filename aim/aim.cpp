// The aim's life: loading and releasing its pictures and sounds, the per-frame update with the
// busy periods and the buttons, its two drawing layers and the rectangle query.
#include "aim/aim.h"

#include "platform/journal/journal.h"

namespace {

struct soundSpec {
    const char* file;
    int volume;
};
// Fire sounds by mode, then reload and hit. The rapid mode plays the single shot's sound from a
// second, quieter copy so the two volumes can coexist.
constexpr soundSpec soundSpecs[aim::soundCount] = {{"./sound/aim1.wav", 25},
                                                   {"./sound/aim2.wav", 25},
                                                   {"./sound/aim1.wav", 7},
                                                   {"./sound/reroad.wav", 255},
                                                   {"./sound/onepoint.wav", 12}};
constexpr int soundBuffers = 3;

// Busy periods in frames after a shot.
constexpr int singleBusyFrames = 40;
constexpr int spreadBusyFrames = 70;
constexpr int rapidBusyFrames = 10;

// The spread mode's reload animation: a quick turn backwards, then a slow creep forwards.
constexpr int turnFirstFrame = 41;
constexpr int turnLastFrame = 59;
constexpr int turnDegreesPerFrame = 5;
constexpr int creepFirstFrame = 60;
constexpr int reloadSoundFrame = 50;

constexpr int lightShade = 1;
constexpr int darkShade = 2;
constexpr int lightGrey = 230;
constexpr int darkGrey = 30;

constexpr double pi = 3.141592653589793;

int shadeShown = 0;

}  // namespace

int shotShadeShown() {
    return shadeShown;
}

aim::aim() {
    for (int m = 0; m < modeCount; ++m) {
        modeImages[m] = LoadImageFile(imageFiles[m], 0);
    }
    for (int s = 0; s < soundCount; ++s) {
        sounds[s] = LoadSoundFile(soundSpecs[s].file, soundBuffers, -1);
        SetSoundVolume(soundSpecs[s].volume, sounds[s]);
    }
    shade = lightShade;
    setBulletColor(lightShade);
    busy = false;
    rightHeld = false;
}

aim::~aim() {
    shadeShown = 0;
    for (int image : modeImages) {
        ReleaseImage(image, 0);
    }
    for (int sound : sounds) {
        if (journal::SoundIsPlaying(sound) == 1) {
            HaltSound(sound);
        }
    }
    for (int sound : sounds) {
        ReleaseSound(sound, 0);
    }
}

void aim::update() {
    busySingle();
    busySpread();
    busyRapid();

    int mouseX = 0;
    int mouseY = 0;
    journal::QueryMousePos(&mouseX, &mouseY);
    x = mouseX * 100;
    y = mouseY * 100;

    for (bullet& b : bullets) {
        if (b.isAlive()) {
            b.tick();
        }
    }
    if (rest == 0) {
        mode = modeSingle;
    }
    handleButtons();
}

void aim::busySingle() {
    if (busy && mode == modeSingle) {
        if (++animCount == singleBusyFrames) {
            animCount = 0;
            busy = false;
        }
    }
}

void aim::busySpread() {
    if (!busy || mode != modeSpread) {
        return;
    }
    ++animCount;
    if (animCount >= turnFirstFrame && animCount <= turnLastFrame) {
        angle = -turnDegreesPerFrame * animCount;
    } else if (animCount >= creepFirstFrame) {
        ++angle;
    }
    if (animCount == reloadSoundFrame) {
        StartSound(sounds[reloadSound], 1, 1);
    } else if (animCount == spreadBusyFrames) {
        animCount = 0;
        angle = 0;
        busy = false;
    }
}

void aim::busyRapid() {
    if (busy && mode == modeRapid) {
        if (++animCount == rapidBusyFrames) {
            animCount = 0;
            busy = false;
        }
    }
}

void aim::handleButtons() {
    // One reading serves both buttons: the kit latches a short click until the next query.
    const int buttons = journal::QueryMouseButtons();
    if ((buttons & MouseLeft) != 0 && !busy) {
        // Taken out first: GCC 12's bounds sanitizer misreads this->*fire[mode] in one step.
        const auto fireOperation = fire[mode];
        (this->*fireOperation)();
    }
    if ((buttons & MouseRight) == 0) {
        rightHeld = false;
    } else if (!rightHeld) {
        shade = shade == lightShade ? darkShade : lightShade;
        rightHeld = true;
        setBulletColor(shade);
    }
}

void aim::setBulletColor(int newShade) {
    shadeShown = newShade;
    if (newShade == lightShade) {
        bulletColor = RGBColor(lightGrey, lightGrey, lightGrey);
    } else if (newShade == darkShade) {
        bulletColor = RGBColor(darkGrey, darkGrey, darkGrey);
    }
}

void aim::draw(bool front) {
    // Newest first, so older bullets are drawn over newer ones.
    for (int i = 0; i < bulletNum; ++i) {
        int slot = newest - i;
        if (slot < 0) {
            slot += bulletNum;
        }
        const bullet& b = bullets[slot];
        if (b.isAlive() && (b.getAge() < landAge) == front) {
            b.draw();
        }
    }
    if (front) {
        DrawImageCentered(x / 100, y / 100, 1.0, angle * pi / 180.0, modeImages[mode], 1, 0);
    }
}

bool aim::landInRect(int left, int top, int right, int bottom) {
    bool landed = false;
    for (bullet& b : bullets) {
        if (b.getAge() == landAge && b.isAlive() && left * 100 < b.getX() &&
            b.getX() < right * 100 && top * 100 < b.getY() && b.getY() < bottom * 100) {
            b.kill(true);
            landed = true;
        }
    }
    return landed;
}
