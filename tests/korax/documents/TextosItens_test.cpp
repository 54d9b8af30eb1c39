// The texts of an item on the printed paper: a tab, a line feed or a
// carriage return in any of them (as a character reference or raw) is a
// blank, so no text splits the item's cells or rows and the printout ends
// with its cut; a product code as long as the layout allows keeps a blank
// before the description wherever its line wraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/ImpressaoTeste.hpp"

namespace TextosItens_test {

using documentos_teste::Trocar;
using impressao_teste::Documento;
using Linhas = std::vector<std::string>;

std::vector<std::string> Palavras(const std::string& linha) {
    std::istringstream in(linha);
    std::vector<std::string> palavras;
    for (std::string p; in >> p;) palavras.push_back(p);
    return palavras;
}

// A line that ends with these words, blanks between them of any width.
bool TerminaCom(const Linhas& papel, const std::vector<std::string>& fim) {
    return std::any_of(papel.begin(), papel.end(), [&](const std::string& l) {
        const std::vector<std::string> p = Palavras(l);
        return p.size() >= fim.size() && std::equal(fim.rbegin(), fim.rend(), p.rbegin());
    });
}

bool Contem(const Linhas& papel, const std::string& trecho) {
    return std::any_of(papel.begin(), papel.end(),
                       [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
}

struct Base {
    Documento documento;
    std::string xml;
    std::string xProd, cProd, uCom;  // the item's elements as the fixture writes them
    std::vector<std::string> valores;  // quantity, unit, price, value as printed
};

TEST(TextosItens, BytesDeControleSaoBrancos) {
    const Base bases[] = {
        {Documento::NFCe, documentos_teste::Texto("danfe_nfce.xml"), "<xProd>Suco de uva</xProd>",
         "<cProd>7</cProd>", "<uCom>un</uCom>", {"2", "un", "5,50", "11,00"}},
        {Documento::CFe, documentos_teste::Texto("extrato_cfe_venda.xml"), "<xProd>P\xC3\xA3o franc\xC3\xAAs</xProd>",
         "<cProd>0001</cProd>", "<uCom>kg</uCom>", {"1,500", "kg", "10,00", "15,00"}},
    };
    const char* formas[] = {"&#9;", "\t", "&#10;", "\n", "&#13;", "\r\n", "&#13;&#10;&#9;", "&#x9;"};
    for (const Base& b : bases) {
        for (const char* forma : formas) {
            const std::string f = forma;
            const struct {
                const char* campo;
                std::string xml;
                std::vector<std::string> trechos;  // on the paper
                bool valores;                      // the value row as the base prints it
            } casos[] = {
                {"xProd", Trocar(b.xml, b.xProd, "<xProd>Refrigerante" + f + "Guaran\xC3\xA1 2 L</xProd>"),
                 {"Refrigerante", "Guaran\xE1 2 L"}, true},
                {"cProd", Trocar(b.xml, b.cProd, "<cProd>12" + f + "34</cProd>"), {"12", "34"}, true},
                {"uCom", Trocar(b.xml, b.uCom, "<uCom>U" + f + "N</uCom>"), {}, false},
                {"infAdProd", Trocar(b.xml, "</prod>", "</prod><infAdProd>Lote 123" + f + "Validade 12/2027</infAdProd>"),
                 {"Lote 123", "Validade 12/2027"}, true},
            };
            for (const auto& c : casos) {
                SCOPED_TRACE(std::string(b.documento == Documento::NFCe ? "NFC-e " : "CF-e ") + c.campo + " " +
                             ::testing::PrintToString(f));
                impressao_teste::Pedido pedido;
                pedido.documento = b.documento;
                pedido.xml = c.xml;
                pedido.opcoes = Palvo::DocumentoFiscal::Opcao::kVerificarCalculos |
                                Palvo::DocumentoFiscal::Opcao::kInfoAdicionalItem |
                                Palvo::DocumentoFiscal::Opcao::kDetalheItem;
                impressao_teste::Impressao r;
                ASSERT_NO_THROW(r = impressao_teste::Imprimir(pedido));
                EXPECT_TRUE(r.cortouNoFim);
                EXPECT_TRUE(TerminaCom(r.linhas, c.valores ? b.valores : std::vector<std::string>{b.valores.back()}));
                for (const std::string& t : c.trechos) EXPECT_TRUE(Contem(r.linhas, t)) << t;
            }
        }
    }
}

// Codes of every length from one character to past the line (32, 42, 48,
// 56 and 64 columns: 56 and 80 mm paper, fonts of 12 and 9 dots), on the
// DANFE and the CF-e extract, in the one-line and the two-line layout: the
// code is printed whole, its last piece and the other items' codes are
// followed by a blank or by the end of their line (a code column that
// filled its line to the last column glued the codes to their descriptions),
// and the description is printed whole.
TEST(TextosItens, CodigosLongosSeparadosDaDescricao) {
    const struct {
        Documento documento;
        std::string xml;
        const char* cProd;
    } bases[] = {
        {Documento::NFCe, documentos_teste::Texto("danfe_nfce.xml"), "<cProd>7</cProd>"},
        {Documento::CFe, documentos_teste::Texto("extrato_cfe_venda.xml"), "<cProd>0001</cProd>"},
    };
    const std::string descricao = "Descricao do produto vendido";
    const struct {
        int largura, fonte;
    } papeis[] = {{576, 12}, {384, 12}, {512, 12}, {512, 9}, {576, 9}};
    for (const auto& b : bases) {
        for (const auto& papel : papeis) {
            for (const int opcoes : {0, Palvo::DocumentoFiscal::Opcao::kForcarQuebraLinha}) {
                const std::size_t colunas = static_cast<std::size_t>(papel.largura / papel.fonte);
                for (std::size_t n = 1; n <= colunas + 4; ++n) {
                    SCOPED_TRACE((b.documento == Documento::NFCe ? "NFC-e " : "CF-e ") +
                                 std::to_string(papel.largura) + " dots of " + std::to_string(papel.fonte) +
                                 (opcoes != 0 ? ", two lines" : "") + ", code of " + std::to_string(n));
                    const std::string codigo(n, 'Z');
                    std::string xml = Trocar(b.xml, b.cProd, "<cProd>" + codigo + "</cProd>");
                    xml = Trocar(xml, "<xProd>", "<xProd>" + descricao + " ");
                    impressao_teste::Pedido pedido;
                    pedido.documento = b.documento;
                    pedido.xml = xml;
                    pedido.largura = papel.largura;
                    pedido.larguraFonte = papel.fonte;
                    pedido.opcoes = opcoes;
                    const impressao_teste::Impressao r = impressao_teste::Imprimir(pedido);
                    std::size_t zs = 0;
                    for (const std::string& l : r.linhas) {
                        const std::size_t fim = l.find_last_of('Z');
                        if (fim == std::string::npos) continue;
                        zs += static_cast<std::size_t>(std::count(l.begin(), l.end(), 'Z'));
                        EXPECT_TRUE(fim + 1 == l.size() || l[fim + 1] == ' ') << l;
                    }
                    EXPECT_EQ(zs, n);
                    // The code column is as wide as the longest code: the
                    // other items' codes and the column's heading keep their
                    // blank before the description too.
                    for (const std::string& l : r.linhas)
                        for (const char* palavra : {"Descricao", "Queijo", "P\xE3o", "Descri\xE7\xE3o"}) {
                            const std::size_t em = l.find(palavra);
                            EXPECT_TRUE(em == std::string::npos || em == 0 || l[em - 1] == ' ') << l;
                        }
                    // The description, wrapped in its column (a word wider
                    // than the column cut), read without the blanks and the code.
                    std::string texto;
                    for (const std::string& l : r.linhas)
                        for (const char c : l)
                            if (c != ' ' && c != 'Z') texto += c;
                    EXPECT_NE(texto.find("Descricaodoprodutovendido"), std::string::npos);
                    EXPECT_TRUE(r.cortouNoFim);
                }
            }
        }
    }
}

}  // namespace TextosItens_test
