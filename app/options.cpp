// The program's options, declared once for CLI11, which reads them and writes their usage.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "rules/commandLine.h"
#include "rules/playerName.h"

#ifndef ZUVELO_VERSION
// Printed by --version when the build defines no version of its own.
#define ZUVELO_VERSION "unknown"
#endif

namespace {

constexpr int statusOk = 0;
constexpr int statusUsage = 2;
// Not an exit status: it tells main to go on and start the game, and being negative it cannot be
// mistaken for 0 or 2.
constexpr int goOn = -1;

// Relative to the player's working folder, which start-up leaves for the game's data folder.
std::string absoluteFile(const std::string& value) {
    // On failure the error-code overload gives an empty path, so the option's value is then stored
    // as empty.
    std::error_code ignored;
    return std::filesystem::absolute(std::filesystem::path(value), ignored).string();
}

// Takes an option's value into target, made absolute for a file.
std::function<bool(const std::string&)> into(std::string& target, bool file) {
    // The lambda holds a reference to target, so line must outlive the parse that calls it; it
    // accepts every value, leaving the checks to checkCombination.
    return [&target, file](const std::string& value) {
        target = file ? absoluteFile(value) : value;
        return true;
    };
}

// The choices that only make sense together, checked once every option is read.
bool checkCombination(const commandLine& line, std::string& error) {
    const bool board = !line.boardUrl.empty();
    if (board && line.playerName.empty()) {
        error = "--board needs --name NAME, the name the board shows";
    } else if (!board && !line.playerName.empty()) {
        error = "--name is the name shown on a board: it goes with --board URL";
    } else if (board && !line.boardUrl.starts_with("http://") &&
               !line.boardUrl.starts_with("https://")) {
        error = "the board's address starts with http:// or https://";
    } else if (board && (!line.recordFile.empty() || !line.replayFile.empty())) {
        error =
            "a board game is recorded by the game itself: --board goes without --record "
            "and --replay";
    } else if (board && !playerNameProblem(line.playerName).empty()) {
        // playerNameProblem gives an empty string for an acceptable name, so it is called a second
        // time here only to word the error.
        error = "--name: " + playerNameProblem(line.playerName);
    } else {
        return true;
    }
    return false;
}

}  // namespace

// The order of these calls is the order of the usage's option lines.
void addProgramOptions(CLI::App& app, commandLine& line) {
    addFlagOption(app, "--help", "show this help and end", line.help);
    addFlagOption(app, "--version", "show the version and end", line.version);
    addFlagOption(app, "--colour-marks", "mark each colour with bars: 1 red, 2 green, 3 blue",
                  line.colourMarks);
    addValueOption(app, "--record", "FILE", "play as usual and record the game into FILE",
                   into(line.recordFile, true));
    addValueOption(app, "--replay", "FILE", "play back the game recorded in FILE",
                   into(line.replayFile, true));
    addValueOption(app, "--board", "URL",
                   "play one game for the world board at URL and print its verdict",
                   into(line.boardUrl, false));
    addValueOption(app, "--name", "NAME", "the name the board shows (1 to 20 printable characters)",
                   into(line.playerName, false));
}

namespace {

// The rules in brief, as the manual page and the page's how-to card give them.
constexpr const char* rulesText =
    "Shoot the start button to begin. Your shots stay where you fire them and land half a\n"
    "second later; only a landed shot hits. Red, green and blue circles (1 point), squares (2)\n"
    "and triangles (4) fly by for 50 seconds. The box at the top shows a colour in a light or a\n"
    "dark shade: only targets of that colour count, hit with shots of that shade. The right\n"
    "button switches your shots between light and dark (the number under Rest is white for\n"
    "light, black for dark). Every 10 seconds the box picks a new colour. A landed shot on a\n"
    "power-up gives a nine-pellet spread or a rapid fire. M mutes the sound, Escape quits,\n"
    "F11 or Alt+Enter switches to full screen.\n";

// The app that reads the game's command line into line and writes its usage.
void shapeProgram(CLI::App& app, commandLine& line) {
    // The usage begins with the program line, then the rules text, then a blank line before the
    // option list.
    shapeApp(app,
             std::string("Usage: zuvelo [OPTION]...\nA shooting game for the mouse.\n\n") +
                 rulesText + "\n",
             22);
    addProgramOptions(app, line);
}

}  // namespace

// The combination is checked only after a parse that succeeded, so each check sees fully read
// values.
bool parseCommandLine(const std::vector<std::string>& args, commandLine& line, std::string& error) {
    CLI::App app;
    shapeProgram(app, line);
    return parseOptions(app, args, error) && checkCombination(line, error);
}

std::string usageText() {
    CLI::App app;
    // The usage comes from the options' declarations alone, so the values it would fill are thrown
    // away.
    commandLine unused;
    shapeProgram(app, unused);
    return app.help();
}

int answerCommandLine(int argc, const char* const* argv, commandLine& line) {
    std::string error;
    // Skips the program name; when argc is 0, the range is argv to argv, empty, and the parse sees
    // no arguments.
    if (!parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc}, line, error)) {
        // The error line comes first, then the whole usage, both on stderr.
        std::fprintf(stderr, "zuvelo: %s\n%s", error.c_str(), usageText().c_str());
        return statusUsage;
    }
    // Help is answered before version, so when both are given only the usage is printed.
    if (line.help) {
        std::fputs(usageText().c_str(), stdout);
        return statusOk;
    }
    if (line.version) {
        std::printf("zuvelo %s\n", ZUVELO_VERSION);
        return statusOk;
    }
    return goOn;
}
