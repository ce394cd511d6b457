source("helpers.R")

# vrq_pnorm, vrq_qnorm and vrq_dnorm at mean 0 and sd 1 against MPFR's
# correctly rounded Phi, ln Phi, phi, ln phi and Phi^-1 (the C tests'
# reference files), through the array path (scalar mean and sd) and the
# per-element path (vector mean and sd); then at scales and locations where
# z = (x - mean)/sd is the file's argument exactly.
per_element <- function(f, x, ...) f(x, rep(0, length(x)), rep(1, length(x)), ...)
check <- function(got, want) expect_equal(length(bit_mismatches(got, want)), 0L)

cdf <- data_lines("vrq_norm_cdf.txt"); x <- hex_to_double(cdf[, 1])
check(vrq_pnorm(x), cdf[, 2])
check(vrq_pnorm(-x, lower.tail = FALSE), cdf[, 2])
check(per_element(vrq_pnorm, x), cdf[, 2])
check(per_element(vrq_pnorm, -x, lower.tail = FALSE), cdf[, 2])

lcdf <- data_lines("vrq_norm_log_cdf.txt"); x <- hex_to_double(lcdf[, 1])
check(vrq_pnorm(x, log.p = TRUE), lcdf[, 2])
check(vrq_pnorm(-x, lower.tail = FALSE, log.p = TRUE), lcdf[, 2])
check(per_element(vrq_pnorm, x, log.p = TRUE), lcdf[, 2])
check(per_element(vrq_pnorm, -x, lower.tail = FALSE, log.p = TRUE), lcdf[, 2])

pdf <- data_lines("vrq_norm_pdf.txt"); x <- hex_to_double(pdf[, 1])
check(vrq_dnorm(x), pdf[, 2])
check(per_element(vrq_dnorm, x), pdf[, 2])
lpdf <- data_lines("vrq_norm_log_pdf.txt"); x <- hex_to_double(lpdf[, 1])
check(vrq_dnorm(x, log = TRUE), lpdf[, 2])
check(per_element(vrq_dnorm, x, log = TRUE), lpdf[, 2])

q <- data_lines("vrq_norm_quantile.txt"); p <- hex_to_double(q[, 1])
check(vrq_qnorm(p), q[, 2])
check(per_element(vrq_qnorm, p), q[, 2])
# The upper tail: the quantile's negation, +0 at p = 1/2.
upper <- -hex_to_double(q[, 2]); upper[p == 0.5] <- 0
upper_hex <- double_to_hex(upper)
check(vrq_qnorm(p, lower.tail = FALSE), upper_hex)
check(per_element(vrq_qnorm, p, lower.tail = FALSE), upper_hex)

# The quantile from log p at mean 0 and sd 1 against MPFR's values (the C
# tests' reference file): z with ln Phi(z) = L, and its mirror -z with
# ln(1 - Phi(-z)) = L (never 0: |L + ln 2| >= 2^-56 for every double L).
ql <- data_lines("vrq_norm_quantile_log.txt"); L <- hex_to_double(ql[, 1])
check(vrq_qnorm(L, log.p = TRUE), ql[, 2])
check(vrq_qnorm(L, lower.tail = FALSE, log.p = TRUE), double_to_hex(-hex_to_double(ql[, 2])))

# Exact standardisation: sd = 2^k and a mean m with q = m + sd x exact
# (checked by a two-sum), so that (q - m)/sd is the file's x.
exact_sum <- function(a, b) {
  s <- a + b; bb <- s - a
  is.finite(s) & (a - (s - bb)) + (b - bb) == 0
}
x <- hex_to_double(cdf[, 1])
for (ms in list(c(0, 2^-3), c(0, 2^40), c(1, 2^-5), c(-2^10, 4), c(3, 0.5))) {
  m <- ms[1]; s <- ms[2]
  keep <- is.finite(x) & abs(x) >= 2^-900 & exact_sum(m, s * x)
  expect_true(sum(keep) > 100)
  check(vrq_pnorm(m + s * x[keep], m, s), cdf[keep, 2])
  keep <- is.finite(x) & abs(x) >= 2^-900 & exact_sum(m, -s * x)
  check(vrq_pnorm(m - s * x[keep], m, s, lower.tail = FALSE), cdf[keep, 2])
}
x <- hex_to_double(lcdf[, 1])
keep <- is.finite(x) & abs(x) >= 2^-900 & exact_sum(3, 0.5 * x)
check(vrq_pnorm(3 + 0.5 * x[keep], 3, 0.5, log.p = TRUE), lcdf[keep, 2])
keep <- is.finite(x) & abs(x) >= 2^-900 & exact_sum(3, -0.5 * x)
check(vrq_pnorm(3 - 0.5 * x[keep], 3, 0.5, lower.tail = FALSE, log.p = TRUE), lcdf[keep, 2])
# The density scales by 1/sd exactly where both values are normal.
x <- hex_to_double(pdf[, 1]); d <- hex_to_double(pdf[, 2])
keep <- is.finite(x) & abs(x) >= 2^-900 & d >= 2^-1019
check(vrq_dnorm(8 * x[keep], 0, 8), double_to_hex(d[keep] / 8))
# The quantile scales by sd exactly (no result near the subnormals here).
z <- hex_to_double(q[, 2]); keep <- is.finite(z) & z != 0
check(vrq_qnorm(p[keep], 0, 2^-7), double_to_hex(z[keep] * 2^-7))
check(vrq_qnorm(p[keep], 0, 2^30, lower.tail = FALSE), double_to_hex(-z[keep] * 2^30))

# At mean 0 (either sign) and sd 1 the array call runs the standard forms:
# the bits of the location/scale forms' per-element calls, on random
# arguments over the whole range, each combination of the flags.
set.seed(7)
x <- c(runif(3000, -40, 40), runif(1000, -1e-3, 1e-3), -rexp(1000, 1e-3), c(-Inf, Inf, 0, -0))
p <- c(runif(3000), 10^-runif(1000, 0, 300), 1 - 2^-runif(1000, 1, 53), c(0, 1, 0.5))
n <- length(x)
for (m0 in c(0, -0)) {
  for (lt in c(TRUE, FALSE)) {
    for (lp in c(TRUE, FALSE)) {
      expect_identical(double_to_hex(vrq_pnorm(x, m0, 1, lt, lp)),
                       double_to_hex(vrq_pnorm(x, rep(m0, n), rep(1, n), lt, lp)))
    }
    expect_identical(double_to_hex(vrq_qnorm(p, m0, 1, lt)), double_to_hex(vrq_qnorm(p, rep(m0, length(p)), rep(1, length(p)), lt)))
    expect_identical(double_to_hex(vrq_dnorm(x, m0, 1, lt)), double_to_hex(vrq_dnorm(x, rep(m0, n), rep(1, n), lt)))
  }
}
