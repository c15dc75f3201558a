// A fresh working folder for one test: the game reads ./pic and ./sound and writes HiScore.dat
// relative to it, so each test gets its own and the source tree stays clean.
#pragma once

#include <string>

namespace testing_support {

class scratchDir {
  public:
    // withAssets links the project's pic/ and sound/ folders into the new folder.
    explicit scratchDir(bool withAssets = true);
    ~scratchDir();
    scratchDir(const scratchDir&) = delete;
    scratchDir& operator=(const scratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::string previous_;
};

// The project's source folder, where pic/ and sound/ are kept.
std::string sourceDir();

}  // namespace testing_support
