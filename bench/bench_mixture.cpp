// bench_mixture: the two costs of a mixture quantile request, apart.
//
// mix_sort (Shell's sort with gaps n/2, n/4, ..., 1, which validation runs
// for a quantile request) on n locations drawn from U(-50, 50), and
// mix_quantile on the same mixture already ordered and marked validated
// (scale 1, equal weights 1/n, p = 0.999: the right tail, where the scan
// goes furthest), for n = 512, 4096 and 2^20.  Each iteration of the sort
// starts from a fresh copy of the unordered arrays (the copy is inside the
// timing; it is O(n) and small beside the sort).  The same mixture goes to
// the tool as `vrqwuerf mixture quantile --components FILE 0.999`, whose
// time adds reading the file and the validation.
#include <vrqwuerf/kernel.h>

#include "support/random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Arrays {
    std::vector<double> weight, location, scale;
    explicit Arrays(std::int64_t n) : weight(static_cast<std::size_t>(n), 1.0 / static_cast<double>(n)),
                                      location(static_cast<std::size_t>(n)),
                                      scale(static_cast<std::size_t>(n), 1.0)
    {
        vrqtest::Rng g(20261215);
        for (double &mu : location)
            mu = g.uniform(-50.0, 50.0);
    }
    NormalMixture record()
    {
        NormalMixture m{};
        m.count = static_cast<std::int32_t>(weight.size());
        m.weight = weight.data();
        m.location = location.data();
        m.scale = scale.data();
        return m;
    }
};

void BM_Sort(benchmark::State &state)
{
    const Arrays original(state.range(0));
    for (auto _ : state) {
        Arrays a = original;
        NormalMixture m = a.record();
        benchmark::DoNotOptimize(mix_sort(&m));
        benchmark::DoNotOptimize(a.location.data());
    }
}

void BM_Quantile(benchmark::State &state)
{
    Arrays a(state.range(0));
    std::sort(a.location.begin(), a.location.end());
    NormalMixture m = a.record();
    m.status = MIX_VALIDATED;
    m.request = MIX_QUANTILE;
    for (auto _ : state) {
        m.p = 0.999;
        benchmark::DoNotOptimize(mix_evaluate(&m));
        benchmark::DoNotOptimize(m.x);
    }
}

BENCHMARK(BM_Sort)->Arg(512)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantile)->Arg(512)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
