// The test kit's shared state, seen only by its own source files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/handleTable.h"
#include "platform/common/loadFailures.h"
#include "platform/headless/headless.h"

namespace headless::detail {

struct soundEntry {
    std::string file;
    int lengthMs = 0;
    int buffers = 1;
    int nextBuffer = 0;
    int volume = 255;
    std::vector<long long> endsAt;  // clock time at which each buffer falls silent
};

struct imageEntry {
    std::string file;
    int width = 0;
    int height = 0;
};

struct kitState {
    long long clock = 0;  // never wraps here; TickMs masks it to 31 bits
    int frame = 0;
    bool inputTaken = false;
    input frameInput;
    bool pausedThisFrame = false;
    bool closed = false;
    bool initFails = false;
    bool up = true;  // the tests start with the kit up, as the game does after PlatformInit
    bool cursorShown = true;
    bool checkingOnly = false;  // see setCheckingOnly
    std::string caption;
    script inputScript;
    std::function<void(int, const std::vector<call>&)> frameHook;
    std::vector<call> calls;
    std::vector<call> previousCalls;
    std::vector<int> waits;  // the current frame's

    kit::handleTable<imageEntry> images;
    std::vector<std::string> hintedImages;  // every file named to HintImageFiles, in order
    kit::handleTable<soundEntry> sounds;
    kit::handleTable<int> fonts;  // each font's size

    std::string music;
    long long musicEndsAt = 0;
    int musicLengthMs = 60000;
    int musicStarts = 0;
    int musicLoads = 0;
    kit::failedFiles failedMusic;
};

kitState& state();
// Notes a call in the frame's log (nothing while only checking a recording).
void log(const char* name, std::initializer_list<double> args, std::string_view text = {});
const input& frameInput();
// The background pause of the current frame, taken at most once per frame.
void pauseIfInBackground();

}  // namespace headless::detail
