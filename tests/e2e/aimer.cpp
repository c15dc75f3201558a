// A player for the end-to-end tests that aims: it reads the game's window as a player reads the
// screen (the cue box's colour, the targets of that colour and how they move), switches the
// shade with the right button when the cue asks for the other one, and clicks with the left
// where a target will be when the shot lands; with --items it also shoots where the power-up
// will lie when a shot picks it up. Clicks go through xdotool: real input.
// Usage: aimer WINDOW_ID SECONDS [--items]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using clockType = std::chrono::steady_clock;

constexpr int width = 800;
constexpr int height = 600;
constexpr unsigned cueColors[6] = {0xFF9696, 0x641414, 0x82FF82, 0x146414, 0x9696FF, 0x141464};
constexpr unsigned targetColors[3] = {0xD21E1E, 0x1ED21E, 0x1E1ED2};
constexpr unsigned itemColors[2] = {0xFF8C1A, 0xB63CF0};  // the two badges' faces
constexpr int cueProbeX = 302;  // a corner of the cue box that its count-down leaves alone
constexpr int cueProbeY = 22;
constexpr int cell = 4;  // the grid the targets are looked for on
constexpr double frameMs = 16.7;
constexpr double clickMs = 60;                        // xdotool's way to the game
constexpr double landingMs = 30 * frameMs + clickMs;  // the flight, and the click's way
constexpr int busyMs = 720;                           // the gun is busy 40 frames after a shot
constexpr int sightGapMs = 90;                        // between the two looks that give the motion
constexpr int targetCells = 20;  // a target is 60 pixels across; smaller bits are pieces of text
constexpr int itemCells = 4;     // a badge's face, drawn at 0.6 of its picture, parted by its marks
// A shot picks the item up 60 frames after it was fired; the item flies 3 pixels a frame.
constexpr double pickupLead = 60 * 3;

struct point {
    double x;
    double y;
};

class screen {
  public:
    screen(Display* display, Window window) : display(display), window(window) {}
    bool capture() {
        if (image) {
            XDestroyImage(image);
        }
        image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        return image != nullptr;
    }
    unsigned rgb(int x, int y) const { return XGetPixel(image, x, y) & 0xFFFFFF; }
    ~screen() {
        if (image) {
            XDestroyImage(image);
        }
    }

  private:
    Display* display;
    Window window;
    XImage* image = nullptr;
};

// Centres of the blobs of one colour in the field at least minCells grid cells large, found on a
// coarse grid.
std::vector<point> blobs(const screen& s, unsigned color, int minCells = targetCells) {
    constexpr int cols = 680 / cell;
    constexpr int rows = height / cell;
    std::vector<int> mark(cols * rows, 0);
    for (int r = 130 / cell; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            mark[r * cols + c] = s.rgb(c * cell, r * cell) == color ? 1 : 0;
        }
    }
    std::vector<point> found;
    for (int start = 0; start < cols * rows; ++start) {
        if (mark[start] != 1) {
            continue;
        }
        double sx = 0, sy = 0;
        int n = 0;
        std::vector<int> todo{start};
        mark[start] = 2;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            sx += at % cols;
            sy += at / cols;
            ++n;
            for (const int next : {at - 1, at + 1, at - cols, at + cols}) {
                if (next >= 0 && next < cols * rows && mark[next] == 1) {
                    mark[next] = 2;
                    todo.push_back(next);
                }
            }
        }
        if (n >= minCells) {
            found.push_back({sx / n * cell, sy / n * cell});
        }
    }
    return found;
}

int cueOf(const screen& s) {
    const unsigned c = s.rgb(cueProbeX, cueProbeY);
    for (int cue = 0; cue < 6; ++cue) {
        if (cueColors[cue] == c) {
            return cue;
        }
    }
    return -1;
}

// Where a target seen at before and then at now, gapMs later, will be when a shot fired now lands
// (landingMs on).
std::optional<point> lead(const std::vector<point>& before, const point& now, double gapMs) {
    for (const point& p : before) {
        const double dx = now.x - p.x;
        const double dy = now.y - p.y;
        const bool alongAnAxis = std::abs(dx) < 4 || std::abs(dy) < 4;
        const double step = std::hypot(dx, dy);
        if (alongAnAxis && step > 2 && step < gapMs / frameMs * 5) {
            const point at{now.x + dx / gapMs * landingMs, now.y + dy / gapMs * landingMs};
            if (at.x > 60 && at.x < 620 && at.y > 170 && at.y < 560) {
                return at;
            }
        }
    }
    return std::nullopt;
}

void xdotool(const std::string& what) {
    const std::string command = "xdotool " + what;
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "aimer: %s failed\n", command.c_str());
    }
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One look at the field and at most one shot: false when the window cannot be read.
class aimingPlayer {
  public:
    aimingPlayer(Display* display, const std::string& window)
        : window(window),
          before(display, std::strtoul(window.c_str(), nullptr, 0)),
          now(display, std::strtoul(window.c_str(), nullptr, 0)) {}

    bool step() {
        const auto first = clockType::now();
        if (!before.capture()) {
            return false;
        }
        sleepMs(sightGapMs);
        const auto second = clockType::now();
        if (!now.capture()) {
            return false;
        }
        const double gapMs = std::chrono::duration<double, std::milli>(second - first).count();
        const int cue = cueOf(now);
        if (cue < 0) {
            return true;  // not in play, or the cue box is changing
        }
        if (items && pickItem(gapMs)) {
            return true;
        }
        if (cue % 2 + 1 != shade) {
            xdotool("click 3");  // the right button switches the shade
            shade = cue % 2 + 1;
            return true;
        }
        const std::vector<point> earlier = blobs(before, targetColors[cue / 2]);
        for (const point& p : blobs(now, targetColors[cue / 2])) {
            if (const auto at = lead(earlier, p, gapMs)) {
                shoot(*at);
                return true;
            }
        }
        return true;
    }

    bool items = false;
    int shots = 0;

  private:
    // Shoots where the item will be when the shot can pick it up: false when none is in reach.
    bool pickItem(double gapMs) {
        for (const unsigned color : itemColors) {
            const std::vector<point> earlier = blobs(before, color, itemCells);
            for (const point& p : blobs(now, color, itemCells)) {
                for (const point& old : earlier) {
                    const double dx = p.x - old.x;
                    if (std::abs(p.y - old.y) < 4 && dx > 0 && dx < gapMs / frameMs * 5) {
                        const point at{p.x + pickupLead + dx / gapMs * clickMs, p.y};
                        if (at.x < 660) {
                            shoot(at);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    void shoot(const point& at) {
        xdotool("mousemove --window " + window + " " + std::to_string(static_cast<int>(at.x)) +
                " " + std::to_string(static_cast<int>(at.y)) + " click 1");
        ++shots;
        sleepMs(busyMs);
    }

    std::string window;
    screen before;
    screen now;
    int shade = 1;  // the game starts with light shots
};

}  // namespace

int main(int argc, char** argv) {
    const bool items = argc == 4 && std::strcmp(argv[3], "--items") == 0;
    if (argc != 3 && !items) {
        std::fprintf(stderr, "usage: %s WINDOW_ID SECONDS [--items]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "aimer: cannot open the display\n");
        return 1;
    }
    const auto end = clockType::now() + std::chrono::seconds(std::atoi(argv[2]));
    {
        aimingPlayer player(display, argv[1]);
        player.items = items;
        while (clockType::now() < end && player.step()) {
        }
        std::printf("aimer: %d shots\n", player.shots);
    }
    XCloseDisplay(display);
    return 0;
}
