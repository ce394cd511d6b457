\name{vrq_pmixnorm}
\alias{vrq_pmixnorm}
\alias{vrq_qmixnorm}
\title{The Normal Mixture: Distribution Function and Quantile}
\description{
  For the mixture \eqn{F(x) = \sum_i w_i \Phi((x - \mu_i)/\sigma_i)},
  \code{vrq_pmixnorm} gives \eqn{F(q)} (or \eqn{1 - F(q)}, or their
  logarithms) and \code{vrq_qmixnorm} the \eqn{x} with \eqn{F(x) = p}, by the
  kernel's mixture routines: per component the log tails, gathered by
  log-sum-exp, so the far tails never underflow; the quantile by the
  kernel's solver (a scan of \eqn{F} at the ordered means, then Newton steps
  in the tails or a cubic model of \eqn{\log F} between two means).
}
\usage{
vrq_pmixnorm(q, weights, means, sds, lower.tail = TRUE, log.p = FALSE)
vrq_qmixnorm(p, weights, means, sds, lower.tail = TRUE, log.p = FALSE)
}
\arguments{
  \item{q}{vector of points.}
  \item{p}{vector of probabilities (their logarithms with \code{log.p}).}
  \item{weights, means, sds}{the components, vectors of one length: weights
    in (0, 1] summing to 1 within \eqn{5 \cdot 2^{-52}}, standard deviations
    at least 0 (those below 1.053671212772351e-8 are taken as that floor).}
  \item{lower.tail}{if \code{TRUE} probabilities are \eqn{P[X \le x]},
    otherwise \eqn{P[X > x]}.}
  \item{log.p}{if \code{TRUE} probabilities are given as their logarithms.}
}
\value{
  A double vector shaped like \code{q} or \code{p} (names, dim).  \code{NA}
  gives \code{NA}.  \code{vrq_qmixnorm} gives \code{-Inf} and \code{Inf} at
  probabilities 0 and 1, \code{NaN} with R's warning outside [0, 1], and
  \code{NaN} with a warning saying how many where a solve did not converge.
  Components that break a rule are an error naming the first offending
  component and the rule; so is a probability the solver cannot take: a
  \code{log p} below \eqn{\log} of the smallest double (-744.44), or with
  \code{lower.tail = FALSE} an upper-tail probability below
  \eqn{2^{-53}}, where \code{1 - p} rounds to 1.
}
\section{Accuracy}{
  \code{vrq_pmixnorm}: the largest relative error of the probability found
  against mpmath at 60 digits was 4.7e-14 for \eqn{F} (at
  \eqn{x = -37.78}) and 5.3e-14 for \eqn{1 - F} (at \eqn{x = 59.06}), over
  2,000 points from -40 to 60 of a three-component mixture (weights 0.2,
  0.5, 0.3; means -2, 0.5, 4; sds 0.5, 1, 2.5); with \code{log.p} that is
  the absolute error of the logarithm.  \code{vrq_qmixnorm}: the solver
  stops when two trial points are within 1e-5 or \eqn{\log F} within 1e-5
  of its target; on a fixed three-component mixture the answer's largest
  error found against MPFR was 1.4e5 ulp for \eqn{p} in [1e-300, 0.5] and
  1.7e5 ulp for \eqn{1 - p} in [\eqn{2^{-53}}, 0.5] (relative error below
  3e-11).
}
\examples{
w <- c(0.3, 0.7); m <- c(0, 3); s <- c(1, 2)
vrq_pmixnorm(c(-40, 0, 5), w, m, s)
vrq_pmixnorm(-40, w, m, s, log.p = TRUE)   # no underflow
x <- vrq_qmixnorm(c(1e-10, 0.5, 0.99), w, m, s)
vrq_pmixnorm(x, w, m, s)
}
