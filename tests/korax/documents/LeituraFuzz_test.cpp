// A bounded run of mutated fiscal documents through the readers, the
// totals check and the writers: nothing may crash, hang or read out of
// bounds (the sanitizer build turns any of that into a failure), every
// reading returns true or tells of an amount past its limit in a message
// ending in a line feed, and the item count stays within the list. The run
// stops after a fixed number of inputs or two seconds; the seed is fixed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"

namespace LeituraFuzz_test {

std::string LerFixture(const char* nome) {
    std::ifstream in(std::string(KX_FIXTURES_DIR) + "/documents/" + nome, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Values that stress the conversions: huge numbers, signs, stray points,
// broken UTF-8, empty texts.
const char* const kValores[] = {
    "",  "-", "99999999999999999999", "-9223372036854775808", "1.2.3", ".5", "0.0000001",
    "\xC3", "\xC3\xA9", "\xFF\xFE", "  7", "+3", "18446744073709551615.99", "T", "S", "1e9",
};

std::string Mutar(std::string texto, std::mt19937& gerador) {
    std::uniform_int_distribution<int> tipo(0, 5);
    const int passos = 1 + static_cast<int>(gerador() % 6);
    for (int p = 0; p < passos && !texto.empty(); ++p) {
        const std::size_t pos = gerador() % texto.size();
        switch (tipo(gerador)) {
            case 0: texto[pos] = static_cast<char>(gerador() & 0xFF); break;
            case 1: texto.erase(pos, 1 + gerador() % 40); break;
            case 2: {  // duplicate a piece, so that runs of elements grow
                const std::size_t n = std::min<std::size_t>(texto.size() - pos, 1 + gerador() % 300);
                texto.insert(pos, texto.substr(pos, n));
                break;
            }
            case 3: {  // replace an element's text with a hostile value
                const std::size_t fim = texto.find('>', pos);
                const std::size_t proximo = fim == std::string::npos ? fim : texto.find('<', fim);
                if (proximo != std::string::npos)
                    texto.replace(fim + 1, proximo - fim - 1,
                                  kValores[gerador() % (sizeof kValores / sizeof *kValores)]);
                break;
            }
            case 4: texto.resize(pos); break;
            default: texto.insert(pos, "<det nItem=\"1\"><prod><vProd>1</vProd></prod></det>"); break;
        }
    }
    return texto;
}

// A reading that returned true, or stopped at an amount past its limit, one
// that is no number or what the records cannot print whole (a protocol
// given twice), with a message that ends in a line feed.
template <class F>
bool Leu(F ler) {
    try {
        return ler();
    } catch (const Palvo::DocumentoFiscal::ValorForaDoLimite& e) {
        return std::string(e.what()).back() == '\n';
    } catch (const Palvo::DocumentoFiscal::ValorInvalido& e) {
        return std::string(e.what()).back() == '\n';
    } catch (const Palvo::DocumentoFiscal::ConteudoNaoImpresso& e) {
        return std::string(e.what()).back() == '\n';
    }
}

TEST(LeituraFuzz, MutatedDocumentsAreReadSafely) {
    const std::vector<std::string> fontes = {LerFixture("cfe_venda.xml"), LerFixture("cfe_cancelamento.xml"),
                                             LerFixture("nfce_proc.xml")};
    for (const std::string& f : fontes) ASSERT_FALSE(f.empty());
    std::mt19937 gerador(20261216);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    Palvo::CFe::CupomFiscalEletronico cupom;
    Palvo::CFe::CupomCancelamento cancelamento;
    Palvo::NFCe::NotaFiscalEletronicaSaida nota;
    int rodadas = 0;
    for (; rodadas < 3000 && std::chrono::steady_clock::now() < limite; ++rodadas) {
        const std::string texto = Mutar(fontes[static_cast<std::size_t>(rodadas) % fontes.size()], gerador);
        XML::Document documento;
        // Read exactly when the text parses whole; the other readers take
        // the tree as far as it was parsed.
        const bool inteiro = XML::Document().LoadText(texto, Misc::Utf8ParaLatin1);
        ASSERT_TRUE(Leu([&] { return cupom.CarregarTexto(texto, &documento) == inteiro; }));
        if (!inteiro) {
            ASSERT_TRUE(Leu([&] { return cupom.Ler(documento); }));
        }
        ASSERT_TRUE(Leu([&] { return cancelamento.Ler(documento); }));
        ASSERT_TRUE(Leu([&] { return nota.Ler(documento); }));
        ASSERT_GE(cupom.quantidadeItens, 0);
        ASSERT_LE(cupom.quantidadeItens, Palvo::DocumentoFiscal::DadosVenda::MaximoItens);
        for (const auto* venda : {static_cast<const Palvo::DocumentoFiscal::DadosVenda*>(&cupom),
                                  static_cast<const Palvo::DocumentoFiscal::DadosVenda*>(&nota)}) {
            try {
                Palvo::DocumentoFiscal::VerificarCalculosCFe(documento, *venda, cupom.Cabecalho());
            } catch (const std::runtime_error& e) {
                ASSERT_EQ(std::string(e.what()).back(), '\n');
            }
        }
        (void)cupom.GerarXML();  // result dropped: only that it runs safely is checked
        (void)cancelamento.GerarXML();  // result dropped: only that it runs safely is checked
    }
    EXPECT_GT(rodadas, 50);
}

}  // namespace LeituraFuzz_test
