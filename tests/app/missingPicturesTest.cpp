// Started from the wrong folder, the game finds none of its pictures: one line on stderr says
// where it looked and how to start it. With its pictures in place it says nothing of the kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/common.h"
#include "platform/headless/headless.h"
#include "tests/support/scratchDir.h"

namespace {

TEST(missingPictures, OneLineSaysWhereTheGameLookedOnlyWhenNoneLoad) {
    for (const bool withAssets : {false, true}) {
        headless::reset();
        const testing_support::scratchDir dir(withAssets);
        const std::string looked =
            std::filesystem::canonical(dir.path()).string() + "/pic";  // as the player sees it
        testing::internal::CaptureStderr();
        loadCommonResources();
        const std::string said = testing::internal::GetCapturedStderr();
        const auto line = said.find("no pictures found in " + looked + ";");
        if (withAssets) {
            EXPECT_EQ(line, std::string::npos) << said;
            continue;
        }
        ASSERT_NE(line, std::string::npos) << said;
        EXPECT_NE(said.find("start zuvelo from the folder", line), std::string::npos) << said;
        EXPECT_EQ(said.find("no pictures found", line + 1), std::string::npos) << said;
        ReleaseAllImages(0);
    }
}

}  // namespace
