\name{vrq_dnorm}
\alias{vrq_dnorm}
\alias{vrq_pnorm}
\alias{vrq_qnorm}
\title{The Normal Distribution, Correctly Rounded for the Exact Standardised Argument}
\description{
  Density, distribution function and quantile function of the normal
  distribution with mean \code{mean} and standard deviation \code{sd},
  with the arguments and edge rules of R's \code{dnorm}, \code{pnorm} and
  \code{qnorm}.  Every finite result is the double nearest the exact value
  (ties to even) for the exact \eqn{z = (x - \mu)/\sigma}: R rounds
  \eqn{z} first, which moves the result by up to about \eqn{z^2} ulps in
  the tails.
}
\usage{
vrq_dnorm(x, mean = 0, sd = 1, log = FALSE)
vrq_pnorm(q, mean = 0, sd = 1, lower.tail = TRUE, log.p = FALSE)
vrq_qnorm(p, mean = 0, sd = 1, lower.tail = TRUE, log.p = FALSE)
}
\arguments{
  \item{x, q}{a numeric vector of quantiles.}
  \item{p}{a numeric vector of probabilities.}
  \item{mean, sd}{numeric vectors of means and standard deviations.}
  \item{log}{if \code{TRUE}, the logarithm of the density.}
  \item{lower.tail}{if \code{TRUE}, \eqn{P[X \le x]}, else \eqn{P[X > x]}.}
  \item{log.p}{if \code{TRUE}, probabilities are given as their
    logarithms: \code{vrq_pnorm} returns \eqn{\ln P} (correctly rounded)
    and \code{vrq_qnorm} takes \code{p} as \eqn{\ln p} (down to
    \code{-.Machine$double.xmax}, where \eqn{z} is about
    \eqn{-1.8961 \times 10^{154}}), correctly rounded in the same way
    (at \code{mean = 0} and \code{sd = 1} through the C library's
    \code{vrq_norm_quantile_log} and \code{vrq_norm_isf_log}, the same
    bits).
    The edges as R's \code{qnorm} with \code{log.p = TRUE}: \code{p = 0}
    gives \code{Inf} (lower tail) or \code{-Inf}, \code{p = -Inf} the
    reverse, \code{p > 0} \code{NaN}.}
}
\value{
  Double vectors of the length of the longest argument (every argument
  recycled, with R's warning where a length does not divide it), with its
  names, dim and dimnames.  \code{NA} gives \code{NA}, \code{NaN} gives
  \code{NaN}; \code{sd < 0}, \code{p} outside [0, 1] (\eqn{\ln p > 0}
  with \code{log.p = TRUE}) and undefined
  combinations (\code{x = mean = Inf}; \code{qnorm(0.5, 0, Inf)}) give
  \code{NaN} with the warning "NaNs produced", as in R.  \code{sd = 0} is
  the point mass at \code{mean}.  Where \code{x - mean} overflows a double
  (R's \eqn{z} is infinite) the exact difference is used.
}
\section{Accuracy}{
  Correctly rounded for the exact \eqn{z} and, for \code{vrq_qnorm}, the
  exact \eqn{\mu + \sigma z} at any cancellation.  Measured by the C
  library's tests against MPFR at the exact rational \eqn{z}: 520,000
  random triples (sweep) and 101,000 probes for the density and its
  logarithm (extreme \code{sd} from \eqn{2^{-1074}}, subnormal and
  overflowing densities, cancellation in the logarithm), 326,000 for the
  distribution function (both tails), 46,800 for its logarithm (both
  tails, \eqn{z} down to \eqn{-2^{14}}), 10,200 for the quantile (p down to
  \eqn{2^{-1074}}, cancellation to \eqn{2^{-60}|\mu|} and beyond), 9,208
  for the quantile from \eqn{\ln p} at a location and scale (both tails,
  \eqn{\ln p} from \eqn{-2^{-1074}} to \code{-.Machine$double.xmax},
  results overflowing, cancellation); none misrounded.  The quantile from
  \eqn{\ln p} at mean 0, sd 1: 1,000,000
  random \eqn{\ln p} from \eqn{-2^{-1074}} to \code{-.Machine$double.xmax}
  (sweep), 10,757 probes, 8,193 doubles next to \eqn{-\ln 2}, 20,000 more
  random and 1,681 reference values, none misrounded (either tail).  The
  package's tests compare each form with MPFR's values bit for bit.  A computation that rounds \eqn{z} first, as R's own
  functions do, can at best give the correctly rounded value at the
  rounded \eqn{z}: for \eqn{z} in [-38, -30] (random \code{mean} and
  \code{sd}) 96\% of those differ from the values at the exact
  \eqn{z} (measured by the C tests on 2,000 triples for each of the
  density and the distribution function).  Speed (C library, per call): about 3.3 times
  \code{vrq_norm_pdf} at the rounded z for the density, twice
  \code{vrq_norm_cdf} for the distribution function, about 400 ns for the
  quantile.
}
\section{Speed in R}{
  Scalar \code{mean} and \code{sd} take the library's array call (at
  mean 0 and sd 1 that of the standard routines, \eqn{z = x} exactly: the
  same bits for one evaluation); vector ones one call per element.  On
  \eqn{10^6} values (\file{bench/r/bench_r.R}, median of 5 interleaved runs,
  one core, R 4.2), R's time divided by this package's:
  \code{vrq_pnorm(x)} 4.5 to 4.75, with \code{log.p = TRUE} 1.19, at
  mean 0.3 and sd 1.7 0.71 to 0.73; \code{vrq_dnorm(x)} 6.3, at mean 0.3
  and sd 1.7 0.59 to 0.60; \code{vrq_qnorm(p)} on (0.02, 0.98) 0.32 to
  0.33, from \eqn{\ln p} 0.21, at mean 0.3 and sd 1.7 0.03 (about 380 ns
  a value against R's 12 ns).
}
\examples{
c(vrq_pnorm(-10.5, 0.1, 0.3), pnorm(-10.5, 0.1, 0.3))   # far lower tail, z near -35.3
vrq_dnorm(c(-1, 0, 1), mean = 0.5, sd = 2, log = TRUE)
vrq_pnorm(-1e5, mean = 1, sd = 3, log.p = TRUE)    # ln P in the far tail
vrq_qnorm(c(1e-300, 0.025, 0.5, 0.975), mean = 10, sd = 3)
vrq_qnorm(c(-1e5, -700, log(0.025)), log.p = TRUE)   # from ln p, below p = 1e-300 too
vrq_qnorm(-1e5, mean = 1, sd = 3, log.p = TRUE)    # the quantile from ln p
vrq_pnorm(c(a = 1, b = 2), 1, 0)                   # point mass at the mean
}
