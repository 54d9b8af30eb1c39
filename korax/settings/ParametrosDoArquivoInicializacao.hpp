#pragma once
// The parameter set that mirrors "CONVERSOR.ini", and its binding to the file.
//
// Every field starts at its key's default, so a session without a settings
// file runs on the defaults. The keys, their defaults, limits and file order
// are declared once, in PercorrerChaves (ParametrosDoArquivoInicializacao.cpp).

#include <array>
#include <string>
#include <string_view>

#include "korax/settings/ConfiguracaoPadrao.hpp"
#include "korax/settings/DispositivoRede.hpp"
#include "korax/settings/EnumeracoesConfiguracao.hpp"
#include "korax/settings/IniArquivo.hpp"

namespace PALVO_KORAX {

// [BOBINA_56MM] and [BOBINA_80MM]; the 56 mm defaults.
struct PerfilBobina {
  int fontePadrao = 9;                     // FONTE_PADRAO
  int colunasTextoCabecalho = 26;          // COLUNAS_TEXTO_CABECALHO
  bool centralizarLogomarca = false;       // CENTRALIZAR_LOGOMARCA
  bool centralizarTextoCabecalho = false;  // CENTRALIZAR_TEXTO_CABECALHO
  int tamanhoLogomarca = 100;              // TAMANHO_LOGOMARCA
  int ajusteBrilhoLogomarca = 7;           // AJUSTE_BRILHO_LOGOMARCA
  std::string arquivoImagemLogomarca;      // ARQUIVO_IMAGEM_LOGOMARCA
};

// [NFCE]
struct ParametrosNFCe {
  std::string wsConsultaQRCode;         // WS_CONSULTA_QRCODE
  std::string urlConsulta;              // URL_CONSULTA
  bool infoDetalheVenda = false;        // INFO_DETALHE_VENDA
  bool msgAproveitamentoIcms = true;    // MSG_APROVEITAMENTO_ICMS
  bool leiautePadrao = false;           // LEIAUTE_PADRAO
  bool forcarQuebraLinha = false;       // FORCAR_QUEBRA_LINHA
  bool truncarDescricao = false;        // TRUNCAR_DESCRICAO
  int larguraMinimaDescricao = 20;      // LARGURA_MINIMA_DESCRICAO
};

// [SAT]
struct ParametrosSAT {
  bool valorTributos = true;            // VALOR_TRIBUTOS
  bool forcarQuebraLinha = true;        // FORCAR_QUEBRA_LINHA
  bool truncarDescricao = false;        // TRUNCAR_DESCRICAO
  int larguraMinimaDescricao = 20;      // LARGURA_MINIMA_DESCRICAO
  std::string aplicativoConsulta;       // APLICATIVO_CONSULTA
  bool infoDetalheVenda = false;        // INFO_DETALHE_VENDA
};

inline constexpr int kImpressorasRede = 8;

struct ParametrosDoArquivoInicializacao {
  // A copy of [BOBINA_56MM] when LARGURA_BOBINA is below 57, else of
  // [BOBINA_80MM]; refreshed by every load and save.
  PerfilBobina perfilAtivo = PerfilBobina80mm();

  // [SISTEMA]
  int log = 0;                                                // LOG, 0 to 3
  std::string pastaLog = kConfiguracaoPadrao.pastaTrabalho;  // PASTA_LOG
  // [VX693]
  std::string porta;                                          // PORTA
  int velocidade = 115200;                                    // VELOCIDADE
  bool salvarIni = true;                                      // SALVAR_INI
  bool codePageAutomatico = true;                             // CODEPAGE_AUTOMATICO
  bool enterAutomatico = true;                                // ENTERAUTOMATICO
  bool enterAlinhamento = true;                               // ENTERALINHAMENTO
  std::string tabulacao;                                      // TABULACAO
  MetodoComunicacao metodoComunicacao = MetodoComunicacao::SERIAL;
  ConjuntoCaracteres conjuntoCaracteres =
      static_cast<ConjuntoCaracteres>(kConfiguracaoPadrao.conjuntoCaracteresPadrao);
  int tamanhoQRCode = 3;                                      // TAMANHO_QRCODE
  std::string ipEPorta;                                       // IP_E_PORTA
  int alturaCabecalho = 4;                                    // ALTURA_CABECALHO
  std::string cabecalho;                                      // CABECALHO
  bool guilhotinaPdf = false;                                 // GUILHOTINA_PDF
  bool guilhotinaCupom = true;                                // GUILHOTINA_CUPOM
  bool verificarCalculosXml = false;                          // VERIFICAR_CALCULOS_XML
  bool quebraLinhaAutomatica = true;                          // QUEBRA_LINHA_AUTOMATICA
  bool mostrarEan = false;                                    // MOSTRAR_EAN
  bool reconhecerPipeComoNovaLinha = true;                    // RECONHECER_PIPE_COMO_NOVA_LINHA
  int timeout = 30000;                                        // TIMEOUT
  int espacamentoXml = 4;                                     // ESPACAMENTO_XML
  int larguraBobina = 80;                                     // LARGURA_BOBINA, mm
  std::string simboloMoeda = "R$";                            // SIMBOLO_MOEDA
  std::string moedaSingular = "REAL";                         // MOEDA_SINGULAR
  std::string moedaPlural = "REAIS";                          // MOEDA_PLURAL
  std::string modelo;                                         // MODELO
  // PATH_LOGO_XML: the logo of a profile whose section has no
  // ARQUIVO_IMAGEM_LOGOMARCA; kept as read, so a save writes it back as it was.
  std::string caminhoLogoXml;

  ParametrosNFCe nfce;
  ParametrosSAT sat;
  std::array<DispositivoRede, kImpressorasRede> impressorasRede = ImpressorasRedePadrao();
  PerfilBobina bobina56mm;
  PerfilBobina bobina80mm = PerfilBobina80mm();

  [[nodiscard]] static PerfilBobina PerfilBobina80mm() {
    PerfilBobina p;
    p.fontePadrao = kConfiguracaoPadrao.fontePadrao80mm;
    p.colunasTextoCabecalho = 40;
    return p;
  }
  [[nodiscard]] static std::array<DispositivoRede, kImpressorasRede> ImpressorasRedePadrao() {
    std::array<DispositivoRede, kImpressorasRede> entradas;
    for (auto& e : entradas) e.porta = "6001";
    return entradas;
  }
};

// Texts from outside that the settings store. A host's text that could plant
// keys or sections (a control byte, a '[' before a ']') is refused: false, and
// the setting is unchanged; the export reports the parameter error. A
// device's texts are stored without those bytes.
[[nodiscard]] bool DefinirTabulacao(ParametrosDoArquivoInicializacao& p, std::string_view texto);
void GuardarImpressoraDetectada(ParametrosDoArquivoInicializacao& p, std::string_view modelo,
                                std::string_view porta);

// The logger level for a LOG value: 0, 1, 2, 3 give 0, 3, 4, 5 (off, Falha,
// Rastro, Depurar); any other value gives 0.
[[nodiscard]] int NivelRegistrador(int nivelLog);

// PASTA_LOG + "/" + "log.txt", every "//" then replaced by "/".
[[nodiscard]] std::string CaminhoArquivoLog(const std::string& pastaLog);

// "CONVERSOR.ini" in the folder (pastaTrabalho, "./").
[[nodiscard]] std::string CaminhoConfiguracao(const char* pastaTrabalho = kConfiguracaoPadrao.pastaTrabalho);

}  // namespace PALVO_KORAX

namespace Misc::ArquivoINI {

// The declaration of every key of "CONVERSOR.ini".
template <>
void INIFile<PALVO_KORAX::ParametrosDoArquivoInicializacao>::PercorrerChaves();

}  // namespace Misc::ArquivoINI

namespace PALVO_KORAX {

using ArquivoConfiguracao = Misc::ArquivoINI::INIFile<ParametrosDoArquivoInicializacao>;

}  // namespace PALVO_KORAX
