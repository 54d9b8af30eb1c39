/*
 * Stores texts from a host or a device into the parameter set, maps LOG to a logger level, builds
 * the log and settings paths, and declares every key of CONVERSOR.ini in one walk. PercorrerChaves
 * binds the object itself as the parameter set and a static default-built copy as the defaults,
 * then declares the keys section by section. The Chave*SecaoAtual calls go to whichever section
 * SelecionarSecao last chose, so their order matters. Two values are derived during the walk
 * rather than read: a profile's logo falls back to PATH_LOGO_XML, and perfilAtivo is copied from
 * one profile chosen by LARGURA_BOBINA.
 */
#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"

#include "korax/base/Texto.hpp"
#include "korax/settings/IniFormato.hpp"

namespace PALVO_KORAX {

// The check comes before the assignment, so a refused text leaves p.tabulacao as it was; "\t", for
// instance, holds control byte 0x09 and gives false.
[[nodiscard]] bool DefinirTabulacao(ParametrosDoArquivoInicializacao& p, std::string_view texto) {
  if (!Misc::ArquivoINI::TextoAceitavel(texto)) return false;
  p.tabulacao = std::string(texto);
  return true;
}

// Never refuses: both texts are always stored once cleaned, so a model "A[1]" is kept as "A1",
// while "A]1[" keeps its brackets because no '[' comes before a ']'.
void GuardarImpressoraDetectada(ParametrosDoArquivoInicializacao& p, std::string_view modelo,
                                std::string_view porta) {
  p.modelo = Misc::ArquivoINI::LimparTexto(modelo);
  p.porta = Misc::ArquivoINI::LimparTexto(porta);
}

// kNiveis is indexed only after the range test: 2 gives kNiveis[2] = 4, while 4 or -1 give 0
// without touching the array.
[[nodiscard]] int NivelRegistrador(int nivelLog) {
  constexpr int kNiveis[] = {0, 3, 4, 5};
  return (nivelLog >= 0 && nivelLog <= 3) ? kNiveis[nivelLog] : 0;
}

// The "/" is always inserted, so a folder that already ends in one gets a doubled slash for the
// replacement to collapse: "./" gives ".//log.txt", then "./log.txt".
[[nodiscard]] std::string CaminhoArquivoLog(const std::string& pastaLog) {
  std::string caminho = pastaLog + "/" + "log.txt";
  (void)Misc::SubstituirTodos(caminho, "//", "/", 0, 0, Misc::kSemLimite);  // result dropped: a count, not a failure
  return caminho;
}

// No separator is added, so pastaTrabalho must end with one and must not be null: "./" gives
// "./CONVERSOR.ini", but "/dados" would give "/dadosCONVERSOR.ini".
[[nodiscard]] std::string CaminhoConfiguracao(const char* pastaTrabalho) {
  return std::string(pastaTrabalho) + "CONVERSOR.ini";
}

}  // namespace PALVO_KORAX

namespace Misc::ArquivoINI {
namespace {

using PALVO_KORAX::ParametrosDoArquivoInicializacao;
using PALVO_KORAX::PerfilBobina;

// The defaults every key declares: the parameter set as built.
[[nodiscard]] const ParametrosDoArquivoInicializacao& Padrao() {
  // Built once, on the first call, from the member initializers alone, so each key's default is
  // the field's starting value, whatever a load later puts in the live set.
  static const ParametrosDoArquivoInicializacao padrao;
  return padrao;
}

// Bounds go to ChaveInteiro by address; a key without a range passes nullptr for both, as
// VELOCIDADE and TIMEOUT do.
struct Faixa {
  int minimo;
  int maximo;
};

// Limits of the int keys.
constexpr Faixa kLog{0, 3};
constexpr Faixa kLarguraBobina{56, 120};
constexpr Faixa kTamanhoQRCode{1, 16};
constexpr Faixa kAlturaCabecalho{1, 60};
constexpr Faixa kEspacamentoXml{1, 6};
constexpr Faixa kFonte56mm{8, 11};
constexpr Faixa kFonte80mm{8, 12};
constexpr Faixa kColunasCabecalho{26, 72};
constexpr Faixa kTamanhoLogomarca{0, 100};
constexpr Faixa kBrilhoLogomarca{0, 15};
constexpr Faixa kLarguraMinimaDescricao{0, 80};
constexpr int kVelocidades[] = {9600, 19200, 38400, 57600, 115200};

// LARGURA_BOBINA below this selects the 56 mm profile.
constexpr int kLarguraPerfil80mm = 57;

// Index i names the section of impressorasRede[i].
const char* const kSecoesRede[PALVO_KORAX::kImpressorasRede] = {
    "IMPRESSORA_REDE_1", "IMPRESSORA_REDE_2", "IMPRESSORA_REDE_3", "IMPRESSORA_REDE_4",
    "IMPRESSORA_REDE_5", "IMPRESSORA_REDE_6", "IMPRESSORA_REDE_7", "IMPRESSORA_REDE_8",
};

}  // namespace

template <>
void INIFile<ParametrosDoArquivoInicializacao>::PercorrerChaves() {
  // d mirrors p field by field, so each key receives its live field and its default from the same
  // path.
  ParametrosDoArquivoInicializacao& p = *this;
  const ParametrosDoArquivoInicializacao& d = Padrao();
  DefinirSensivelCaixa(false);

  const std::string sistema = "SISTEMA";
  ChaveInteiro(sistema, "LOG", &p.log, &d.log, &kLog.minimo, &kLog.maximo, true);
  ChaveTexto(sistema, "PASTA_LOG", &p.pastaLog, &d.pastaLog, true);

  const std::string vx = "VX693";
  ChaveTexto(vx, "PORTA", &p.porta, &d.porta, true);
  ChaveInteiro(vx, "VELOCIDADE", &p.velocidade, &d.velocidade, nullptr, nullptr, true,
               kVelocidades);
  // The last argument is taken from p.modelo as it stands when the walk runs: empty gives false,
  // any stored model gives true.
  ChaveTexto(vx, "MODELO", &p.modelo, &d.modelo, !p.modelo.empty());
  ChaveLogico(vx, "SALVAR_INI", &p.salvarIni, &d.salvarIni);
  ChaveInteiro(vx, "LARGURA_BOBINA", &p.larguraBobina, &d.larguraBobina, &kLarguraBobina.minimo,
               &kLarguraBobina.maximo, true);
  ChaveLogico(vx, "QUEBRA_LINHA_AUTOMATICA", &p.quebraLinhaAutomatica, &d.quebraLinhaAutomatica);
  ChaveLogico(vx, "MOSTRAR_EAN", &p.mostrarEan, &d.mostrarEan);
  ChaveConjuntoCaracteres(vx, &p.conjuntoCaracteres, &d.conjuntoCaracteres);
  ChaveMetodoComunicacao(vx, &p.metodoComunicacao, &d.metodoComunicacao);
  ChaveLogico(vx, "CODEPAGE_AUTOMATICO", &p.codePageAutomatico, &d.codePageAutomatico);
  ChaveLogico(vx, "ENTERAUTOMATICO", &p.enterAutomatico, &d.enterAutomatico);
  ChaveLogico(vx, "ENTERALINHAMENTO", &p.enterAlinhamento, &d.enterAlinhamento);
  ChaveTexto(vx, "TABULACAO", &p.tabulacao, &d.tabulacao, true);
  ChaveInteiro(vx, "TAMANHO_QRCODE", &p.tamanhoQRCode, &d.tamanhoQRCode, &kTamanhoQRCode.minimo,
               &kTamanhoQRCode.maximo, true);
  ChaveTexto(vx, "IP_E_PORTA", &p.ipEPorta, &d.ipEPorta, true);
  ChaveInteiro(vx, "ALTURA_CABECALHO", &p.alturaCabecalho, &d.alturaCabecalho,
               &kAlturaCabecalho.minimo, &kAlturaCabecalho.maximo, true);
  ChaveTexto(vx, "CABECALHO", &p.cabecalho, &d.cabecalho, true);
  // PATH_LOGO_XML has to be declared before the profiles, because temLogoXml, set by this call,
  // decides both the profile keys' last argument and the fallback below.
  bool temLogoXml = false;
  ChaveTexto(vx, "PATH_LOGO_XML", &p.caminhoLogoXml, &d.caminhoLogoXml, false, &temLogoXml);
  ChaveLogico(vx, "GUILHOTINA_PDF", &p.guilhotinaPdf, &d.guilhotinaPdf);
  ChaveLogico(vx, "GUILHOTINA_CUPOM", &p.guilhotinaCupom, &d.guilhotinaCupom);
  ChaveLogico(vx, "VERIFICAR_CALCULOS_XML", &p.verificarCalculosXml, &d.verificarCalculosXml);
  ChaveLogico(vx, "RECONHECER_PIPE_COMO_NOVA_LINHA", &p.reconhecerPipeComoNovaLinha,
              &d.reconhecerPipeComoNovaLinha);
  ChaveInteiro(vx, "TIMEOUT", &p.timeout, &d.timeout, nullptr, nullptr, true);
  ChaveInteiro(vx, "ESPACAMENTO_XML", &p.espacamentoXml, &d.espacamentoXml,
               &kEspacamentoXml.minimo, &kEspacamentoXml.maximo, true);
  ChaveTexto(vx, "SIMBOLO_MOEDA", &p.simboloMoeda, &d.simboloMoeda, true);
  ChaveTexto(vx, "MOEDA_SINGULAR", &p.moedaSingular, &d.moedaSingular, true);
  ChaveTexto(vx, "MOEDA_PLURAL", &p.moedaPlural, &d.moedaPlural, true);

  // The two profiles. A profile section without its own logo takes
  // PATH_LOGO_XML's; while PATH_LOGO_XML is there, the profile key is not
  // added to the file.
  auto perfil = [&](const std::string& secao, PerfilBobina& f, const PerfilBobina& pd,
                    const Faixa& fonte) {
    ChaveInteiro(secao, "FONTE_PADRAO", &f.fontePadrao, &pd.fontePadrao, &fonte.minimo,
                 &fonte.maximo, true);
    ChaveInteiro(secao, "COLUNAS_TEXTO_CABECALHO", &f.colunasTextoCabecalho,
                 &pd.colunasTextoCabecalho, &kColunasCabecalho.minimo,
                 &kColunasCabecalho.maximo, true);
    ChaveLogico(secao, "CENTRALIZAR_TEXTO_CABECALHO", &f.centralizarTextoCabecalho,
                &pd.centralizarTextoCabecalho);
    bool temLogo = false;
    ChaveTexto(secao, "ARQUIVO_IMAGEM_LOGOMARCA", &f.arquivoImagemLogomarca,
               &pd.arquivoImagemLogomarca, !temLogoXml, &temLogo);
    // This runs after the profile key's own call. A profile without ARQUIVO_IMAGEM_LOGOMARCA
    // therefore takes PATH_LOGO_XML's text over whatever that call left, and with neither key the
    // field keeps that call's result.
    if (!temLogo && temLogoXml) f.arquivoImagemLogomarca = p.caminhoLogoXml;
    ChaveInteiro(secao, "TAMANHO_LOGOMARCA", &f.tamanhoLogomarca, &pd.tamanhoLogomarca,
                 &kTamanhoLogomarca.minimo, &kTamanhoLogomarca.maximo, true);
    ChaveLogico(secao, "CENTRALIZAR_LOGOMARCA", &f.centralizarLogomarca,
                &pd.centralizarLogomarca);
    ChaveInteiro(secao, "AJUSTE_BRILHO_LOGOMARCA", &f.ajusteBrilhoLogomarca,
                 &pd.ajusteBrilhoLogomarca, &kBrilhoLogomarca.minimo, &kBrilhoLogomarca.maximo,
                 true);
  };
  // Both sections get the same keys, but with different font limits (8 to 11 here, 8 to 12 for 80
  // mm) and with defaults from the matching default profile.
  perfil("BOBINA_56MM", p.bobina56mm, d.bobina56mm, kFonte56mm);
  perfil("BOBINA_80MM", p.bobina80mm, d.bobina80mm, kFonte80mm);

  // result dropped: whether [NFCE] is there; its keys are declared, and the
  // section written, either way.
  (void)SelecionarSecao("NFCE");
  // Each SecaoAtual call lands in [NFCE] only because of the selection above. Moved past the SAT
  // selection, it would go under [SAT], where names such as FORCAR_QUEBRA_LINHA also exist.
  ChaveTextoSecaoAtual("WS_CONSULTA_QRCODE", &p.nfce.wsConsultaQRCode, &d.nfce.wsConsultaQRCode,
                       true);
  ChaveTextoSecaoAtual("URL_CONSULTA", &p.nfce.urlConsulta, &d.nfce.urlConsulta, true);
  ChaveLogicoSecaoAtual("INFO_DETALHE_VENDA", &p.nfce.infoDetalheVenda, &d.nfce.infoDetalheVenda);
  ChaveLogicoSecaoAtual("MSG_APROVEITAMENTO_ICMS", &p.nfce.msgAproveitamentoIcms,
                        &d.nfce.msgAproveitamentoIcms);
  ChaveLogicoSecaoAtual("LEIAUTE_PADRAO", &p.nfce.leiautePadrao, &d.nfce.leiautePadrao);
  ChaveLogicoSecaoAtual("FORCAR_QUEBRA_LINHA", &p.nfce.forcarQuebraLinha,
                        &d.nfce.forcarQuebraLinha);
  ChaveLogicoSecaoAtual("TRUNCAR_DESCRICAO", &p.nfce.truncarDescricao, &d.nfce.truncarDescricao);
  ChaveInteiroSecaoAtual("LARGURA_MINIMA_DESCRICAO", &p.nfce.larguraMinimaDescricao,
                         &d.nfce.larguraMinimaDescricao, &kLarguraMinimaDescricao.minimo,
                         &kLarguraMinimaDescricao.maximo);

  // result dropped: whether [SAT] is there; its keys are declared, and the
  // section written, either way.
  (void)SelecionarSecao("SAT");
  // From here to the profile choice the keys go to [SAT]; the names it shares with [NFCE] fill the
  // sat fields, not the nfce ones.
  ChaveLogicoSecaoAtual("VALOR_TRIBUTOS", &p.sat.valorTributos, &d.sat.valorTributos);
  ChaveLogicoSecaoAtual("FORCAR_QUEBRA_LINHA", &p.sat.forcarQuebraLinha,
                        &d.sat.forcarQuebraLinha);
  ChaveLogicoSecaoAtual("TRUNCAR_DESCRICAO", &p.sat.truncarDescricao, &d.sat.truncarDescricao);
  ChaveInteiroSecaoAtual("LARGURA_MINIMA_DESCRICAO", &p.sat.larguraMinimaDescricao,
                         &d.sat.larguraMinimaDescricao, &kLarguraMinimaDescricao.minimo,
                         &kLarguraMinimaDescricao.maximo);
  ChaveTextoSecaoAtual("APLICATIVO_CONSULTA", &p.sat.aplicativoConsulta,
                       &d.sat.aplicativoConsulta, true);
  ChaveLogicoSecaoAtual("INFO_DETALHE_VENDA", &p.sat.infoDetalheVenda, &d.sat.infoDetalheVenda);

  // This must follow both profiles and LARGURA_BOBINA. It copies a profile: 56 picks bobina56mm,
  // while 57 or 80 pick bobina80mm, and later edits to either profile reach perfilAtivo only on
  // the next walk.
  p.perfilAtivo = p.larguraBobina < kLarguraPerfil80mm ? p.bobina56mm : p.bobina80mm;

  // Entry 1 is always declared (and so created); entries 2 to 8 only when
  // their section exists.
  for (int i = 0; i < PALVO_KORAX::kImpressorasRede; ++i) {
    // SelecionarSecao is called for every index before i > 0 is tested. A skipped entry keeps
    // whatever p already holds, which at construction is the PORTA "6001" from
    // ImpressorasRedePadrao.
    if (!SelecionarSecao(kSecoesRede[i]) && i > 0) continue;
    DispositivoRede& e = p.impressorasRede[i];
    const DispositivoRede& ed = d.impressorasRede[i];
    ChaveTextoSecaoAtual("NOME", &e.nome, &ed.nome, true);
    ChaveTextoSecaoAtual("ENDERECO_IP", &e.enderecoIp, &ed.enderecoIp, true);
    ChaveTextoSecaoAtual("PORTA", &e.porta, &ed.porta, true);
    ChaveTextoSecaoAtual("MACHINE_ADDRESS", &e.machineAddress, &ed.machineAddress, false);
  }
}

}  // namespace Misc::ArquivoINI
