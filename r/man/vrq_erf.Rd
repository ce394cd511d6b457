\name{vrq_erf}
\alias{vrq_erf}
\title{The Error Function, Correctly Rounded}
\description{
  \code{vrq_erf(x)} is \eqn{\mathrm{erf}(x) = \frac{2}{\sqrt\pi}\int_0^x e^{-t^2}\,dt},
  correctly rounded: every element is the double nearest the exact value
  (ties to even), so the result is the same on every platform.
}
\usage{
vrq_erf(x)
}
\arguments{
  \item{x}{a numeric vector (integers and logicals are taken as doubles).}
}
\value{
  A double vector of the length of \code{x} with its names, dim and
  dimnames.  \code{vrq_erf(-0)} is \code{-0}; \eqn{\pm 1} from
  \eqn{|x| \ge 5.9216} and at \eqn{\pm}\code{Inf}; \code{NA} gives
  \code{NA} and \code{NaN} gives \code{NaN}.
}
\section{Accuracy}{
  Correctly rounded (error at most 0.5 ulp) for every double: the C
  library's error bounds prove it, and its tests check it against MPFR on
  1,200,000 random arguments, 71,612 probes (switch points, tiny arguments,
  the threshold of 1) and the harvested hard cases, with none misrounded.
  R's own \code{2 * pnorm(x * sqrt(2)) - 1} loses all relative accuracy near
  0 and is off by up to several ulps elsewhere.
}
\seealso{\code{\link{vrq_kernel}} for the kernel's own erf.}
\examples{
vrq_erf(c(-1, 0, 0.5, 3))
vrq_erf(1e-300)   # 2/sqrt(pi) * 1e-300, to the last bit
}
