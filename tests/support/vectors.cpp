/*
 * Reads the text test data and checks routines against it. For a vector file, load_vectors splits
 * each data line into fields, and check_vector_lines decodes the leading ones from hex bit
 * patterns, passes them to the routine and compares its outputs with the rest. A malformed hex
 * field throws out of the check instead of counting as a mismatch. Worst-case files take a
 * separate path through read_worst_cases, which parses one number per line. Both readers keep line
 * numbers that start at 1 for messages.
 */
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vrqtest {

std::string data_path(const std::string &relative)
{
    return std::string(VRQ_TEST_DATA_DIR) + "/" + relative;
}

VectorFile load_vectors(const std::string &name)
{
    VectorFile file;
    file.name = name;
    std::ifstream in(data_path("vectors/" + name));
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before comments and blank lines are skipped, so the number matches the position
        // in the file.
        ++number;
        if (text.empty() || text[0] == '#')
            continue;
        VectorLine line;
        line.line_number = number;
        std::istringstream fields(text);
        std::string field;
        while (fields >> field)
            line.fields.push_back(field);
        file.lines.push_back(std::move(line));
    }
    return file;
}

std::uint64_t parse_bits(const std::string &hex)
{
    std::size_t used = 0;
    const unsigned long long v = std::stoull(hex, &used, 16);
    // stoull stops quietly at the first character that is not a hex digit: "12g" gives 0x12 with
    // used = 2, and only this comparison with the length 3 rejects it.
    if (used != hex.size())
        throw std::invalid_argument("bad hex field: " + hex);
    return v;
}

double parse_double_bits(const std::string &hex) { return from_bits(parse_bits(hex)); }

std::string hex_bits(std::uint64_t b)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(b));
    return buf;
}

int check_vector_lines(const std::string &file, std::size_t inputs,
                       const std::vector<bool> &int_outputs, const VectorRun &run)
{
    const VectorFile vectors = load_vectors(file);
    // An empty or unreadable file must fail here, since the loop below would otherwise report zero
    // mismatches.
    if (vectors.lines.empty()) {
        ADD_FAILURE() << "no data in " << file;
        return -1;
    }
    int mismatches = 0;
    for (const auto &line : vectors.lines) {
        if (line.fields.size() != inputs + int_outputs.size()) {
            ADD_FAILURE() << file << ":" << line.line_number << ": expected "
                          << inputs + int_outputs.size() << " fields";
            ++mismatches;
            continue;
        }
        std::vector<double> in;
        for (std::size_t i = 0; i < inputs; ++i)
            in.push_back(parse_double_bits(line.fields[i]));
        const std::vector<std::uint64_t> got = run(in);
        bool ok = got.size() == int_outputs.size();
        for (std::size_t k = 0; ok && k < got.size(); ++k) {
            const std::string &field = line.fields[inputs + k];
            // The cast back to signed lets a status of -1, carried as 0xffffffffffffffff, equal
            // the decimal field "-1".
            ok = int_outputs[k] ? std::stoll(field) == static_cast<long long>(got[k])
                                : bits_match(parse_bits(field), got[k]);
        }
        if (ok)
            continue;
        // Every differing line is counted, but value mismatches are printed only while the count
        // is at most 10. Lines with a wrong field count use up part of that allowance.
        if (++mismatches <= 10) {
            std::string text = file + ":" + std::to_string(line.line_number) + " inputs";
            for (std::size_t i = 0; i < inputs; ++i)
                text.append(" ").append(line.fields[i]);
            text.append(": expected");
            for (std::size_t k = inputs; k < line.fields.size(); ++k)
                text.append(" ").append(line.fields[k]);
            text.append(", got");
            for (std::size_t k = 0; k < got.size(); ++k)
                text.append(" ").append(int_outputs[k] ? std::to_string(static_cast<long long>(got[k]))
                                                       : hex_bits(got[k]));
            ADD_FAILURE() << text;
        }
    }
    return mismatches;
}

std::vector<WorstCase> read_worst_cases(const std::string &path)
{
    std::vector<WorstCase> out;
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::size_t b = 0;
        while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b])))
            ++b;
        if (b == line.size() || line[b] == '#')
            continue;
        std::string tok = line.substr(b);
        // Cuts at the first comma or blank, so "0x1p-3, ERANGE" leaves "0x1p-3".
        const std::size_t cut = tok.find_first_of(", \t");
        if (cut != std::string::npos)
            tok = tok.substr(0, cut);
        WorstCase w;
        w.line = number;
        w.text = tok;
        bool negative = false;
        std::string body = tok;
        // The sign is split off only to recognise "snan"; strtod below gets the whole token, so
        // "-0" keeps its sign.
        if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
            negative = body[0] == '-';
            body = body.substr(1);
        }
        if (body == "snan") {
            // signalling NaN: quiet bit clear, payload non-zero
            w.x = std::bit_cast<double>((negative ? 0xfff4000000000000ULL : 0x7ff4000000000000ULL));
        } else {
            char *end = nullptr;
            w.x = std::strtod(tok.c_str(), &end);
            // Rejects a token with no number in it or with text left after one; the line is
            // reported and left out of the result.
            if (end == tok.c_str() || *end != '\0') {
                std::fprintf(stderr, "%s:%d: cannot parse '%s'\n", path.c_str(), number, tok.c_str());
                continue;
            }
        }
        out.push_back(w);
    }
    return out;
}

} // namespace vrqtest
