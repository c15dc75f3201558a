// The SDL kit's tests run without a display or sound card: offscreen video, the software
// renderer (exact pixels, readable after presenting) and dummy audio, unless the caller's
// environment says otherwise. Set before main, so before any test starts the kit.
#include <cstdlib>

namespace {

const bool driversChosen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
