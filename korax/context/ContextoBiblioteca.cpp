#include "korax/context/ContextoBiblioteca.hpp"

#include <unistd.h>

#include <cstdio>

#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"
#include "korax/documents/layout/ModeloDocumento.hpp"

namespace PALVO_KORAX {

namespace {

// Longest host program path the banner reads.
constexpr std::size_t TamanhoCaminhoPrograma = 1024;

std::string CaminhoProgramaHospedeiro()
{
    char caminho[TamanhoCaminhoPrograma + 1];
    const ssize_t tamanho = readlink("/proc/self/exe", caminho, TamanhoCaminhoPrograma);
    if (tamanho <= 0)
        return {};
    return std::string(caminho, static_cast<std::size_t>(tamanho));
}

}  // namespace

ContextoBiblioteca::ContextoBiblioteca() : ContextoBiblioteca(CaminhoProgramaHospedeiro()) {}

ContextoBiblioteca::ContextoBiblioteca(std::string caminhoProgramaHospedeiro)
    : registrador(std::string(), NivelLog::Erro),
      configuracaoPadrao(kConfiguracaoPadrao),
      caminhoPrograma(std::move(caminhoProgramaHospedeiro))
{
    configuracao.DefinirAviso([this](const std::string& mensagem) { RegistrarAvisoConfiguracao(mensagem); });
    try {
        IniciarSessao();
    } catch (...) {
        // The library stays loadable; the logger reports nothing.
    }
}

ContextoBiblioteca::~ContextoBiblioteca()
{
    try {
        EncerrarImpressoras();
        registrador.EscreverDireto("\n");
        EscreverFinal(registrador, "Encerrou a seção iniciada em: " + inicioSessao);
        registrador.Descarregar();
        registrador.FecharArquivo();
    } catch (...) {
        // Unloading goes on whatever the log does.
    }
    RegistroGlobal = nullptr;
}

void ContextoBiblioteca::IniciarSessao()
{
    CarregarConfiguracao();
    registrador.DefinirCaminho(CaminhoArquivoLog(configuracao.pastaLog));
    registrador.AbrirArquivo();
    registrador.Rotacionar();
    AplicarConfiguracaoDocumentos();
    RegistrarInicioSessao();
    // After the banner, and like it whatever the level: what the start found
    // wrong with the settings file (a file too large to be read leaves the
    // level at its default, 0).
    sessaoRegistrada = true;
    for (const std::string& aviso : avisosConfiguracao) {
        registrador.Forcar();
        RegistrarAvisoConfiguracao(aviso);
    }
    avisosConfiguracao.clear();
}

void ContextoBiblioteca::CarregarConfiguracao()
{
    // A missing file leaves the settings as they are (the defaults at first)
    // and creates nothing.
    configuracao.DefinirCaminho(CaminhoConfiguracao(configuracaoPadrao.pastaTrabalho));
    configuracao.Carregar();
    registrador.DefinirNivel(NivelRegistrador(configuracao.log));
}

bool ContextoBiblioteca::SalvarConfiguracao()
{
    // Only when the file exists: the library never creates it.
    return configuracao.Salvar();
}

bool ContextoBiblioteca::SalvarAjuste(const ParametrosDoArquivoInicializacao& anterior)
{
    configuracao.Salvar();
    if (!configuracao.RecusadoPorTamanho())
        return true;
    static_cast<ParametrosDoArquivoInicializacao&>(configuracao) = anterior;
    return false;
}

void ContextoBiblioteca::RegistrarAvisoConfiguracao(const std::string& mensagem)
{
    if (!sessaoRegistrada) {
        avisosConfiguracao.push_back(mensagem);
        return;
    }
    EntradaLog aviso = AbrirFalha(registrador);
    aviso.DefinirMensagem(mensagem);
}

void ContextoBiblioteca::AplicarConfiguracaoDocumentos()
{
    tamanhoModuloQR = configuracao.tamanhoQRCode;
    // Empty settings leave the texts as they are.
    if (!configuracao.sat.aplicativoConsulta.empty())
        Palvo::DocumentoFiscal::NomeAplicativoConsulta() = configuracao.sat.aplicativoConsulta;
    if (!configuracao.nfce.urlConsulta.empty())
        Palvo::DocumentoFiscal::UrlConsultaNFCe() = configuracao.nfce.urlConsulta;
    if (!configuracao.nfce.wsConsultaQRCode.empty())
        Palvo::DocumentoFiscal::UrlQRCodeNFCe() = configuracao.nfce.wsConsultaQRCode;
}

void ContextoBiblioteca::RegistrarInicioSessao()
{
    RegistroGlobal = &registrador;
    EntradaLog entrada = AbrirExcecao(registrador);
    entrada.DefinirSeparador(true);
    char versao[16];
    std::snprintf(versao, sizeof versao, "%02d.%02d.%02d", VersaoMaior, VersaoMenor, VersaoRevisao);
    entrada.DefinirMensagem(std::string("Iniciou de sessão: KORAX, versão: ") + versao);
    std::ostream& texto = entrada.Texto();
    if (!caminhoPrograma.empty()) {
        const std::size_t barra = caminhoPrograma.find_last_of("\\/");
        texto << "Aplicação: '" << (barra == std::string::npos ? caminhoPrograma : caminhoPrograma.substr(barra + 1))
              << "'\n";
        if (barra != std::string::npos)
            texto << "Pasta de trabalho: " << caminhoPrograma.substr(0, barra + 1) << "\n";
    }
    texto << "Método de comunicação configurado: " << PalavraDe(configuracao.metodoComunicacao) << "\n";
    texto << "Nível de log: " << configuracao.log << " (" << registrador.NomeNivel() << ")\n\n";
    inicioSessao = entrada.Horario();
    registrador.Descarregar();
}

void ContextoBiblioteca::ExcluirImpressora(std::unique_ptr<Palvo::Printer::Driver>& impressora)
{
    // Deactivating takes the raster thread's mutex, so no tick still runs
    // on the printer's engine while its parts are destroyed.
    if (impressora == nullptr)
        return;
    impressora->Deactivate();
    impressora.reset();
}

void ContextoBiblioteca::EncerrarImpressoras()
{
    // The raster thread stops first: while the library is unloaded, objects
    // of the port layer may already be gone, and a tick must not reach them
    // through a printer that is still being deleted. Every export has waited
    // for its printer's output before returning, so nothing is left to send.
    // Then the network printers, front to back, then the detected one.
    if (threadRaster != nullptr)
        threadRaster->Stop();
    impressoraAtual = nullptr;
    impressoraLocal = nullptr;
    for (auto& impressora : impressorasRede)
        ExcluirImpressora(impressora);
    impressorasRede.clear();
    ExcluirImpressora(impressoraDetectada);
    threadRaster.reset();
}

}  // namespace PALVO_KORAX
