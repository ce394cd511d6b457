source("helpers.R")

# Correctly rounded erfinv and erfcinv against MPFR's proved roundings (the
# C tests' reference files), subnormal arguments and results included.
e <- data_lines("vrq_erfinv.txt")
expect_equal(length(bit_mismatches(vrq_erfinv(hex_to_double(e[, 1])), e[, 2])), 0L)
e <- data_lines("vrq_erfcinv.txt")
expect_equal(length(bit_mismatches(vrq_erfcinv(hex_to_double(e[, 1])), e[, 2])), 0L)

# Edges: the signed zero, the poles, NaN outside the domain with R's
# warning, NA stays NA, NaN stays NaN (silently), attributes kept.
expect_identical(unname(double_to_hex(vrq_erfinv(c(0, -0)))), c("0000000000000000", "8000000000000000"))
expect_identical(vrq_erfinv(c(-1, 1)), c(-Inf, Inf))
expect_identical(vrq_erfcinv(c(0, 1, 2)), c(Inf, 0, -Inf))
expect_warning(got <- vrq_erfinv(c(-1.5, 2, -Inf)), "NaNs produced")
expect_true(all(is.nan(got)))
expect_warning(got <- vrq_erfcinv(c(-0.1, 2.5, Inf)), "NaNs produced")
expect_true(all(is.nan(got)))
expect_silent(got <- vrq_erfinv(c(NA, NaN)))
expect_true(is.na(got[1]) && !is.nan(got[1]) && is.nan(got[2]))
expect_silent(got <- vrq_erfcinv(c(NA, NaN)))
expect_true(is.na(got[1]) && !is.nan(got[1]) && is.nan(got[2]))
m <- matrix(c(0.1, 0.2, 0.3, 0.4), 2, dimnames = list(c("a", "b"), NULL))
expect_identical(dimnames(vrq_erfcinv(m)), dimnames(m))
expect_identical(names(vrq_erfinv(c(u = 0.5))), "u")
expect_identical(vrq_erfinv(numeric(0)), numeric(0))

# The inverses undo the correctly rounded erf and erfc where those are
# one-to-one: erfinv(erf(x)) within an ulp of x on |x| < 1/2.
x <- seq(-0.5, 0.5, length.out = 1001)
expect_true(all(abs(vrq_erfinv(vrq_erf(x)) - x) <= .Machine$double.eps * pmax(abs(x), 2^-1022)))

# Every allocation protected: a small case under the collector's torture.
gctorture(TRUE)
got <- vrq_erfcinv(c(a = 0.5, b = 1.5))
gctorture(FALSE)
expect_identical(names(got), c("a", "b"))
