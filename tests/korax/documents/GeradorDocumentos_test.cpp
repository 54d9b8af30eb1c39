// Generated CF-e sales and NFC-e notes (GeradorDocumentos.hpp), each printed
// through the recording driver with the totals check on, and the paper held
// to what the document says: the printout ends with its cut, every item's
// value is printed in order, the totals lines add up from the items to the
// amount to pay, and the payments less the change are the amount to pay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/korax/documents/GeradorDocumentos.hpp"
#include "tests/korax/documents/ImpressaoTeste.hpp"

namespace GeradorDocumentos_test {

namespace Opcao = Palvo::DocumentoFiscal::Opcao;
using gerador_teste::Documento;
using Linhas = std::vector<std::string>;

std::string UltimaPalavra(const std::string& linha) {
    std::istringstream in(linha);
    std::string p, ultima;
    while (in >> p) ultima = p;
    return ultima;
}

// "1.234,56", "+1,50", "-0,05" in cents; nothing for any other word.
std::optional<std::int64_t> Dinheiro(const std::string& palavra) {
    std::size_t i = 0;
    int sinal = 1;
    if (i < palavra.size() && (palavra[i] == '+' || palavra[i] == '-')) sinal = palavra[i++] == '-' ? -1 : 1;
    std::int64_t v = 0;
    bool digito = false;
    for (; i < palavra.size() && palavra[i] != ','; ++i) {
        if (palavra[i] == '.') continue;
        if (palavra[i] < '0' || palavra[i] > '9') return std::nullopt;
        v = v * 10 + (palavra[i] - '0');
        digito = true;
    }
    if (!digito || i + 3 != palavra.size() || palavra[i + 1] < '0' || palavra[i + 1] > '9' || palavra[i + 2] < '0' ||
        palavra[i + 2] > '9')
        return std::nullopt;
    return sinal * (v * 100 + (palavra[i + 1] - '0') * 10 + (palavra[i + 2] - '0'));
}

std::string Texto(std::int64_t centavos) {
    const std::string sinal = centavos < 0 ? "-" : "";
    if (centavos < 0) centavos = -centavos;
    std::string inteiro = std::to_string(centavos / 100);
    for (int p = static_cast<int>(inteiro.size()) - 3; p > 0; p -= 3) inteiro.insert(static_cast<std::size_t>(p), ".");
    const std::int64_t c = centavos % 100;
    return sinal + inteiro + "," + (c < 10 ? "0" : "") + std::to_string(c);
}

bool Comeca(const std::string& linha, const std::string& inicio) { return linha.rfind(inicio, 0) == 0; }

// The first line from `de` that starts with the text; the end when none.
std::size_t Achar(const Linhas& papel, const std::string& inicio, std::size_t de = 0) {
    for (std::size_t i = de; i < papel.size(); ++i)
        if (Comeca(papel[i], inicio)) return i;
    return papel.size();
}

// The amount of a labelled line: the last word of that line or, where the
// value went to the next line, of the next line that ends in an amount.
std::optional<std::int64_t> ValorDe(const Linhas& papel, std::size_t i) {
    for (; i < papel.size() && i < papel.size(); ++i)
        if (const auto v = Dinheiro(UltimaPalavra(papel[i]))) return v;
    return std::nullopt;
}

// The amounts as the last words of lines from `de` on, in this order.
::testing::AssertionResult EmOrdem(const Linhas& papel, std::size_t de, const std::vector<std::int64_t>& valores) {
    std::size_t k = 0;
    for (std::size_t i = de; i < papel.size() && k < valores.size(); ++i)
        if (UltimaPalavra(papel[i]) == Texto(valores[k])) ++k;
    if (k == valores.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "amount " << k << " (" << Texto(valores[k]) << ") not printed in order";
}

struct Caso {
    Documento documento;
    impressao_teste::Pedido pedido;
};

Caso Gerar(std::uint64_t semente) {
    gerador_teste::Gerador g(semente);
    Caso c;
    c.documento = g.Gerar(g.Chance(50));
    c.pedido.documento = c.documento.nfce ? impressao_teste::Documento::NFCe : impressao_teste::Documento::CFe;
    c.pedido.xml = c.documento.xml;
    c.pedido.opcoes = Opcao::kVerificarCalculos;
    for (const int o : {Opcao::kForcarQuebraLinha, Opcao::kTruncarDescricao, Opcao::kMostrarEAN,
                        Opcao::kInfoAdicionalItem, Opcao::kDetalheItem})
        if (g.Chance(25)) c.pedido.opcoes |= o;
    c.pedido.largura = g.Chance(30) ? 384 : 576;
    if (c.documento.nfce) c.pedido.situacao = static_cast<int>(g.Chance(70) ? 0 : g.Entre(1, 2));
    c.pedido.valorPago = Palvo::DocumentoFiscal::A2::Bruto(c.documento.valorPago);
    return c;
}

// Every invariant of the paper of one seed.
void Verificar(std::uint64_t semente) {
    SCOPED_TRACE("seed " + std::to_string(semente));
    const Caso c = Gerar(semente);
    const Documento& d = c.documento;
    impressao_teste::Impressao r;
    try {
        r = impressao_teste::Imprimir(c.pedido);
    } catch (const std::exception& e) {
        FAIL() << "the printout failed: " << e.what() << "\n" << d.xml;
    }
    const Linhas& papel = r.linhas;
    // The paper of a seed that fails, for the report.
    struct Mostrar {
        const Linhas& papel;
        ~Mostrar() {
            if (!::testing::Test::HasFailure()) return;
            std::string texto;
            for (const std::string& l : papel) texto += "|" + l + "\n";
            ADD_FAILURE() << "the paper:\n" << texto;
        }
    } mostrar{papel};
    EXPECT_TRUE(r.cortouNoFim);
    EXPECT_EQ(r.cortes, 1u);

    std::int64_t bruto = 0, liquidoItens = 0;
    std::vector<std::int64_t> valores;
    for (const gerador_teste::Item& it : d.itens) {
        bruto += it.vProd;
        liquidoItens += it.vProd - it.vDesc + it.vOutro;
        valores.push_back(it.vProd);
    }
    const bool tabela = !d.nfce || c.pedido.situacao == Palvo::NFCe::Situacao::kCompleto;
    if (tabela) {
        EXPECT_TRUE(EmOrdem(papel, 0, valores)) << "items";
    }

    const bool cancelada = d.nfce && c.pedido.situacao == Palvo::NFCe::Situacao::kCancelado;
    const std::size_t linhaTotal = Achar(papel, d.nfce ? (cancelada ? "TOTAL CANCELADO" : "Valor a Pagar R$") : "Total R$");
    ASSERT_LT(linhaTotal, papel.size()) << "no total line";
    EXPECT_EQ(ValorDe(papel, linhaTotal), d.total) << papel[linhaTotal];

    // From the items to the total.
    if (d.nfce) {
        const bool detalhes = tabela && (c.pedido.opcoes & Opcao::kDetalheItem) != 0;
        const std::int64_t base = detalhes ? liquidoItens : bruto;
        const std::size_t linhaBase = Achar(papel, "Valor total R$");
        if (linhaBase < linhaTotal) {
            EXPECT_EQ(ValorDe(papel, linhaBase), base);
            std::int64_t soma = base;
            for (std::size_t i = linhaBase + 1; i < linhaTotal; ++i) {
                const std::string& l = papel[i];
                // Blank, or the amount of the line above on a line of its own.
                if (l.find_first_not_of(' ') == std::string::npos) continue;
                if (Dinheiro(l.substr(l.find_first_not_of(' '))) && !Dinheiro(UltimaPalavra(papel[i - 1]))) continue;
                const bool rotulo = Comeca(l, "Desconto R$") || Comeca(l, "Acr\xE9scimo R$") || Comeca(l, "Frete R$") ||
                                    Comeca(l, "Seguro R$") || Comeca(l, "ICMS-ST R$");
                EXPECT_TRUE(rotulo) << "a line of no total: " << l;
                if (rotulo) soma += ValorDe(papel, i).value_or(0);
            }
            EXPECT_EQ(soma, d.total) << "the totals lines";
        } else {
            EXPECT_EQ(base, d.total) << "no totals lines, yet the items do not make the total";
        }
    } else {
        const std::size_t linhaBruto = Achar(papel, "Total bruto de itens");
        if (linhaBruto < linhaTotal) {
            std::int64_t soma = *ValorDe(papel, linhaBruto);
            EXPECT_EQ(soma, bruto);
            const std::size_t item = Achar(papel, "Total acr\xE9scimos/descontos", linhaBruto);
            if (item < linhaTotal) soma += *ValorDe(papel, item);
            const std::size_t desconto = Achar(papel, "Desconto sobre subtotal", linhaBruto);
            if (desconto < linhaTotal) soma += *ValorDe(papel, desconto);
            const std::size_t acrescimo = Achar(papel, "Acr\xE9scimo sobre subtotal", linhaBruto);
            if (acrescimo < linhaTotal) soma += *ValorDe(papel, acrescimo);
            EXPECT_EQ(soma, d.total) << "the totals lines";
        } else {
            EXPECT_EQ(bruto, d.total) << "no totals lines, yet the items do not make the total";
        }
    }

    // The payments as printed, less the change, are the amount to pay.
    std::vector<std::int64_t> pagos;
    for (const gerador_teste::Pagamento& p : d.pagamentos) pagos.push_back(p.valor);
    if (d.nfce && !d.detPag) {
        // The change from the host's amount paid goes into the cash line,
        // or into the last one when none is cash.
        std::size_t k = pagos.size() - 1;
        for (std::size_t i = 0; i < d.pagamentos.size(); ++i)
            if (d.pagamentos[i].codigo == 1) {
                k = i;
                break;
            }
        pagos[k] += d.troco;
    }
    EXPECT_TRUE(EmOrdem(papel, linhaTotal + 1, pagos)) << "payments" << ::testing::PrintToString(pagos);
    std::int64_t soma = 0;
    for (const std::int64_t p : pagos) soma += p;
    const std::size_t linhaTroco = Achar(papel, "Troco R$", linhaTotal);
    const std::int64_t troco = linhaTroco < papel.size() ? ValorDe(papel, linhaTroco).value_or(-1) : 0;
    if (!cancelada) {
        EXPECT_EQ(troco, d.troco) << "change";
        EXPECT_EQ(soma - troco, d.total) << "payments less the change";
    } else {
        EXPECT_EQ(troco, 0) << "a cancelled note prints no change";
    }
}

// Seeds that found faults of the printouts, kept as fixed cases:
// 2, a CF-e whose value text (quantity, unit, price, taxes, value) was wider
// than the line: it wrapped at the thousands points, and an item's value
// was printed as "1.439." and "326,72" on two lines.
constexpr std::uint64_t kSementesQueFalharam[] = {2};

TEST(GeradorDocumentos, SementesFixas) {
    for (const std::uint64_t s : kSementesQueFalharam) Verificar(s);
}

// Several hundred seeds a run; KX_SEMENTES=N or a start in KX_SEMENTE_INICIAL
// run others by hand.
TEST(GeradorDocumentos, InvariantesDoPapel) {
    const char* quantas = std::getenv("KX_SEMENTES");
    const char* inicio = std::getenv("KX_SEMENTE_INICIAL");
    const std::uint64_t n = quantas != nullptr ? std::strtoull(quantas, nullptr, 10) : 400;
    const std::uint64_t primeira = inicio != nullptr ? std::strtoull(inicio, nullptr, 10) : 1;
    for (std::uint64_t s = primeira; s < primeira + n; ++s) {
        Verificar(s);
        if (HasFailure()) break;  // one seed's report at a time
    }
}

}  // namespace GeradorDocumentos_test
