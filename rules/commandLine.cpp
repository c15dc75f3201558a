// The game's and the board's command line over CLI11: CLI11 reads the line, the one-line
// messages and the usage's layout are ours, so that scripts and manuals keep their words.
#include "rules/commandLine.h"

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <utility>

namespace {

// A value an option refuses, or a mistake found before CLI11 reads the line; the message is
// whole.
struct refusedOption : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string needsValue(const std::string& name, const std::string& valueName) {
    return "option " + name + " needs a value (" + valueName + ")";
}

// The usage in our own layout: the head, then an option a line.
class usageFormatter : public CLI::Formatter {
  public:
    explicit usageFormatter(std::string head) : head(std::move(head)) {}
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string text = head + "Options:\n";
        for (const CLI::Option* option : app->get_options()) {
            text += make_option(option, false);
        }
        return text;
    }

  private:
    std::string head;
};

// What CLI11 does not refuse by itself: "--flag=VALUE" (it would read VALUE as true or false),
// "--name=" (it would take the next argument as the value) and "--" (the rest as words). The
// value that follows an option is not read as one.
void refuseBeforeParse(const CLI::App& app, const std::vector<std::string>& args) {
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        const auto equals = arg.find('=');
        const CLI::Option* option =
            arg.starts_with("--") ? app.get_option_no_throw(arg.substr(0, equals)) : nullptr;
        if (arg == "--") {
            throw refusedOption("unknown option '--'");
        } else if (!option || option->get_expected_max() == 0) {
            if (option && equals != std::string::npos) {
                throw refusedOption("option " + option->get_name() + " takes no value");
            }
        } else if (equals == std::string::npos) {
            ++at;
        } else if (equals + 1 == arg.size()) {
            throw refusedOption(needsValue(option->get_name(), option->get_type_name()));
        }
    }
}

// The command word given, or the first word left over when none was.
std::string commandWord(const CLI::App& app, const std::string& leftOver) {
    const std::vector<CLI::App*> given = app.get_subcommands();
    return given.empty() ? leftOver : given.front()->get_name();
}

std::string messageOf(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<std::string> leftOver = app.remaining(true);
    const std::string first = leftOver.empty() ? std::string() : leftOver.front();
    const bool commands = !app.get_subcommands([](const CLI::App*) { return true; }).empty();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && (!commands || first.starts_with("-"))) {
        return "unknown option '" + first + "'";
    }
    if (commands && (dynamic_cast<const CLI::ExtrasError*>(&error) ||
                     dynamic_cast<const CLI::RequiredError*>(&error))) {
        return "unknown command '" + commandWord(app, first) + "'";
    }
    for (const CLI::Option* option : app.get_options()) {
        // Only a value missing at the end of the line is left for CLI11 to find.
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) &&
            std::string(error.what()).starts_with(option->get_name() + ":")) {
            return needsValue(option->get_name(), option->get_type_name());
        }
    }
    return error.what();
}

}  // namespace

CLI::Option* addValueOption(CLI::App& app, const std::string& name, const std::string& valueName,
                            const std::string& help, std::function<bool(const std::string&)> take) {
    const auto takeAll = [name, valueName, take](const CLI::results_t& values) {
        for (const std::string& value : values) {
            if (value.empty() || !take(value)) {
                throw refusedOption(needsValue(name, valueName));
            }
        }
        return true;
    };
    return app.add_option(name, takeAll, help)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

CLI::Option* addFlagOption(CLI::App& app, const std::string& name, const std::string& help,
                           bool& flag) {
    return app.add_flag_callback(
        name, [&flag] { flag = true; }, help);
}

void shapeApp(CLI::App& app, const std::string& head, std::size_t column) {
    app.set_help_flag();
    auto formatter = std::make_shared<usageFormatter>(head);
    formatter->column_width(column);
    app.formatter(formatter);
}

bool parseOptions(CLI::App& app, const std::vector<std::string>& args, std::string& error) {
    try {
        refuseBeforeParse(app, args);
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
        return true;
    } catch (const refusedOption& refused) {
        error = refused.what();
    } catch (const CLI::ParseError& mistake) {
        error = messageOf(app, mistake);
    }
    return false;
}
