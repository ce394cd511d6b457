\name{vrq_kernel}
\alias{vrq_kernel}
\alias{vrq_kernel_routines}
\title{The Kernel's Routines, Bit for Bit}
\description{
  \code{vrq_kernel(routine, x, y, z)} runs one of the C kernel's routines
  over vectors through the library's array interface: the results are the
  bits of the C kernel (and of the host module's entries built on it) on
  every platform and instruction set.  \code{vrq_kernel_routines()} lists
  them.
}
\usage{
vrq_kernel(routine, x, y, z)
vrq_kernel_routines()
}
\arguments{
  \item{routine}{the routine's short name (\code{"erfc"}) or its C name
    (\code{"nd_erfc"}); see \code{vrq_kernel_routines()}.}
  \item{x, y, z}{numeric vectors, as many as the routine takes (one,
    two or three), recycled to a common length as R's arithmetic does.}
}
\value{
  For routines with one output, a double vector; for \code{"log_tails"}
  a list of three (\code{log_lower}, \code{log_upper}, \code{log_density}:
  \eqn{\ln\Phi(x)}, \eqn{\ln(1-\Phi(x))}, \eqn{\ln\phi(x)}).  The results
  carry the names, dim and dimnames of the first argument of the longest
  length.  An element with an \code{NA} argument is \code{NA}.  When some
  calls report a failure (\code{"mills"}, \code{"log_tails"}), the result
  has the attribute \code{"failures"}, their number.

  \code{vrq_kernel_routines()} gives a data frame: \code{key},
  \code{routine} (the C name), \code{shape}, \code{inputs},
  \code{outputs}.
}
\section{Accuracy}{
  The kernel computes the host's prescribed arithmetic, not correctly
  rounded values; each routine's largest error found against MPFR is in
  the library's \file{docs/accuracy.md} (for example Φ, \code{"cdf"}, up to
  about 2,078 ulp in the far lower tail, where the correctly rounded family
  is exact).  The bits are checked against the project's reference vectors.
}
\examples{
vrq_kernel_routines()$key
vrq_kernel("cdf", c(-40, -1, 0, 1.96))
vrq_kernel("ig_cdf", 1, c(0.5, 1, 2))
str(vrq_kernel("log_tails", c(-40, 0)))
}
