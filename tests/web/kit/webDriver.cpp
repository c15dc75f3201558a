// The contract suite's driver for the web kit: input arrives as the page's listeners leave it.
#include "tests/kit/contract/kitContract.h"

extern "C" {
void webTestPress(int buttons);
void webTestEscapeTap();
}

namespace contract {

void freshKit() {}

void clickBetweenFrames(int buttons) {
    webTestPress(buttons);
}

void tapEscapeBetweenFrames() {
    webTestEscapeTap();
}

}  // namespace contract
