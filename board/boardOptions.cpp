// The board's options and commands, declared once for CLI11; they behave as the game's:
// --name VALUE or --name=VALUE, --help and --version on standard output.
#include "board/boardOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

#include "platform/journal/journalFormat.h"
#include "rules/commandLine.h"

namespace board {
namespace {

// One row of the option table. addOptions turns each row into a CLI11 option, or into a flag when
// valueName is null, and the row's help is what the usage shows for it.
struct optionEntry {
    const char* name;
    const char* valueName;  // nullptr for an option without a value
    const char* help;
    // False when the value is not one the option takes.
    bool (*apply)(boardOptions& options, const std::string& value);
};

// A command word, with the word it takes (nullptr for none) and what it does, as the usage says
// it (a line break goes on in the column of the first line).
struct commandEntry {
    // The subcommand's word, as typed and as it comes first in boardOptions::command.
    const char* name;
    // The name of the subcommand's one required value, or nullptr when it takes none.
    const char* valueName;
    const char* help;
};

// The order of the rows is the order of the "or:" lines in usageHead, and the order in which the
// subcommands are added.
const commandEntry commandTable[] = {
    {"remove", "GAME", "take a game's entry off the board"},
    {"release-name", "NAME",
     "free a claimed name (and every name that\nlooks the same) for anyone to claim"},
    {"check-all", nullptr,
     "replay every accepted game again and\nlist those that no longer replay"},
    {"backup", "FILE", "copy the board, live or not, into a new\nSQLite file"},
    {"import", "FROM",
     "copy every game of the board FROM (a\nstopped board or a backup) into --database"},
};

// The whole text must be a decimal long within [least, most]. "12x" fails because from_chars stops
// at 'x' before the end, "0" fails when least is 1, and a leading space or '+' fails because
// from_chars takes neither.
bool number(const std::string& text, long least, long most, long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= least && out <= most;
}

// Narrows to T only after the range check, so every bound in the table fits an int. On failure out
// keeps its default.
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
    // Built once on first use. The flags' apply returns the assigned true, so a flag never fails.
    static const std::vector<optionEntry> table = {
        {"--help", nullptr, "show this help and end",
         [](boardOptions& o, const std::string&) { return o.help = true; }},
        {"--version", nullptr, "show the version and end",
         [](boardOptions& o, const std::string&) { return o.version = true; }},
        {"--listen", "HOST:PORT", "serve at this address (127.0.0.1:8080)",
         [](boardOptions& o, const std::string& v) {
             // The value is kept before it is judged. Only a colon is required: "localhost" fails,
             // while ":8080" and "host:" pass.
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
             // Up to 1 << 20 MB. 0 passes and, as its help says, means no limit.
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
             // Repeats append, so every given version is kept.
             o.acceptVersions.push_back(v);
             // At most journal::longestHeaderText characters, each a printable non-space ASCII
             // character (0x21 through 0x7E). "1.2 beta" fails on its space.
             return v.size() <= journal::longestHeaderText &&
                    std::all_of(v.begin(), v.end(), [](char c) { return c > 0x20 && c < 0x7F; });
         }},
        {"--merge", nullptr, "import: take only the games the store lacks",
         [](boardOptions& o, const std::string&) { return o.merge = true; }},
    };
    return table;
}

// The flags set nothing in options' own fields until the parse ends: a flag's apply takes its
// value from the parse.
void addOptions(CLI::App& app, boardOptions& options) {
    // Both kinds of callback capture options by reference, so options must outlive the parse of
    // this app.
    for (const optionEntry& option : optionTable()) {
        if (option.valueName) {
            addValueOption(app, option.name, option.valueName, option.help,
                           [&options, apply = option.apply](const std::string& value) {
                               // The apply's false is what tells the parse the value is bad.
                               return apply(options, value);
                           });
        } else {
            // A flag's apply gets an empty value, and its result is ignored.
            app.add_flag_callback(
                option.name, [&options, apply = option.apply] { apply(options, ""); }, option.help);
        }
    }
}

void addCommands(CLI::App& app, boardOptions& options) {
    // At most one subcommand. None means serve.
    app.require_subcommand(0, 1);
    for (const commandEntry& command : commandTable) {
        // With fallthrough, options written after the command word still reach the main app, as in
        // "remove 5 --database DB".
        CLI::App* sub = app.add_subcommand(command.name)->fallthrough();
        // Inserted at the front rather than pushed, so the word comes before its value whichever
        // callback runs first, giving {"remove", GAME}.
        sub->callback(
            [&options, sub] { options.command.insert(options.command.begin(), sub->get_name()); });
        if (command.valueName) {
            // Required, so a command word without its value fails the parse.
            sub->add_option_function<std::string>(
                   command.valueName,
                   [&options](const std::string& value) { options.command.push_back(value); })
                ->required();
        }
    }
}

// How to start the board, a line for each command, and what it is.
std::string usageHead() {
    // The column where each line's help text starts.
    constexpr std::size_t column = 45;
    std::string text = "Usage: zuvelo-board [OPTION]...";
    // The head is 31 characters, so 14 spaces pad it to column 45.
    text += std::string(column - text.size(), ' ') + "serve the board\n";
    for (const commandEntry& command : commandTable) {
        std::string line = std::string("  or:  zuvelo-board [OPTION]... ") + command.name;
        line += command.valueName ? std::string(" ") + command.valueName : "";
        // Pads to the column, or two spaces past a longer line. "  or:  zuvelo-board [OPTION]...
        // remove GAME" is 43 characters and pads to 45, while "... release-name NAME" is 49
        // characters and pads to 51.
        line.resize(std::max(line.size() + 2, column), ' ');
        for (const char* c = command.help; *c; ++c) {
            // A line break in the help goes on at column 45, under the first line's text.
            line += *c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, *c);
        }
        text += line + "\n";
    }
    return text +
           "The world board of Zuvelo: it admits a score only by replaying its recording.\n\n";
}

// Parsing and the usage both shape the app here, so the help lists exactly what parses.
void shapeBoardApp(CLI::App& app, boardOptions& options) {
    shapeApp(app, usageHead(), 32);
    addOptions(app, options);
    addCommands(app, options);
}

}  // namespace

bool parseBoardOptions(const std::vector<std::string>& args, boardOptions& options,
                       std::string& error) {
    // A fresh app for each call. Its callbacks fill options while parseOptions runs.
    CLI::App app;
    shapeBoardApp(app, options);
    return parseOptions(app, args, error);
}

std::string boardUsage() {
    CLI::App app;
    // The callbacks are bound to a throwaway, because help only reads the app and never parses.
    boardOptions unused;
    shapeBoardApp(app, unused);
    return app.help();
}

}  // namespace board
