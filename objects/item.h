// The power-up that crosses the field now and then: a bullet mark left on it picks it up and
// gives the aim the item's fire mode (1 spread, 2 rapid).
#pragma once

#include "objects/object.h"

class stateHash;

class item : public object {
  public:
    // Loads both pictures once; not alive until the first launch.
    item();
    item(const item&) = delete;
    item& operator=(const item&) = delete;

    // The only virtual operation; declared first so it keeps the first place of the table.
    virtual void draw();
    // Releases the two pictures.
    virtual ~item();

    // x, y in pixels, speed in pixels per frame, angle in whole degrees. Draws one rand for the
    // type and keeps the pictures.
    void launch(int x, int y, int speed, int angle);
    // One frame of flight, then the bounds of the targets.
    void update();
    // bx, by in hundredths of a pixel, r in pixels. True ends the flight; whether the item was
    // alive before is not looked at, and no points are given.
    bool hitTest(int bx, int by, int r);

    bool isAlive() const { return alive; }
    int getType() const { return type; }
    void hashInto(stateHash& h) const;

  private:
    static constexpr int typeCount = 2;

    int size = 0;
    int type = 1;  // set by every launch; 1 until then so a picture index is always valid
    int vx = 0;
    int vy = 0;
    int images[typeCount];
    bool alive = false;
};
