source("helpers.R")

# Correctly rounded values at the exact z = (x - mean)/sd against MPFR's
# (the C tests' oracle; data/vrq_loc_scale.txt), through the array path
# (scalar mean and sd) and the per-element path (vector mean and sd).
f <- data_lines("vrq_loc_scale.txt")
a <- hex_to_double(f[, 2]); m <- hex_to_double(f[, 3]); s <- hex_to_double(f[, 4])
flag <- f[, 5] == "1"; want <- f[, 6]
got <- numeric(nrow(f))
for (i in seq_len(nrow(f))) {
  got[i] <- switch(f[i, 1],
    l = vrq_pnorm(a[i], m[i], s[i], lower.tail = flag[i], log.p = TRUE),
    d = vrq_dnorm(a[i], m[i], s[i], log = flag[i]),
    p = vrq_pnorm(a[i], m[i], s[i], lower.tail = flag[i]),
    q = vrq_qnorm(a[i], m[i], s[i], lower.tail = flag[i]),
    g = vrq_qnorm(a[i], m[i], s[i], lower.tail = flag[i], log.p = TRUE))
}
expect_equal(length(bit_mismatches(got, want)), 0L)
d <- f[, 1] == "d" & !flag
expect_equal(length(bit_mismatches(vrq_dnorm(a[d], m[d], s[d]), want[d])), 0L)
p <- f[, 1] == "p" & flag
expect_equal(length(bit_mismatches(vrq_pnorm(a[p], m[p], s[p]), want[p])), 0L)
q <- f[, 1] == "q" & !flag
expect_equal(length(bit_mismatches(vrq_qnorm(a[q], m[q], s[q], lower.tail = FALSE), want[q])), 0L)

# R's own edge cases, the expected values from R's documented rules
# (nmath/dnorm.c, pnorm.c, qnorm.c): the boundaries of mean and sd, infinite
# and missing arguments, lower.tail and log.
expect_identical(vrq_dnorm(0, 0, Inf), 0)
expect_identical(vrq_dnorm(0, 0, Inf, log = TRUE), -Inf)
expect_identical(vrq_dnorm(3, 3, 0), Inf)
expect_identical(vrq_dnorm(3, 3, 0, log = TRUE), Inf)
expect_identical(vrq_dnorm(3, 4, 0), 0)
expect_identical(vrq_dnorm(3, 4, 0, log = TRUE), -Inf)
expect_identical(vrq_dnorm(Inf), 0)
expect_identical(vrq_dnorm(-Inf, log = TRUE), -Inf)
expect_identical(vrq_dnorm(0, Inf), 0)
expect_warning(expect_true(is.nan(vrq_dnorm(Inf, Inf))), "NaNs produced")
expect_warning(expect_true(is.nan(vrq_dnorm(1, sd = -1))), "NaNs produced")
expect_identical(vrq_dnorm(0), 0.3989422804014327)
expect_identical(vrq_dnorm(0, log = TRUE), -0.9189385332046728)
expect_true(is.na(vrq_dnorm(NA)) && !is.nan(vrq_dnorm(NA)))
expect_true(is.na(vrq_dnorm(1, NA)) && !is.nan(vrq_dnorm(1, NA)))
expect_true(is.nan(vrq_dnorm(NaN)))
expect_true(is.nan(vrq_dnorm(1, sd = NaN)))

expect_identical(vrq_pnorm(1, 2, 0), 0)
expect_identical(vrq_pnorm(1, 2, 0, lower.tail = FALSE), 1)
expect_identical(vrq_pnorm(2, 2, 0), 1)
expect_identical(vrq_pnorm(2, 2, 0, lower.tail = FALSE), 0)
expect_identical(vrq_pnorm(5, -7, Inf), 0.5)
expect_identical(vrq_pnorm(Inf, 0, Inf), 1)
expect_identical(vrq_pnorm(-Inf), 0)
expect_identical(vrq_pnorm(-Inf, lower.tail = FALSE), 1)
expect_identical(vrq_pnorm(0, Inf), 0)
expect_identical(vrq_pnorm(0, -Inf, lower.tail = FALSE), 0)
expect_identical(vrq_pnorm(0), 0.5)
expect_warning(expect_true(is.nan(vrq_pnorm(Inf, Inf))), "NaNs produced")
expect_warning(expect_true(is.nan(vrq_pnorm(1, sd = -1))), "NaNs produced")
expect_true(is.na(vrq_pnorm(NA)) && !is.nan(vrq_pnorm(NA)))
expect_true(is.nan(vrq_pnorm(NaN)))

expect_identical(vrq_qnorm(0), -Inf)
expect_identical(vrq_qnorm(0, lower.tail = FALSE), Inf)
expect_identical(vrq_qnorm(1), Inf)
expect_identical(vrq_qnorm(1, lower.tail = FALSE), -Inf)
expect_identical(vrq_qnorm(0, 5, -1), -Inf)
expect_identical(vrq_qnorm(0.3, 5, 0), 5)
expect_identical(vrq_qnorm(0.5, 7, 3), 7)
expect_identical(vrq_qnorm(0.3, 0, Inf), -Inf)
expect_identical(vrq_qnorm(0.3, Inf, 1), Inf)
expect_warning(expect_true(is.nan(vrq_qnorm(1.5))), "NaNs produced")
expect_warning(expect_true(is.nan(vrq_qnorm(-0.1))), "NaNs produced")
expect_warning(expect_true(is.nan(vrq_qnorm(0.3, 5, -1))), "NaNs produced")
expect_warning(expect_true(is.nan(vrq_qnorm(0.5, 0, Inf))), "NaNs produced")
expect_true(is.na(vrq_qnorm(NA)) && !is.nan(vrq_qnorm(NA)))
expect_true(is.nan(vrq_qnorm(NaN)))

# The logarithmic distribution function, R's edges with log.p: the four
# combinations of lower.tail and log.p at the point mass, and at 1/2.
expect_identical(vrq_pnorm(1, 2, 0, log.p = TRUE), -Inf)
expect_identical(vrq_pnorm(1, 2, 0, lower.tail = FALSE, log.p = TRUE), 0)
expect_identical(vrq_pnorm(3, 2, 0, log.p = TRUE), 0)
expect_identical(vrq_pnorm(3, 2, 0, lower.tail = FALSE, log.p = TRUE), -Inf)
expect_identical(vrq_pnorm(0, log.p = TRUE), -0.6931471805599453)
expect_identical(vrq_pnorm(-Inf, log.p = TRUE), -Inf)
expect_identical(vrq_pnorm(Inf, log.p = TRUE), 0)
expect_warning(expect_true(is.nan(vrq_pnorm(1, sd = -1, log.p = TRUE))), "NaNs produced")
# ln Phi against MPFR's values (data/vrq_loc_scale.txt, form l).
l <- f[, 1] == "l"
expect_true(sum(l) > 0)
expect_equal(length(bit_mismatches(
  vapply(which(l), function(i) vrq_pnorm(a[i], m[i], s[i], lower.tail = flag[i], log.p = TRUE), numeric(1)),
  want[l])), 0L)
# The quantile from log p against MPFR's values (form g: the argument is
# ln p), through the array path (scalar mean and sd, both tails at once per
# tail) and the per-element path.
g <- f[, 1] == "g"
expect_true(sum(g) > 0)
for (lt in c(TRUE, FALSE)) {
  k <- which(g & flag == lt)
  expect_equal(length(bit_mismatches(
    vapply(k, function(i) vrq_qnorm(a[i], m[i], s[i], lower.tail = lt, log.p = TRUE), numeric(1)),
    want[k])), 0L)
  expect_equal(length(bit_mismatches(vrq_qnorm(a[k], m[k], s[k], lower.tail = lt, log.p = TRUE), want[k])), 0L)
}
# R's edges with log.p = TRUE (nmath/qnorm.c, R_Q_P01_boundaries(p, -Inf,
# Inf)): ln p = 0 and -Inf in both tails, before sd; ln p > 0 NaN; sd = 0
# the mean; infinite sd with z's sign.
expect_identical(vrq_qnorm(0, log.p = TRUE), Inf)
expect_identical(vrq_qnorm(0, lower.tail = FALSE, log.p = TRUE), -Inf)
expect_identical(vrq_qnorm(-Inf, log.p = TRUE), -Inf)
expect_identical(vrq_qnorm(-Inf, lower.tail = FALSE, log.p = TRUE), Inf)
expect_identical(vrq_qnorm(0, 5, -1, log.p = TRUE), Inf)
expect_identical(vrq_qnorm(-0.3, 5, 0, log.p = TRUE), 5)
expect_identical(vrq_qnorm(-0.3, 0, Inf, log.p = TRUE), Inf)
expect_identical(vrq_qnorm(-2, 0, Inf, log.p = TRUE), -Inf)
expect_identical(vrq_qnorm(-2, 0, Inf, lower.tail = FALSE, log.p = TRUE), Inf)
expect_warning(expect_true(is.nan(vrq_qnorm(0.5, log.p = TRUE))), "NaNs produced")
expect_warning(expect_true(is.nan(vrq_qnorm(-0.3, 5, -1, log.p = TRUE))), "NaNs produced")
expect_true(is.na(vrq_qnorm(NA, log.p = TRUE)) && !is.nan(vrq_qnorm(NA, log.p = TRUE)))
expect_true(is.nan(vrq_qnorm(NaN, log.p = TRUE)))
# The far tail: ln p = -DBL_MAX gives z about -1.8961e154; with sd = 1e155
# the result overflows to -Inf.
expect_equal(vrq_qnorm(-.Machine$double.xmax, log.p = TRUE), -1.8961e154, tolerance = 1e-4)
expect_identical(vrq_qnorm(-.Machine$double.xmax, 0, 1e155, log.p = TRUE), -Inf)
expect_identical(vrq_qnorm(-.Machine$double.xmax, 0, 1e155, lower.tail = FALSE, log.p = TRUE), Inf)

# Recycling and attributes as R's own functions.
x <- matrix(c(-1, 0, 1, 2), 2, dimnames = list(c("a", "b"), NULL))
expect_identical(dim(vrq_pnorm(x, 1, 2)), c(2L, 2L))
expect_identical(dimnames(vrq_dnorm(x)), dimnames(x))
expect_identical(names(vrq_qnorm(c(u = 0.1, v = 0.9), 3, 2)), c("u", "v"))
expect_identical(vrq_pnorm(c(-1, 1), c(0, 0, 0, 0)), vrq_pnorm(c(-1, 1, -1, 1)))
expect_warning(vrq_dnorm(1:3, c(0, 1)), "longer object length")
expect_identical(vrq_dnorm(numeric(0)), numeric(0))
expect_identical(vrq_dnorm(c(-1, 2), c(0.5, 0.5), c(2, 2)), vrq_dnorm(c(-1, 2), 0.5, 2))
