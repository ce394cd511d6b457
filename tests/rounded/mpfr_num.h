// An MPFR number that clears itself (the oracles' working variables).
#pragma once

#include <mpfr.h>

namespace vrqtest {

struct Num {
    mpfr_t v;
    explicit Num(mpfr_prec_t p) { mpfr_init2(v, p); }
    Num(const Num &) = delete;
    Num &operator=(const Num &) = delete;
    ~Num() { mpfr_clear(v); }
};

} // namespace vrqtest
