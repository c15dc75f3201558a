// The web kit's pictures, drawing, text, sound and music: the rules every kit shares (sizes,
// volumes, load failures) are kept on this side; the page's canvas and Web Audio do the work.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/common/loadFailures.h"
#include "platform/platform.h"
#include "platform/web/webImports.h"

namespace {

constexpr int fullVolume = 255;

// What the page's kit answers for a load that fails (kitDrawing.js's loadFailed), and why.
enum loadFailure { missing = -1, undecodable = -2, tooLarge = -3, kitDown = -4, notRendered = -5 };

const char* whyNotLoaded(int failure) {
    switch (failure) {
        case undecodable:
            return "the browser cannot decode it";
        case tooLarge:
            return "it is wider or taller than the kit takes";
        case notRendered:
            return "the page plays only the MIDI pieces rendered when it was built";
        default:
            return "no such file";
    }
}

// A handle, or -1 for a load that failed, said once on stderr (the console) with why; nothing is
// said while the kit is down, when nothing loads at all.
int loadResult(const char* kind, const char* file, int answer) {
    if (answer >= 0) {
        return answer;
    }
    if (answer != kitDown) {
        kit::reportLoadFailure(kind, file, whyNotLoaded(answer), /*onDisk=*/false);
    }
    return -1;
}

// Music that failed to load, refused at once until the file changes; the piece started last.
struct musicState {
    kit::failedFiles failed;
    std::string current;
};

musicState& music() {
    static musicState m;
    return m;
}

}  // namespace

// The page fetches the title's files before the program starts (files.json) and the browser
// decodes each picture as it loads: nothing to gain from a hint.
void HintImageFiles(const char* const /*files*/[], int /*count*/) {}

int LoadImageFile(const char* file, int /*flags*/) {
    return file == nullptr ? -1 : loadResult("picture", file, webLoadImage(file, MaxImageSide));
}

int QueryImageSize(int image, int* w, int* h) {
    if (w == nullptr || h == nullptr) {
        return -1;
    }
    return webImageSize(image, w, h);
}

int ReleaseImage(int image, int /*flags*/) {
    return webReleaseImage(image);
}

int ReleaseAllImages(int /*flags*/) {
    webReleaseAllImages();
    return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, Color color, int fill) {
    const int w = std::abs(x2 - x1);
    const int h = std::abs(y2 - y1);
    if (w > 0 && h > 0) {
        webRect(std::min(x1, x2), std::min(y1, y2), w, h, color, fill);
    }
    return 0;
}

int DrawDisc(int x, int y, int r, Color color, int fill) {
    if (r >= 0) {
        webDisc(x, y, r, color, fill);
    }
    return 0;
}

int DrawTri(int x1, int y1, int x2, int y2, int x3, int y3, Color color, int fill) {
    webTri(x1, y1, x2, y2, x3, y3, color, fill);
    return 0;
}

int DrawImageCentered(int x, int y, double scale, double angle, int image, int trans, int flip) {
    int width = 0;
    int height = 0;
    if (webImageSize(image, &width, &height) != 0) {
        return -1;
    }
    // Whole pixels placed as the other kits place them: an odd width centres on the middle
    // column, an even one has one more column left of x; the turn is about the box's centre.
    const int w = static_cast<int>(std::lround(width * scale));
    const int h = static_cast<int>(std::lround(height * scale));
    const double cx = x - w / 2 + w / 2.0;
    const double cy = y - h / 2 + h / 2.0;
    return webImageCentered(cx, cy, w, h, angle, image, trans, flip);
}

int DrawImageFourCorners(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int image,
                         int trans) {
    const int corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    return webImageCorners(corners, image, trans);
}

int CreateFontToHandle(const char* /*face*/, int size, int /*thick*/, int /*type*/, int /*charset*/,
                       int /*edge*/, int /*italic*/, int /*slot*/, int /*id*/) {
    return size <= 0 ? -1 : webCreateFont(size, MaxFonts);
}

int ReleaseFont(int font) {
    return webReleaseFont(font);
}

int DrawTextFont(int x, int y, const char* text, Color color, int font, Color /*edgeColor*/,
                 int /*vertical*/) {
    return text == nullptr ? -1 : webText(x, y, text, color, font);
}

int LoadSoundFile(const char* file, int buffers, int /*shared*/) {
    if (file == nullptr || buffers <= 0) {
        return -1;
    }
    return loadResult("sound", file, webLoadSound(file, buffers));
}

// v attenuates by 10 * log10(v / 255) dB, a power ratio of v / 255; a gain scales the
// amplitude, whose square is the power.
int SetSoundVolume(int volume, int sound) {
    const double ratio = static_cast<double>(std::clamp(volume, 0, fullVolume)) / fullVolume;
    return webSoundVolume(sound, std::sqrt(ratio));
}

int StartSound(int sound, int /*type*/, int /*fromStart*/) {
    return webStartSound(sound);
}

int SoundIsPlaying(int sound) {
    return webSoundPlaying(sound);
}

int HaltSound(int sound) {
    return webHaltSound(sound);
}

int ReleaseSound(int sound, int /*flags*/) {
    return webReleaseSound(sound);
}

int ReleaseAllSounds(int /*flags*/) {
    webReleaseAllSounds();
    return 0;
}

int StartMusicFile(const char* file, int /*type*/) {
    if (file == nullptr) {
        return -1;
    }
    const kit::fileStamp now = kit::stampOf(file);
    if (music().failed.knownBad(file, now)) {
        return -1;
    }
    const int answer = webStartMusic(file);
    if (answer < 0 && answer != kitDown) {
        music().failed.remember(file, now);
    }
    music().current = answer < 0 ? "" : file;
    return loadResult("music", file, answer);
}

// A piece that could not be decoded ends as if it had played, and is refused from then on.
int MusicIsPlaying() {
    auto& m = music();
    if (!m.current.empty() && webMusicFailed() != 0) {
        m.failed.remember(m.current, kit::stampOf(m.current));
        loadResult("music", m.current.c_str(), undecodable);
        m.current.clear();
    }
    return webMusicPlaying();
}

int HaltMusic() {
    webHaltMusic();
    music().current.clear();
    return 0;
}
