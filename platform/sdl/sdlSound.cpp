// The SDL kit's sound effects: the audio device (with a silent fallback), WAV files decoded into
// mixer chunks, and a few dedicated mixer channels per sound so that its plays overlap.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/common/handleTable.h"
#include "platform/common/loadFailures.h"
#include "platform/platform.h"
#include "platform/sdl/mixLimiter.h"
#include "platform/sdl/sdlAudio.h"
#include "platform/sdl/sdlState.h"
#include "platform/sdl/sdlTestAccess.h"

namespace {

constexpr int sampleRate = 44100;
constexpr int stereo = 2;
constexpr int mixChunkFrames = 1024;  // about 23 ms: short enough for shots to feel at once
constexpr int fullVolume = 255;

struct sound {
    Mix_Chunk* chunk = nullptr;
    std::vector<int> channels;  // its own mixer channels, one per playback buffer
    int next = 0;               // the channel the next play takes
    int mixVolume = MIX_MAX_VOLUME;
};

struct soundTable {
    kit::handleTable<sound> byHandle;
    std::vector<bool> channelTaken;  // by mixer channel number
    int headroom = 1;  // channels play at 1 / headroom of their volume; the limiter makes it up
};

soundTable& sounds() {
    static auto* table = new soundTable;  // never destroyed: the kit may end at exit
    return *table;
}

sound* findSound(int handle) {
    return sounds().byHandle.find(handle);
}

bool openMixer() {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudio(sampleRate, MIX_DEFAULT_FORMAT, stereo, mixChunkFrames) == 0;
}

// count free mixer channels for a new sound, growing the mixer when all are taken.
std::vector<int> takeChannels(int count) {
    auto& taken = sounds().channelTaken;
    std::vector<int> mine;
    for (int ch = 0; ch < static_cast<int>(taken.size()) && static_cast<int>(mine.size()) < count;
         ++ch) {
        if (!taken[ch]) {
            mine.push_back(ch);
        }
    }
    while (static_cast<int>(mine.size()) < count) {
        mine.push_back(static_cast<int>(taken.size()));
        taken.push_back(false);
    }
    if (static_cast<int>(taken.size()) > Mix_AllocateChannels(-1)) {
        Mix_AllocateChannels(static_cast<int>(taken.size()));
    }
    for (int ch : mine) {
        taken[ch] = true;
    }
    return mine;
}

struct limiterStage {
    sdlkit::mixLimiter limiter;
    int channels = stereo;
    int rate = sampleRate;
};

// Runs on the audio thread, after every channel and the music have been summed.
void limitMix(int /*channel*/, void* stream, int bytes, void* stage) {
    auto* s = static_cast<limiterStage*>(stage);
    s->limiter.run(static_cast<std::int16_t*>(stream),
                   bytes / static_cast<int>(sizeof(std::int16_t)) / s->channels, s->channels,
                   s->rate);
}

// Mixes everything with headroom and puts the limiter last; without 16-bit output (which the
// mixer asks for) the sum is left as the mixer makes it, at full level.
void addLimiter() {
    static limiterStage stage;
    Uint16 format = 0;
    const bool sixteenBit =
        Mix_QuerySpec(&stage.rate, &format, &stage.channels) != 0 && format == AUDIO_S16SYS;
    stage.limiter = sdlkit::mixLimiter{};
    const bool limited =
        sixteenBit && Mix_RegisterEffect(MIX_CHANNEL_POST, limitMix, nullptr, &stage) != 0;
    sounds().headroom = limited ? sdlkit::mixHeadroom : 1;
    Mix_VolumeMusic(MIX_MAX_VOLUME / sounds().headroom);
}

void freeSound(sound& s) {
    for (int ch : s.channels) {
        Mix_HaltChannel(ch);
        sounds().channelTaken[ch] = false;
    }
    Mix_FreeChunk(s.chunk);
}

}  // namespace

namespace sdlkit {

bool audioUp = false;

void openAudio() {
    static bool toldSilent = false;
    quietSoundLibrary();
    audioUp = openMixer();
    if (!audioUp) {
        if (!toldSilent) {
            std::fprintf(stderr, "zuvelo: no sound device (%s); the game runs silently.\n",
                         SDL_GetError());
            toldSilent = true;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        audioUp = openMixer();
    }
    if (audioUp) {
        Mix_AllocateChannels(0);  // the sounds take their own channels as they load
        sounds().channelTaken.clear();
        addLimiter();
        openMusic();
        loadMute();
        addMute();  // after the music's clock: a muted piece still ends when it would
    }
}

void closeAudio() {
    if (audioUp) {
        ReleaseAllSounds(0);
        closeMusic();
        Mix_CloseAudio();
        audioUp = false;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

// SetSoundVolume's v attenuates by 10 * log10(v / 255) dB, a power ratio of v / 255. The
// mixer's volume scales the amplitude linearly, and power goes with the square of amplitude,
// so the mixer volume is 128 * sqrt(v / 255), rounded.
int mixerVolume(int volume) {
    if (volume <= 0) {
        return 0;
    }
    if (volume >= fullVolume) {
        return MIX_MAX_VOLUME;
    }
    return static_cast<int>(
        std::lround(MIX_MAX_VOLUME * std::sqrt(static_cast<double>(volume) / fullVolume)));
}

}  // namespace sdlkit

using sdlkit::audioUp;

int LoadSoundFile(const char* file, int buffers, int /*shared*/) {
    if (!audioUp || file == nullptr || buffers <= 0) {
        return -1;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file);
    if (chunk == nullptr) {
        kit::reportLoadFailure("sound", file, Mix_GetError());
        return -1;
    }
    return sounds().byHandle.add(sound{chunk, takeChannels(buffers), 0, MIX_MAX_VOLUME});
}

int SetSoundVolume(int volume, int handle) {
    sound* s = findSound(handle);
    if (s == nullptr) {
        return -1;
    }
    s->mixVolume = sdlkit::mixerVolume(volume);
    return 0;
}

int StartSound(int handle, int /*type*/, int /*fromStart*/) {
    sound* s = findSound(handle);
    if (s == nullptr) {
        return -1;
    }
    const int channel = s->channels[s->next];
    s->next = (s->next + 1) % static_cast<int>(s->channels.size());
    const int headroom = sounds().headroom;
    Mix_Volume(channel, (s->mixVolume + headroom - 1) / headroom);
    return Mix_PlayChannel(channel, s->chunk, 0) == -1 ? -1 : 0;
}

int SoundIsPlaying(int handle) {
    const sound* s = findSound(handle);
    if (s == nullptr) {
        return 0;
    }
    for (int ch : s->channels) {
        if (Mix_Playing(ch) != 0) {
            return 1;
        }
    }
    return 0;
}

int HaltSound(int handle) {
    const sound* s = findSound(handle);
    if (s == nullptr) {
        return -1;
    }
    for (int ch : s->channels) {
        Mix_HaltChannel(ch);
    }
    return 0;
}

int ReleaseSound(int handle, int /*flags*/) {
    sound* s = findSound(handle);
    if (s == nullptr) {
        return -1;
    }
    freeSound(*s);
    sounds().byHandle.erase(handle);
    return 0;
}

int ReleaseAllSounds(int /*flags*/) {
    for (auto& [handle, s] : sounds().byHandle) {
        freeSound(s);
    }
    sounds().byHandle.clear();
    return 0;
}
