/* A host that loads the installed jov at run time by its SONAME and finds
 * its exports by name, with the types of <jov/jov.h>. */
#include <dlfcn.h>
#include <stdio.h>

#include <jov/jov.h>

typedef int32_t(JOV_CHAMADA* Export6)(const char*, const char*, const char*, const char*, const char*,
                                      const char*);

int main(void)
{
    void* biblioteca = dlopen("libjov.so.3", RTLD_NOW | RTLD_LOCAL);
    Export6 registroPaf;
    if (biblioteca == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    *(void**)&registroPaf = dlsym(biblioteca, "RegistroPaf");
    if (registroPaf == NULL || dlsym(biblioteca, "VendasCPFCNPJ") == NULL ||
        dlsym(biblioteca, "RequisicaoExterna") == NULL) {
        fprintf(stderr, "dlsym: an export is missing\n");
        return 1;
    }
    if (registroPaf("1", "1", "01/01/2026", "31/01/2026", "./", "r.txt") != -1) {
        fprintf(stderr, "RegistroPaf did not answer -1\n");
        return 1;
    }
    puts("jov loaded by dlopen answered");
    return 0;
}
