// The targets that fly across the playing field: a plain disc and its three shapes. The shape
// decides only the drawing, the hit test and the points of a hit.
#pragma once

#include "objects/object.h"
#include "platform/platform.h"

class stateHash;

class target : public object {
  public:
    // x, y in pixels; colorType 1 red, 2 green, 3 blue; speed in pixels per frame; angle in whole
    // degrees, 0 right and 90 up the screen.
    target(int x, int y, int colorType, int speed, int angle);
    target(const target&) = delete;
    target& operator=(const target&) = delete;

    // Declared first so that they keep the first two places of the virtual table.
    virtual void draw();
    // bx, by: a landed bullet in hundredths of a pixel; r: its size in pixels. A hit adds the
    // shape's points to score and marks the target hit; neither alive nor hit is looked at.
    virtual bool hitTest(int bx, int by, int r);
    // Targets are deleted through target*, whatever their shape.
    virtual ~target() = default;

    // One frame of flight, then the bounds check.
    void update();
    // Repaints the target in cueColors[cue]; a cue outside 0..5 changes nothing.
    void paintCueColor(int cue);
    void setColorByType(int type);

    bool isAlive() const { return alive; }
    bool isHit() const { return hit; }
    int getColorType() const { return colorType; }
    // Adds what decides the target's flight and hits; points names the shape.
    void hashInto(stateHash& h, int points) const;

  protected:
    static constexpr int targetSize = 30;

    int drawX() const { return x / 100; }
    int drawY() const { return y / 100; }
    // The hit mark over a hit target, on top of the shape.
    void drawHitMark() const;
    // What every shape does on a hit.
    bool scoreHit(int points);

    int angle;
    int size;
    int vx;
    int vy;
    bool alive;
    bool hit;
    Color color;
    int colorType;
};

// Looks and hits exactly like the plain target.
class targetCircle : public target {
  public:
    using target::target;
};

class targetSquare : public target {
  public:
    using target::target;
    void draw() override;
    bool hitTest(int bx, int by, int r) override;
};

class targetTriangle : public target {
  public:
    using target::target;
    void draw() override;
    bool hitTest(int bx, int by, int r) override;

  protected:
    struct offset {
        int x;
        int y;
    };
    // Vertex i (0..2) relative to the centre, before it is subtracted: trunc(cos θi × size) and
    // trunc(sin θi × size) with θi from the whole-degree angle + 120 × i. Draw and hit test
    // share it so the triangle is hit where it is drawn.
    offset vertexOffset(int i) const;
};
