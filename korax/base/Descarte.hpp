// What a print left off the paper, and the record a call keeps of it.
//
// A success code means that everything asked for reached the paper. So a
// place that skips, cuts or refuses content never does so on its own: it
// says what and why through RegistroDescartes::Registrar, with one of the
// places below, and the export's frame turns what the call recorded into a
// failure with the message the place names. A place without a row here has
// no way to drop content, so a new one is added here, with its text, first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Misc {

// Every place of the print paths that may leave content off the paper.
enum class Descarte : std::uint8_t {
    // The markup and the print services.
    ConteudoMarcacaoRecusado,
    MarcacaoSemFechamento,
    ImagemMarcacaoIlegivel,
    CabecalhoDentroDoCabecalho,
    CodigoBarrasMaisLargoQueOPapel,
    CodigoBarrasDigitosImpares,
    QRCodeAlemDaCapacidade,
    PDF417AlemDaCapacidade,
    PDF417MaisLargoQueOPapel,
    RepeticaoSemLargura,
    PaginaPDFIlegivel,
    // The fiscal documents' layout.
    TextoMaisLargoQueAColuna,
    // The driver base and its Esc/POS commands.
    TextoFormatadoCortado,
    ImagemCortadaNaLargura,
    ReguaMaisGrossaQueOQuadro,
    CodigoBarrasNaoEnviado,
    QRCodeNaoEnviado,
    ImagemNaoEnviada,
    PulsoGavetaNaoEnviado,
    // The software printer (engine).
    CaractereAlemDaLinha,
    LinhaSemEspaco,
    ImagemMaisLargaQueOPapel,
    ImagemAlemDaBorda,
    ImagemSemEspaco,
    AvancoSemEspaco,
    GraficoColunasRecusado,
    ImagemGuardadaRecusada,
    ImagemGuardadaAusente,
    ComandoQRRecusado,
    CodigoBarrasRecusado,
    CodigoBarrasSemEspaco,
    TextoCodigoBarrasOmitido,
    LinhasNaoEnviadasNaTrocaDeLargura,
};

inline constexpr std::size_t QuantidadeDescartes = static_cast<std::size_t>(Descarte::LinhasNaoEnviadasNaTrocaDeLargura) + 1;

// What was not printed, and why: the text the failure message gives the
// place (UTF-8).
[[nodiscard]] std::string_view TextoDescarte(Descarte local);

// The drops of one call, in the order their places first dropped, each with
// how often it dropped and the detail of its first drop.
class RegistroDescartes {
public:
    struct Item {
        Descarte local;
        std::size_t vezes;
        std::string detalhe;
    };

    void Registrar(Descarte local, std::string_view detalhe = {});
    void Limpar() { itens.clear(); }
    [[nodiscard]] bool Vazio() const { return itens.empty(); }
    [[nodiscard]] const std::vector<Item>& Itens() const { return itens; }
    [[nodiscard]] std::size_t Vezes(Descarte local) const;

    // "Impressão incompleta: " and each place's text, its detail after a
    // colon (escaped as TextoEscapado does, since it may carry the caller's
    // bytes) and, when it dropped more than once, how often; joined by "; ",
    // ended by ".". Empty when nothing was dropped.
    [[nodiscard]] std::string Mensagem() const;

private:
    std::vector<Item> itens;
};

}  // namespace Misc
