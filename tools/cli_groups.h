// Template part of cli.h: argument groups from the command line or from
// standard input.
#pragma once

#include "tools/input_lines.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrqcli {

// Cuts the input into groups of arity words and hands each to call, stopping at the first non-zero
// status. Arguments are checked as a whole and then walked in order; otherwise lines are taken
// from standard input until it ends. Answers that call holds back come out through drain, which
// must run before anything else is printed, or the output would lose the order of the input.
template <class Call, class Drain>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call, Drain drain)
{
    // The spare slot leaves room for a surplus word even when arity is 4. group views these slots,
    // which the next group overwrites, so a call that holds groups back must keep its own values.
    std::array<std::string_view, kMaxWords + 1> words;
    const std::span<const std::string_view> group(words.data(), arity);
    if (!args.empty()) {
        // Checked before the first call: 4 arguments with arity 3 give an error and no answers.
        if (args.size() % arity != 0)
            return usage_error("expected arguments in groups of " + std::to_string(arity) +
                               ", got " + std::to_string(args.size()));
        for (std::size_t i = 0; i < args.size(); i += arity) {
            std::copy(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + arity),
                      words.begin());
            if (const int status = call(group); status != 0)
                return status;
        }
    } else {
        InputLines input;
        std::string_view line;
        for (LineRead read = next_line(input, line); read != LineRead::end;
             read = next_line(input, line)) {
            if (read == LineRead::need_input) {
                // Whoever writes the input may be waiting for these answers before sending more,
                // so holding them during the read could block both sides.
                if (const int status = drain(); status != 0)
                    return status;
                read = read_more(input);
                if (read == LineRead::line)
                    continue;
            }
            if (read == LineRead::too_long)
                return usage_error("a line of standard input is longer than " +
                                   std::to_string(kInputBlock) + " bytes");
            if (read == LineRead::error)
                return failure("cannot read standard input");
            const std::size_t count = split_words(line, words);
            if (count == 0) {
                // A blank line's answer is an empty line, after the answers
                // of the lines before it.
                if (const int status = drain(); status != 0)
                    return status;
                std::fputc('\n', stdout);
                continue;
            }
            if (count != arity) {
                // The status of this drain is dropped, as the run ends with the usage error either
                // way.
                drain();
                return usage_error("expected " + std::to_string(arity) +
                                   " number(s) per line, got '" + std::string(line) + "'");
            }
            if (const int status = call(group); status != 0)
                return status;
        }
    }
    const int status = drain();
    std::fflush(stdout);
    return status;
}

template <class Call>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call)
{
    // Nothing is held back here, so call must write its answer before it returns.
    return for_each_group(args, arity, call, [] { return kExitOk; });
}

} // namespace vrqcli
