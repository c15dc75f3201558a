// The contract suite's driver for the test kit: input arrives through its per-frame script.
#include "platform/headless/headless.h"
#include "tests/kit/contract/kitContract.h"

namespace contract {

void freshKit() {
    headless::reset();
}

void clickBetweenFrames(int buttons) {
    const int next = headless::frameNumber() + 1;  // arrives in this frame, read in the next
    headless::setScript([next, buttons](int frame) {
        return headless::input{.buttons = frame == next ? buttons : 0};
    });
}

void tapEscapeBetweenFrames() {
    const int next = headless::frameNumber() + 1;  // arrives in this frame, read in the next
    headless::setScript([next](int frame) { return headless::input{.escape = frame == next}; });
}

bool screenPixels(int, int, int, int, std::vector<Color>&) {
    return false;
}

}  // namespace contract
