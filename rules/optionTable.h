// Reading one option of a command line against a table of options, for the game and the board
// alike: --name VALUE or --name=VALUE, an option without a value takes none.
#pragma once

#include <string>
#include <vector>

// The option at args[at] in table (entries with a name and a valueName, nullptr for an option
// without a value), with its value in value; at is advanced past both. nullptr, with error set
// to one line, for an unknown option, a value given to an option without one, or a missing or
// empty value (an unset shell variable would otherwise quietly mean "none").
template <class entry>
const entry* readOption(const std::vector<entry>& table, const std::vector<std::string>& args,
                        std::size_t& at, std::string& value, std::string& error) {
    const std::string& arg = args[at++];
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const entry* option = nullptr;
    for (const entry& e : table) {
        if (arg.starts_with("--") && name == e.name) {
            option = &e;
        }
    }
    value.clear();
    std::string why;
    if (!option) {
        why = "unknown option '" + arg + "'";
    } else if (!option->valueName && equals != std::string::npos) {
        why = "option " + name + " takes no value";
    } else if (!option->valueName) {
        return option;
    } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
    } else if (at < args.size()) {
        value = args[at++];
    }
    if (option && option->valueName && value.empty()) {
        why = "option " + name + " needs a value (" + option->valueName + ")";
    }
    if (!why.empty()) {
        error = why;
        return nullptr;
    }
    return option;
}
