// The game scene's landing rules: a landed shot scores on a target only when its shade and the
// target's colour form the cue's code, and a shot lying on the item at age 60 picks it up.
#include "aim/aim.h"
#include "objects/item.h"
#include "objects/target.h"

namespace {

constexpr int cueCount = 6;
constexpr int spreadShots = 15;
constexpr int rapidShots = 50;

}  // namespace

// Cue c asks for shade c % 2 + 1 (tens) on colour type c / 2 + 1 (units): 11, 21, 12, 22, 13,
// 23. Any other cue gives 0, which no shade and colour can form.
int aim::cueCode(int cue) const {
    if (cue < 0 || cue >= cueCount) {
        return 0;
    }
    return (cue % 2 + 1) * 10 + cue / 2 + 1;
}

void aim::landOnTargets(target* const* targets, int count, int cue) {
    // Only shots of landAge can land, seldom more than a few: found once, not for every target.
    std::array<bullet*, ringSize> landing;
    int landingCount = 0;
    for (bullet& b : bullets) {
        if (b.isAlive() && b.getAge() == landAge) {
            landing[landingCount++] = &b;
        }
    }
    const int code = cueCode(cue);
    for (int t = 0; t < count && landingCount > 0; ++t) {
        target& tg = *targets[t];
        if (tg.isHit()) {
            continue;
        }
        // Slot order, not drawing order: the lower slot wins when two shots land together.
        for (int i = 0; i < landingCount; ++i) {
            bullet& b = *landing[i];
            if (!b.isAlive()) {
                continue;  // landed on a target before this one
            }
            if (b.getShade() * 10 + tg.getColorType() != code) {
                continue;  // the wrong shade or colour is not even tested: the mark stays
            }
            b.kill(tg.hitTest(b.getX(), b.getY(), b.getSize()));
            if (tg.isHit()) {
                tg.paintCueColor(cue);
                StartSound(sounds[hitSound], 1, 1);
                break;
            }
        }
    }
}

void aim::landOnItem(item& it) {
    for (bullet& b : bullets) {
        if (b.getAge() != itemAge || !b.isAlive()) {
            continue;
        }
        b.kill(it.hitTest(b.getX(), b.getY(), b.getSize() / 2));
        // The item's test ignores whether it is still alive, so later shots on it in the same
        // pass die too and repeat the same pickup.
        if (!it.isAlive()) {
            mode = it.getType();
            rest = mode == modeSpread ? spreadShots : rapidShots;
            animCount = 0;
            angle = 0;
        }
    }
}
