// The start-up choice of the game's folders. The choice itself reads nothing of the system, so
// every case can be tried; reading the inputs and acting on the choice are kept apart from it.
#include "app/startFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"
#include "scenes/hiScore.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* installedData = "../share/zuvelo";
constexpr const char* gameInDataHome = "zuvelo";
constexpr const char* tableFile = "HiScore.dat";
constexpr const char* dataHomeUnderHome = ".local/share";

std::string joined(const std::string& folder, const std::string& rest) {
    return (fs::path(folder) / rest).lexically_normal().string();
}

// The XDG rules take only an absolute path; anything else counts as unset.
bool usable(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

std::string tableInPlayersData(const startInputs& in) {
    const std::string folder = playersDataFolder(in);
    return folder.empty() ? "" : joined(folder, tableFile);
}

bool isInside(const std::string& path, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    const auto relative = fs::path(path).lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The program its build made, in the build folder or anywhere in the source folder (a second
// build folder there, say), as opposed to one installed into a prefix.
bool runsFromItsTree(const startInputs& in) {
    return !in.programFolder.empty() &&
           (in.programFolder == in.buildFolder || isInside(in.programFolder, in.buildFolder) ||
            isInside(in.programFolder, in.sourceFolder));
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string canonical(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

}  // namespace

std::string playersDataFolder(const startInputs& in) {
    if (usable(in.xdgDataHome)) {
        return joined(*in.xdgDataHome, gameInDataHome);
    }
    if (usable(in.home)) {
        return joined(joined(*in.home, dataHomeUnderHome), gameInDataHome);
    }
    return "";
}

std::string settingsBeside(const std::string& tablePath) {
    if (tablePath.empty()) {
        return "";
    }
    return (fs::path(tablePath).parent_path() / kitSettingsFile).string();
}

startFolders chooseStartFolders(const startInputs& in) {
    startFolders chosen;
    const std::string working = fs::path(in.workingFolder).lexically_normal().string();
    const std::string installed =
        in.programFolder.empty() ? "" : joined(in.programFolder, installedData);
    const bool isInstalled = !installed.empty() && in.holdsGameFiles(installed);
    chosen.searched.push_back(working);
    // Only a program in its own tree takes the working folder's files and keeps its table
    // there: the installed game writes nothing into the folder it was started from.
    if (!isInstalled && runsFromItsTree(in) && in.holdsGameFiles(working)) {
        chosen.gameFiles = working;
        chosen.tablePath = hiScoreFile;
        return chosen;
    }
    chosen.tablePath = tableInPlayersData(in);
    if (!installed.empty()) {
        chosen.searched.push_back(installed);
        if (isInstalled) {
            chosen.gameFiles = installed;
            return chosen;
        }
    }
    if (!in.buildFolder.empty() && in.programFolder == in.buildFolder) {
        chosen.searched.push_back(in.sourceFolder);
        if (in.holdsGameFiles(in.sourceFolder)) {
            chosen.gameFiles = in.sourceFolder;
        }
    }
    return chosen;
}

bool holdsGameFiles(const std::string& folder) {
    std::error_code error;
    return fs::is_directory(fs::path(folder) / "pic", error) &&
           fs::is_directory(fs::path(folder) / "sound", error);
}

startInputs readPlaceInputs(const std::string& sourceFolder, const std::string& buildFolder) {
    startInputs in;
    std::error_code error;
    in.workingFolder = fs::current_path(error).string();
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    in.programFolder = error ? "" : program.parent_path().string();
    in.buildFolder = buildFolder.empty() ? "" : canonical(buildFolder);
    in.sourceFolder = sourceFolder.empty() ? "" : canonical(sourceFolder);
    in.xdgDataHome = environment("XDG_DATA_HOME");
    in.holdsGameFiles = holdsGameFiles;
    return in;
}

void settleStartFolders(const startFolders& chosen) {
    setHiScorePath(chosen.tablePath);
    SetKitSettingsFile(settingsBeside(chosen.tablePath).c_str());
    if (chosen.gameFiles.empty()) {
        std::string looked;
        for (const std::string& folder : chosen.searched) {
            looked += (looked.empty() ? "" : ", ") + folder;
        }
        std::fprintf(stderr,
                     "zuvelo: no pictures and sounds found; looked in %s; start zuvelo in the "
                     "folder that holds its pic/ and sound/, or install it\n",
                     looked.c_str());
        return;
    }
    if (chdir(chosen.gameFiles.c_str()) != 0) {
        std::perror(("zuvelo: cannot enter " + chosen.gameFiles).c_str());
    }
}
