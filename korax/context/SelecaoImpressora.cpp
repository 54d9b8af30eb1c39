// Switching printers, network printers and devices, the connection record
// and the real-time status cache.


#include "korax/base/Texto.hpp"
#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"

namespace PALVO_KORAX {

namespace {

// The status cache answers for this long without asking the printer.
constexpr std::int64_t ValidadeEstadoMs = 100;
// Port of a network device whose PORTA is empty.
constexpr const char* PortaRedePadrao = "6001";
// Driver::GetPortType.
constexpr int PortaSerial = 1;
constexpr int PortaRede = 2;
// The code page sent for UTF8 texts, which print with ISO 8859-1.
constexpr int PaginaUtf8 = 25;
constexpr int MaiorPaginaDireta = 255;
// FONTE_PADRAO counts from the first of the library's fonts.
constexpr int BaseFontePadrao = 8;

}  // namespace

void ContextoBiblioteca::TornarAtual(Palvo::Printer::Driver* impressora)
{
    impressoraAtual = impressora;
    if (impressoraAtual != nullptr)
        impressoraAtual->SetDropLog(&descartes);
    estadoGuardado = Palvo::Printer::Status{};
    momentoEstadoMs = 0;
}

void ContextoBiblioteca::AplicarAjustesIniciais()
{
    impressoraAtual->SelectFont(configuracao.perfilAtivo.fontePadrao - BaseFontePadrao);
    const int pagina = static_cast<int>(configuracao.conjuntoCaracteres);
    // Every character set the settings take names a page of the models'
    // tables.
    if (configuracao.conjuntoCaracteres == ConjuntoCaracteres::UTF8)
        (void)impressoraAtual->SetCodePage(PaginaUtf8);  // result dropped: every model has the page
    else if (pagina >= 0 && pagina <= MaiorPaginaDireta)
        (void)impressoraAtual->SetCodePage(pagina);  // result dropped: every model has the page
}

void ContextoBiblioteca::AtivarImpressora(Palvo::Printer::Driver* impressora)
{
    if (impressora == nullptr)
        return;
    if (impressora != impressoraAtual) {
        if (impressoraAtual != nullptr) {
            // Rows it has not sent by then stay held, and go once it is
            // current again or at the session's end.
            (void)impressoraAtual->WaitUntilPrinted(esperaImpressaoMs);  // result dropped: rows left are held
            impressoraAtual->Deactivate();
        }
        TornarAtual(impressora);
        impressoraAtual->Activate();
    }
    // Whether it answered shows in its model name, which the callers read.
    if (impressoraAtual->modelName.empty())
        (void)impressoraAtual->Identify();  // result dropped: read from modelName
    RegistrarConexao();
    impressoraAtual->ResumePort();
}

bool ContextoBiblioteca::ConectarImpressoraRede(const std::string& endereco, const std::string& porta)
{
    CriarTickThread();
    std::unique_ptr<Palvo::Printer::Driver> impressora =
        fabrica->CriarRede(ThreadRaster(), Palvo::Printer::EnderecoRede{endereco, porta});
    if (impressora == nullptr)
        return false;
    impressora->SetDumpFolder(pastaSessao);
    if (impressora->modelName.empty() && impressoraAtual != nullptr) {
        // A new printer serves the raster thread from its construction on;
        // once it is gone, the current one is served again.
        ExcluirImpressora(impressora);
        impressoraAtual->Activate();
        return false;
    }
    impressorasRede.push_back(std::move(impressora));
    TornarAtual(impressorasRede.back().get());
    RegistrarConexao();
    AplicarAjustesIniciais();
    dispositivoAtual.enderecoIp = endereco;
    dispositivoAtual.porta = porta;
    return !impressoraAtual->modelName.empty();
}

bool ContextoBiblioteca::SelecionarDispositivoRede(DispositivoRede dispositivo)
{
    const std::string porta = dispositivo.porta.empty() ? PortaRedePadrao : dispositivo.porta;
    const std::string chave = dispositivo.enderecoIp + ":" + porta;
    for (const auto& impressora : impressorasRede) {
        if (impressora->GetPortDescription() == chave) {
            AtivarImpressora(impressora.get());
            return true;
        }
    }
    dispositivoAtual = dispositivo;
    return ConectarImpressoraRede(dispositivo.enderecoIp, porta);
}

const DispositivoRede* ContextoBiblioteca::ProcurarImpressoraRede(const char* texto) const
{
    if (texto == nullptr || *texto == '\0')
        return nullptr;
    for (const DispositivoRede& entrada : configuracao.impressorasRede) {
        if (entrada.enderecoIp == texto || Misc::IguaisSemCaixa(entrada.nome, texto) ||
            Misc::IguaisSemCaixa(entrada.machineAddress, texto))
            return &entrada;
    }
    return nullptr;
}

// The texts of the record come from the printer and the settings: each is
// escaped as the call records escape their parameters, so that no control
// byte reaches the log as it is.
void ContextoBiblioteca::RegistrarConexao()
{
    if (impressoraAtual == nullptr)
        return;
    const int tipoPorta = impressoraAtual->GetPortType();
    const std::string descricao = impressoraAtual->GetPortDescription();
    const std::string modelo = TextoEscapado(Misc::Aparar(impressoraAtual->modelName));
    if (modelo.empty()) {
        EntradaLog entrada = AbrirFalha(registrador);
        if (tipoPorta == PortaRede) {
            entrada.DefinirMensagem("Não encontrada a impressora de rede: '" + TextoEscapado(descricao) + "'");
        } else {
            std::string mensagem = "Nenhuma impressora foi detectada!";
            if (!configuracao.porta.empty() && !configuracao.modelo.empty())
                mensagem += " Foi ajustada a última configuração válida (" + TextoEscapado(configuracao.modelo) +
                            " em " + TextoEscapado(descricao) + ").";
            entrada.DefinirMensagem(mensagem);
        }
        return;
    }
    std::string mensagem;
    if (tipoPorta == PortaSerial) {
        mensagem = "Conectou impressora serial: " + modelo + " (Porta: " + TextoEscapado(descricao);
    } else if (tipoPorta == PortaRede) {
        const std::size_t separador = descricao.rfind(':');
        const std::string endereco = descricao.substr(0, separador);
        const std::string porta = separador == std::string::npos ? std::string() : descricao.substr(separador + 1);
        mensagem = "Conectou impressora de rede: " + modelo;
        const DispositivoRede* entrada = ProcurarImpressoraRede(endereco.c_str());
        if (entrada != nullptr && !entrada->nome.empty())
            mensagem += "/" + TextoEscapado(entrada->nome);
        mensagem += " (Endereço IP: " + TextoEscapado(endereco) + ", Porta: " + TextoEscapado(porta);
    }
    const std::string firmware = TextoEscapado(Misc::Aparar(impressoraAtual->firmwareVersion));
    if (!firmware.empty())
        mensagem += ", Versão Firmware: " + firmware;
    mensagem += ")";
    EntradaLog entrada = AbrirRastro(registrador);
    entrada.DefinirSeparador(true);
    entrada.DefinirMensagem(mensagem);
}

bool ContextoBiblioteca::EstadoTempoReal(Palvo::Printer::Status& saida)
{
    saida = estadoGuardado;
    // On the printer's clock, which its waits and time-outs run on too.
    const std::int64_t agora = ImpressoraAtual()->Time().Now();
    if (momentoEstadoMs != 0 && agora - momentoEstadoMs < ValidadeEstadoMs)
        return true;
    if (!ImpressoraAtual()->GetStatus(estadoGuardado))
        return false;
    saida = estadoGuardado;
    momentoEstadoMs = agora;
    return true;
}

}  // namespace PALVO_KORAX
