// A C++ user of the installed array interface.
#include <vrqwuerf/batch.h>
#include <vrqwuerf/kernel.h>

#include <cstdio>
#include <vector>

int main()
{
    std::vector<double> x = {-40.0, -1.0, 0.0, 1.0, 9.0};
    std::vector<double> cdf(x.size());
    nd_cdf_batch(x.data(), cdf.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        if (cdf[i] != nd_cdf(x[i]))
            return 1;
    nd_cdf_batch(x.data(), x.data(), x.size()); // in place
    std::printf("batch cdf(1) = %.15g on %s\n", x[3], vrq_batch_target());
    return 0;
}
