# The inverse Gaussian distribution function and the interval probability
# against values computed with mpmath at 40 digits, within the accuracy
# their pages state; R's edge conventions.
ig <- data.frame(q = c(1, 0.5, 3), mean = c(1, 2, 2), shape = c(1, 3, 0.5),
                 cdf = c(0.66810200122317060643, 0.055186835993080498532, 0.83430838115931150275),
                 log_cdf = c(-0.40331442066053420966, -2.8970308325258023443, -0.18115218338644870206))
got <- vrq_pinvgauss(ig$q, ig$mean, ig$shape)
expect_true(all(abs(got - ig$cdf) <= 4 * .Machine$double.eps * ig$cdf))
got <- vrq_pinvgauss(ig$q, ig$mean, ig$shape, lower.tail = FALSE)
expect_true(all(abs(got - (1 - ig$cdf)) <= 8 * .Machine$double.eps))
got <- vrq_pinvgauss(ig$q, ig$mean, ig$shape, log.p = TRUE)
expect_true(all(abs(got - ig$log_cdf) <= 8 * .Machine$double.eps))

expect_identical(vrq_pinvgauss(c(-1, 0, Inf)), c(0, 0, 1))
expect_warning(got <- vrq_pinvgauss(1, mean = c(-1, 0), shape = 1), "NaNs produced")
expect_true(all(is.nan(got)))
expect_true(is.na(vrq_pinvgauss(NA)) && !is.nan(vrq_pinvgauss(NA)))
expect_identical(names(vrq_pinvgauss(c(x = 1))), "x")

# Phi(b) - Phi(a): central, and an upper-tail pair kept to its relative accuracy.
got <- vrq_pnorm_diff(c(-1, 10, -3), c(1, 12, -1))
ref <- c(0.68268949213708589717, 7.6198530223840439539e-24, 0.15730535589982695689)
expect_true(all(abs(got - ref) <= 64 * .Machine$double.eps * ref))
expect_identical(vrq_pnorm_diff(-Inf, Inf), 1)
expect_identical(vrq_pnorm_diff(2, 2), 0)
expect_true(vrq_pnorm_diff(1, -1) < 0)
expect_true(is.na(vrq_pnorm_diff(NA, 1)))
