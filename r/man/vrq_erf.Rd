\name{vrq_erf}
\alias{vrq_erf}
\alias{vrq_erfc}
\title{The Error Function and its Complement, Correctly Rounded}
\description{
  \code{vrq_erf(x)} is \eqn{\mathrm{erf}(x) = \frac{2}{\sqrt\pi}\int_0^x e^{-t^2}\,dt}
  and \code{vrq_erfc(x)} is \eqn{1 - \mathrm{erf}(x)}, correctly rounded: every element is the double nearest the exact value
  (ties to even), so the result is the same on every platform.
}
\usage{
vrq_erf(x)
vrq_erfc(x)
}
\arguments{
  \item{x}{a numeric vector (integers and logicals are taken as doubles).}
}
\value{
  A double vector of the length of \code{x} with its names, dim and
  dimnames.  \code{vrq_erf(-0)} is \code{-0}; \eqn{\pm 1} from
  \eqn{|x| \ge 5.9216} and at \eqn{\pm}\code{Inf}.  \code{vrq_erfc} is 2
  from \eqn{x \le -5.8636}, subnormal from about 26.543 and 0 from
  \eqn{x \ge 27.2258}.  \code{NA} gives \code{NA} and \code{NaN} gives
  \code{NaN}.
}
\section{Accuracy}{
  Correctly rounded (error at most 0.5 ulp) for every double: the C
  library's error bounds prove it, and its tests check it against MPFR on
  1,200,000 random arguments, 71,612 probes (switch points, tiny arguments,
  the threshold of 1) and 4,096 hard cases harvested from \eqn{10^{10}}
  arguments; \code{vrq_erfc} on 1,060,000 random arguments and 62,522
  probes (switch points, the subnormal band, tiny arguments); none
  misrounded.
  Computed through R's own \code{pnorm}, \code{2 * pnorm(x * sqrt(2)) - 1}
  loses the relative accuracy near 0 (it is 0 at \code{x = 1e-17}, where
  \code{vrq_erf} gives 1.128379e-17).
}
\seealso{\code{\link{vrq_kernel}} for the kernel's own erf.}
\examples{
vrq_erf(c(-1, 0, 0.5, 3))
vrq_erf(1e-300)   # 2/sqrt(pi) * 1e-300, to the last bit
vrq_erfc(c(5, 10, 27))   # no underflow before the subnormal range
}
