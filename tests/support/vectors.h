// Reading the reference-vector files (tests/data/vectors/*.txt) and
// comparing doubles by bit pattern.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vrqtest {

struct VectorLine {
    int line_number = 0;
    std::vector<std::string> fields;
};

struct VectorFile {
    std::string name;
    std::vector<VectorLine> lines; // data lines only, comments dropped
};

// Reads data/vectors/<name>; an empty result means the file is missing.
VectorFile load_vectors(const std::string &name);

// Path of a file below the test data folder.
std::string data_path(const std::string &relative);

std::uint64_t parse_bits(const std::string &hex);
inline double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }
inline std::uint64_t to_bits(double d) { return std::bit_cast<std::uint64_t>(d); }
double parse_double_bits(const std::string &hex);
std::string hex_bits(std::uint64_t b);
inline std::string hex_of(double d) { return hex_bits(to_bits(d)); }

inline bool is_nan_bits(std::uint64_t b)
{
    return (b & 0x7ff0000000000000ULL) == 0x7ff0000000000000ULL &&
           (b & 0x000fffffffffffffULL) != 0;
}

// The vectors' matching rule: bit for bit, except that an expected NaN
// matches any NaN unless the column is exact-NaN.
inline bool bits_match(std::uint64_t expected, std::uint64_t got, bool exact_nan = false)
{
    if (exact_nan)
        return expected == got;
    if (is_nan_bits(expected))
        return is_nan_bits(got);
    return expected == got;
}

// A routine under a vector file: the line's first `inputs` fields are its
// double arguments; it returns its outputs as bit patterns (int results as
// plain numbers), one per remaining field.
using VectorRun = std::function<std::vector<std::uint64_t>(const std::vector<double> &)>;

// Checks every line of vectors/<file> against `run`: doubles by the matching
// rule above, columns marked in `int_outputs` as decimal ints.  Reports the
// first mismatches as test failures and returns how many lines differ (-1
// when the file has no data).
int check_vector_lines(const std::string &file, std::size_t inputs,
                       const std::vector<bool> &int_outputs, const VectorRun &run);

} // namespace vrqtest
