/* libkorax.so: the exported functions.
 *
 * Every function but VX693_vx693DLL and SetType returns an int code:
 * 1 success, 0 refused or failed, or one of the VX693_ERRO_ codes below.
 * Calls are serialised by the library and may come from any thread. Texts
 * are zero-terminated; output buffers are supplied by the host and must hold
 * KORAX_TAMANHO_SAIDA bytes. */
#ifndef KORAX_KORAX_H
#define KORAX_KORAX_H

#ifdef __cplusplus
extern "C" {
#endif

/* The calling convention of the exports: the platform's C convention. */
#define KORAX_CHAMADA

#define VX693_ERRO_PARAMETRO_INVALIDO (-99)
#define VX693_ERRO_FALHA_ABERTURA_ARQUIVO (-8)
#define VX693_ERRO_GENERICO (-27)

/* Bytes, terminator included, that the library writes at most into an
 * output buffer. */
#define KORAX_TAMANHO_SAIDA 64

int KORAX_CHAMADA VX693_eBuscarPortaVelocidade(void);
int KORAX_CHAMADA VX693_fecharPorta(void);
int KORAX_CHAMADA VX693_iAcionarGaveta(void);
int KORAX_CHAMADA VX693_iConfigurarGuilhotina(int a, int b);
int KORAX_CHAMADA VX693_iImprimirArquivo(const char* caminho);
int KORAX_CHAMADA VX693_iImprimirBMP(const char* caminho);
int KORAX_CHAMADA VX693_iImprimirImagem(const char* caminho);
int KORAX_CHAMADA VX693_iImprimirTexto(const char* texto, int tamanho);
int KORAX_CHAMADA VX693_iImprimirXML(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                     int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                     unsigned char reservado);
int KORAX_CHAMADA VX693_iImprimirXMLString(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                           int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                           unsigned char reservado);
int KORAX_CHAMADA VX693_rConsultaStatusImpressora(int tipo, int formato, char* saida);
int KORAX_CHAMADA VX693_rStatusGaveta(char* saida);
int KORAX_CHAMADA VX693_rStatusGuilhotina(void);
int KORAX_CHAMADA VX693_regCodePageAutomatico(const char* valor);
int KORAX_CHAMADA VX693_regEnterFinal(const char* valor);
int KORAX_CHAMADA VX693_regLinhasGuilhotina(const char* valor);
int KORAX_CHAMADA VX693_regModoGaveta(char* valor);
int KORAX_CHAMADA VX693_regPortaComunicacao(char* valor);
int KORAX_CHAMADA VX693_regTabulacao(const char* valor);
int KORAX_CHAMADA VX693_regVelocidade(const char* valor);
int KORAX_CHAMADA VX693_iCarregarBMPMemoria(const char* caminho, int modo);
int KORAX_CHAMADA VX693_iImprimirBMPMemoria(void);
int KORAX_CHAMADA VX693_iImprimeCheque(const char* a, const char* b, const char* c, const char* d, const char* e,
                                       const char* f);
int KORAX_CHAMADA VX693_Consulta_UltimaImpressao(void);
int KORAX_CHAMADA VX693_iImprimirXML_NFCe(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                          int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                          unsigned char reservado, const char* valorPago);
int KORAX_CHAMADA VX693_ModeloImpressora(char* saida);
int KORAX_CHAMADA VX693_Ler_CMC7(char* saida);
int KORAX_CHAMADA VX693_Autenticar_Doc(const char* texto);
int KORAX_CHAMADA VX693_ConsultaNumeroSerie(char* saida);
int KORAX_CHAMADA VX693_setSize_Qrcode(int tamanho);
int KORAX_CHAMADA VX693_iImprimeQRCode_TextoDireita(const char* dadosQR, const char* texto);
void KORAX_CHAMADA VX693_vx693DLL(void);
int KORAX_CHAMADA VX693_Criar_NovoDispositivo(void);
int KORAX_CHAMADA VX693_setIP_Porta(const char* enderecoPorta);
int KORAX_CHAMADA VX693_Set_Dispositivo(int indice);
int KORAX_CHAMADA VX693_Set_DispositivoPorNome(const char* nome);
void KORAX_CHAMADA SetType(void);

#ifdef __cplusplus
}
#endif

#endif
