// The SDL kit's music: MP3 streamed and MIDI through FluidSynth with a small General MIDI
// soundfont. The first load of a MIDI file costs 50 to 200 ms (the synthesizer reads the
// soundfont), so music is loaded on a worker thread and started on the main thread once ready;
// what was loaded is kept by path, so starting it again is instant.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdlAudio.h"
#include "platform/sdl/sdlTestAccess.h"

namespace {

constexpr const char* soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr std::size_t keptMusic = 8;  // the game plays three pieces; room to spare

struct loadedMusic {
    std::string path;
    Mix_Music* music = nullptr;
};

// One file being loaded off the main thread. Mix_LoadMUS on its own is safe there; everything
// else of the mixer stays on the main thread, which takes the result in once `done` is set.
struct loadJob {
    std::string path;
    std::atomic<bool> done{false};
    Mix_Music* result = nullptr;
    std::thread worker;
};

struct musicState {
    std::vector<loadedMusic> loaded;  // least recently started first
    std::list<std::unique_ptr<loadJob>> loading;
    std::string wanted;  // started but still loading: it plays as soon as it is ready
    Mix_Music* current = nullptr;
    std::string currentPath;

    // The program may end without PlatformEnd (the scene loop's end returns from main) while a
    // load still runs: wait for it rather than end on a running thread.
    ~musicState() {
        for (auto& job : loading) {
            job->worker.join();
        }
    }
};

musicState& music() {
    static musicState m;
    return m;
}

// The loaded music for path, moved to the back (most recent); nullptr when not loaded yet.
Mix_Music* keptFor(const std::string& path) {
    auto& loaded = music().loaded;
    for (auto it = loaded.begin(); it != loaded.end(); ++it) {
        if (it->path == path) {
            loadedMusic found = *it;
            loaded.erase(it);
            loaded.push_back(found);
            return found.music;
        }
    }
    return nullptr;
}

void keep(const std::string& path, Mix_Music* fresh) {
    auto& loaded = music().loaded;
    if (loaded.size() >= keptMusic) {
        // The oldest is never the current music: a start moves its music to the back.
        Mix_FreeMusic(loaded.front().music);
        loaded.erase(loaded.begin());
    }
    loaded.push_back(loadedMusic{path, fresh});
}

// Each MIDI piece brings a synthesizer of its own with the soundfont's instruments, about 9 MB:
// one is kept at a time, freed before the next load takes its memory.
void dropKeptMidi() {
    auto& loaded = music().loaded;
    for (auto it = loaded.begin(); it != loaded.end();) {
        if (it->music != music().current && Mix_GetMusicType(it->music) == MUS_MID) {
            Mix_FreeMusic(it->music);
            it = loaded.erase(it);
        } else {
            ++it;
        }
    }
}

bool isLoading(const std::string& path) {
    for (const auto& job : music().loading) {
        if (job->path == path) {
            return true;
        }
    }
    return false;
}

void startLoading(const std::string& path) {
    auto job = std::make_unique<loadJob>();
    job->path = path;
    loadJob* raw = job.get();
    raw->worker = std::thread([raw] {
        // Loading may take a core for a tenth of a second: it yields to the frames, the mixer
        // and the window system, which must keep their pace meanwhile.
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
        // One load at a time: the mixer's decoders are not safe to set up from two threads.
        static std::mutex oneLoadAtATime;
        {
            const std::lock_guard<std::mutex> lock(oneLoadAtATime);
            raw->result = Mix_LoadMUS(raw->path.c_str());
        }
        // SDL keeps per-thread data (its error text) that only its own threads free on exit.
        SDL_TLSCleanup();
        raw->done.store(true, std::memory_order_release);
    });
    music().loading.push_back(std::move(job));
}

// Takes in the loads that have finished; with `wait`, waits for all of them first.
void collectLoads(bool wait) {
    auto& loading = music().loading;
    for (auto it = loading.begin(); it != loading.end();) {
        loadJob& job = **it;
        if (!wait && !job.done.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        job.worker.join();
        if (job.result != nullptr) {
            keep(job.path, job.result);
        }
        it = loading.erase(it);
    }
}

int play(const std::string& path, Mix_Music* next) {
    if (Mix_PlayMusic(next, 0) != 0) {
        return -1;
    }
    music().current = next;
    music().currentPath = path;
    return 0;
}

// Starts the wanted music once its load has come in; forgets it when the load failed.
void startWhenLoaded() {
    auto& m = music();
    collectLoads(false);
    if (m.wanted.empty() || isLoading(m.wanted)) {
        return;
    }
    const std::string path = std::move(m.wanted);
    m.wanted.clear();
    if (Mix_Music* next = keptFor(path)) {
        play(path, next);
    }
}

bool readable(const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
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
    collectLoads(true);
    for (auto& entry : music().loaded) {
        Mix_FreeMusic(entry.music);
    }
    music().loaded.clear();
    Mix_Quit();
}

void pollMusic() {
    if (audioUp && !music().loading.empty()) {
        startWhenLoaded();
    }
}

bool musicLoading() {
    return !music().loading.empty();
}

std::string musicPlaying() {
    return MusicIsPlaying() == 1 ? (music().wanted.empty() ? music().currentPath : music().wanted)
                                 : std::string();
}

}  // namespace sdlkit

// A file already loaded starts at once; any other starts when its load on the worker is done,
// and counts as playing meanwhile.
int StartMusicFile(const char* file, int /*type*/) {
    if (!sdlkit::audioUp || file == nullptr) {
        return -1;
    }
    HaltMusic();
    const std::string path = file;
    if (Mix_Music* next = keptFor(path)) {
        return play(path, next);
    }
    if (!readable(file)) {
        return -1;
    }
    if (!isLoading(path)) {
        dropKeptMidi();
        startLoading(path);
    }
    music().wanted = path;
    return 0;
}

int MusicIsPlaying() {
    if (!sdlkit::audioUp) {
        return 0;
    }
    sdlkit::pollMusic();
    const auto& m = music();
    return !m.wanted.empty() || (m.current != nullptr && Mix_PlayingMusic() != 0) ? 1 : 0;
}

// The music stops, and a start still loading is called off; what was loaded stays loaded so
// that starting it again is instant.
int HaltMusic() {
    if (!sdlkit::audioUp) {
        return -1;
    }
    Mix_HaltMusic();
    music().wanted.clear();
    music().current = nullptr;
    music().currentPath.clear();
    return 0;
}
