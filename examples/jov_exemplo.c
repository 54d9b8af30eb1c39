/* A host of libjov.so: writes the three PAF-ECF report files of a branch
 * and a period into a folder, as a point-of-sale program does.
 *
 *   jov_exemplo FOLDER BRANCH REGISTER FIRST-DAY LAST-DAY
 *   jov_exemplo /var/lib/paf/ 0001 001 01/03/2026 09/03/2026
 *
 * writes FOLDER/vendas.txt (the sales of FIRST-DAY's month by customer tax
 * number), FOLDER/registro.txt (the registration report of the register)
 * and FOLDER/requisicoes.txt (the external requisitions of the period).
 * The library reads its registry, key files and database when it is loaded
 * (docs/jov.md); why a file was not written is on standard error, in lines
 * "jov: Erro: ...". Exits 0 when all three were written.
 *
 * Build against an installed prefix:
 *   cc jov_exemplo.c $(pkg-config --cflags --libs jov) -o jov_exemplo */
#include <jov/jov.h>

#include <stdio.h>
#include <string.h>

#define NOME_PAF "Exemplo PAF-ECF"
#define VERSAO_PAF "1.0"

int main(int argc, char** argv)
{
    const char *pasta, *filial, *caixa, *inicio, *fim;
    char mes[8];
    int falhas = 0;

    if (argc != 6 || strlen(argv[4]) != 10) {
        fprintf(stderr, "usage: %s FOLDER BRANCH REGISTER dd/mm/yyyy dd/mm/yyyy\n", argv[0]);
        return 2;
    }
    pasta = argv[1]; /* with its trailing "/": the library joins it to the file name as it is */
    filial = argv[2];
    caixa = argv[3];
    inicio = argv[4];
    fim = argv[5];
    memcpy(mes, inicio + 3, 7); /* "mm/yyyy" of the first day */
    mes[7] = '\0';

    /* One at a time: the exports share one database connection. */
    if (VendasCPFCNPJ(filial, "T", mes, NOME_PAF, VERSAO_PAF, pasta, "vendas.txt") != 0) {
        fprintf(stderr, "VendasCPFCNPJ: not written\n");
        ++falhas;
    }
    if (RegistroPaf(filial, caixa, inicio, fim, pasta, "registro.txt") != 0) {
        fprintf(stderr, "RegistroPaf: not written\n");
        ++falhas;
    }
    /* -1 too when the period has no requisition: no file is then written. */
    if (RequisicaoExterna(filial, inicio, fim, NOME_PAF, VERSAO_PAF, pasta, "requisicoes.txt") != 0) {
        fprintf(stderr, "RequisicaoExterna: not written\n");
        ++falhas;
    }
    if (falhas == 0)
        printf("written: %svendas.txt %sregistro.txt %srequisicoes.txt\n", pasta, pasta, pasta);
    return falhas == 0 ? 0 : 1;
}
