// One figure of the score scene's crowd: it stands, then hops once every `period` frames, each
// figure at its own pace so the crowd never jumps in step.
#pragma once

#include "objects/object.h"

class crowdChar : public object {
  public:
    // Places the figure (whole pixels) and draws its cycle length, 30 to 59 frames.
    void init(int x, int y);
    // One frame of the hop cycle.
    void update();
    // crowdImage centred on the figure, lifted by the hop.
    void draw();

    int getHop() const { return hop; }
    int getPeriod() const { return period; }

  private:
    int hop = 0;
    int count = 0;
    int period = 0;
};
