// The three scenes' frames rebuilt from the game's own parts, in the state the benchmarks ask
// for, so one frame can be run again and again through either kit without a scene loop.
#pragma once

#include <memory>

namespace bench {

// One scene's objects, set up as the scene sets them up; frame() updates and draws one frame
// the way the scene does and ends it with PumpWindowMessages (which shows it in the SDL kit).
class sceneFrame {
  public:
    virtual ~sceneFrame() = default;
    virtual void frame() = 0;
};

// The title: logo, start picture, crosshair and frame picture.
std::unique_ptr<sceneFrame> makeTitleFrame();
// The game at its busiest: 40 live bullets of every age, 12 targets, the item, the panels and
// the count-down picture.
std::unique_ptr<sceneFrame> makeGameFrame();
// The score scene with its table of six entries and the crowd of 30.
std::unique_ptr<sceneFrame> makeScoreFrame();

}  // namespace bench
