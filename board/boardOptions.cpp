// The board's options, read from one table so an option is added in one place; they behave as
// the game's: --name VALUE or --name=VALUE, --help and --version on standard output.
#include "board/boardOptions.h"

#include <algorithm>
#include <charconv>

#include "app/optionTable.h"
#include "platform/journal/journalFormat.h"

namespace board {
namespace {

struct optionEntry {
    const char* name;
    const char* valueName;  // nullptr for an option without a value
    const char* help;
    // False when the value is not one the option takes.
    bool (*apply)(boardOptions& options, const std::string& value);
};

bool number(const std::string& text, long least, long most, long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= least && out <= most;
}

template <class T>
bool numberInto(const std::string& text, long least, long most, T& out) {
    long v = 0;
    if (!number(text, least, most, v)) {
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

const std::vector<optionEntry>& optionTable() {
    static const std::vector<optionEntry> table = {
        {"--help", nullptr, "show this help and end",
         [](boardOptions& o, const std::string&) { return o.help = true; }},
        {"--version", nullptr, "show the version and end",
         [](boardOptions& o, const std::string&) { return o.version = true; }},
        {"--listen", "HOST:PORT", "serve at this address (127.0.0.1:8080)",
         [](boardOptions& o, const std::string& v) {
             o.listen = v;
             return v.find(':') != std::string::npos;
         }},
        {"--database", "DB", "sqlite:PATH or postgresql://... (SQLite in the data folder)",
         [](boardOptions& o, const std::string& v) {
             o.database = v;
             return true;
         }},
        {"--workers", "N", "replays run at once (2)",
         [](boardOptions& o, const std::string& v) { return numberInto(v, 1, 64, o.workers); }},
        {"--trust-proxy", nullptr, "take the client's address from X-Forwarded-For",
         [](boardOptions& o, const std::string&) { return o.trustProxy = true; }},
        {"--replay-program", "FILE", "the replaying program (zuvelo-replay beside this one)",
         [](boardOptions& o, const std::string& v) {
             o.replayProgram = v;
             return true;
         }},
        {"--check-seconds", "N", "wall and CPU time of one replay (20)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 3600, o.checkSeconds);
         }},
        {"--check-memory", "MB", "address space of one replay; 0 for no limit (512)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 0, 1 << 20, o.checkMemoryMb);
         }},
        {"--games-per-minute", "N", "games issued to one address a minute (30)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 1000000, o.gamesPerMinute);
         }},
        {"--recordings-per-minute", "N", "recordings taken from one address a minute (30)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 1000000, o.recordingsPerMinute);
         }},
        {"--names-per-minute", "N", "names one address may claim a minute (10)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 1000000, o.namesPerMinute);
         }},
        {"--connections-per-address", "N",
         "connections open at once from one address; none with --trust-proxy (16)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 10000, o.connectionsPerAddress);
         }},
        {"--request-seconds", "N", "time for a whole request, headers and body (20)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 3600, o.requestSeconds);
         }},
        {"--queued-per-address", "N", "recordings one address may have waiting for checks (10)",
         [](boardOptions& o, const std::string& v) {
             return numberInto(v, 1, 1000000, o.queuedPerAddress);
         }},
        {"--page", "DIR", "serve the page of DIR at /play/ (build/web when there)",
         [](boardOptions& o, const std::string& v) {
             o.page = v;
             return true;
         }},
        {"--accept-version", "V",
         "take recordings of game version V too (repeatable; the board's own always)",
         [](boardOptions& o, const std::string& v) {
             o.acceptVersions.push_back(v);
             return v.size() <= journal::longestHeaderText &&
                    std::all_of(v.begin(), v.end(), [](char c) { return c > 0x20 && c < 0x7F; });
         }},
    };
    return table;
}

// Reads the option at args[at], with its value when it takes one; advances at past both.
bool takeOption(const std::vector<std::string>& args, std::size_t& at, boardOptions& options,
                std::string& error) {
    std::string value;
    const optionEntry* option = readOption(optionTable(), args, at, value, error);
    if (option && !option->apply(options, value) && option->valueName) {
        error =
            "option " + std::string(option->name) + " needs a value (" + option->valueName + ")";
        return false;
    }
    return option != nullptr;
}

bool commandKnown(const std::vector<std::string>& command) {
    return command.empty() ||
           (command.size() == 2 && (command[0] == "remove" || command[0] == "release-name")) ||
           (command.size() == 1 && command[0] == "check-all");
}

}  // namespace

bool parseBoardOptions(const std::vector<std::string>& args, boardOptions& options,
                       std::string& error) {
    std::size_t at = 0;
    while (at < args.size()) {
        if (args[at].starts_with("--")) {
            if (!takeOption(args, at, options, error)) {
                return false;
            }
        } else {
            options.command.push_back(args[at++]);
        }
    }
    if (!commandKnown(options.command)) {
        error = "unknown command '" + options.command[0] + "'";
        return false;
    }
    return true;
}

std::string boardUsage() {
    std::string text =
        "Usage: zuvelo-board [OPTION]...              serve the board\n"
        "  or:  zuvelo-board [OPTION]... remove GAME  take a game's entry off the board\n"
        "  or:  zuvelo-board [OPTION]... release-name NAME\n"
        "                                             free a claimed name (and every name that\n"
        "                                             looks the same) for anyone to claim\n"
        "  or:  zuvelo-board [OPTION]... check-all    replay every accepted game again and\n"
        "                                             list those that no longer replay\n"
        "The world board of Zuvelo: it admits a score only by replaying its recording.\n\n"
        "Options:\n";
    for (const optionEntry& option : optionTable()) {
        std::string left = std::string("  ") + option.name;
        if (option.valueName) {
            left += std::string(" ") + option.valueName;
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 32), ' ');
        text += left + option.help + "\n";
    }
    return text;
}

}  // namespace board
