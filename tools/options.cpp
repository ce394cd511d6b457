// The tool's option parser (rules in options.h).
#include "tools/options.h"
#include "tools/cli.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace vrqcli {

bool has_option(const CommandLine &line, const char *name)
{
    // A flag is stored with an empty value, so the test is for a null pointer, not for an empty
    // string.
    return option_value(line, name) != nullptr;
}

const std::string *option_value(const CommandLine &line, const char *name)
{
    const std::string *value = nullptr;
    // The loop runs on after a match, so the last value wins. The pointer returned leads into
    // line.options and is good only until that vector changes.
    for (const OptionGiven &given : line.options)
        if (std::strcmp(given.name, name) == 0)
            value = &given.value;
    return value;
}

int run_command(const Command &definition, int argc, char **argv)
{
    const std::span<const OptionDefinition> options = definition.options;
    const std::string command = argv[0];
    CommandLine line;
    line.name = command;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (!options_ended && word == "-h") {
            std::fputs(definition.help, stdout);
            return kExitOk;
        }
        // Words such as -1.5, a lone - and the empty string become operands here.
        if (options_ended || word.size() < 2 || word.substr(0, 2) != "--") {
            line.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // Only the first = splits the word: --module=a=b gives the name --module and the value
        // a=b. Without one, `name` is the whole word.
        const std::size_t eq = word.find('=');
        const std::string_view name = word.substr(0, eq);
        if (name == "--help") {
            if (eq != std::string_view::npos)
                return usage_error("--help takes no value");
            std::fputs(definition.help, stdout);
            return kExitOk;
        }
        const OptionDefinition *known = nullptr;
        for (const OptionDefinition &s : options)
            if (name == s.name)
                known = &s;
        if (known == nullptr) {
            std::string message = "unknown option '";
            message.append(name).append("' for ").append(command);
            message.append(" (see vrqwuerf ").append(command).append(" --help)");
            return usage_error(message);
        }
        std::string value;
        if (!known->takes_value) {
            if (eq != std::string_view::npos)
                return usage_error(std::string(name) + " takes no value, got '" + std::string(word) + "'");
        } else {
            if (eq != std::string_view::npos)
                value = word.substr(eq + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            // Catches --mean=, --mean as the last word, and --mean followed by an empty word.
            if (value.empty())
                return usage_error(std::string(name) + " needs a value");
            if (const std::string *first = option_value(line, known->name);
                first != nullptr && !known->repeats)
                return usage_error(std::string(name) + " is given twice ('" + *first + "', then '" +
                                   value + "'); give it once");
        }
        // Keeps the definition's name, not the view: option_value compares with strcmp, and the
        // view is not null-terminated at the = sign.
        line.options.push_back({known->name, std::move(value)});
    }
    // The command starts only after every word has parsed, so a bad option at the end of the line
    // stops it before any answer.
    return definition.run(line);
}

} // namespace vrqcli
