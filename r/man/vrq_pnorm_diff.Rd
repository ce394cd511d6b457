\name{vrq_pnorm_diff}
\alias{vrq_pnorm_diff}
\title{Normal Probability of an Interval}
\description{
  \code{vrq_pnorm_diff(a, b)} is \eqn{\Phi(b) - \Phi(a)}, the standard
  normal probability of the interval from \code{a} to \code{b}, by the
  kernel's \code{nd_cdf_diff} with the step \code{b - a}: for two
  positive ends the difference of the upper tails, which keeps its
  relative accuracy there; for close ends a Taylor series.
}
\usage{
vrq_pnorm_diff(a, b)
}
\arguments{
  \item{a, b}{the ends, \code{a <= b} (otherwise the result is
    negative).}
}
\value{
  A double vector, the arguments recycled, with the attributes of the
  first longest one; \code{vrq_pnorm_diff(-Inf, Inf)} is 1 and
  \code{vrq_pnorm_diff(x, x)} is 0; \code{NA} gives \code{NA}.
}
\section{Accuracy}{
  The kernel's, measured against MPFR: up to 18 ulp for close pairs
  (\code{b - a} of 1e-6 and 1e-10, the series' error growing like
  \eqn{a^2} ulp), and weak on upper-tail pairs beyond \code{a = 37.5},
  where \eqn{1 - \Phi} is subnormal: up to 5.3e6 ulp at
  \code{a = 36.98171335576523, b = 37.55007906099167}.  The step
  \code{b - a} is rounded once.
}
\examples{
vrq_pnorm_diff(-1.96, 1.96)
vrq_pnorm_diff(10, 12)   # 7.62e-24, not 0
}
