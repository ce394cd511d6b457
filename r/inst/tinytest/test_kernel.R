source("helpers.R")

# The kernel's bits against the reference vectors (which hold invalid
# arguments too: their NaNs bring R's warning).
erfc <- data_lines("nd_erfc.txt")
expect_equal(length(bit_mismatches(vrq_kernel("erfc", hex_to_double(erfc[, 1])), erfc[, 2])), 0L)
expect_equal(length(bit_mismatches(vrq_kernel("nd_erfc", hex_to_double(erfc[, 1])), erfc[, 2])), 0L)

q <- data_lines("nd_quantile.txt")
expect_equal(length(bit_mismatches(suppressWarnings(vrq_kernel("quantile", hex_to_double(q[, 1]))), q[, 2])), 0L)

ig <- data_lines("ig_cdf.txt")
got <- suppressWarnings(vrq_kernel("ig_cdf", hex_to_double(ig[, 1]), hex_to_double(ig[, 2])))
expect_equal(length(bit_mismatches(got, ig[, 3])), 0L)

tails <- data_lines("nd_log_tails.txt")
ok <- tails[, 2] == "0"
got <- vrq_kernel("log_tails", hex_to_double(tails[ok, 1]))
expect_equal(names(got), c("log_lower", "log_upper", "log_density"))
expect_equal(length(bit_mismatches(got$log_lower, tails[ok, 3])), 0L)
expect_equal(length(bit_mismatches(got$log_upper, tails[ok, 4])), 0L)
expect_equal(length(bit_mismatches(got$log_density, tails[ok, 5])), 0L)

# Blocks: a long vector gives the bits of its pieces.
x <- seq(-40, 10, length.out = 20001)
expect_identical(vrq_kernel("cdf", x), c(vrq_kernel("cdf", x[1:7]), vrq_kernel("cdf", x[-(1:7)])))

# R's conventions: NA stays NA, NaN stays NaN, attributes of the longest
# argument, recycling with R's warning, empty in, empty out.
got <- vrq_kernel("cdf", c(a = NA, b = NaN, c = 0))
expect_identical(names(got), c("a", "b", "c"))
expect_true(is.na(got[["a"]]) && !is.nan(got[["a"]]))
expect_true(is.nan(got[["b"]]))
expect_identical(got[["c"]], 0.5)
m <- matrix(c(0, 1, 2, 3), 2)
expect_identical(dim(vrq_kernel("erf", m)), c(2L, 2L))
expect_identical(dim(vrq_kernel("ig_cdf", 1, m)), c(2L, 2L))
expect_warning(vrq_kernel("ig_cdf", c(1, 2, 3), c(1, 2)), "multiple")
expect_identical(vrq_kernel("erf", numeric(0)), numeric(0))
expect_identical(vrq_kernel("ig_cdf", numeric(0), 1), numeric(0))
expect_identical(vrq_kernel("erf", 0L), 0)

# R's warning where a NaN comes from arguments that are not NaN.
expect_warning(vrq_kernel("ig_cdf", 1, -1), "NaNs produced")
expect_silent(vrq_kernel("ig_cdf", NaN, 1))

# Every allocation protected: a small case under the collector's torture.
gctorture(TRUE)
got <- vrq_kernel("log_tails", c(a = -1, b = 0))
gctorture(FALSE)
expect_identical(names(got$log_lower), c("a", "b"))

# Errors name what is wrong.
expect_error(vrq_kernel("no_such", 1), "not one of the kernel's routines")
expect_error(vrq_kernel("ig_cdf", 1), "takes 2 argument")
expect_error(vrq_kernel("erf", "a"), "non-numeric")
expect_true(all(c("erf", "erfc", "cdf", "quantile", "ig_cdf") %in% vrq_kernel_routines()$key))
