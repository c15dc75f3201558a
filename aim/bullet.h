// One shot of the aim: it stays where it was fired, flies (shrinking) for 30 frames, lands at
// age 30 and lies on the field as a mark until age 60.
#pragma once

#include "objects/object.h"
#include "platform/platform.h"

constexpr int bulletSize = 8;  // nominal radius in pixels, the same for every bullet
constexpr int landAge = 30;    // the one age at which a bullet touches targets and controls
constexpr int itemAge = 60;    // the last age of a bullet, the one at which it picks up items

class bullet : public object {
  public:
    bullet() = default;

    // Puts the bullet into play at (x, y), hundredths of a pixel.
    void launch(int x, int y, Color color, int shade);
    // One frame of life: a bullet that has reached itemAge dies.
    void tick();
    // A disc that shrinks with age; callers draw only live bullets.
    void draw() const;
    // The landing queries hand their hit test's result straight in.
    void kill(bool hit);

    int getX() const { return x; }
    int getY() const { return y; }
    int getAge() const { return age; }
    int getSize() const { return size; }
    int getShade() const { return shade; }
    bool isAlive() const { return alive; }

  private:
    int age = 0;
    int size = bulletSize;
    Color color = 0;
    int shade = 0;
    bool alive = false;
};
