/* Demonstration host of libkorax.so: loads the library in a temporary
 * folder as a point-of-sale program would, calls a few exports, unloads it
 * and prints "log.txt".
 *
 *   korax_demo_host [--printer HOST:PORT] [LIBRARY]
 *
 * With --printer the settings point the library at a network printer (the
 * printer simulator of tools/printer_simulator) and a sample receipt is
 * printed on it; without, no printer is reached. LIBRARY defaults to the
 * libkorax.so of this build. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "korax/korax.h"

static void* biblioteca;

static void* Simbolo(const char* nome)
{
    void* simbolo = dlsym(biblioteca, nome);
    if (simbolo == NULL) {
        fprintf(stderr, "demo: the library does not export %s\n", nome);
        exit(1);
    }
    return simbolo;
}

#define EXPORT(nome) ((__typeof__(&nome))Simbolo(#nome))

/* A sample receipt in the library's markup. */
static const char kRecibo[] =
    "<ce><e><b>PADARIA MODELO</b></e></ce>\n"
    "<ce>Rua das Flores, 100 - Centro</ce>\n"
    "<ce>CNPJ 11.222.333/0001-81</ce>\n"
    "<tc>-</tc>\n"
    "Pao frances 10 un            R$  7,50\n"
    "Cafe 500 g                   R$ 18,90\n"
    "Leite integral 1 l           R$  5,49\n"
    "<tc>-</tc>\n"
    "<b>TOTAL                        R$ 31,89</b>\n"
    "\n<ce><ean13>789100031550</ean13></ce>\n"
    "<ce><qrcode>https://example.invalid/recibo/0001</qrcode></ce>\n"
    "<ce>Obrigado e volte sempre!</ce>\n"
    "<gui></gui>";

int main(int argc, char** argv)
{
    const char* impressora = NULL;
    int argumento = 1;
    if (argc > 2 && strcmp(argv[1], "--printer") == 0) {
        impressora = argv[2];
        argumento = 3;
    }
    const char* caminho = argc > argumento ? argv[argumento] : KORAX_BIBLIOTECA;
    char pasta[] = "/tmp/korax_demo_XXXXXX";
    if (mkdtemp(pasta) == NULL || chdir(pasta) != 0) {
        perror("demo: temporary folder");
        return 1;
    }
    /* Call records are written from LOG = 1 on; at the default 0 only the
     * session banners are. */
    FILE* ini = fopen("CONVERSOR.ini", "wb");
    if (ini != NULL) {
        fputs("[SISTEMA]\r\n   LOG = 3\r\n   PASTA_LOG = ./\r\n", ini);
        if (impressora != NULL)
            fprintf(ini, "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = %s\r\n",
                    impressora);
        fclose(ini);
    }

    printf("demo: loading %s in %s\n", caminho, pasta);
    biblioteca = dlopen(caminho, RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == NULL) {
        fprintf(stderr, "demo: %s\n", dlerror());
        return 1;
    }
    char estado[KORAX_TAMANHO_SAIDA];
    if (impressora != NULL) {
        char modelo[KORAX_TAMANHO_SAIDA] = "";
        printf("VX693_ModeloImpressora(modelo) = %d (%s)\n", EXPORT(VX693_ModeloImpressora)(modelo), modelo);
        printf("VX693_iImprimirTexto(receipt, 0) = %d\n", EXPORT(VX693_iImprimirTexto)(kRecibo, 0));
    }
    printf("VX693_fecharPorta() = %d\n", EXPORT(VX693_fecharPorta)());
    printf("VX693_regEnterFinal(\"1\") = %d\n", EXPORT(VX693_regEnterFinal)("1"));
    printf("VX693_regCodePageAutomatico(\"x\") = %d\n", EXPORT(VX693_regCodePageAutomatico)("x"));
    printf("VX693_rConsultaStatusImpressora(9, 0, buffer) = %d\n",
           EXPORT(VX693_rConsultaStatusImpressora)(9, 0, estado));
    printf("VX693_Criar_NovoDispositivo() = %d\n", EXPORT(VX693_Criar_NovoDispositivo)());
    printf("VX693_iImprimirTexto(\"Bom dia!\", 0) = %d\n", EXPORT(VX693_iImprimirTexto)("Bom dia!", 0));
    printf("VX693_rStatusGuilhotina() = %d\n", EXPORT(VX693_rStatusGuilhotina)());
    EXPORT(VX693_vx693DLL)();
    if (dlclose(biblioteca) != 0)
        fprintf(stderr, "demo: %s\n", dlerror());

    printf("\n---- %s/log.txt ----\n", pasta);
    FILE* log = fopen("log.txt", "rb");
    if (log == NULL) {
        perror("demo: log.txt");
        return 1;
    }
    char bloco[4096];
    size_t lidos;
    while ((lidos = fread(bloco, 1, sizeof bloco, log)) > 0)
        fwrite(bloco, 1, lidos, stdout);
    fclose(log);
    printf("---- end of log.txt ----\n");

    remove("log.txt");
    remove("CONVERSOR.ini");
    if (chdir("/") == 0)
        rmdir(pasta);
    return 0;
}
