// Prints the digests of cr_exp and cr_log results over the fixed arguments
// of explog_digest.h, to compare builds that cannot run the MPFR tests,
// e.g. the mingw-w64 cross build under Wine, from the source tree:
//
//   x86_64-w64-mingw32-g++ -std=c++20 -O2 -ffp-contract=off -I. -Iinclude
//       platform/cr_exp.cpp platform/cr_log.cpp
//       tests/platform/explog_digest_main.cpp -static -o explog_digest.exe
//   wine explog_digest.exe
//
// The expected values (those of the correctly rounded results) are checked
// against MPFR by CrExpLogDigest in platform_explog_sweep_test.
#include <vrqwuerf/platform.h>

#include "explog_digest.h"

#include <cstdio>

int main()
{
    const vrqdigest::Digest d = vrqdigest::compute(cr_exp, cr_log, 1L << 20);
    std::printf("cr_exp digest %016llx\ncr_log digest %016llx\n", static_cast<unsigned long long>(d.exp_results),
                static_cast<unsigned long long>(d.log_results));
    return 0;
}
