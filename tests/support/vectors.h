// Reading the test data: the reference-vector files (tests/data/vectors/*.txt)
// and the worst-case files of exp and log (tests/data/worst-cases/*.wc).
#pragma once

#include "support/compare.h"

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
double parse_double_bits(const std::string &hex);
std::string hex_bits(std::uint64_t b);
inline std::string hex_of(double d) { return hex_bits(to_bits(d)); }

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

// One input of a worst-case file: the text of the line and its value.
struct WorstCase {
    int line = 0;
    std::string text;
    double x = 0;
};

// Reads a file of C99 hex floats (one per line, '#' comments, optional
// sign, "inf", "nan", "snan", trailing ", ERANGE"-style annotations).
std::vector<WorstCase> read_worst_cases(const std::string &path);

} // namespace vrqtest
