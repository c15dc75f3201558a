// Temporary working folders for tests that read or write files.
#include "tests/support/scratchDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

std::string sourceDir() {
    return ZUVELO_SOURCE_DIR;
}

scratchDir::scratchDir(bool withAssets) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "zuvelo-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place. If it fails, path_ is left empty.
    path_ = mkdtemp(pattern.data()) ? pattern : "";
    // Saved before moving into the new folder so that the destructor can return to it.
    previous_ = fs::current_path().string();
    if (withAssets) {
        for (const char* folder : {"pic", "sound"}) {
            fs::create_directory_symlink(fs::path(sourceDir()) / folder, fs::path(path_) / folder);
        }
    }
    fs::current_path(path_);
}

scratchDir::~scratchDir() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    // Gives the owner full rights back first, so a test that made the folder read-only does not
    // stop remove_all. Errors are ignored so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace testing_support
