\name{vrq_erfinv}
\alias{vrq_erfinv}
\alias{vrq_erfcinv}
\title{The Inverse Error Function and its Complement, Correctly Rounded}
\description{
  \code{vrq_erfinv(x)} is the \eqn{w} with \eqn{\mathrm{erf}(w) = x} on
  \eqn{(-1, 1)} and \code{vrq_erfcinv(x)} the \eqn{w} with
  \eqn{\mathrm{erfc}(w) = x} on \eqn{(0, 2)}, correctly rounded: every
  element is the double nearest the exact value (ties to even), so the
  result is the same on every platform.
}
\usage{
vrq_erfinv(x)
vrq_erfcinv(x)
}
\arguments{
  \item{x}{a numeric vector (integers and logicals are taken as doubles).}
}
\value{
  A double vector of the length of \code{x} with its names, dim and
  dimnames.  \code{vrq_erfinv(-0)} is \code{-0}, \code{vrq_erfinv(-1)} and
  \code{vrq_erfinv(1)} are \code{-Inf} and \code{Inf}; subnormal \code{x}
  gives the correctly rounded subnormal result.  \code{vrq_erfcinv(0)},
  \code{vrq_erfcinv(1)} and \code{vrq_erfcinv(2)} are \code{Inf}, 0 and
  \code{-Inf}.  Arguments outside \eqn{[-1, 1]} (\code{vrq_erfinv}) or
  \eqn{[0, 2]} (\code{vrq_erfcinv}) give \code{NaN} with the warning "NaNs
  produced"; \code{NA} gives \code{NA} and \code{NaN} gives \code{NaN}.
}
\section{Accuracy}{
  Correctly rounded (error at most 0.5 ulp) for every double: the C
  library's error bounds and its rounding decision at the midpoint prove
  it, and its tests check it against MPFR's proved roundings:
  \code{vrq_erfinv} on 320,000 random arguments (100,000 on
  \eqn{|x| < 0.9}, 30,000 with \eqn{1 - |x|} down to \eqn{2^{-53}}), 13,312
  probes (every binade, the method's switch points, arguments next to
  \eqn{\pm 1} and 0), 2,213 reference values and 4,500 decisions from each
  side of the rounded value; \code{vrq_erfcinv} on 150,000 random
  arguments, 9,391 probes (next to 0, 1 and 2), 2,215 reference values and
  4,500 decisions; none misrounded (every argument through both the fused
  multiply-add and the plain instance), nor in sweeps of four times those
  random counts outside CI (1,280,000 and 600,000 arguments).  The package's tests compare both
  with the reference values (MPFR) bit for bit.
}
\seealso{\code{\link{vrq_erf}}; \code{\link{vrq_qnorm}} for the normal
  quantile, \eqn{\sqrt 2\,\mathrm{erf}^{-1}(2p - 1)}.}
\examples{
vrq_erfinv(c(-0.5, 0, 0.5, 1 - 2^-53))
vrq_erfinv(1e-300)                 # sqrt(pi)/2 * 1e-300, to the last bit
vrq_erfcinv(c(1e-300, 1, 1.999))
sqrt(2) * vrq_erfinv(2 * 0.975 - 1)   # about 1.96, the normal quantile at 0.975
}
