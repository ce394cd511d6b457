source("helpers.R")

# Correctly rounded erf against MPFR's values (the C tests' reference file).
e <- data_lines("vrq_erf.txt")
expect_equal(length(bit_mismatches(vrq_erf(hex_to_double(e[, 1])), e[, 2])), 0L)
expect_identical(unname(double_to_hex(vrq_erf(-0))), "8000000000000000")
expect_identical(vrq_erf(c(-Inf, Inf)), c(-1, 1))
expect_true(is.na(vrq_erf(NA)) && !is.nan(vrq_erf(NA)))
expect_true(is.nan(vrq_erf(NaN)))
expect_identical(names(vrq_erf(c(u = 1))), "u")

# Correctly rounded erfc against MPFR's values, subnormal results included.
e <- data_lines("vrq_erfc.txt")
expect_equal(length(bit_mismatches(vrq_erfc(hex_to_double(e[, 1])), e[, 2])), 0L)
expect_identical(vrq_erfc(c(-Inf, 0, Inf)), c(2, 1, 0))
expect_true(vrq_erfc(27) > 0 && vrq_erfc(27) < 2.2250738585072014e-308)
expect_true(is.na(vrq_erfc(NA)) && !is.nan(vrq_erfc(NA)))
