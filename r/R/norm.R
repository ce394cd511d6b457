# The normal distribution with location and scale, R's signatures and
# conventions on the C library's correctly rounded forms (vrq_dnorm,
# vrq_pnorm, vrq_qnorm): every argument recycled, the names, dim and
# dimnames of the longest kept, NA stays NA and NaN stays NaN, "NaNs
# produced" where a NaN comes from arguments none of which is NaN.  Scalar
# mean and sd take the array path; vector ones one call per element.
loc_scale <- function(form, args, flag, log.p = FALSE) {
  log.p <- isTRUE(as.logical(log.p)[1L])
  scalar <- length(args[[2L]]) == 1L && length(args[[3L]]) == 1L
  # The array call takes mean and sd as they are (one value each); x alone
  # is recycled, and gives the attributes, as the first of the longest.
  r <- recycle(if (scalar) args[1L] else args)
  if (scalar) r$values <- c(r$values, recycle(args[2:3])$values)
  flags <- c(as.integer(isTRUE(as.logical(flag)[1L])), as.integer(log.p))
  res <- .Call(C_vrq_r_loc_scale, form, r$values, flags, r$template, scalar)
  if (res[[2L]]) warning("NaNs produced", call. = FALSE)
  res[[1L]]
}

vrq_dnorm <- function(x, mean = 0, sd = 1, log = FALSE) loc_scale("dnorm", list(x, mean, sd), log)

vrq_pnorm <- function(q, mean = 0, sd = 1, lower.tail = TRUE, log.p = FALSE) {
  loc_scale("pnorm", list(q, mean, sd), lower.tail, log.p)
}

vrq_qnorm <- function(p, mean = 0, sd = 1, lower.tail = TRUE, log.p = FALSE) {
  loc_scale("qnorm", list(p, mean, sd), lower.tail, log.p)
}
