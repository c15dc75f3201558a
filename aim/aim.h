// The player's crosshair and gun, the only reader of the mouse: three fire modes with their busy
// periods and sounds, the shade of new shots, and the ring of 40 bullets with its queries.
#pragma once

#include <array>

#include "aim/bullet.h"
#include "objects/object.h"
#include "platform/platform.h"

class target;
class item;

// The shade of the live aim's shots (1 light, 2 dark), 0 while there is none: for a kit that
// shows it beside the picture (the page's shade button). Nothing in the game reads it.
int shotShadeShown();
class startButton;

class aim : public object {
  public:
    static constexpr int ringSize = 40;
    static constexpr int modeSingle = 0;
    static constexpr int modeSpread = 1;
    static constexpr int modeRapid = 2;
    static constexpr int modeCount = 3;
    // The crosshair of each mode, loaded in this order when an aim is made.
    static constexpr const char* imageFiles[modeCount] = {"./pic/aim1.png", "./pic/aim2.png",
                                                          "./pic/aim3.png"};
    static constexpr int reloadSound = 3;  // index in sounds
    static constexpr int hitSound = 4;
    static constexpr int soundCount = 5;

    aim();
    ~aim();
    aim(const aim&) = delete;
    aim& operator=(const aim&) = delete;

    // Once per frame: busy period, crosshair position, bullet ageing, mode fallback, buttons.
    void update();
    // false: the landed layer (below the scene's things); true: shots in flight, then crosshair.
    void draw(bool front);
    // Kills every landed bullet strictly inside the rectangle (pixels); true when one was there.
    bool landInRect(int left, int top, int right, int bottom);
    // Hands every landed bullet to the start picture's hit test.
    void landOnStartButton(const startButton& button);

    // The landing rules of the game scene.
    int cueCode(int cue) const;
    void landOnTargets(target* const* targets, int count, int cue);
    void landOnItem(item& it);

    int getRest() const { return rest; }
    int getShade() const { return shade; }

    // Readers for the tests and the head-up display.
    int getMode() const { return mode; }
    int getAngle() const { return angle; }
    int getAnimCount() const { return animCount; }
    bool isBusy() const { return busy; }
    int getNewest() const { return newest; }
    const bullet& bulletAt(int slot) const { return bullets[slot]; }

  private:
    friend struct aimTestAccess;  // lets tests give the aim a fire mode as a pickup would

    void busySingle();
    void busySpread();
    void busyRapid();
    void handleButtons();
    void fireSingle();
    void fireSpread();
    void fireRapid();
    void addBullet(int dx, int dy);
    void setBulletColor(int newShade);

    int angle = 0;
    int animCount = 0;
    int bulletNum = ringSize;
    int newest = 0;
    std::array<bullet, ringSize> bullets{};
    int rest = 0;
    int mode = modeSingle;
    void (aim::*fire[modeCount])() = {&aim::fireSingle, &aim::fireSpread, &aim::fireRapid};
    Color bulletColor = 0;
    int shade = 1;
    int modeImages[modeCount] = {-1, -1, -1};
    int sounds[soundCount] = {-1, -1, -1, -1, -1};
    bool busy = false;
    bool rightHeld = false;
};
