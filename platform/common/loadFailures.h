// What every kit does with a file that fails to load: say so once on stderr with its path and
// why, and remember it by its size and modification time, so that asking again for the same
// broken file costs a stat instead of another load, while a repaired file is tried afresh.
#pragma once

#include <string>
#include <unordered_map>

namespace kit {

// A file as it is now on disk; found is false when it cannot be looked at.
struct fileStamp {
    bool found = false;
    long long size = 0;
    long long modifiedNs = 0;
    bool operator==(const fileStamp&) const = default;
};

fileStamp stampOf(const std::string& path);

// Files that failed to load, each as it was when it failed.
class failedFiles {
  public:
    // True when path failed as it is now: unchanged since, or still missing.
    bool knownBad(const std::string& path, const fileStamp& now) const;
    void remember(const std::string& path, const fileStamp& stamp);
    void clear() { byPath_.clear(); }

  private:
    std::unordered_map<std::string, fileStamp> byPath_;
};

// One line on stderr, "zuvelo: cannot load the <kind> <path>: <reason>", once for each file as
// it is now. A file missing because its whole folder is missing is told once for the folder;
// onDisk is false for a kit whose files are not in the file system (the page's, fetched by the
// browser), where a missing folder says nothing about the file.
void reportLoadFailure(const char* kind, const char* path, const std::string& reason,
                       bool onDisk = true);

}  // namespace kit
