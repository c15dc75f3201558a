// The SDL kit's music: MP3 streamed and MIDI through FluidSynth with a small General MIDI
// soundfont. Loaded music is kept by path, because loading a MIDI file costs 50 to 200 ms (the
// synthesizer reads the soundfont each time), which would stall a frame at every scene change.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdlAudio.h"

namespace {

constexpr const char* soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr std::size_t keptMusic = 8;  // the game plays three pieces; room to spare

struct loadedMusic {
    std::string path;
    Mix_Music* music = nullptr;
};

struct musicState {
    std::vector<loadedMusic> loaded;  // least recently started first
    Mix_Music* current = nullptr;
};

musicState& music() {
    static musicState m;
    return m;
}

// The loaded music for path, loading it when needed and moving it to the back (most recent).
Mix_Music* musicFor(const std::string& path) {
    auto& loaded = music().loaded;
    for (auto it = loaded.begin(); it != loaded.end(); ++it) {
        if (it->path == path) {
            loadedMusic found = *it;
            loaded.erase(it);
            loaded.push_back(found);
            return found.music;
        }
    }
    Mix_Music* fresh = Mix_LoadMUS(path.c_str());
    if (fresh == nullptr) {
        return nullptr;
    }
    if (loaded.size() >= keptMusic) {
        Mix_FreeMusic(loaded.front().music);  // never the current one: it was halted first
        loaded.erase(loaded.begin());
    }
    loaded.push_back(loadedMusic{path, fresh});
    return fresh;
}

}  // namespace

namespace sdlkit {

void openMusic() {
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    // Set from code: SDL_mixer ignores the SDL_SOUNDFONTS variable unless forced.
    Mix_SetSoundFonts(soundFont);
}

void closeMusic() {
    HaltMusic();
    for (auto& entry : music().loaded) {
        Mix_FreeMusic(entry.music);
    }
    music().loaded.clear();
    Mix_Quit();
}

}  // namespace sdlkit

int StartMusicFile(const char* file, int /*type*/) {
    if (!sdlkit::audioUp || file == nullptr) {
        return -1;
    }
    HaltMusic();
    Mix_Music* next = musicFor(file);
    if (next == nullptr || Mix_PlayMusic(next, 0) != 0) {
        return -1;
    }
    music().current = next;
    return 0;
}

int MusicIsPlaying() {
    return sdlkit::audioUp && music().current != nullptr && Mix_PlayingMusic() != 0 ? 1 : 0;
}

// The music stops; what was loaded stays loaded so that starting it again is instant.
int HaltMusic() {
    if (!sdlkit::audioUp) {
        return -1;
    }
    Mix_HaltMusic();
    music().current = nullptr;
    return 0;
}
