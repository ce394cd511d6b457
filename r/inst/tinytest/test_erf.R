source("helpers.R")

# Correctly rounded erf against MPFR's values (the C tests' reference file).
e <- data_lines("vrq_erf.txt")
expect_equal(length(bit_mismatches(vrq_erf(hex_to_double(e[, 1])), e[, 2])), 0L)
expect_identical(double_to_hex(vrq_erf(-0)), "8000000000000000")
expect_identical(vrq_erf(c(-Inf, Inf)), c(-1, 1))
expect_true(is.na(vrq_erf(NA)) && !is.nan(vrq_erf(NA)))
expect_true(is.nan(vrq_erf(NaN)))
expect_identical(names(vrq_erf(c(u = 1))), "u")
