// The test kit's pictures, drawing, text, sounds and music: handles are counted and every call
// is logged, and pictures and WAV files are really read so that sizes and lengths are true.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/common/loadFailures.h"
#include "platform/common/musicFile.h"
#include "platform/headless/headlessState.h"
#include "platform/platform.h"
#include "platform/png/pngFile.h"
#include "platform/png/pngSize.h"

using headless::detail::log;
using headless::detail::state;

namespace {

double num(int v) {
    return static_cast<double>(v);
}

// A WAV file's chunk headers lie within its first bytes; the sound data after them is not read.
// Nearly every file's lie within the first few hundred: the whole head is read only when not.
constexpr std::size_t wavHeadBytes = 64 * 1024;
constexpr std::size_t wavFirstBytes = 4 * 1024;

// The first `limit` bytes of a file, and its whole size.
std::vector<char> readHead(const char* path, std::size_t limit, std::uint64_t& fileSize) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    std::vector<char> bytes;
    if (::fstat(fd, &info) == 0) {
        fileSize = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, limit)));
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    return bytes;
}

std::uint32_t readLe32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Length in milliseconds of the RIFF/WAVE file whose head is `bytes`, or -1 when the head holds
// no playable sound data. A head cut short can only miss a length, never give another one.
int wavLengthIn(const std::vector<char>& bytes, std::uint64_t fileSize) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return -1;
    }
    std::uint32_t byteRate = 0;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const char* chunk = bytes.data() + pos;
        const std::uint32_t size = readLe32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= bytes.size()) {
            byteRate = readLe32(chunk + 16);
        } else if (std::memcmp(chunk, "data", 4) == 0 && byteRate > 0) {
            const std::uint64_t available = std::min<std::uint64_t>(size, fileSize - pos - 8);
            return static_cast<int>(available * 1000 / byteRate);
        }
        pos += 8 + size + (size & 1);
    }
    return -1;
}

// Length in milliseconds of a RIFF/WAVE file, or -1 when it is not one the real kit would take.
int wavLengthMs(const char* path) {
    for (const std::size_t limit : {wavFirstBytes, wavHeadBytes}) {
        std::uint64_t fileSize = 0;
        const std::vector<char> bytes = readHead(path, limit, fileSize);
        const int length = wavLengthIn(bytes, fileSize);
        if (length >= 0 || bytes.size() < limit) {
            return length;
        }
    }
    return -1;
}

// The file of a live picture, for the log ("" for an invalid handle).
std::string_view imageName(int image) {
    const headless::detail::imageEntry* entry = state().images.find(image);
    return entry ? std::string_view(entry->file) : std::string_view();
}

// A picture's size, as the game's kit would give it: decoded whole, or, while only checking a
// recording, read from its header.
bool measurePicture(const char* file, int& width, int& height, std::string& why) {
    if (state().checkingOnly) {
        return kit::readPngSize(file, MaxImageSide, width, height, &why);
    }
    kit::rgbaPicture picture;
    if (!kit::decodePngFile(file, MaxImageSide, picture, &why)) {
        return false;
    }
    width = picture.width;
    height = picture.height;
    return true;
}

// While only checking a recording nothing is logged, and the drawing calls, most of the kit's
// calls, skip even building their records.
bool checking() {
    return state().checkingOnly;
}

headless::detail::soundEntry* findSound(int sound) {
    return state().sounds.find(sound);
}

}  // namespace

namespace headless {

int liveImages() {
    return static_cast<int>(state().images.size());
}

int liveSounds() {
    return static_cast<int>(state().sounds.size());
}

int liveFonts() {
    return static_cast<int>(state().fonts.size());
}

const std::vector<std::string>& hintedImageFiles() {
    return state().hintedImages;
}

std::string imageFile(int image) {
    const detail::imageEntry* entry = state().images.find(image);
    return entry ? entry->file : "";
}

std::string soundFile(int sound) {
    const detail::soundEntry* entry = findSound(sound);
    return entry ? entry->file : "";
}

void setMusicLengthMs(int ms) {
    state().musicLengthMs = ms;
}

void endMusic() {
    state().music.clear();
}

std::string currentMusic() {
    detail::kitState& s = state();
    if (!s.music.empty() && s.clock >= s.musicEndsAt) {
        s.music.clear();
    }
    return s.music;
}

int musicStarts() {
    return state().musicStarts;
}

int musicLoads() {
    return state().musicLoads;
}

}  // namespace headless

// --- Pictures -------------------------------------------------------------------------------

void HintImageFiles(const char* const files[], int count) {
    for (int i = 0; files != nullptr && i < count; ++i) {
        state().hintedImages.emplace_back(files[i] != nullptr ? files[i] : "");
    }
}

int LoadImageFile(const char* file, int) {
    if (!state().up) {
        return -1;
    }
    int width = 0;
    int height = 0;
    std::string why;
    if (!measurePicture(file, width, height, why)) {
        kit::reportLoadFailure("picture", file, why);
        return -1;
    }
    headless::detail::kitState& s = state();
    return s.images.add(headless::detail::imageEntry{file, width, height});
}

int QueryImageSize(int image, int* w, int* h) {
    const headless::detail::imageEntry* entry = state().images.find(image);
    if (!entry) {
        return -1;
    }
    if (w) {
        *w = entry->width;
    }
    if (h) {
        *h = entry->height;
    }
    return 0;
}

int ReleaseImage(int image, int) {
    return state().images.erase(image) ? 0 : -1;
}

int ReleaseAllImages(int) {
    state().images.clear();
    log("ReleaseAllImages", {});
    return 0;
}

// --- Drawing --------------------------------------------------------------------------------

int ClearFrame() {
    headless::detail::pauseIfInBackground();
    log("ClearFrame", {});
    return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, Color color, int fill) {
    if (!checking()) {
        log("DrawRectangle", {num(x1), num(y1), num(x2), num(y2), double(color), num(fill)});
    }
    return 0;
}

int DrawDisc(int x, int y, int r, Color color, int fill) {
    if (!checking()) {
        log("DrawDisc", {num(x), num(y), num(r), double(color), num(fill)});
    }
    return 0;
}

int DrawTri(int x1, int y1, int x2, int y2, int x3, int y3, Color color, int fill) {
    if (!checking()) {
        log("DrawTri",
            {num(x1), num(y1), num(x2), num(y2), num(x3), num(y3), double(color), num(fill)});
    }
    return 0;
}

int DrawImageCentered(int x, int y, double scale, double angle, int image, int trans, int flip) {
    if (!checking()) {
        log("DrawImageCentered", {num(x), num(y), scale, angle, num(image), num(trans), num(flip)},
            imageName(image));
    }
    return state().images.find(image) ? 0 : -1;
}

int DrawImageFourCorners(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int image,
                         int trans) {
    if (!checking()) {
        log("DrawImageFourCorners",
            {num(x1), num(y1), num(x2), num(y2), num(x3), num(y3), num(x4), num(y4), num(image),
             num(trans)},
            imageName(image));
    }
    return state().images.find(image) ? 0 : -1;
}

// --- Text -----------------------------------------------------------------------------------

int CreateFontToHandle(const char*, int size, int, int, int, int, int, int, int) {
    headless::detail::kitState& s = state();
    if (!s.up || static_cast<int>(s.fonts.size()) >= MaxFonts || size <= 0) {
        return -1;
    }
    return s.fonts.add(size);
}

int ReleaseFont(int font) {
    return state().fonts.erase(font) ? 0 : -1;
}

int DrawTextFont(int x, int y, const char* text, Color color, int font, Color edgeColor,
                 int vertical) {
    if (!checking()) {
        log("DrawText",
            {num(x), num(y), double(color), num(font), double(edgeColor), num(vertical)},
            text ? text : "");
    }
    return state().fonts.find(font) && text != nullptr ? 0 : -1;
}

// --- Sound effects --------------------------------------------------------------------------

int LoadSoundFile(const char* file, int buffers, int) {
    if (!state().up || buffers <= 0) {
        return -1;
    }
    const int length = file ? wavLengthMs(file) : -1;
    if (length < 0) {
        kit::reportLoadFailure("sound", file, "not a WAV file that can be played");
        return -1;
    }
    headless::detail::kitState& s = state();
    headless::detail::soundEntry entry;
    entry.file = file;
    entry.lengthMs = length;
    entry.buffers = std::max(1, buffers);
    entry.endsAt.assign(entry.buffers, 0);
    return s.sounds.add(entry);
}

int SetSoundVolume(int volume, int sound) {
    headless::detail::soundEntry* entry = findSound(sound);
    if (!entry) {
        return -1;
    }
    entry->volume = std::clamp(volume, 0, 255);
    return 0;
}

int StartSound(int sound, int type, int fromStart) {
    headless::detail::soundEntry* entry = findSound(sound);
    log("StartSound", {num(sound), num(type), num(fromStart)},
        entry ? std::string_view(entry->file) : std::string_view());
    if (!entry) {
        return -1;
    }
    entry->endsAt[entry->nextBuffer] = state().clock + entry->lengthMs;
    entry->nextBuffer = (entry->nextBuffer + 1) % entry->buffers;
    return 0;
}

int SoundIsPlaying(int sound) {
    const headless::detail::soundEntry* entry = findSound(sound);
    if (!entry) {
        return 0;
    }
    const long long now = state().clock;
    return std::any_of(entry->endsAt.begin(), entry->endsAt.end(),
                       [now](long long end) { return now < end; });
}

int HaltSound(int sound) {
    headless::detail::soundEntry* entry = findSound(sound);
    log("HaltSound", {num(sound)}, entry ? std::string_view(entry->file) : std::string_view());
    if (!entry) {
        return -1;
    }
    std::fill(entry->endsAt.begin(), entry->endsAt.end(), 0);
    return 0;
}

int ReleaseSound(int sound, int) {
    return state().sounds.erase(sound) ? 0 : -1;
}

int ReleaseAllSounds(int) {
    state().sounds.clear();
    log("ReleaseAllSounds", {});
    return 0;
}

// --- Music ----------------------------------------------------------------------------------

// As the real kit does, a file that cannot be music fails once, said once on stderr, and is
// then refused at once until it changes.
int StartMusicFile(const char* file, int type) {
    headless::detail::kitState& s = state();
    log("StartMusicFile", {num(type)}, file ? file : "");
    s.music.clear();
    if (!file || !s.up) {
        return -1;
    }
    const kit::fileStamp stamp = kit::stampOf(file);
    if (s.failedMusic.knownBad(file, stamp)) {
        return -1;
    }
    ++s.musicLoads;
    const std::string problem = kit::musicFileProblem(file);
    if (!problem.empty()) {
        s.failedMusic.remember(file, stamp);
        kit::reportLoadFailure("music", file, problem);
        return -1;
    }
    s.music = file;
    s.musicEndsAt = s.clock + s.musicLengthMs;
    ++s.musicStarts;
    return 0;
}

int MusicIsPlaying() {
    return headless::currentMusic().empty() ? 0 : 1;
}

int HaltMusic() {
    log("HaltMusic", {});
    state().music.clear();
    return 0;
}
