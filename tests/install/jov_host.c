/* A host program built against an installed jov: its header from
 * <jov/jov.h>, the library linked by name (pkg-config), no dlopen. Built as
 * C and as C++, under every standard, with warnings as errors. Run with a
 * registry that does not load, so every export answers -1 (and says why
 * on standard error, which the script reads). */
#include <stdio.h>

#include <jov/jov.h>

int main(void)
{
    int falhas = 0;
    if (VendasCPFCNPJ("1", "T", "01/2026", "PAF", "1.0", "./", "v.txt") != -1) ++falhas;
    if (RegistroPaf("1", "1", "01/01/2026", "31/01/2026", "./", "r.txt") != -1) ++falhas;
    if (RequisicaoExterna(NULL, NULL, NULL, NULL, NULL, NULL, NULL) != -1) ++falhas;
    if (falhas == 0)
        puts("installed jov answered");
    else
        fprintf(stderr, "%d exports did not answer -1\n", falhas);
    return falhas == 0 ? 0 : 1;
}
