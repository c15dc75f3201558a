// Where the game finds its pictures and sounds and where it keeps its table, decided once at
// start-up from the working folder, the program's own place and the player's environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the choice is made from; every path is absolute.
struct startInputs {
    std::string workingFolder;
    std::string programFolder;  // the folder of the running program, links resolved
    std::string buildFolder;    // where the build put the program
    std::string sourceFolder;   // the source folder of that build
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::function<bool(const std::string&)> holdsGameFiles;  // pic/ and sound/ in the folder
};

struct startFolders {
    std::string gameFiles;  // the folder to change into; empty when no folder holds the files
    std::string tablePath;  // the table's file; empty when there is nowhere to keep it
    std::vector<std::string> searched;  // the folders looked in, in order
};

// For a program in its build or source folder, the working folder when it holds the files (the
// table beside them). Else the data folder installed beside the program (P/bin/../share/zuvelo),
// which an installed program always takes, or the source folder when the program runs from its
// build folder; the table then in the player's data folder.
startFolders chooseStartFolders(const startInputs& in);

// The player's data folder of the game: $XDG_DATA_HOME/zuvelo, or ~/.local/share/zuvelo when
// XDG_DATA_HOME is not absolute; empty when neither says where.
std::string playersDataFolder(const startInputs& in);

// The inputs of this process: its working folder, /proc/self/exe, HOME and XDG_DATA_HOME.
startInputs readStartInputs(const std::string& sourceFolder, const std::string& buildFolder);
// The same but the player's home, for a program that keeps no table (zuvelo-replay): the home
// may come from the password database, which a program linked whole cannot read.
startInputs readPlaceInputs(const std::string& sourceFolder, const std::string& buildFolder);

// The kit's settings file (the mute) in the table's folder; empty when there is no table.
constexpr const char* kitSettingsFile = "Settings.txt";
std::string settingsBeside(const std::string& tablePath);

// True when the folder holds a pic/ and a sound/ folder.
bool holdsGameFiles(const std::string& folder);

// Changes into the chosen folder and keeps the table where chosen; when no folder holds the
// files, says on stderr where the game looked and stays where it is.
void settleStartFolders(const startFolders& chosen);
