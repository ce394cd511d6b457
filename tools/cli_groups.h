// Template part of cli.h: argument groups from the command line or stdin.
#pragma once

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace vrqcli {

template <class Call>
int for_each_group(const std::vector<std::string> &args, std::size_t arity, Call call)
{
    if (!args.empty()) {
        if (args.size() % arity != 0)
            return usage_error("expected arguments in groups of " + std::to_string(arity) +
                               ", got " + std::to_string(args.size()));
        for (std::size_t i = 0; i < args.size(); i += arity) {
            const std::vector<std::string> group(args.begin() + static_cast<long>(i),
                                                 args.begin() + static_cast<long>(i + arity));
            if (const int status = call(group); status != 0)
                return status;
        }
        return kExitOk;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto words = split_words(line);
        if (words.empty())
            continue;
        if (words.size() != arity)
            return usage_error("expected " + std::to_string(arity) + " number(s) per line, got '" +
                               line + "'");
        if (const int status = call(words); status != 0)
            return status;
        std::fflush(stdout);
    }
    return kExitOk;
}

} // namespace vrqcli
