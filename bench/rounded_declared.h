// The rounded family's routines as the reports see them: a routine of one
// double that <vrqwuerf/rounded.h> declares, as a function pointer, or null
// when the header does not declare it.  The reports list every routine of
// the family, those to come included, and measure the ones that exist.
//
//   VRQ_ROUNDED_ROUTINE(vrq_norm_log_cdf)   pointer to the routine, or null
//
// The test is made when the report is compiled: the call name(x) sits in
// the return type of a generic lambda, where a name the header does not
// declare is left to argument-dependent lookup, which finds nothing for a
// double, and so only removes the lambda from overload resolution
// (std::is_invocable is false); no symbol is referenced.
#pragma once

#include <vrqwuerf/rounded.h>

#include <type_traits>

namespace vrqbench {

using RoundedFn = double (*)(double);

template <class Probe>
RoundedFn rounded_routine(Probe)
{
    if constexpr (std::is_invocable_r_v<double, Probe, double>)
        return [](double x) -> double { return Probe{}(x); };
    else
        return nullptr;
}

} // namespace vrqbench

#define VRQ_ROUNDED_ROUTINE(name)                                                                  \
    ::vrqbench::rounded_routine([](auto x) -> decltype(name(x)) { return name(x); })
