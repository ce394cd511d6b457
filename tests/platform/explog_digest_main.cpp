// Prints the digests of vrq_exp and vrq_log results over the fixed arguments
// of explog_digest.h, and optionally over the inputs of worst-case files,
// to compare builds that cannot run the MPFR tests, e.g. the mingw-w64 cross
// build under Wine, from the source tree:
//
//   x86_64-w64-mingw32-g++ -std=c++20 -O2 -ffp-contract=off -I. -Iinclude -Itests
//       platform/vrq_exp.cpp platform/vrq_log.cpp
//       tests/platform/explog_digest_main.cpp -static -o explog_digest.exe
//   wine explog_digest.exe tests/data/worst-cases/exp.wc tests/data/worst-cases/log.wc
//
// The expected values of the first two lines (those of the correctly rounded
// results) are checked against MPFR by CrExpLogDigest in
// platform_explog_sweep_test; the worst-case lines are to be compared with
// the same program built natively (those inputs are checked against MPFR by
// platform_explog_test).
#include <vrqwuerf/platform.h>

#include "explog_digest.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Digest of f over the numbers of a worst-case file (lines starting with a
// hex float or a sign; comments, "nan"/"inf" lines and annotations skipped).
unsigned long long file_digest(const char *path, double (*f)(double), long *count)
{
    std::FILE *in = std::fopen(path, "r");
    if (in == nullptr)
        return 0;
    char line[256];
    std::uint64_t h = 0xcbf29ce484222325ULL;
    *count = 0;
    while (std::fgets(line, sizeof line, in)) {
        const char *p = line;
        if (*p == '+' || *p == '-')
            ++p;
        if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X'))
            continue;
        const double x = std::strtod(line, nullptr);
        h = vrqdigest::fnv(h, std::bit_cast<std::uint64_t>(f(x)));
        ++*count;
    }
    std::fclose(in);
    return static_cast<unsigned long long>(h);
}

} // namespace

int main(int argc, char **argv)
{
    const vrqdigest::Digest d = vrqdigest::compute(vrq_exp, vrq_log, 1L << 20);
    std::printf("vrq_exp digest %016llx\nvrq_log digest %016llx\n", static_cast<unsigned long long>(d.exp_results),
                static_cast<unsigned long long>(d.log_results));
    for (int i = 1; i < argc && i <= 2; ++i) {
        long n = 0;
        const unsigned long long h = file_digest(argv[i], i == 1 ? vrq_exp : vrq_log, &n);
        std::printf("%s over %s: %ld inputs, digest %016llx\n", i == 1 ? "vrq_exp" : "vrq_log", argv[i], n, h);
    }
    return 0;
}
