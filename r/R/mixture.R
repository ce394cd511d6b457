# The normal mixture F(x) = sum_i w_i Phi((x - mu_i) / sigma_i): the
# kernel's distribution function (its logarithms, never underflowing) and
# quantile solver.

mixture_components <- function(weights, means, sds) {
  parts <- list(weights = weights, means = means, sds = sds)
  for (name in names(parts)) {
    if (!is.numeric(parts[[name]]) && !is.logical(parts[[name]])) stop(sprintf("'%s' must be numeric", name))
  }
  lengths <- vapply(parts, length, numeric(1))
  if (length(unique(lengths)) != 1L) {
    stop(sprintf("weights, means and sds differ in length (%d, %d, %d)", lengths[1], lengths[2], lengths[3]))
  }
  lapply(parts, as.double)
}

# The error for a non-zero validation code of the mixture's n components
# (component numbers count from 1, as R's indices do).
mixture_error <- function(code, c) {
  k <- .Call(C_vrq_r_mixture_constants)
  n <- length(c$weights)
  if (code == k[1]) stop("the mixture has no components", call. = FALSE)
  if (code >= n && code < 2 * n) {
    i <- code - n + 1
    stop(sprintf("component %d: weight %s is not in (0, 1]", i, format(c$weights[i], digits = 17)), call. = FALSE)
  }
  if (code >= 2 * n && code < 3 * n) {
    i <- code - 2 * n + 1
    stop(sprintf("component %d: sd %s is negative or NaN", i, format(c$sds[i], digits = 17)), call. = FALSE)
  }
  if (code == 10 * n) {
    running <- cumsum(c$weights)
    over <- which(running > k[2])
    if (length(over)) {
      stop(sprintf(paste("the weights sum to more than 1: %s after component %d (at most %s);",
                         "normalise the weights"), format(running[over[1]], digits = 17), over[1],
                   format(k[2], digits = 17)), call. = FALSE)
    }
    stop(sprintf("the weights sum to %s, less than 1 (at least %s); normalise the weights",
                 format(running[n], digits = 17), format(k[3], digits = 17)), call. = FALSE)
  }
  stop(sprintf("invalid mixture (code %d)", code), call. = FALSE)
}

run_mixture <- function(values, c, quantile) {
  r <- .Call(C_vrq_r_mixture, c$weights, c$means, c$sds, as.double(values), quantile)
  if (r[[1]] != 0L) mixture_error(r[[1]], c)
  r[-1]
}

vrq_pmixnorm <- function(q, weights, means, sds, lower.tail = TRUE, log.p = FALSE) {
  c <- mixture_components(weights, means, sds)
  r <- run_mixture(q, c, FALSE)
  log_zero <- .Call(C_vrq_r_mixture_constants)[4]
  out <- if (lower.tail) r[[1]] else r[[2]]
  out[out == log_zero] <- -Inf
  if (!log.p) out <- call_routine("vrq_exp", list(out))
  out[is.na(q)] <- q[is.na(q)]
  keep_attributes(out, q)
}

vrq_qmixnorm <- function(p, weights, means, sds, lower.tail = TRUE, log.p = FALSE) {
  c <- mixture_components(weights, means, sds)
  p0 <- as.double(p)
  prob <- p0
  if (log.p) {
    smallest <- 4.9406564584124654e-324
    below <- !is.na(p0) & p0 < 0 & call_routine("vrq_exp", list(p0)) < smallest
    if (lower.tail && any(below)) {
      stop(sprintf("log p = %s is below the solver's range (its p would be 0; log p must be at least %s)",
                   format(p0[below][1], digits = 17), format(log(smallest), digits = 17)), call. = FALSE)
    }
    prob <- call_routine("vrq_exp", list(p0))
  }
  if (!lower.tail) {
    small <- !is.na(prob) & prob > 0 & prob < .Machine$double.eps / 2
    if (any(small)) {
      stop(sprintf(paste("upper-tail probability %s is below the solver's range",
                         "(1 - p rounds to 1; it must be at least %s)"),
                   format(prob[small][1], digits = 17), format(.Machine$double.eps / 2, digits = 17)),
           call. = FALSE)
    }
    prob <- 1 - prob
  }
  r <- run_mixture(prob, c, TRUE)
  x <- r[[1]]
  x[!is.na(prob) & prob == 0] <- -Inf
  x[!is.na(prob) & prob == 1] <- Inf
  outside <- !is.na(prob) & (prob < 0 | prob > 1)
  if (any(outside)) warning("NaNs produced", call. = FALSE)
  failed <- sum(r[[3]] == 1L)
  if (failed > 0) warning(sprintf("%d of %d quantile solves did not converge; their x is NaN", failed, length(x)),
                          call. = FALSE)
  x[is.na(p0)] <- p0[is.na(p0)]
  keep_attributes(x, p)
}
