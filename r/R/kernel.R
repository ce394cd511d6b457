vrq_kernel_routines <- function() {
  t <- .Call(C_vrq_r_routines)
  d <- data.frame(key = t[[1]], routine = t[[2]], shape = t[[3]], inputs = t[[4]],
                  outputs = t[[5]], stringsAsFactors = FALSE)
  d[grepl("^(nd|ig)_", d$routine), , drop = FALSE]
}

vrq_kernel <- function(routine, x, y, z) {
  routines <- vrq_kernel_routines()
  if (!is.character(routine) || length(routine) != 1L || is.na(routine)) {
    stop("'routine' must be one name")
  }
  row <- which(routines$key == routine | routines$routine == routine)
  if (length(row) != 1L) {
    stop(sprintf("'%s' is not one of the kernel's routines: %s", routine,
                 paste(routines$key, collapse = ", ")))
  }
  wanted <- routines$inputs[row]
  given <- list()
  if (!missing(x)) given[[1L]] <- x
  if (!missing(y)) given[[2L]] <- y
  if (!missing(z)) given[[3L]] <- z
  if (length(given) != wanted || any(vapply(given, is.null, logical(1)))) {
    stop(sprintf("'%s' takes %d argument(s)", routines$routine[row], wanted))
  }
  output_names <- if (routines$shape[row] == "tails") c("log_lower", "log_upper", "log_density")
  call_routine(routines$routine[row], given, output_names)
}
