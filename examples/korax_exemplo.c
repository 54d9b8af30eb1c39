/* A host of libkorax.so: prints a receipt on a network printer, as a
 * point-of-sale program does.
 *
 *   korax_exemplo ADDRESS:PORT
 *   korax_exemplo 192.168.0.20:9100
 *
 * chooses the printer at that address (a dotted IPv4 address), asks its
 * model and state, prints a receipt with a few tags of the markup
 * (docs/marcacao.md), a QR code and a cut, and waits until the printer has
 * taken all of it. The library keeps its log ("log.txt") and reads its
 * settings ("CONVERSOR.ini", none needed here) in the folder that was
 * current when it was loaded. Exits 0 when every call answered 1.
 *
 * Build against an installed prefix:
 *   cc korax_exemplo.c $(pkg-config --cflags --libs korax) -o korax_exemplo */
#include <korax/korax.h>

#include <stdio.h>

/* UTF-8, the default character set (CONJUNTO_CARACTERES) of printed texts. */
static const char* const recibo =
    "<ce><xl>CAFÉ EXEMPLO</xl></ce>"
    "<ce>Rua das Flores, 12 - São Paulo</ce>"
    "<ln></ln>"
    "2 x Pão de queijo          9,00\n"
    "1 x Café expresso          6,00\n"
    "<ln></ln>"
    "<b>TOTAL                  15,00</b>\n"
    "<ce><qrcode>https://exemplo.com.br/recibo/1</qrcode></ce>"
    "<sl>3</sl><gui></gui>";

/* Says which call failed and with which code. */
static int Verificar(const char* chamada, int codigo)
{
    if (codigo != 1)
        fprintf(stderr, "%s answered %d\n", chamada, codigo);
    return codigo == 1;
}

int main(int argc, char** argv)
{
    char saida[KORAX_TAMANHO_SAIDA]; /* every output buffer holds this much */
    int ok = 1;

    if (argc != 2) {
        fprintf(stderr, "usage: %s ADDRESS:PORT\n", argv[0]);
        return 2;
    }
    /* A device of the host's own list, given its address: the library
     * connects to it and makes it the current printer. */
    VX693_Criar_NovoDispositivo();
    if (!Verificar("VX693_setIP_Porta", VX693_setIP_Porta(argv[1])))
        return 1;

    ok &= Verificar("VX693_ModeloImpressora", VX693_ModeloImpressora(saida));
    printf("model: %s\n", saida);
    ok &= Verificar("VX693_rConsultaStatusImpressora", VX693_rConsultaStatusImpressora(1, 1, saida));
    printf("state: %s\n", saida);

    /* 0 "FALSE" here means the printer reports a fault: "log.txt" says
     * which from LOG 1 up. */
    ok &= Verificar("VX693_iImprimirTexto", VX693_iImprimirTexto(recibo, 0));
    /* Every call returns once the printer was sent what it printed (at most
     * 10 s); this one says whether all of it went and the printer is well. */
    ok &= Verificar("VX693_Consulta_UltimaImpressao", VX693_Consulta_UltimaImpressao());
    if (ok)
        printf("printed\n");
    return ok ? 0 : 1;
}
