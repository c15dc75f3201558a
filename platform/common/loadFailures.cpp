// Load failures told once and remembered by file stamp, for every kit.
#include "platform/common/loadFailures.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kit {

fileStamp stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return fileStamp{};
    }
    return fileStamp{
        true, static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

bool failedFiles::knownBad(const std::string& path, const fileStamp& now) const {
    auto it = byPath_.find(path);
    return it != byPath_.end() && it->second == now;
}

void failedFiles::remember(const std::string& path, const fileStamp& stamp) {
    byPath_[path] = stamp;
}

namespace {

// The folder part of a path, "" when it names none.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool folderMissing(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && ::stat(folder.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

void reportLoadFailure(const char* kind, const char* path, const std::string& reason, bool onDisk) {
    // Never destroyed: the kit's tear-down at exit may still report a load that failed, after
    // static objects built later than its exit handler are gone.
    static auto* const told = new failedFiles;
    const std::string file = path != nullptr ? path : "";
    const fileStamp now = stampOf(file);
    const std::string folder = folderOf(file);
    if (onDisk && !now.found && folderMissing(folder)) {
        if (!told->knownBad(folder + "/", now)) {
            told->remember(folder + "/", now);
            std::fprintf(stderr, "zuvelo: cannot load anything from %s: no such folder\n",
                         folder.c_str());
        }
        return;
    }
    if (told->knownBad(file, now)) {
        return;
    }
    told->remember(file, now);
    std::fprintf(stderr, "zuvelo: cannot load the %s %s: %s\n", kind, file.c_str(), reason.c_str());
}

}  // namespace kit
