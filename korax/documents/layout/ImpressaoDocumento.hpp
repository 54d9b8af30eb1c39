// Palvo::DocumentoFiscal::ImpressaoDocumento: the base of the fiscal
// printouts. It lays records out line by line on a Driver through a column
// region (left edge, width, optional height limit), a cursor counting the
// dots used on the current line, a greedy word wrap, a field printer and the
// blocks every printout shares. Widths are dots; texts are Latin-1.
//
// A printout is created for one print call, printed once by Imprimir and
// destroyed through its own class (the destructor is not virtual).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/layout/ModeloDocumento.hpp"
#include "korax/documents/layout/ParametrosImpressao.hpp"
#include "korax/documents/layout/TabelaItens.hpp"
#include "korax/documents/model/DadosVenda.hpp"
#include "korax/documents/model/Participantes.hpp"
#include "korax/printer/image/RasterImage.hpp"

class DadoFormatado;

namespace Palvo::Printer {
class Driver;
}

namespace Palvo::DocumentoFiscal {

// Flags of ImprimirCampo.
namespace Campo {
inline constexpr int kFinalizar = 0x01;       // end the line afterwards
inline constexpr int kOmitirVazio = 0x02;     // nothing for a blank value
inline constexpr int kDireitaSePendente = 0x04;  // fits after text: right edge
inline constexpr int kValorNovaLinha = 0x08;  // value on a new line when it does not fit
inline constexpr int kDireita = 0x10;         // right edge, then end the line
inline constexpr int kValorNovaLinhaSeCabe = 0x20;  // as 0x08 when not wider than the region
}  // namespace Campo

// The command-set text of the printers whose line ends are made with
// absolute positions and whose gaps are blank rasters.
inline constexpr const char* kConjuntoComandosTalma = "Palvo Talma";

class ImpressaoDocumento : public ModeloDocumento, public ParametrosImpressao {
public:
    using Acao = std::function<void()>;

    ImpressaoDocumento(const ModeloDocumento& modelo, const ParametrosImpressao& parametros);
    ImpressaoDocumento(const ImpressaoDocumento&) = delete;
    ImpressaoDocumento& operator=(const ImpressaoDocumento&) = delete;
    // Not virtual: each printout is destroyed through its own class.
    ~ImpressaoDocumento();

    // --- Virtual operations, in their order -----------------------------
    virtual void Imprimir() = 0;
    virtual void ImprimirTexto(const std::string& texto);
    virtual void RestaurarModos();
    virtual void ImprimirEndereco(const Endereco& endereco);
    [[nodiscard]] virtual Printer::RasterImage CarregarLogotipo(const ParametrosImpressao& parametros);
    virtual void ImprimirEmitente(const Emitente& emitente);
    virtual void ImprimirCabecalho(const Emitente& emitente, const ParametrosImpressao& parametros);
    virtual void ImprimirConsumidor(const Destinatario& consumidor);
    virtual void ImprimirLinha(unsigned de, unsigned ate);
    virtual void ImprimirSeparador();
    // The key as CODE128: code set C for its pairs of digits, set B where
    // letters stand (Code128Values), in one symbol, or split into two on a
    // paper narrower than 512 dots (the printer squeezes a key of digits to
    // the paper where its 554 dots do not fit); a key with letters into as
    // many as it needs for each to fit at its own module width, up to four.
    // ConteudoNaoImpresso, before the bar code prints, when the key holds a
    // character no code set holds or fits in no split.
    virtual void ImprimirCodigoBarras(const std::string& chave);
    virtual void ImprimirChaveAcesso(const std::string& chave);
    virtual void ImprimirSeparadorValor();
    virtual void ImprimirTroco(A2 valor);
    virtual void ImprimirTotal();
    [[nodiscard]] virtual TabelaItens ImprimirItens(const DadosVenda& venda);
    virtual void ImprimirTabela(const DadosVenda& venda);
    [[nodiscard]] virtual int LarguraUtil();
    virtual void IniciarColunaInteira();
    virtual void AjustarInicioColuna(unsigned x);
    [[nodiscard]] virtual bool CaracterQuebra(char c);
    virtual void ImprimirQuebrandoLinhas(const std::string& texto);
    virtual void FinalizarLinha();
    [[nodiscard]] virtual A2 ValorItem(int posicao);
    [[nodiscard]] virtual A2 ValorTotal();
    [[nodiscard]] virtual A2 ValorTotalItens();
    virtual void FinalizarLinhaPendente();
    virtual void AbrirRegiaoColuna(unsigned x, unsigned alturaInicial, unsigned largura,
                                   unsigned limite, Acao aoEncher);

    // --- Field printer and lines ----------------------------------------
    void ImprimirCampo(const std::string& valor, int flags, const std::string& separador,
                       const std::string& rotulo);
    void ImprimirCampoFormatado(const DadoFormatado& valor, int flags,
                                const std::string& separador, const std::string& rotulo);
    void ImprimirCampoTexto(const std::string& texto, int flags, const std::string& separador,
                            const std::string& rotulo);
    void ImprimirRotuloValor(const std::string& rotulo, const std::string& valor);
    void ImprimirValorDireita(const std::string& valor);
    void VerificarFimRegiao();
    void AvancarSeparacao();
    // The gap after a block: half a line with modeloPadrao 1, the end of a
    // pending line with 0.
    void AvancarMeiaLinha();
    // The same gap, followed by an empty line on a Talma printer.
    void AvancarLinhaVazia();
    [[nodiscard]] std::string ConverterQuebrasLinha(std::string texto) const;
    // A logo at the left of the lines the content prints, without page mode.
    void ImprimirImagemComTexto(const Printer::RasterImage& imagem, const Acao& conteudo,
                                int flags);
    void ImprimirFaixaLogotipo(unsigned& linha, const Printer::RasterImage& imagem, int flags,
                               unsigned reservado);

    // --- State, read by tests and by the printouts ---------------------
    int modeloPadrao = 1;
    Acao aoFinalizarLinha;
    unsigned xColuna = 0;
    unsigned larguraColuna = 0;
    unsigned limiteAltura = 0;
    unsigned cursorLinha = 0;
    unsigned alturaUsada = 0;
    bool regiaoSuspensa = false;
    Acao aoEncherRegiao;

protected:
    // The printer's code page and font before a printout, given back at its end.
    struct EstadoAnterior {
        int paginaCodigo;
        int fonte;
    };

    [[nodiscard]] Printer::Driver& Impressora() const { return *impressora; }
    // The start every printout shares: ISO 8859-1, the document's modes,
    // then the header with the issuer.
    [[nodiscard]] EstadoAnterior IniciarImpressao(const Emitente& emitente);
    // The end it shares: the partial cut unless kSemCorte, then the code
    // page and font the printer had before.
    void ConcluirImpressao(const EstadoAnterior& anterior);
    // Character width of the document font.
    [[nodiscard]] int LarguraCaractere() const;
    // The logo the header prints and whether it goes above the issuer's
    // block (centred) rather than beside it: none when no file is set; a
    // logo with no room beside the text goes above it; one that cannot be
    // read, or is narrower than 2 mm, throws ConteudoNaoImpresso.
    // VerificarLogotipo throws the same before anything prints.
    struct Logotipo {
        Printer::RasterImage imagem;
        bool centralizado;
    };
    [[nodiscard]] Logotipo LogotipoDoCabecalho(const ParametrosImpressao& parametros);
    void VerificarLogotipo(const ParametrosImpressao& parametros);
    // The symbols ImprimirCodigoBarras prints for the key, each checked to
    // print (the printer's own check, with the bar code's settings applied
    // to it); its throws. A printout calls it before it prints anything.
    [[nodiscard]] std::vector<std::string> SimbolosCodigoBarras(const std::string& chave);
    [[nodiscard]] unsigned AlturaCodigoBarras() const;  // 6 mm
    // A single symbol on a Talma printer is drawn by the software generator.
    [[nodiscard]] bool CodigoBarrasNoGerador(std::size_t simbolos) const;
    // The sum of the items' values as the item table prints them
    // (ValorItem); checked.
    [[nodiscard]] A2 SomaValoresItens(const DadosVenda& venda);
    // The word wrap drops the trailing blanks of what it prints; where a
    // text goes on after them on the same line (a field's value after its
    // label, the next piece of a text between tags), they are printed as
    // blanks while the line is pending, as many as fit on it; a line with
    // no room left ends before the next text goes on.
    void ManterBrancosFinais(const std::string& texto);
};

}  // namespace Palvo::DocumentoFiscal
