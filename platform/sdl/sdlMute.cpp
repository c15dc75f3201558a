// The SDL kit's mute: M silences every effect and the music at the end of the mix, where the
// game cannot see it (its sounds still play and end as before), and the choice is kept in the
// player's settings file beside the table.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/sdl/sdlAudio.h"

namespace sdlkit {
namespace {

constexpr const char* muteLine = "mute=1\n";
constexpr const char* soundLine = "mute=0\n";

std::atomic<bool> muted{false};
std::string settingsFile;  // empty: the choice lasts until the program ends

// Runs on the audio thread after the limiter: a muted mix leaves nothing but silence.
void silenceWhenMuted(int /*channel*/, void* stream, int bytes, void* /*unused*/) {
    if (muted.load(std::memory_order_relaxed)) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
}

// The settings' missing folders, private to the player as the XDG rules ask (the table may not
// have been saved yet); one that cannot be made shows up as a failed save.
void makeSettingsFolder() {
    for (auto slash = settingsFile.find('/', 1); slash != std::string::npos;
         slash = settingsFile.find('/', slash + 1)) {
        mkdir(settingsFile.substr(0, slash).c_str(), S_IRWXU);
    }
}

void saveMute() {
    if (settingsFile.empty()) {
        return;
    }
    makeSettingsFolder();
    const std::string temporary = settingsFile + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    bool saved = out != nullptr && std::fputs(muted ? muteLine : soundLine, out) >= 0;
    if (out != nullptr) {
        saved = std::fclose(out) == 0 && saved;
    }
    if (!saved || std::rename(temporary.c_str(), settingsFile.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "Zuvelo: cannot keep the mute in %s; it lasts until the game ends.\n",
                     settingsFile.c_str());
    }
}

}  // namespace

void loadMute() {
    if (settingsFile.empty()) {
        return;
    }
    std::FILE* in = std::fopen(settingsFile.c_str(), "r");
    if (in == nullptr) {
        return;  // never muted here before
    }
    char line[32] = {};
    const bool read = std::fgets(line, sizeof line, in) != nullptr;
    std::fclose(in);
    if (read && std::strcmp(line, muteLine) == 0) {
        muted = true;
    } else if (!read || std::strcmp(line, soundLine) != 0) {
        std::fprintf(stderr, "Zuvelo: %s is not a settings file of this game; it is ignored.\n",
                     settingsFile.c_str());
    }
}

void addMute() {
    Mix_RegisterEffect(MIX_CHANNEL_POST, silenceWhenMuted, nullptr, nullptr);
}

void toggleMute() {
    muted = !muted;
    saveMute();
}

bool isMuted() {
    return muted;
}

}  // namespace sdlkit

int SetKitSettingsFile(const char* file) {
    sdlkit::settingsFile = file != nullptr ? file : "";
    return 0;
}
