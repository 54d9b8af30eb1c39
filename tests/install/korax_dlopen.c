/* A host that loads the installed korax at run time by its SONAME, as a
 * host that links nothing does, and finds the exports by name. */
#include <dlfcn.h>
#include <stdio.h>

#include <korax/korax.h>

typedef int (*ExportTexto)(const char*);
typedef int (*ExportSemArgumento)(void);

int main(void)
{
    void* biblioteca = dlopen("libkorax.so.3", RTLD_NOW | RTLD_LOCAL);
    ExportTexto imprimirBMP;
    ExportSemArgumento criar;
    int falhas = 0;
    if (biblioteca == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    /* The object pointer dlsym answers, converted as POSIX allows. */
    *(void**)&imprimirBMP = dlsym(biblioteca, "VX693_iImprimirBMP");
    *(void**)&criar = dlsym(biblioteca, "VX693_Criar_NovoDispositivo");
    if (imprimirBMP == NULL || criar == NULL) {
        fprintf(stderr, "dlsym: an export is missing\n");
        return 1;
    }
    if (imprimirBMP(NULL) != VX693_ERRO_PARAMETRO_INVALIDO) {
        fprintf(stderr, "VX693_iImprimirBMP(NULL) did not answer %d\n", VX693_ERRO_PARAMETRO_INVALIDO);
        ++falhas;
    }
    if (criar() != 1) {
        fprintf(stderr, "VX693_Criar_NovoDispositivo() did not answer 1\n");
        ++falhas;
    }
    if (falhas == 0)
        puts("korax loaded by dlopen answered");
    return falhas == 0 ? 0 : 1;
}
