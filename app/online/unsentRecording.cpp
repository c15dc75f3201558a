// The unsent recordings' folder: made on first use, private to the player, never emptied by the
// game except of a recording whose verdict came.
#include "app/online/unsentRecording.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr const char* unsentFolder = "unsent";
constexpr std::size_t longestIdInName = 40;
constexpr int mostNamesTried = 1000;

// The label as it may stand in a file name: only plain characters stay.
std::string idForName(const std::string& id) {
    std::string kept;
    for (const char c : id.substr(0, longestIdInName)) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        kept += plain ? c : '_';
    }
    return kept;
}

}  // namespace

std::string newUnsentRecording(const std::string& dataFolder, const std::string& label,
                               std::string& error) {
    if (dataFolder.empty()) {
        error = "neither XDG_DATA_HOME nor HOME says where to keep the recording";
        return "";
    }
    const fs::path folder = fs::path(dataFolder) / unsentFolder;
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed || chmod(folder.c_str(), S_IRWXU) != 0) {
        error = "cannot make the folder " + folder.string() + " for the recording" +
                (failed ? ": " + failed.message() : "");
        return "";
    }
    const std::string stem = "game-" + idForName(label);
    for (int n = 1; n <= mostNamesTried; ++n) {
        const fs::path file = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".zrec");
        if (!fs::exists(fs::symlink_status(file, failed))) {
            return file.string();
        }
    }
    error = "no free name for the recording in " + folder.string();
    return "";
}
