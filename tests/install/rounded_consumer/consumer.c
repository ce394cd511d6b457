/* A C11 user of the installed rounded family. */
#include <stdio.h>
#include <vrqwuerf/rounded.h>

int main(void)
{
    /* RN(1/sqrt(2 pi)) and RN(-1/2 - ln(2 pi)/2) */
    printf("rounded pdf(0) = %a / log_pdf(1) = %a\n", vrq_norm_pdf(0.0), vrq_norm_log_pdf(1.0));
    return 0;
}
