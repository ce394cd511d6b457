// Template part of cli.h: argument groups from the command line or from
// standard input.
#pragma once

#include "tools/input_lines.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrqcli {

template <class Call>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call)
{
    std::array<std::string_view, kMaxWords + 1> words;
    if (!args.empty()) {
        if (args.size() % arity != 0)
            return usage_error("expected arguments in groups of " + std::to_string(arity) +
                               ", got " + std::to_string(args.size()));
        for (std::size_t i = 0; i < args.size(); i += arity) {
            for (std::size_t k = 0; k < arity; ++k)
                words[k] = args[i + k];
            if (const int status = call(std::span<const std::string_view>(words.data(), arity));
                status != 0)
                return status;
        }
        std::fflush(stdout);
        return kExitOk;
    }
    InputLines input;
    std::string_view line;
    for (;;) {
        const LineRead read = next_line(input, line);
        if (read == LineRead::end)
            break;
        if (read == LineRead::too_long)
            return usage_error("a line of standard input is longer than " +
                               std::to_string(kInputBlock) + " bytes");
        if (read == LineRead::error)
            return failure("cannot read standard input");
        const std::size_t count = split_words(line, words);
        if (count == 0)
            continue;
        if (count != arity)
            return usage_error("expected " + std::to_string(arity) + " number(s) per line, got '" +
                               std::string(line) + "'");
        if (const int status = call(std::span<const std::string_view>(words.data(), arity));
            status != 0)
            return status;
    }
    std::fflush(stdout);
    return kExitOk;
}

} // namespace vrqcli
