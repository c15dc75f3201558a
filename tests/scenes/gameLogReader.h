// Reads the game scene's frame log the way a player reads the screen: the targets with their
// shapes, colours and motion, the cue box, the item and the shade shown under "Rest"; and a
// scripted player that aims where a target will be when its shot lands.
#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/common.h"
#include "platform/headless/headless.h"

namespace game_log {

enum class shape { circle, square, triangle };

struct seenTarget {
    shape kind;
    int x;  // centre, pixels
    int y;
    Color color;
    int colorType;  // 1..3 in a target's own colour; 0 once repainted by a hit
    int vx = 0;     // pixels per frame, known once the target was seen the frame before
    int vy = 0;
    bool tracked = false;
};

struct seenFrame {
    std::vector<seenTarget> targets;
    int cue = -1;   // from the cue box's colour
    int shade = 0;  // from the colour of the shots left: 1 white, 2 black
    std::optional<std::pair<int, int>> item;
};

inline int colorTypeOf(Color c) {
    if (c == RGBColor(210, 30, 30)) {
        return 1;
    }
    if (c == RGBColor(30, 210, 30)) {
        return 2;
    }
    return c == RGBColor(30, 30, 210) ? 3 : 0;
}

inline int points(shape kind) {
    return kind == shape::circle ? 1 : kind == shape::square ? 2 : 4;
}

inline void readCall(const headless::call& c, seenFrame& f) {
    const auto& a = c.args;
    if (c.name == "DrawDisc" && a[2] == 30) {
        f.targets.push_back({shape::circle, int(a[0]), int(a[1]), Color(a[3]), 0});
    } else if (c.name == "DrawRectangle" && a[2] - a[0] == 60 && a[3] - a[1] == 60) {
        f.targets.push_back({shape::square, int(a[0]) + 30, int(a[1]) + 30, Color(a[4]), 0});
    } else if (c.name == "DrawTri") {
        // The truncated vertex offsets add up to within one pixel of zero: rounding the mean
        // gives the centre exactly.
        const int cx = static_cast<int>(std::lround((a[0] + a[2] + a[4]) / 3));
        const int cy = static_cast<int>(std::lround((a[1] + a[3] + a[5]) / 3));
        f.targets.push_back({shape::triangle, cx, cy, Color(a[6]), 0});
    } else if (c.name == "DrawRectangle" && a[0] == 300 && a[1] == 20) {
        for (int cue = 0; cue < 6; ++cue) {
            if (Color(a[4]) == cueColors[cue]) {
                f.cue = cue;
            }
        }
    } else if (c.name == "DrawText" && a[0] == 690 && a[1] == 380) {
        f.shade = Color(a[2]) == RGBColor(0, 0, 0) ? 2 : 1;
    } else if (c.name == "DrawImageCentered" && c.text.starts_with("./pic/item")) {
        f.item = {{int(a[0]), int(a[1])}};
    }
}

// One frame's log; the frame before gives each target its velocity.
inline seenFrame readFrame(const std::vector<headless::call>& calls, const seenFrame& before) {
    seenFrame f;
    for (const headless::call& c : calls) {
        readCall(c, f);
    }
    for (seenTarget& t : f.targets) {
        t.colorType = colorTypeOf(t.color);
        for (const seenTarget& p : before.targets) {
            const int dx = t.x - p.x;
            const int dy = t.y - p.y;
            const int step = std::abs(dx) + std::abs(dy);
            if (p.kind == t.kind && p.color == t.color && (dx == 0 || dy == 0) && step >= 2 &&
                step <= 4) {
                t.vx = dx;
                t.vy = dy;
                t.tracked = true;
            }
        }
    }
    return f;
}

inline bool inField(int x, int y) {
    return x >= 40 && x <= 640 && y >= 160 && y <= 560;
}

// A player who looks at the last frame, aims where a target of the cue's colour will be when a
// shot fired now lands 30 frames later (or where the item will be 60 frames later), switches
// the shade with the right button when it differs from the cue's, and holds the left button.
class player {
  public:
    // fireFrame >= 0: shoot in that frame only; the item is hunted only when huntItem is set.
    explicit player(int fireFrame = -1, bool huntItem = true)
        : fireFrame(fireFrame), huntItem(huntItem) {}

    headless::input next(int frame) {
        seen = readFrame(headless::lastFrameCalls(), seen);
        headless::input in{.mouseX = mouseX, .mouseY = mouseY};
        const bool mayFire = fireFrame < 0 || frame == fireFrame;
        const bool wrongShade = seen.shade != 0 && seen.cue >= 0 && seen.shade != seen.cue % 2 + 1;
        const bool aimsAtItem = huntItem && aimAtItem();
        if (!aimsAtItem && !aimAtTarget()) {
            rightDown = false;
            return in;
        }
        in.mouseX = mouseX;
        in.mouseY = mouseY;
        if (!aimsAtItem && wrongShade && fireFrame < 0 && !rightDown) {
            rightDown = true;
            in.buttons = MouseRight;
            return in;
        }
        rightDown = false;
        in.buttons = mayFire ? MouseLeft : 0;
        if (mayFire) {
            shot = chosen;
        }
        return in;
    }

    // The target chosen for the last shot and where it was expected to be when the shot lands.
    std::optional<seenTarget> shot;

  private:
    bool aimAtItem() {
        if (!seen.item) {
            return false;
        }
        const int x = seen.item->first + 61 * 3;  // the item moves 3 pixels a frame
        if (x < 60 || x > 600) {
            return false;
        }
        mouseX = x;
        mouseY = seen.item->second;
        chosen.reset();
        return true;
    }

    bool aimAtTarget() {
        const int wanted = seen.cue / 2 + 1;
        for (const seenTarget& t : seen.targets) {
            const int x = t.x + 31 * t.vx;
            const int y = t.y + 31 * t.vy;
            if (t.tracked && t.colorType == wanted && inField(x, y)) {
                mouseX = x;
                mouseY = y;
                chosen = t;
                chosen->x = x;
                chosen->y = y;
                return true;
            }
        }
        return false;
    }

    int fireFrame;
    bool huntItem;
    seenFrame seen;
    std::optional<seenTarget> chosen;
    int mouseX = 400;
    int mouseY = 300;
    bool rightDown = false;
};

}  // namespace game_log
