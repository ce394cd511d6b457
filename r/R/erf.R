vrq_erf <- function(x) call_routine("vrq_erf", list(x))
vrq_erfc <- function(x) call_routine("vrq_erfc", list(x))
