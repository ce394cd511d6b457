\name{vrq_pinvgauss}
\alias{vrq_pinvgauss}
\title{The Inverse Gaussian Distribution Function}
\description{
  \code{vrq_pinvgauss} is the distribution function of the inverse Gaussian
  distribution with mean \eqn{\mu} and shape \eqn{\lambda},
  \deqn{F(q) = \Phi\left(\sqrt{\lambda/q}\,(q/\mu - 1)\right) + e^{2\lambda/\mu}\,
        \Phi\left(-\sqrt{\lambda/q}\,(q/\mu + 1)\right),}
  computed by the kernel's \code{ig_cdf} on the standardised arguments
  \code{q/mean} and \code{shape/mean}.
}
\usage{
vrq_pinvgauss(q, mean = 1, shape = 1, lower.tail = TRUE, log.p = FALSE)
}
\arguments{
  \item{q}{vector of quantiles.}
  \item{mean, shape}{vectors of means and shapes (positive).}
  \item{lower.tail}{if \code{TRUE} the probabilities \eqn{P[X \le q]},
    otherwise \eqn{P[X > q]}.}
  \item{log.p}{if \code{TRUE} the logarithms of the probabilities.}
}
\value{
  A double vector, the arguments recycled as in R's arithmetic, with the
  attributes of the first longest one.  \code{q < 0} and \code{q = 0} give
  0, \code{q = Inf} gives 1; a mean or shape that is not positive gives
  \code{NaN} with R's warning; \code{NA} gives \code{NA}.
}
\section{Accuracy}{
  That of the kernel's \code{ig_cdf}, whose largest errors found against
  MPFR are 2.2e15 ulp for \eqn{\lambda/\mu} in [1e-3, 350] and 1.6e15 ulp in
  [350, 1e6]: near zero, where \eqn{F} is tiny or subnormal (its
  arithmetic flushes it); where \eqn{F} is not small, a few ulp (for
  example within 4 ulp of the exact values at (1, 1, 1), (0.5, 2, 3),
  (3, 2, 0.5)).  The quotients \code{q/mean} and \code{shape/mean} are
  rounded once each.  The upper tail is \code{1 - F} and the logarithm
  the correctly rounded log of \eqn{F} (or of \code{1 - F}): their
  absolute error is that of \eqn{F}, so the upper tail has no relative
  accuracy where it is small.
}
\examples{
vrq_pinvgauss(c(0.5, 1, 2), mean = 1, shape = 2)
vrq_pinvgauss(1, 1, 1, lower.tail = FALSE)
}
