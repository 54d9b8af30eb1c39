/* Demonstration host of libkorax.so: loads the library in a temporary
 * folder as a point-of-sale program would, calls a few exports, unloads it
 * and prints "log.txt".
 *
 *   korax_demo_host [--printer HOST:PORT] [--samples DIR --csc TEXT --id-csc TEXT] [LIBRARY]
 *
 * With --printer the settings point the library at a network printer (the
 * printer simulator of tools/printer_simulator) and a sample receipt is
 * printed on it; without, no printer is reached. With --samples as well,
 * the CF-e SAT sale of DIR/cfe_sat_venda.xml is printed from its path and
 * the NFC-e of DIR/nfce_autorizada.xml from its text, its QR code signed
 * with the security code of --csc and --id-csc (a sample's, never a shop's).
 * LIBRARY defaults to the libkorax.so of this build. */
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

/* The whole file as a text; NULL when it cannot be read. */
static char* LerArquivo(const char* caminho)
{
    FILE* arquivo = fopen(caminho, "rb");
    if (arquivo == NULL)
        return NULL;
    char* texto = NULL;
    size_t tamanho = 0;
    char bloco[4096];
    size_t lidos;
    while ((lidos = fread(bloco, 1, sizeof bloco, arquivo)) > 0) {
        char* maior = realloc(texto, tamanho + lidos + 1);
        if (maior == NULL) {
            free(texto);
            fclose(arquivo);
            return NULL;
        }
        texto = maior;
        memcpy(texto + tamanho, bloco, lidos);
        tamanho += lidos;
        texto[tamanho] = '\0';
    }
    fclose(arquivo);
    return texto;
}

/* The two sample fiscal documents; 0 when both printed. */
static int ImprimirDocumentosFiscais(const char* amostras, const char* csc, const char* idCsc)
{
    char cfe[4096];
    char nfce[4096];
    snprintf(cfe, sizeof cfe, "%s/cfe_sat_venda.xml", amostras);
    snprintf(nfce, sizeof nfce, "%s/nfce_autorizada.xml", amostras);
    const int codigoCFe = EXPORT(VX693_iImprimirXML)(cfe, NULL, NULL, 0, NULL, NULL, 0, 0);
    printf("VX693_iImprimirXML(\"%s\", ...) = %d\n", cfe, codigoCFe);
    char* texto = LerArquivo(nfce);
    if (texto == NULL) {
        perror("demo: sample NFC-e");
        return 1;
    }
    const int codigoNFCe = EXPORT(VX693_iImprimirXML_NFCe)(texto, NULL, NULL, 0, idCsc, csc, 0, 0, NULL);
    printf("VX693_iImprimirXML_NFCe(<text of %s>, ...) = %d\n", nfce, codigoNFCe);
    free(texto);
    return codigoCFe == 1 && codigoNFCe == 1 ? 0 : 1;
}

int main(int argc, char** argv)
{
    const char* impressora = NULL;
    const char* amostras = NULL;
    const char* csc = NULL;
    const char* idCsc = NULL;
    int argumento = 1;
    for (; argumento + 1 < argc && strncmp(argv[argumento], "--", 2) == 0; argumento += 2) {
        const char* valor = argv[argumento + 1];
        if (strcmp(argv[argumento], "--printer") == 0)
            impressora = valor;
        else if (strcmp(argv[argumento], "--samples") == 0)
            amostras = valor;
        else if (strcmp(argv[argumento], "--csc") == 0)
            csc = valor;
        else if (strcmp(argv[argumento], "--id-csc") == 0)
            idCsc = valor;
        else {
            fprintf(stderr, "demo: unknown option %s\n", argv[argumento]);
            return 2;
        }
    }
    if (amostras != NULL && (impressora == NULL || csc == NULL || idCsc == NULL)) {
        fprintf(stderr, "demo: --samples needs --printer, --csc and --id-csc\n");
        return 2;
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
            fprintf(ini,
                    "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = %s\r\n"
                    "   VERIFICAR_CALCULOS_XML = 1\r\n"
                    "[NFCE]\r\n   WS_CONSULTA_QRCODE = https://nfce.exemplo.invalid/qrcode\r\n",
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
    int falhou = 0;
    if (impressora != NULL) {
        char modelo[KORAX_TAMANHO_SAIDA] = "";
        printf("VX693_ModeloImpressora(modelo) = %d (%s)\n", EXPORT(VX693_ModeloImpressora)(modelo), modelo);
        printf("VX693_iImprimirTexto(receipt, 0) = %d\n", EXPORT(VX693_iImprimirTexto)(kRecibo, 0));
        if (amostras != NULL)
            falhou = ImprimirDocumentosFiscais(amostras, csc, idCsc);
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
    return falhou;
}
