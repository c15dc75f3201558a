// What the game scene's state check covers, gathered from its parts.
#include "scenes/gameCheck.h"

#include <initializer_list>

#include "aim/aim.h"
#include "app/common.h"
#include "objects/item.h"
#include "objects/stateHash.h"
#include "objects/target.h"
#include "scenes/que.h"

namespace {

// The shape decides the drawing, the hit test and the points: it is part of a target's state.
int shapeTag(const target* t) {
    // Any target that is neither a triangle nor a square gets tag 1, so circles and plain targets
    // carry the same tag.
    if (dynamic_cast<const targetTriangle*>(t)) {
        return 3;
    }
    return dynamic_cast<const targetSquare*>(t) ? 2 : 1;
}

// Folds the aim's counters and then every ring slot into one hash in a fixed order, so a replay
// only matches a recording whose checks were hashed the same way.
std::uint32_t shotsHash(const aim& aim1) {
    stateHash h;
    for (const int v : {aim1.getRest(), aim1.getAnimCount(), aim1.getAngle(),
                        static_cast<int>(aim1.isBusy()), aim1.getNewest()}) {
        h.add(v);
    }
    // Dead slots are hashed too, so fields a spent bullet leaves behind still count.
    for (int slot = 0; slot < aim::ringSize; ++slot) {
        const bullet& b = aim1.bulletAt(slot);
        for (const int v : {static_cast<int>(b.isAlive()), b.getX(), b.getY(), b.getAge(),
                            b.getSize(), b.getShade()}) {
            h.add(v);
        }
    }
    return h.value();
}

}  // namespace

// targets must point to targetCount non-null targets. The score comes from the shared global, not
// from a parameter.
journal::gameState gameStateOf(int timer, const aim& aim1, const target* const* targets,
                               int targetCount, const item& powerUp, const que& cueBox) {
    using journal::statePart;
    journal::gameState state{};
    auto set = [&state](statePart part, std::uint32_t v) {
        state[static_cast<std::size_t>(part)] = v;
    };
    set(statePart::timer, static_cast<std::uint32_t>(timer));
    set(statePart::score, static_cast<std::uint32_t>(score));
    set(statePart::cue, static_cast<std::uint32_t>(cueBox.getCue()));
    set(statePart::shade, static_cast<std::uint32_t>(aim1.getShade()));
    set(statePart::aimMode, static_cast<std::uint32_t>(aim1.getMode()));
    set(statePart::shots, shotsHash(aim1));
    // All targets go into one hash in slot order, each with its shape tag, so the same targets in
    // other slots hash differently.
    stateHash targetsHash;
    for (int j = 0; j < targetCount; ++j) {
        targets[j]->hashInto(targetsHash, shapeTag(targets[j]));
    }
    set(statePart::targets, targetsHash.value());
    stateHash itemHash;
    powerUp.hashInto(itemHash);
    set(statePart::item, itemHash.value());
    return state;
}
