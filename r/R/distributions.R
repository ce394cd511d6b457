# The kernel's other distributions with R's arguments.  The arithmetic
# around the kernel's routines is R's own, one rounded operation each: the
# standardised arguments q/mean and shape/mean, the step b - a, and for the
# upper tail and the logarithm 1 - F and the correctly rounded log of the
# library (vrq_log) over F.

vrq_pinvgauss <- function(q, mean = 1, shape = 1, lower.tail = TRUE, log.p = FALSE) {
  r <- recycle(list(q, mean, shape))
  q <- r$values[[1L]]
  mean <- r$values[[2L]]
  shape <- r$values[[3L]]
  bad <- !is.na(mean) & !is.na(shape) & (mean <= 0 | shape <= 0)
  a <- q / mean
  b <- shape / mean
  a[!is.na(q) & q < 0] <- 0
  f <- call_routine("ig_cdf", list(a, b))
  f[bad] <- NaN
  f[is.na(q) | is.na(mean) | is.na(shape)] <- NA
  if (any(bad & !is.na(q))) warning("NaNs produced", call. = FALSE)
  if (!lower.tail) f <- 1 - f
  if (log.p) f <- call_routine("vrq_log", list(f))
  keep_attributes(f, r$template)
}

vrq_pnorm_diff <- function(a, b) {
  r <- recycle(list(a, b))
  a <- r$values[[1L]]
  b <- r$values[[2L]]
  out <- call_routine("cdf_diff", list(b, a, b - a))
  keep_attributes(out, r$template)
}
