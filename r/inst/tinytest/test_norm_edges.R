# R's edge cases of pnorm, qnorm and dnorm as a table: the boundaries of
# mean and sd (sd = 0 the point mass, sd < 0 NaN with R's warning, sd =
# Inf), infinite and missing arguments, and lower.tail with log.p in all four
# combinations.  The expected values are R's documented rules (nmath's
# dnorm.c, pnorm.c and qnorm.c); each row runs through the array path
# (scalar mean and sd, at mean 0 and sd 1 the standard forms) and the
# per-element path (vector mean and sd), and R's own function gives the
# same convention, warning included.  Zeros are compared with their sign.
same <- function(got, want) {
  identical(is.na(got), is.na(want)) && identical(is.nan(got), is.nan(want)) &&
    all(is.na(want) | (got == want & (want != 0 | 1 / got == 1 / want)))
}
L <- log(0.5)
# f, x, mean, sd, then the results for (lower.tail, log.p) = (T, F), (F, F),
# (T, T), (F, T) (qnorm the first two, dnorm log = F, T).  R warns "NaNs
# produced" exactly where a NaN comes from arguments none of which is NaN.
rows <- list(
  list("p", 1, 2, 0, c(0, 1, -Inf, 0)),          # point mass, below it
  list("p", 2, 2, 0, c(1, 0, 0, -Inf)),          # at it
  list("p", 3, 2, 0, c(1, 0, 0, -Inf)),          # above it
  list("p", 5, -7, Inf, c(0.5, 0.5, L, L)),      # sd = Inf: z = 0
  list("p", Inf, 0, Inf, c(1, 0, 0, -Inf)),
  list("p", -Inf, 0, Inf, c(0, 1, -Inf, 0)),
  list("p", Inf, 0, 1, c(1, 0, 0, -Inf)),
  list("p", -Inf, 0, 1, c(0, 1, -Inf, 0)),
  list("p", Inf, 1, 2, c(1, 0, 0, -Inf)),
  list("p", 0, Inf, 1, c(0, 1, -Inf, 0)),
  list("p", 0, -Inf, 1, c(1, 0, 0, -Inf)),
  list("p", 0, 0, 1, c(0.5, 0.5, L, L)),
  list("p", -0, 0, 1, c(0.5, 0.5, L, L)),
  list("p", Inf, Inf, 1, rep(NaN, 4)),
  list("p", -Inf, -Inf, 2, rep(NaN, 4)),
  list("p", 1, 0, -1, rep(NaN, 4)),
  list("p", 1, 0, -Inf, rep(NaN, 4)),
  list("p", NA, 0, 1, rep(NA, 4)),
  list("p", 1, NA, 1, rep(NA, 4)),
  list("p", 1, 0, NA, rep(NA, 4)),
  list("p", NaN, 0, 1, rep(NaN, 4)),
  list("p", 1, NaN, 1, rep(NaN, 4)),
  list("p", 1, 0, NaN, rep(NaN, 4)),
  list("q", 0, 0, 1, c(-Inf, Inf)),
  list("q", 1, 0, 1, c(Inf, -Inf)),
  list("q", 0, 5, -1, c(-Inf, Inf)),             # p's boundaries before sd's check
  list("q", 1, 5, 0, c(Inf, -Inf)),
  list("q", 0.3, 5, 0, c(5, 5)),                 # sd = 0: the mean
  list("q", 0.5, 7, 3, c(7, 7)),
  list("q", 0.5, 0, 1, c(0, 0)),
  list("q", 0.3, 0, Inf, c(-Inf, Inf)),
  list("q", 0.3, Inf, 1, c(Inf, Inf)),
  list("q", 0.3, -Inf, 1, c(-Inf, -Inf)),
  list("q", 0.7, Inf, Inf, c(Inf, NaN)),            # Inf - Inf in the upper tail
  list("q", 0.5, 0, Inf, c(NaN, NaN)),            # mean + Inf * 0
  list("q", 1.5, 0, 1, c(NaN, NaN)),
  list("q", -0.1, 0, 1, c(NaN, NaN)),
  list("q", 0.3, 5, -1, c(NaN, NaN)),
  list("q", NA, 0, 1, c(NA, NA)),
  list("q", 0.3, NA, 1, c(NA, NA)),
  list("q", NaN, 0, 1, c(NaN, NaN)),
  list("q", 0.3, 0, NaN, c(NaN, NaN)),
  list("d", 3, 3, 0, c(Inf, Inf)),               # point mass: infinite density at it
  list("d", 3, 4, 0, c(0, -Inf)),
  list("d", 0, 0, Inf, c(0, -Inf)),
  list("d", Inf, Inf, Inf, c(0, -Inf)),          # sd = Inf decides first
  list("d", Inf, 0, 1, c(0, -Inf)),
  list("d", -Inf, 0, 1, c(0, -Inf)),
  list("d", 0, Inf, 1, c(0, -Inf)),
  list("d", 0, -Inf, 2, c(0, -Inf)),
  list("d", Inf, Inf, 1, c(NaN, NaN)),
  list("d", 1, 0, -1, c(NaN, NaN)),
  list("d", 1, 0, -Inf, c(NaN, NaN)),
  list("d", NA, 0, 1, c(NA, NA)),
  list("d", 1, 0, NA, c(NA, NA)),
  list("d", NaN, 0, 1, c(NaN, NaN)),
  list("d", 1, NaN, 1, c(NaN, NaN)))

ours <- list(p = vrq_pnorm, q = vrq_qnorm, d = vrq_dnorm)
theirs <- list(p = stats::pnorm, q = stats::qnorm, d = stats::dnorm)
combos <- list(p = list(c(TRUE, FALSE), c(FALSE, FALSE), c(TRUE, TRUE), c(FALSE, TRUE)),
               q = list(c(TRUE, FALSE), c(FALSE, FALSE)), d = list(TRUE, FALSE))
run <- function(f, fn, x, m, s, flags) {
  if (f == "d") fn(x, m, s, log = !flags[1]) else fn(x, m, s, lower.tail = flags[1], log.p = flags[2])
}
warned <- function(expr) {
  w <- FALSE
  value <- withCallingHandlers(expr, warning = function(c) {
    if (grepl("NaNs produced", conditionMessage(c))) w <<- TRUE
    invokeRestart("muffleWarning")
  })
  list(value = value, warned = w)
}
for (r in rows) {
  f <- r[[1]]; x <- r[[2]]; m <- r[[3]]; s <- r[[4]]; want <- r[[5]]
  for (k in seq_along(combos[[f]])) {
    flags <- combos[[f]][[k]]
    nan_made <- is.nan(want[k]) && !is.nan(x) && !is.nan(m) && !is.nan(s)
    a <- warned(run(f, ours[[f]], x, m, s, flags))                  # array path
    b <- warned(run(f, ours[[f]], c(x, x), c(m, m), c(s, s), flags)) # per element
    ref <- warned(run(f, theirs[[f]], x, m, s, flags))               # R's convention
    info <- sprintf("%s(%s, %s, %s) flags %s", f, x, m, s, paste(flags, collapse = ","))
    expect_true(same(a$value, want[k]), info = info)
    expect_true(same(b$value, rep(want[k], 2)), info = info)
    expect_true(same(ref$value, want[k]), info = paste("R:", info))
    expect_identical(c(a$warned, b$warned, ref$warned), rep(nan_made, 3), info = info)
  }
}

# x - mean beyond the doubles: R's z is infinite and its ln Phi +0; the
# exact z gives the correctly rounded ln Phi(2e300), a negative number
# smaller in magnitude than 2^-1075: -0.
got <- vrq_pnorm(1e300, -1e300, log.p = TRUE)
expect_true(got == 0 && 1 / got == -Inf)
expect_identical(vrq_pnorm(1e300, -1e300, c(1, 1)), c(1, 1))
expect_identical(vrq_pnorm(-1e300, 1e300, log.p = TRUE), -Inf)

# The quantile from log p at mean 0 and sd 1, R's edges in both tails:
# L = 0 is p = 1, L = -Inf is p = 0, L > 0 is NaN with R's warning.
qlog <- list(list(0, c(Inf, -Inf)), list(-0, c(Inf, -Inf)), list(-Inf, c(-Inf, Inf)),
             list(0.5, c(NaN, NaN)), list(Inf, c(NaN, NaN)), list(NA, c(NA, NA)), list(NaN, c(NaN, NaN)))
for (r in qlog) {
  for (k in 1:2) {
    a <- warned(vrq_qnorm(r[[1]], 0, 1, lower.tail = k == 1, log.p = TRUE))
    ref <- warned(stats::qnorm(r[[1]], 0, 1, lower.tail = k == 1, log.p = TRUE))
    info <- sprintf("qnorm(%s, log.p = TRUE) tail %d", r[[1]], k)
    expect_true(same(a$value, r[[2]][k]), info = info)
    expect_true(same(ref$value, r[[2]][k]), info = paste("R:", info))
    nan_made <- is.nan(r[[2]][k]) && !is.nan(r[[1]])
    expect_identical(c(a$warned, ref$warned), rep(nan_made, 2), info = info)
  }
}
# The same at another location and scale, with the edges of sd and mean
# (sd = 0 the mean, sd < 0 NaN after the edges of L, infinite sd with z's
# sign: z > 0 in the lower tail for L > log(0.5)), through the array path
# and the per-element path.
qlog_ls <- list(list(0, 3, 2, c(Inf, -Inf)), list(-Inf, 3, 2, c(-Inf, Inf)), list(0.5, 3, 2, c(NaN, NaN)),
                list(-0.3, 3, 0, c(3, 3)), list(-0.3, 3, -1, c(NaN, NaN)), list(0, 3, -1, c(Inf, -Inf)),
                list(-0.3, 0, Inf, c(Inf, -Inf)), list(-2, 0, Inf, c(-Inf, Inf)), list(-0.3, NA, 1, c(NA, NA)),
                list(-0.3, Inf, 1, c(Inf, Inf)), list(-2, Inf, Inf, c(NaN, Inf)))
for (r in qlog_ls) {
  for (k in 1:2) {
    lt <- k == 1
    a <- warned(vrq_qnorm(r[[1]], r[[2]], r[[3]], lower.tail = lt, log.p = TRUE))
    b <- warned(vrq_qnorm(rep(r[[1]], 2), rep(r[[2]], 2), rep(r[[3]], 2), lower.tail = lt, log.p = TRUE))
    ref <- warned(stats::qnorm(r[[1]], r[[2]], r[[3]], lower.tail = lt, log.p = TRUE))
    info <- sprintf("qnorm(%s, %s, %s, log.p = TRUE) tail %d", r[[1]], r[[2]], r[[3]], k)
    expect_true(same(a$value, r[[4]][k]), info = info)
    expect_true(same(b$value, rep(r[[4]][k], 2)), info = info)
    expect_true(same(ref$value, r[[4]][k]), info = paste("R:", info))
    nan_made <- is.nan(r[[4]][k]) && !is.nan(r[[1]])
    expect_identical(c(a$warned, b$warned, ref$warned), rep(nan_made, 3), info = info)
  }
}

# Recycling of every argument, the first of the longest lengths giving the
# names and dim, as R's own functions do.
x <- matrix(c(-1, 0, 1, 2), 2, dimnames = list(c("a", "b"), NULL))
expect_identical(attributes(vrq_pnorm(x, c(0, 1), 2)), attributes(stats::pnorm(x, c(0, 1), 2)))
expect_identical(attributes(vrq_qnorm(0.3, c(u = 0, v = 1))), attributes(stats::qnorm(0.3, c(u = 0, v = 1))))
expect_identical(attributes(vrq_dnorm(1, 0, c(s = 2))), attributes(stats::dnorm(1, 0, c(s = 2))))
expect_identical(vrq_pnorm(integer(0)), numeric(0))
expect_identical(vrq_qnorm(0.5, numeric(0)), numeric(0))
expect_identical(vrq_pnorm(TRUE), vrq_pnorm(1))
expect_identical(vrq_qnorm(c(0.1, 0.9), c(0, 1, 2, 3), c(1, 2)),
                 c(vrq_qnorm(0.1, 0, 1), vrq_qnorm(0.9, 1, 2), vrq_qnorm(0.1, 2, 1), vrq_qnorm(0.9, 3, 2)))

# Every allocation protected: small cases of both paths under the
# collector's torture.
gctorture(TRUE)
a <- vrq_pnorm(c(u = -1, v = 2), 0, 1, log.p = TRUE)
b <- vrq_qnorm(c(u = 0.2, v = 0.7), c(0, 1), 2)
d <- vrq_dnorm(c(u = 1, v = 3), 0.5, 2)
gctorture(FALSE)
expect_identical(names(a), c("u", "v"))
expect_identical(names(b), c("u", "v"))
expect_identical(names(d), c("u", "v"))
