/* A host program built against an installed korax: its header from
 * <korax/korax.h>, the library linked by name (pkg-config), no dlopen.
 * Calls exports that need no printer and checks their codes. */
#include <stdio.h>

#include <korax/korax.h>

int main(void)
{
    int falhas = 0;
    const int codigo = VX693_iImprimirBMP(NULL);
    if (codigo != VX693_ERRO_PARAMETRO_INVALIDO) {
        fprintf(stderr, "VX693_iImprimirBMP(NULL) returned %d, not %d\n", codigo, VX693_ERRO_PARAMETRO_INVALIDO);
        ++falhas;
    }
    VX693_vx693DLL();
    SetType();
    if (falhas == 0)
        puts("installed korax answered");
    return falhas == 0 ? 0 : 1;
}
