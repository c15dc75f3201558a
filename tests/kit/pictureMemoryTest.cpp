// Pictures take memory only for pixels their data can fill: a 69-byte file whose header claims
// 8192 x 8192 is refused before any pixel memory is taken, and a real picture for which memory
// runs out is -1 like any other bad file, never the end of the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/badPictures.h"
#include "tests/support/pngWriter.h"
#include "tests/support/scratchDir.h"

namespace {

// The address space the process holds now, in bytes.
long long addressSpaceInUse() {
    long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// In a child limited to 32 MB more than it holds: ten claims that would take 256 MB each, a
// real picture of 64 MB, and a small picture that must still load.
void loadUnderALimit(const std::string& claim, const std::string& big, const std::string& small) {
    const auto limit = static_cast<rlim_t>(addressSpaceInUse() + (32 << 20));
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) {
        std::_Exit(2);
    }
    for (int i = 0; i < 10; ++i) {
        if (LoadImageFile(claim.c_str(), 0) != -1) {
            std::_Exit(3);
        }
    }
    if (LoadImageFile(big.c_str(), 0) != -1) {
        std::_Exit(4);
    }
    std::_Exit(LoadImageFile(small.c_str(), 0) != -1 ? 0 : 5);
}

TEST(pictureMemory, ClaimsTheDataCannotFillAndPicturesMemoryCannotHoldGiveMinusOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit allows";
#endif
    headless::reset();
    const testing_support::scratchDir dir(false);
    const std::string claim = dir.file("claim.png");
    testing_support::writeBytes(
        claim, testing_support::readBytes(testing_support::sourceDir() +
                                          "/tests/fuzz/corpus/png/claims-8192-square.png"));
    ASSERT_TRUE(testing_support::writeSolidPng(dir.file("big.png"), 4096, 4096, 0x336699FFu));
    ASSERT_TRUE(testing_support::writeSolidPng(dir.file("small.png"), 16, 16, 0x336699FFu));
    EXPECT_EXIT(loadUnderALimit(claim, dir.file("big.png"), dir.file("small.png")),
                testing::ExitedWithCode(0), "");
}

}  // namespace
