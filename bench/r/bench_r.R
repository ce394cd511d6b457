# The R package's array path against R's own functions on one vector of
# 10^6 values: median of 5 interleaved runs of each, elapsed seconds, and
# the ratio R / vrqwuerf (above 1: vrqwuerf is faster).  The kernel's
# routines, then the correctly rounded forms with R's signatures at mean 0
# and sd 1 (the standard forms' array calls) and at a scalar mean and sd
# (the location/scale forms' array calls, exact standardisation).  Run
# pinned to one core:
#   taskset -c 1 Rscript bench/r/bench_r.R
library(vrqwuerf)
set.seed(1)
n <- 1e6
x <- runif(n, -8, 8)
p <- runif(n, 0.02, 0.98)
lp <- log(p)
m <- 0.3
s <- 1.7
y <- m + s * x
cases <- list(
  list(name = "kernel Phi, x in (-8, 8)", r = function() pnorm(x), v = function() vrq_kernel("cdf", x)),
  list(name = "kernel quantile, p in (0.02, 0.98)", r = function() qnorm(p), v = function() vrq_kernel("quantile", p)),
  list(name = "erf, x in (-8, 8)", r = function() 2 * pnorm(x * sqrt(2)) - 1, v = function() vrq_erf(x)),
  list(name = "vrq_pnorm(x)", r = function() pnorm(x), v = function() vrq_pnorm(x)),
  list(name = "vrq_pnorm(x, log.p = TRUE)", r = function() pnorm(x, log.p = TRUE),
       v = function() vrq_pnorm(x, log.p = TRUE)),
  list(name = "vrq_pnorm(y, 0.3, 1.7)", r = function() pnorm(y, m, s), v = function() vrq_pnorm(y, m, s)),
  list(name = "vrq_qnorm(p)", r = function() qnorm(p), v = function() vrq_qnorm(p)),
  list(name = "vrq_qnorm(log(p), log.p = TRUE)", r = function() qnorm(lp, log.p = TRUE),
       v = function() vrq_qnorm(lp, log.p = TRUE)),
  list(name = "vrq_qnorm(p, 0.3, 1.7)", r = function() qnorm(p, m, s), v = function() vrq_qnorm(p, m, s)),
  list(name = "vrq_dnorm(x)", r = function() dnorm(x), v = function() vrq_dnorm(x)),
  list(name = "vrq_dnorm(y, 0.3, 1.7)", r = function() dnorm(y, m, s), v = function() vrq_dnorm(y, m, s))
)
runs <- 5
for (case in cases) {
  tr <- tv <- numeric(runs)
  for (i in seq_len(runs)) {
    tr[i] <- system.time(case$r())[["elapsed"]]
    tv[i] <- system.time(case$v())[["elapsed"]]
  }
  cat(sprintf("%-36s R %.4f s  vrqwuerf %.4f s  ratio %.2f\n", case$name, median(tr), median(tv),
              median(tr) / median(tv)))
}
