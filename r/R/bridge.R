# The arguments of a vectorised call brought to one length as R's
# arithmetic does: every argument as a double vector, recycled to the
# longest length (0 when any is empty), with R's warning when a length does
# not divide the longest; `template` is the first argument of the longest
# length, whose names, dim and dimnames the results keep.
recycle <- function(args) {
  args <- lapply(args, function(a) {
    if (!is.numeric(a) && !is.logical(a)) stop("non-numeric argument to mathematical function")
    a
  })
  lengths <- vapply(args, length, numeric(1))
  n <- if (any(lengths == 0)) 0 else max(lengths)
  if (n > 0 && any(n %% lengths != 0)) {
    warning("longer object length is not a multiple of shorter object length", call. = FALSE)
  }
  template <- args[[which.max(lengths)]]
  values <- lapply(args, function(a) if (is.double(a) && length(a) == n) a else rep_len(as.double(a), n))
  list(values = values, template = template)
}

# Calls the library's array routine `routine` (its key or scalar C name) on
# the arguments; returns its outputs (one vector, or a list for several)
# with the names, dim and dimnames of the longest argument.
call_routine <- function(routine, args, output_names = NULL) {
  r <- recycle(args)
  result <- .Call(C_vrq_r_call, routine, r$values, r$template)
  n_out <- length(result) - 2L
  if (result[[n_out + 2L]]) warning("NaNs produced", call. = FALSE)
  failures <- result[[n_out + 1L]]
  if (n_out == 1L) {
    out <- result[[1L]]
  } else {
    out <- result[seq_len(n_out)]
    names(out) <- output_names
  }
  if (failures > 0) attr(out, "failures") <- failures
  out
}

# `out` with the names, dim and dimnames of `like` (and no other attribute).
keep_attributes <- function(out, like) {
  a <- attributes(like)
  keep <- a[intersect(names(a), c("names", "dim", "dimnames"))]
  attributes(out) <- if (length(keep)) keep else NULL
  out
}
