// The SDL kit's music: MP3 streamed and MIDI through FluidSynth with a small General MIDI
// soundfont. The first load of a MIDI file costs 50 to 200 ms (the synthesizer reads the
// soundfont), so music is loaded on a worker thread and started on the main thread once ready;
// what was loaded is kept by path, so starting it again is instant. A file that failed to load
// is remembered as it was, so the scenes' start on every frame without music costs a stat.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/common/loadFailures.h"
#include "platform/common/musicFile.h"
#include "platform/platform.h"
#include "platform/sdl/midiEnd.h"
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
    kit::fileStamp stamp;  // the file as it was when its load began
    std::atomic<bool> done{false};
    Mix_Music* result = nullptr;
    std::string error;  // why the load failed: SDL's error text is kept per thread
    std::thread worker;
};

struct musicState {
    std::vector<loadedMusic> loaded;  // least recently started first
    std::list<std::unique_ptr<loadJob>> loading;
    std::string wanted;  // started but still loading: it plays as soon as it is ready
    Mix_Music* current = nullptr;
    std::string currentPath;
    kit::failedFiles failed;
    int loadsStarted = 0;
    // One load at a time: the mixer's decoders are not safe to set up from two threads.
    std::mutex oneLoadAtATime;
    // Music to free once no load runs: freeing beside a load on the worker is no safer than
    // two loads at once (both go through the mixer's and the synthesizer's shared state).
    std::vector<Mix_Music*> retired;
    std::atomic<int> insideLoad{0};  // workers inside Mix_LoadMUS
    int freedDuringLoad = 0;
    // Tests: the file whose load stays inside Mix_LoadMUS until let go, and the one inside.
    std::mutex seam;
    std::string held;
    std::string inside;
    bool threadsFail = false;  // tests: starting a loader thread fails as when none are left
};

// Never destroyed: the kit's tear-down at exit may run after static objects are gone, and it
// waits for the loads still running.
musicState& music() {
    static auto* m = new musicState;
    return *m;
}

void freeNow(Mix_Music* piece) {
    if (music().insideLoad.load() > 0) {
        ++music().freedDuringLoad;
    }
    Mix_FreeMusic(piece);
}

// Frees the music at once when no load runs, else once the last running load is taken in.
void release(Mix_Music* piece) {
    if (music().loading.empty()) {
        freeNow(piece);
    } else {
        music().retired.push_back(piece);
    }
}

void freeRetired() {
    if (music().loading.empty()) {
        for (Mix_Music* piece : music().retired) {
            freeNow(piece);
        }
        music().retired.clear();
    }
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

// Loads that finish after a start may push the playing piece to the front: the oldest other
// than the one playing or wanted makes room.
void keep(const std::string& path, Mix_Music* fresh) {
    auto& m = music();
    if (m.loaded.size() >= keptMusic) {
        auto old = std::find_if(m.loaded.begin(), m.loaded.end(), [&m](const loadedMusic& e) {
            return e.music != m.current && e.path != m.wanted;
        });
        if (old != m.loaded.end()) {
            release(old->music);
            m.loaded.erase(old);
        }
    }
    m.loaded.push_back(loadedMusic{path, fresh});
}

// Each MIDI piece brings a synthesizer of its own with the soundfont's instruments, about 9 MB:
// one is kept at a time, freed before the next load takes its memory.
void dropKeptMidi() {
    auto& loaded = music().loaded;
    for (auto it = loaded.begin(); it != loaded.end();) {
        if (it->music != music().current && Mix_GetMusicType(it->music) == MUS_MID) {
            release(it->music);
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

void stayWhileHeld(const std::string& path) {
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(music().seam);
            music().inside = music().held == path ? path : "";
            if (music().inside.empty()) {
                return;
            }
        }
        SDL_Delay(1);
    }
}

// The worker thread's work.
void load(loadJob* raw) {
    // Loading may take a core for a tenth of a second: it yields to the frames, the mixer
    // and the window system, which must keep their pace meanwhile.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    raw->error = kit::musicFileProblem(raw->path);
    if (raw->error.empty()) {
        const std::lock_guard<std::mutex> lock(music().oneLoadAtATime);
        ++music().insideLoad;
        raw->result = Mix_LoadMUS(raw->path.c_str());
        stayWhileHeld(raw->path);
        --music().insideLoad;
    }
    if (raw->result == nullptr && raw->error.empty()) {
        raw->error = Mix_GetError();
    }
    // SDL keeps per-thread data (its error text) that only its own threads free on exit.
    SDL_TLSCleanup();
    raw->done.store(true, std::memory_order_release);
}

// False when no thread could be started for the load (the system has none left).
bool startLoading(const std::string& path, const kit::fileStamp& stamp) {
    auto job = std::make_unique<loadJob>();
    job->path = path;
    job->stamp = stamp;
    loadJob* raw = job.get();
    try {
        if (music().threadsFail) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        raw->worker = std::thread(load, raw);
    } catch (const std::system_error& e) {
        kit::reportLoadFailure("music", path.c_str(),
                               std::string("no thread to load it: ") + e.what());
        return false;
    }
    ++music().loadsStarted;
    music().loading.push_back(std::move(job));
    return true;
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
        } else {
            music().failed.remember(job.path, job.stamp);
            kit::reportLoadFailure("music", job.path.c_str(), job.error);
        }
        it = loading.erase(it);
    }
    freeRetired();
}

int play(const std::string& path, Mix_Music* next) {
    if (Mix_PlayMusic(next, 0) != 0) {
        return -1;
    }
    music().current = next;
    music().currentPath = path;
    sdlkit::pieceStarted(path);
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

// Whether a file may be worth a load: it opens, and did not fail to load as it is now.
bool worthLoading(const std::string& path, const kit::fileStamp& stamp) {
    if (music().failed.knownBad(path, stamp)) {
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        music().failed.remember(path, stamp);
        kit::reportLoadFailure("music", path.c_str(), std::strerror(errno));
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
    startPieceClock();
}

void closeMusic() {
    HaltMusic();
    collectLoads(true);
    for (auto& entry : music().loaded) {
        freeNow(entry.music);
    }
    music().loaded.clear();
    music().failed.clear();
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

int musicLoadsStarted() {
    return music().loadsStarted;
}

void holdMusicLoadOf(const std::string& path) {
    const std::lock_guard<std::mutex> lock(music().seam);
    music().held = path;
}

std::string musicLoadHeld() {
    const std::lock_guard<std::mutex> lock(music().seam);
    return music().inside;
}

std::size_t musicLoadsPending() {
    return music().loading.size();
}

int musicFreedDuringLoad() {
    return music().freedDuringLoad;
}

void setLoaderThreadsFail(bool fail) {
    music().threadsFail = fail;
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
    const kit::fileStamp stamp = kit::stampOf(path);
    if (!worthLoading(path, stamp)) {
        return -1;
    }
    if (!isLoading(path)) {
        dropKeptMidi();
        if (!startLoading(path, stamp)) {
            return -1;
        }
    }
    music().wanted = path;
    return 0;
}

int MusicIsPlaying() {
    if (!sdlkit::audioUp) {
        return 0;
    }
    sdlkit::pollMusic();
    sdlkit::endPieceAfterItsLastNote();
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
