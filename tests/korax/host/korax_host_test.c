/* A host program of libkorax.so: loads the library with dlopen in a fresh
 * temporary folder (the library's current directory), calls exports, unloads
 * it and checks the return codes and "log.txt".
 *
 *   korax_host_test banners LIBRARY   session banners at the default log level
 *   korax_host_test records LIBRARY   call records (library with the test hook)
 *   korax_host_test cut LIBRARY       a grown log is cut back when loading */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korax/korax.h"

/* Count of failed checks, shared by every test; main runs one test per process, so it starts at
   zero and the test returns it as its result. */
static int falhas = 0;

/* Reports the failing place and message on stderr and counts it, without stopping the test, so
   every later check still runs; the do-while makes it a single statement, so it can stand under an
   unbraced if, as in the record loop below. */
#define VERIFICAR(condicao, ...)                                   \
    do {                                                           \
        if (!(condicao)) {                                         \
            fprintf(stderr, "%s:%d: ", __FILE__, __LINE__);        \
            fprintf(stderr, __VA_ARGS__);                          \
            fputc('\n', stderr);                                   \
            ++falhas;                                              \
        }                                                          \
    } while (0)

/* "dd-mm-yyyy  hh:mm:ss.mmm" */
enum { TamanhoHorario = 24 };

/* Handle of the loaded library, set by Carregar and used by Simbolo and Descarregar; one library
   is loaded at a time. */
static void* biblioteca;

/* A missing export ends the run with 2, the code main uses for a failed setup, apart from the 1 of
   failed checks. */
static void* Simbolo(const char* nome)
{
    void* simbolo = dlsym(biblioteca, nome);
    if (simbolo == NULL) {
        fprintf(stderr, "missing export %s\n", nome);
        exit(2);
    }
    return simbolo;
}

/* Casts the symbol to a pointer to the function declared in korax.h, so each call is checked
   against that prototype; a name the header does not declare will not compile, which is why the
   test hook is cast by hand in TesteRegistros. */
#define EXPORT(nome) ((__typeof__(&nome))Simbolo(#nome))

/* Holds the 22-character mkdtemp template and its terminator. */
static char pasta[64];

/* mkdtemp rewrites the X's in place, so the template is copied afresh on each call; the chdir
   makes the new folder the library's current directory, where log.txt is read from afterwards. */
static void EntrarPastaTemporaria(void)
{
    strcpy(pasta, "/tmp/korax_host_XXXXXX");
    if (mkdtemp(pasta) == NULL || chdir(pasta) != 0) {
        perror("temporary folder");
        exit(2);
    }
    /* Serial ports "COMn" are looked for here only, where there are none. */
    setenv("KORAX_COM_DIR", pasta, 1);
}

/* Leaves the folder first so the process does not stand in the directory being removed. */
static void SairPastaTemporaria(void)
{
    if (chdir("/") != 0)
        perror("chdir");
    char comando[128];
    snprintf(comando, sizeof comando, "rm -rf '%s'", pasta);
    if (system(comando) != 0)
        fprintf(stderr, "could not remove %s\n", pasta);
}

static void Carregar(const char* caminho)
{
    /* RTLD_NOW resolves every symbol at dlopen, so an unresolved one fails here rather than at its
       first call; RTLD_LOCAL keeps the library's symbols out of the global namespace. */
    biblioteca = dlopen(caminho, RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        exit(2);
    }
}

static void Descarregar(void)
{
    /* The tests read log.txt only after this call, expecting the closing record to be written by
       then. */
    VERIFICAR(dlclose(biblioteca) == 0, "dlclose: %s", dlerror());
}

/* Reads the whole file into a buffer the caller frees, or returns NULL when it cannot be opened;
   an empty file gives an empty string. */
static char* LerArquivo(const char* caminho, size_t* tamanho)
{
    FILE* arquivo = fopen(caminho, "rb");
    if (arquivo == NULL)
        return NULL;
    char* conteudo = NULL;
    size_t usado = 0, capacidade = 0;
    for (;;) {
        /* Grows whenever fewer than 4096 bytes are free: capacity goes 0, 4096, 12288, 28672, so
           each read asks for at least 4096; the extra byte keeps room for the terminator. */
        if (capacidade - usado < 4096) {
            capacidade = capacidade * 2 + 4096;
            conteudo = realloc(conteudo, capacidade + 1);
        }
        size_t lidos = fread(conteudo + usado, 1, capacidade - usado, arquivo);
        usado += lidos;
        /* fread returns 0 at end of file, which ends the loop. */
        if (lidos == 0)
            break;
    }
    fclose(arquivo);
    /* The terminator lets strtok, strstr and strcmp work on the contents; the size is also handed
       back for the length checks. */
    conteudo[usado] = '\0';
    if (tamanho != NULL)
        *tamanho = usado;
    return conteudo;
}

/* The pointer form of the call records. */
static void FormaPonteiro(char* saida, const void* ponteiro)
{
    /* Above 32 bits the address prints as two 8-digit hex halves, else as two 4-digit halves: NULL
       gives "0000:0000h", the form the expected records use for a null pointer. */
    uintptr_t valor = (uintptr_t)ponteiro;
    if ((uint64_t)valor > 0xFFFFFFFFu)
        sprintf(saida, "%08llX:%08llXh", (unsigned long long)((uint64_t)valor >> 32),
                (unsigned long long)(valor & 0xFFFFFFFFu));
    else
        sprintf(saida, "%04X:%04Xh", (unsigned)(valor >> 16), (unsigned)(valor & 0xFFFF));
}

/* The records of the log, each without its timestamp: the text from the
 * blank after the timestamp up to its line feed. Separator lines and the
 * tab-indented free text stay out. */
static int Registros(char* log, char** registros, int maximo)
{
    /* strtok writes terminators into log and the entries point into it, so log must outlive them;
       runs of line feeds count as one, so the empty line before the closing record yields no
       entry. */
    int quantos = 0;
    for (char* linha = strtok(log, "\n"); linha != NULL && quantos < maximo; linha = strtok(NULL, "\n")) {
        if (linha[0] == '\t' || strcmp(linha, "_____") == 0 || strlen(linha) <= TamanhoHorario)
            continue;
        /* Skipping 24 characters keeps the blank that follows the timestamp, which every expected
           record starts with. */
        registros[quantos++] = linha + TamanhoHorario;
    }
    return quantos;
}

/* ---- banners at the default settings (no CONVERSOR.ini: LOG 0) ------- */

static int TesteBanners(const char* caminho)
{
    EntrarPastaTemporaria();
    Carregar(caminho);
    /* At log level 0 the call records are not written. */
    VERIFICAR(EXPORT(VX693_fecharPorta)() == 1, "VX693_fecharPorta");
    VERIFICAR(EXPORT(VX693_regTabulacao)(NULL) == VX693_ERRO_PARAMETRO_INVALIDO, "VX693_regTabulacao(NULL)");
    Descarregar();

    char programa[1024];
    /* readlink adds no terminator, hence the size minus one; on failure it returns -1, the name
       becomes empty, strrchr finds no slash and the comparison is skipped. */
    ssize_t tamanho = readlink("/proc/self/exe", programa, sizeof programa - 1);
    programa[tamanho > 0 ? tamanho : 0] = '\0';
    /* The slash splits the executable's path: the text before it, ended at the slash below, is the
       expected working folder, and the text after it is the application name. */
    char* barra = strrchr(programa, '/');

    size_t bytes = 0;
    char* log = LerArquivo("log.txt", &bytes);
    VERIFICAR(log != NULL, "no log.txt in the current folder");
    if (log != NULL && barra != NULL) {
        char esperado[4096];
        char horario[TamanhoHorario + 1];
        /* The opening timestamp is taken from the log itself, after the 6 bytes of "_____\n",
           since the test cannot know when it was written; the closing record repeats it. */
        memcpy(horario, log + 6, TamanhoHorario);
        horario[TamanhoHorario] = '\0';
        *barra = '\0';
        /* The closing record's own timestamp is written here as 24 blanks via "%*s" with an empty
           argument, matching the blanked copy below. */
        snprintf(esperado, sizeof esperado,
                 "_____\n%s *Exce\xE7\xE3o   Iniciou de sess\xC3\xA3o: KORAX, vers\xC3\xA3o: 03.00.11 \n"
                 "\tAplica\xC3\xA7\xC3\xA3o: '%s'\n"
                 "\tPasta de trabalho: %s/\n"
                 "\tM\xC3\xA9todo de comunica\xC3\xA7\xC3\xA3o configurado: SERIAL\n"
                 "\tN\xC3\xADvel de log: 0 (Desligado)\n"
                 "\t\n"
                 "\n"
                 "%*s *Exce\xE7\xE3o   Encerrou a se\xC3\xA7\xC3\xA3o iniciada em: %s \n",
                 horario, barra + 1, programa, TamanhoHorario, "", horario);
        /* The closing record's own timestamp differs: compare around it. */
        const char* fechamento = strstr(log, "\n\n");
        VERIFICAR(fechamento != NULL, "no empty line before the closing record:\n%s", log);
        if (fechamento != NULL) {
            /* The closing record begins 2 bytes after the blank line: if "\n\n" is at offset 300,
               bytes 302 to 325 are blanked. */
            size_t inicio = (size_t)(fechamento - log) + 2;
            char* copia = strdup(log);
            memset(copia + inicio, ' ', TamanhoHorario);
            char* esperadoCopia = strdup(esperado);
            VERIFICAR(strcmp(copia, esperadoCopia) == 0, "log.txt is\n%s\nexpected\n%s", log, esperado);
            free(copia);
            free(esperadoCopia);
        }
    }
    free(log);
    SairPastaTemporaria();
    return falhas;
}

/* ---- call records ----------------------------------------------------- */

typedef struct {
    const char* nome;
    int codigo;          /* expected return code */
    const char* registro; /* expected record, without its timestamp */
} Esperado;

static int TesteRegistros(const char* caminho)
{
    EntrarPastaTemporaria();
    Carregar(caminho);
    ((void (*)(int))Simbolo("korax_teste_DefinirLog"))(3); /* logger level 5 */

    char buffer[KORAX_TAMANHO_SAIDA];
    char ponteiro[32];
    /* Formatted once from the buffer's address, the same text the library records for that
       argument in r1 to r4. */
    FormaPonteiro(ponteiro, buffer);
    char linha[512];
    const char* trinta = "123456789012345678901234567890";
    const char* quarenta = "1234567890123456789012345678901234567890";

    /* Each entry pairs a return code with the record expected for it, in call order; the array
       holds 40 and n must stay within it when calls are added. */
    struct {
        int obtido;
        Esperado esperado;
    } casos[40];
    int n = 0;
/* The call runs at once, so the entry order is the order of the records in the log. */
#define CASO(chamada, codigo, registro) \
    do {                                \
        casos[n].obtido = (chamada);    \
        casos[n].esperado = (Esperado){#chamada, (codigo), (registro)}; \
        ++n;                            \
    } while (0)
    /* A record that the library writes on its own (a connection). */
#define REGISTRO(registro)              \
    do {                                \
        casos[n].obtido = 0;            \
        casos[n].esperado = (Esperado){"record " #registro, 0, (registro)}; \
        ++n;                            \
    } while (0)

    /* Before any device was created, no network device is chosen. */
    CASO(EXPORT(VX693_setIP_Porta)("10.0.0.1"), 0,
         " *Erro      VX693_setIP_Porta(\"10.0.0.1\"). Nenhum dispositivo de rede foi previamente selecionado! "
         "Retorno = 0 (FALSE). ");
    CASO(EXPORT(VX693_fecharPorta)(), 1, "  Rastro    VX693_fecharPorta(). Retorno = 1 (TRUE). ");
    CASO(EXPORT(VX693_rStatusGuilhotina)(), 1, "  Rastro    VX693_rStatusGuilhotina(). Retorno = 1. ");
    CASO(EXPORT(VX693_rConsultaStatusImpressora)(1, 0, NULL), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_rConsultaStatusImpressora(1, 0, 0000:0000h). Parametro 3: Ponteiro nulo! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    /* casos keeps the pointer, not a copy, so each expected text needs its own buffer until the
       comparison after unloading. */
    static char r1[512], r2[512], r3[512];
    snprintf(r1, sizeof r1,
             " *Erro      VX693_rConsultaStatusImpressora(9, 0, %s). Parametro 1: O valor informado 9 "
             "est\xC3\xA1 fora da faixa v\xC3\xA1lida (1 a 8). Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ",
             ponteiro);
    CASO(EXPORT(VX693_rConsultaStatusImpressora)(9, 0, buffer), VX693_ERRO_PARAMETRO_INVALIDO, r1);
    snprintf(r2, sizeof r2,
             " *Erro      VX693_rConsultaStatusImpressora(1, 2, %s). Parametro 2: O valor informado 2 "
             "est\xC3\xA1 fora da faixa v\xC3\xA1lida (0 a 1). Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ",
             ponteiro);
    CASO(EXPORT(VX693_rConsultaStatusImpressora)(1, 2, buffer), VX693_ERRO_PARAMETRO_INVALIDO, r2);
    /* Accepted checks reach the printer: detection finds none (no port
     * opens in this folder) and keeps the VX693 of the last resort, which
     * does not answer: no state is given that no printer said. */
    snprintf(r3, sizeof r3,
             " *Falha     VX693_rConsultaStatusImpressora(7, 49, %s). Falha na atualiza\xC3\xA7\xC3\xA3o do estado em "
             "tempo - real! Retorno = 0 (FALSE). ",
             ponteiro);
    /* The character '1' is recorded as its code, 49. */
    CASO(EXPORT(VX693_rConsultaStatusImpressora)(7, '1', buffer), 0, r3);
    /* Written by the library after the call's own record, so it follows it in the array. */
    REGISTRO(" *Falha     Nenhuma impressora foi detectada! ");
    CASO(EXPORT(VX693_regCodePageAutomatico)("x"), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_regCodePageAutomatico(\"x\"). Parametro 1: O valor informado 'x' est\xC3\xA1 fora da "
         "faixa v\xC3\xA1lida ('0' a '1'). Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_regCodePageAutomatico)(NULL), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_regCodePageAutomatico(0000:0000h). Parametro 1: Ponteiro nulo! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_regEnterFinal)("1x"), 1, "  Rastro    VX693_regEnterFinal(\"1x\"). Retorno = 1 (TRUE). ");
    /* A text that the settings file cannot hold is refused. */
    CASO(EXPORT(VX693_regTabulacao)("\t"), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_regTabulacao(\"\\t\"). Parametro 1: Texto com caracteres n\xC3\xA3o aceitos! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_regTabulacao)("    "), 1, "  Rastro    VX693_regTabulacao(\"    \"). Retorno = 1 (TRUE). ");
    /* The 30-character text is recorded as its first 22 characters and "<+8>" for the 8 left out:
       22 + 8 = 30. */
    CASO(EXPORT(VX693_iImprimirTexto)(trinta, 0), 0,
         " *Falha     VX693_iImprimirTexto(\"1234567890123456789012\"<+8>, 0). Impressora off-line! "
         "Retorno = 0 (FALSE). ");
    CASO(EXPORT(VX693_iImprimirTexto)(NULL, 5), 0,
         " *Erro      VX693_iImprimirTexto(0000:0000h, 5). Parametro 1: Ponteiro nulo! Retorno = 0 (FALSE). ");
    CASO(EXPORT(VX693_iImprimirArquivo)(NULL), 0,
         " *Erro      VX693_iImprimirArquivo(0000:0000h). Parametro 1: Ponteiro nulo! Retorno = 0 (FALSE). ");
    CASO(EXPORT(VX693_iImprimirBMP)(NULL), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iImprimirBMP(0000:0000h). Parametro 1: Ponteiro nulo! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_iCarregarBMPMemoria)("", 0), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iCarregarBMPMemoria(\"\", 0). Parametro 1: Informado campo vazio! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_iCarregarBMPMemoria)("a.bmp", 2), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iCarregarBMPMemoria(\"a.bmp\", 2). Parametro 2: O valor informado 2 est\xC3\xA1 fora "
         "da faixa v\xC3\xA1lida (0 a 1). Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_ConsultaNumeroSerie)(NULL), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_ConsultaNumeroSerie(0000:0000h). Parametro 1: Ponteiro nulo! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_iImprimeQRCode_TextoDireita)("abc", NULL), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iImprimeQRCode_TextoDireita(\"abc\", 0000:0000h). Parametro 2: Ponteiro nulo! "
         "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    /* Recorded as not implemented, yet the call answers 1. */
    CASO(EXPORT(VX693_iImprimeCheque)("a", "b", "c", "d", "e", "f"), 1,
         "  Rastro    VX693_iImprimeCheque(\"a\", \"b\", \"c\", \"d\", \"e\", \"f\"). Fun\xC3\xA7\xC3\xA3o n\xC3\xA3o "
         "implementada! Retorno = 1 (TRUE). ");
    CASO(EXPORT(VX693_iConfigurarGuilhotina)(3, -4), 0,
         "  Rastro    VX693_iConfigurarGuilhotina(3, -4). Retorno = 0 (FALSE). ");
    /* At logger level 5 the text is written whole. */
    static char r4[512];
    snprintf(r4, sizeof r4, "  Rastro    VX693_regLinhasGuilhotina(\"%s\"). Retorno = 0 (FALSE). ", quarenta);
    CASO(EXPORT(VX693_regLinhasGuilhotina)(quarenta), 0, r4);
    /* The security texts never reach the log; the record names the parameter
     * refused, not another one that is null. */
    CASO(EXPORT(VX693_iImprimirXML)("", "123", "2026", 0, "abc", NULL, 1, 255), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iImprimirXML(\"\", \"123\", \"2026\", 0, \"######\", 0000:0000h, 1, 255). "
         "Parametro 1: Informado campo vazio! Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_iImprimirXMLString)(NULL, NULL, NULL, 2, "a", "b", 0, 0), VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iImprimirXMLString(0000:0000h, 0000:0000h, 0000:0000h, 2, \"######\", \"######\", 0, "
         "0). Parametro 1: Ponteiro nulo! Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    CASO(EXPORT(VX693_iImprimirXML_NFCe)("", NULL, NULL, 0, NULL, "b", 0, 7, "10,50"),
         VX693_ERRO_PARAMETRO_INVALIDO,
         " *Erro      VX693_iImprimirXML_NFCe(\"\", 0000:0000h, 0000:0000h, 0, 0000:0000h, \"######\", 0, 7, "
         "\"10,50\"). Parametro 1: Informado campo vazio! Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    /* Each new device answers the count so far: 1, then 2. */
    CASO(EXPORT(VX693_Criar_NovoDispositivo)(), 1, "  Rastro    VX693_Criar_NovoDispositivo(). Retorno = 1. ");
    CASO(EXPORT(VX693_Criar_NovoDispositivo)(), 2, "  Rastro    VX693_Criar_NovoDispositivo(). Retorno = 2. ");
    /* Now allowed; nothing listens on port 1, so the silent printer is
     * discarded and the local one stays current. */
    CASO(EXPORT(VX693_setIP_Porta)("127.0.0.1:1"), 0,
         "  Rastro    VX693_setIP_Porta(\"127.0.0.1:1\"). Retorno = 0 (FALSE). ");
    /* 111 is the connection-refused error number; this record follows the call's own. */
    REGISTRO("  Depurar   Falha na abertura do socket TCP/IP: 127.0.0.1:1 (erro: 111). Erro 111, Conex\xC3\xA3o recusada. ");
    CASO(EXPORT(VX693_Set_Dispositivo)(3), 0,
         " *Falha     VX693_Set_Dispositivo(3). Indice inv\xC3\xA1lido. Retorno = 0 (FALSE). ");
    CASO(EXPORT(VX693_Set_DispositivoPorNome)(NULL), 0,
         " *Erro      VX693_Set_DispositivoPorNome(0000:0000h). Parametro 1: Ponteiro nulo! Retorno = 0 (FALSE). ");
    CASO(EXPORT(VX693_Set_DispositivoPorNome)("caixa"), 0,
         "  Rastro    VX693_Set_DispositivoPorNome(\"caixa\"). Retorno = 0 (FALSE). ");
    /* Neither locks nor logs. */
    EXPORT(VX693_vx693DLL)();
    EXPORT(SetType)();
    /* The byte 0xE9 and the line feed appear escaped in the record. */
    CASO(EXPORT(VX693_Autenticar_Doc)("\xE9\n"), 1,
         "  Rastro    VX693_Autenticar_Doc(\"\\xe9\\n\"). Retorno = 1 (TRUE). ");
#undef CASO
    /* Unloaded first so that the closing record is in the log before it is read. */
    Descarregar();

    char* log = LerArquivo("log.txt", NULL);
    VERIFICAR(log != NULL, "no log.txt");
    if (log == NULL)
        return falhas;
    char* registros[128];
    /* 128 entries leave ample room for the 35 calls and records plus the two banners. */
    int quantos = Registros(log, registros, 128);
    /* The banner, one record per call, the closing record. */
    VERIFICAR(quantos == n + 2, "%d records for %d calls", quantos, n);
    for (int i = 0; i < n; ++i) {
        VERIFICAR(casos[i].obtido == casos[i].esperado.codigo, "%s returned %d, expected %d", casos[i].esperado.nome,
                  casos[i].obtido, casos[i].esperado.codigo);
        /* When the count is off, the guard keeps the index within the records found, so the
           entries that have a record are still compared. */
        if (i + 1 < quantos)
            VERIFICAR(strcmp(registros[i + 1], casos[i].esperado.registro) == 0, "%s recorded\n[%s]\nexpected\n[%s]",
                      casos[i].esperado.nome, registros[i + 1], casos[i].esperado.registro);
    }
    (void)linha;
    free(log);
    SairPastaTemporaria();
    return falhas;
}

/* ---- cut-back at load -------------------------------------------------- */

static int TesteCorte(const char* caminho)
{
    EntrarPastaTemporaria();
    FILE* arquivo = fopen("log.txt", "wb");
    /* Writes a log larger than the cut keeps, before the library is loaded. */
    for (int i = 0; i < 30000; ++i)
        fprintf(arquivo, "linha antiga %05d\n", i); /* 19 bytes each: 570000 bytes */
    fclose(arquivo);
    Carregar(caminho);
    Descarregar();
    size_t tamanho = 0;
    char* log = LerArquivo("log.txt", &tamanho);
    VERIFICAR(log != NULL, "no log.txt");
    if (log != NULL) {
        /* The last 212992 bytes from the next line break on, then the banners. */
        const size_t mantido = 212992 / 19 * 19;
        char primeira[32];
        /* 30000 - 11210 = 18790: the log must start at "linha antiga 18790". */
        snprintf(primeira, sizeof primeira, "linha antiga %05d\n", 30000 - (int)(mantido / 19));
        VERIFICAR(strncmp(log, primeira, strlen(primeira)) == 0, "cut log starts with %.20s", log);
        VERIFICAR(strstr(log, "Iniciou de sess") != NULL && strstr(log, "Encerrou a se") != NULL,
                  "banners missing after the cut");
        /* The kept part plus both banners must fit within 1024 bytes more. */
        VERIFICAR(tamanho < 212992 + 1024, "cut log holds %zu bytes", tamanho);
        struct stat estado;
        /* stat failing means no "log.txt.tmp" is left in the folder. */
        VERIFICAR(stat("log.txt.tmp", &estado) != 0, "the temporary file was left behind");
    }
    free(log);
    SairPastaTemporaria();
    return falhas;
}

/* Exit codes: 0 when every check passed, 1 when any failed, 2 for bad arguments or a failed setup. */
int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s banners|records|cut LIBRARY\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "banners") == 0)
        return TesteBanners(argv[2]) != 0;
    if (strcmp(argv[1], "records") == 0)
        return TesteRegistros(argv[2]) != 0;
    if (strcmp(argv[1], "cut") == 0)
        return TesteCorte(argv[2]) != 0;
    fprintf(stderr, "unknown test %s\n", argv[1]);
    return 2;
}
