// The program's options, read from one table so an option is added in one place.
#include "app/options.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "rules/optionTable.h"
#include "rules/playerName.h"

#ifndef ZUVELO_VERSION
#define ZUVELO_VERSION "unknown"
#endif

namespace {

constexpr int statusOk = 0;
constexpr int statusUsage = 2;
constexpr int goOn = -1;

// Relative to the player's working folder, which start-up leaves for the game's data folder.
std::string absoluteFile(const char* value) {
    std::error_code ignored;
    const std::filesystem::path path(value);
    return path.empty() ? std::string() : std::filesystem::absolute(path, ignored).string();
}

// Reads the option at args[at], with its value when it takes one; advances at past both.
bool takeOption(const std::vector<optionEntry>& options, const std::vector<std::string>& args,
                std::size_t& at, commandLine& line, std::string& error) {
    std::string value;
    const optionEntry* option = readOption(options, args, at, value, error);
    if (option) {
        option->apply(line, option->valueName ? value.c_str() : nullptr);
    }
    return option != nullptr;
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
        error = "--name: " + playerNameProblem(line.playerName);
    } else {
        return true;
    }
    return false;
}

}  // namespace

const std::vector<optionEntry>& programOptions() {
    static const std::vector<optionEntry> options = {
        {"--help", nullptr, "show this help and end",
         [](commandLine& line, const char*) { line.help = true; }},
        {"--version", nullptr, "show the version and end",
         [](commandLine& line, const char*) { line.version = true; }},
        {"--colour-marks", nullptr, "mark each colour with bars: 1 red, 2 green, 3 blue",
         [](commandLine& line, const char*) { line.colourMarks = true; }},
        {"--record", "FILE", "play as usual and record the game into FILE",
         [](commandLine& line, const char* file) { line.recordFile = absoluteFile(file); }},
        {"--replay", "FILE", "play back the game recorded in FILE",
         [](commandLine& line, const char* file) { line.replayFile = absoluteFile(file); }},
        {"--board", "URL", "play one game for the world board at URL and print its verdict",
         [](commandLine& line, const char* url) { line.boardUrl = url; }},
        {"--name", "NAME", "the name the board shows (1 to 20 printable characters)",
         [](commandLine& line, const char* name) { line.playerName = name; }},
    };
    return options;
}

bool parseCommandLine(const std::vector<std::string>& args, commandLine& line, std::string& error,
                      const std::vector<optionEntry>& options) {
    std::size_t at = 0;
    while (at < args.size()) {
        if (!takeOption(options, args, at, line, error)) {
            return false;
        }
    }
    return checkCombination(line, error);
}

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

std::string usageText() {
    std::string text = "Usage: zuvelo [OPTION]...\nA shooting game for the mouse.\n\n";
    text += rulesText;
    text += "\nOptions:\n";
    for (const optionEntry& option : programOptions()) {
        std::string left = std::string("  ") + option.name;
        if (option.valueName) {
            left += std::string(" ") + option.valueName;
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        text += left + option.help + "\n";
    }
    return text;
}

int answerCommandLine(int argc, const char* const* argv, commandLine& line) {
    std::string error;
    if (!parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc}, line, error)) {
        std::fprintf(stderr, "zuvelo: %s\n%s", error.c_str(), usageText().c_str());
        return statusUsage;
    }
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
