#include "support/vectors.h"

#include <cstdio>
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

} // namespace vrqtest
