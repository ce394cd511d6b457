# The mixture against values computed with mpmath at 60 digits (weights
# 0.3, 0.7; means 0, 3; sds 1, 2), within the accuracy its page states.
w <- c(0.3, 0.7); m <- c(0, 3); s <- c(1, 2)
x <- c(-40, 0, 5)
ref_cdf <- c(5.4490779540278433e-103, 0.19676504088820064, 0.88894123625250845)
got <- vrq_pmixnorm(x, w, m, s)
expect_true(all(abs(got - ref_cdf) <= 1e-13 * ref_cdf))
got <- vrq_pmixnorm(x, w, m, s, lower.tail = FALSE, log.p = TRUE)
expect_true(all(abs(got - log1p(-ref_cdf)) <= 1e-13))
expect_identical(vrq_pmixnorm(c(-Inf, Inf), w, m, s), c(0, 1))
expect_identical(vrq_pmixnorm(-Inf, w, m, s, log.p = TRUE), -Inf)

# The quantile inverts the distribution function within the solver's
# tolerance; 0 and 1 give the infinities, outside [0, 1] NaN with a warning.
p <- c(1e-200, 1e-10, 0.5, 0.99)
q <- vrq_qmixnorm(p, w, m, s)
expect_true(all(abs(vrq_pmixnorm(q, w, m, s) - p) <= 1e-9 * p))
expect_equal(vrq_qmixnorm(log(p), w, m, s, log.p = TRUE), q, tolerance = 1e-12)
expect_equal(vrq_qmixnorm(1 - p[3:4], w, m, s, lower.tail = FALSE), q[3:4], tolerance = 1e-9)
expect_identical(vrq_qmixnorm(c(0, 1), w, m, s), c(-Inf, Inf))
expect_warning(expect_true(is.nan(vrq_qmixnorm(2, w, m, s))), "NaNs produced")
expect_true(is.na(vrq_qmixnorm(NA, w, m, s)))
expect_identical(names(vrq_qmixnorm(c(a = 0.5), w, m, s)), "a")

# Invalid components and probabilities the solver cannot take are errors
# that say which and why.
expect_error(vrq_pmixnorm(0, c(0.3, 0.8), m, s), "sum to more than 1.*component 2")
expect_error(vrq_pmixnorm(0, c(0.3, 0.6), m, s), "less than 1")
expect_error(vrq_pmixnorm(0, c(0.3, 0.7), m, c(1, -1)), "component 2: sd -1")
expect_error(vrq_pmixnorm(0, c(1.5, -0.5), m, s), "component 1: weight 1.5")
expect_error(vrq_pmixnorm(0, numeric(0), numeric(0), numeric(0)), "no components")
expect_error(vrq_pmixnorm(0, w, 0, s), "differ in length")
expect_error(vrq_qmixnorm(-800, w, m, s, log.p = TRUE), "below the solver's range")
expect_error(vrq_qmixnorm(1e-20, w, m, s, lower.tail = FALSE), "below the solver's range")
