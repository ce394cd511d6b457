# The arguments of a vectorised call brought to one length as R's
# arithmetic does: every argument as a double vector, recycled to the
# longest length (0 when any is empty), with R's warning when a length does
# not divide the longest.  The result keeps the attributes (names, dim,
# dimnames) of the first argument of the longest length.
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
  values <- lapply(args, function(a) rep_len(as.double(a), n))
  list(values = values, attributes = attributes(template))
}

# Calls the library's array routine `routine` (its key or scalar C name) on
# the arguments; returns its outputs (one vector, or a list for several)
# with the attributes of the longest argument.
call_routine <- function(routine, args, output_names = NULL) {
  r <- recycle(args)
  result <- .Call(C_vrq_r_call, routine, r$values)
  n_out <- length(result) - 2L
  if (result[[n_out + 2L]]) warning("NaNs produced", call. = FALSE)
  keep <- r$attributes[intersect(names(r$attributes), c("names", "dim", "dimnames"))]
  outputs <- lapply(result[seq_len(n_out)], function(v) {
    attributes(v) <- if (length(keep)) keep else NULL
    v
  })
  failures <- result[[n_out + 1L]]
  if (n_out == 1L) {
    out <- outputs[[1L]]
  } else {
    out <- outputs
    names(out) <- output_names
  }
  if (failures > 0) attr(out, "failures") <- failures
  out
}
