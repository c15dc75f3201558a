// Reading a command line with CLI11 the way the game and the board both do: options with a value
// and flags, a one-line message for each mistake, and a usage text of our own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// An option whose value follows it or an "=": --name VALUE or --name=VALUE. take receives each
// value in order (the last one wins unless take keeps them all) and says whether the option takes
// it. An empty value is refused too: an unset shell variable would otherwise quietly mean "none".
CLI::Option* addValueOption(CLI::App& app, const std::string& name, const std::string& valueName,
                            const std::string& help, std::function<bool(const std::string&)> take);

// An option without a value, which sets flag.
CLI::Option* addFlagOption(CLI::App& app, const std::string& name, const std::string& help,
                           bool& flag);

// A blank app for the program called name: no help flag of CLI11's own (--help is an option like
// the others, so a mistake wins over it), and a usage of head (how to start the program and what
// it is, ending with a blank line) followed by "Options:" and one line per option, its help at
// the given column.
void shapeApp(CLI::App& app, const std::string& head, std::size_t column);

// Parses args (argv without the program's name) into app. False, with error set to one line, on
// an unknown option or word, a value given to a flag, a missing, empty or refused value, or a
// command word without what it needs ("unknown command 'WORD'").
bool parseOptions(CLI::App& app, const std::vector<std::string>& args, std::string& error);
