/* A host program built against an installed korax: its header from
 * <korax/korax.h>, the library linked by name (pkg-config), no dlopen.
 * The same source is built as C and as C++, under every standard, with
 * warnings as errors: literals go to every text the library only reads.
 * Calls exports that need no printer and checks their codes. */
#include <stdio.h>

#include <korax/korax.h>

static int falhas = 0;

static void Esperar(const char* chamada, int codigo, int esperado)
{
    if (codigo != esperado) {
        fprintf(stderr, "%s returned %d, not %d\n", chamada, codigo, esperado);
        ++falhas;
    }
}

int main(void)
{
    char saida[KORAX_TAMANHO_SAIDA];
    Esperar("VX693_iImprimirBMP(NULL)", VX693_iImprimirBMP(NULL), VX693_ERRO_PARAMETRO_INVALIDO);
    Esperar("VX693_rConsultaStatusImpressora(9, 0, saida)", VX693_rConsultaStatusImpressora(9, 0, saida),
            VX693_ERRO_PARAMETRO_INVALIDO);
    Esperar("VX693_regLinhasGuilhotina(\"3\")", VX693_regLinhasGuilhotina("3"), 0);
    Esperar("VX693_regModoGaveta(\"0\")", VX693_regModoGaveta("0"), 1);
    Esperar("VX693_regPortaComunicacao(\"COM1\")", VX693_regPortaComunicacao("COM1"), 0);
    Esperar("VX693_regVelocidade(\"9600\")", VX693_regVelocidade("9600"), 0);
    Esperar("VX693_Ler_CMC7(\"\")", VX693_Ler_CMC7(""), 1);
    Esperar("VX693_Autenticar_Doc(\"x\")", VX693_Autenticar_Doc("x"), 1);
    Esperar("VX693_iImprimeCheque(...)", VX693_iImprimeCheque("1", "2", "3", "4", "5", "6"), 1);
    Esperar("VX693_iConfigurarGuilhotina(1, 5)", VX693_iConfigurarGuilhotina(1, 5), 0);
    Esperar("VX693_regEnterFinal(\"2\")", VX693_regEnterFinal("2"), VX693_ERRO_PARAMETRO_INVALIDO);
    Esperar("VX693_Criar_NovoDispositivo()", VX693_Criar_NovoDispositivo(), 1);
    Esperar("VX693_Set_Dispositivo(5)", VX693_Set_Dispositivo(5), 0);
    VX693_vx693DLL();
    SetType();
    if (falhas == 0)
        puts("installed korax answered");
    return falhas == 0 ? 0 : 1;
}
