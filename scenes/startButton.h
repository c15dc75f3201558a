// The title's start picture: a landed shot on it starts the game.
#pragma once

#include "objects/object.h"

class startButton : public object {
  public:
    static constexpr const char* imageFile = "./pic/start.png";

    startButton();
    ~startButton();
    startButton(const startButton&) = delete;
    startButton& operator=(const startButton&) = delete;

    void draw() const;
    // (bx, by) in hundredths of a pixel and the bullet's size; sets sceneNo to the game when the
    // point lies on the picture.
    void hitTest(int bx, int by, int size) const;

  private:
    int image = -1;
    int width = 0;
    int height = 0;
};
