// A test's stand-in for a player at the real kit: plays the game over the SDL kit, offscreen,
// recording it, with the input of another recording (its mouse, buttons and Escape, frame by
// frame) fed in as SDL events between frames. Prints "final score: N" when the program ends.
// Usage: replay_sdl_recorder INPUT OUTPUT
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/common.h"
#include "app/entry.h"
#include "app/frame.h"
#include "platform/journal/journal.h"
#include "platform/journal/journalFormat.h"
#include "platform/platform.h"
#include "platform/sdl/sdlTestAccess.h"

namespace {

struct frameInput {
    int x = 0;
    int y = 0;
    int buttons = 0;
    bool escape = false;
};

bool readInput(const char* path, std::vector<frameInput>& frames, unsigned& seed) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    if (!reader.check(facts, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return false;
    }
    seed = facts.seed;
    frameInput now;
    journal::answer a;
    while (reader.next(a)) {
        if (a.kind == journal::answerKind::mousePos && a.value == 0) {
            now.x = a.x;
            now.y = a.y;
        } else if (a.kind == journal::answerKind::buttons) {
            now.buttons = a.value;
        } else if (a.kind == journal::answerKind::key) {
            now.escape = a.value == 1;
        } else if (a.kind == journal::answerKind::pump) {
            frames.push_back(now);
            now.buttons = 0;
            now.escape = false;
        }
    }
    return true;
}

void push(SDL_Event e) {
    SDL_PushEvent(&e);
}

// The input of one frame, as a player's hand would give it: the pointer moved there, a press of
// each button held in it (the kit keeps a press until it is asked), Escape pressed.
void feed(const frameInput& in) {
    SDL_WarpMouseInWindow(sdlkit::window(), in.x, in.y);
    for (const auto& [bit, button] : {std::pair{MouseLeft, SDL_BUTTON_LEFT},
                                      {MouseRight, SDL_BUTTON_RIGHT},
                                      {MouseMiddle, SDL_BUTTON_MIDDLE}}) {
        if ((in.buttons & bit) != 0) {
            SDL_Event e{};
            e.button.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = SDL_GetWindowID(sdlkit::window());
            e.button.button = static_cast<Uint8>(button);
            e.button.state = SDL_PRESSED;
            e.button.x = in.x;
            e.button.y = in.y;
            push(e);
        }
    }
    if (in.escape) {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(sdlkit::window());
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        e.key.keysym.sym = SDLK_ESCAPE;
        push(e);
    }
    int x = 0;
    int y = 0;
    QueryMousePos(&x, &y);  // the kit takes the events in now, before the next frame asks
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<frameInput> frames;
    unsigned seed = 0;
    std::string error;
    if (!readInput(argv[1], frames, seed) ||
        !journal::startRecording("replay_sdl_recorder", argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::size_t next = 1;  // the first frame's input is where a fresh kit's mouse starts
    journal::setFrameHook([&] {
        if (next < frames.size()) {
            feed(frames[next++]);
        }
    });
    const int status = runGame(seed);
    shutDown();  // after Escape the game leaves the kit up, as the program ends anyway
    journal::stop();
    std::printf("final score: %d\n", score);
    return status;
}
