// The colour cue box of the game's top bar: the cue that decides which shots score, a new random
// one every 600 frames, announced by a count-down of shrinking numerals and two sounds.
#pragma once

#include "objects/object.h"
#include "platform/platform.h"

class que : public object {
  public:
    // x, y: centre of the box in whole pixels. Draws one rand for the first cue.
    que(int x, int y);
    // Halts a count-down sound still playing before releasing it.
    ~que();
    que(const que&) = delete;
    que& operator=(const que&) = delete;

    void update();
    void draw() const;
    // The current cue, 0..5: cue c asks for shade c % 2 + 1 on colour type c / 2 + 1.
    int getCue() const { return cue; }

  private:
    int counter = 0;
    Color colors[6];
    int cue;
    int countSound1;
    int countSound2;
};
