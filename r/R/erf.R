vrq_erf <- function(x) call_routine("vrq_erf", list(x))
vrq_erfc <- function(x) call_routine("vrq_erfc", list(x))
vrq_erfinv <- function(x) call_routine("vrq_erfinv", list(x))
vrq_erfcinv <- function(x) call_routine("vrq_erfcinv", list(x))
