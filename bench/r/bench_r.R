# The R package's array path against R's own functions on one vector of
# 10^6 values: median of 5 interleaved runs of each, elapsed seconds, and
# the ratio R / vrqwuerf.  Run pinned to one core:
#   taskset -c 1 Rscript bench/r/bench_r.R
library(vrqwuerf)
set.seed(1)
n <- 1e6
x <- runif(n, -8, 8)
p <- runif(n, 0.02, 0.98)
cases <- list(
  list(name = "Phi, x in (-8, 8)", r = function() pnorm(x), v = function() vrq_kernel("cdf", x)),
  list(name = "quantile, p in (0.02, 0.98)", r = function() qnorm(p), v = function() vrq_kernel("quantile", p)),
  list(name = "erf, x in (-8, 8)", r = function() 2 * pnorm(x * sqrt(2)) - 1, v = function() vrq_erf(x))
)
runs <- 5
for (case in cases) {
  tr <- tv <- numeric(runs)
  for (i in seq_len(runs)) {
    tr[i] <- system.time(case$r())[["elapsed"]]
    tv[i] <- system.time(case$v())[["elapsed"]]
  }
  cat(sprintf("%-30s R %.4f s  vrqwuerf %.4f s  ratio %.2f\n", case$name, median(tr), median(tv),
              median(tr) / median(tv)))
}
