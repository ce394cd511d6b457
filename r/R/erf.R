vrq_erf <- function(x) call_routine("vrq_erf", list(x))
