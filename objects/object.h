// The base of every game entity: a position. The aim, bullets, targets, the item and the start
// button hold it in hundredths of a pixel; the cue box and the crowd figures in whole pixels.
#pragma once

class object {
  public:
    object() = default;

  protected:
    int x = 0;
    int y = 0;
};
