// The fiscal records: the item list's lazily created slots and its copies,
// an item's value from quantity and unit price (against a table that
// python3's decimal module computed, tests/fixtures/documents/
// gerar_tabelas_valores.py), the six sums of a sale and its own checks.
#include "korax/documents/model/DadosVenda.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "korax/documents/model/DadosDocumentoFiscal.hpp"

namespace DadosVenda_test {

using namespace Palvo::DocumentoFiscal;

template <class F>
std::string Mensagem(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(ListaItens, SlotsAreCreatedOnFirstAccess) {
    DadosVenda venda;
    EXPECT_EQ(venda.itens.Capacidade(), 1000);
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)venda.itens.Consultar(5); }), "invalid position");
    DadosItem& item = venda.itens.Item(5);
    EXPECT_EQ(item.indRegra, 'A');
    EXPECT_EQ(item.impostos.ICMS.CST, -1);
    EXPECT_EQ(item.impostos.ICMS.Orig, '\0');
    EXPECT_EQ(item.impostos.PISST.CST, -1);
    EXPECT_EQ(&venda.itens.Consultar(5), &item);
    EXPECT_EQ(&venda.itens.Item(5), &item);
    // result dropped: only the throw is checked
    (void)venda.itens.Item(999);
    for (int posicao : {-1, 1000}) {
        // result dropped: only the throw is checked
        EXPECT_THROW((void)venda.itens.Item(posicao), std::invalid_argument) << posicao;
        // result dropped: only the throw is checked
        EXPECT_EQ(Mensagem([&] { (void)venda.itens.Consultar(posicao); }), "invalid position") << posicao;
    }
}

TEST(ListaItens, EmptiedAndRestarted) {
    ListaItens lista;
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)lista.Item(0); }), "invalid position");
    lista.Iniciar(3);
    lista.Item(2).cProd = "x";
    lista.Iniciar(2);
    EXPECT_EQ(lista.Capacidade(), 2);
    EXPECT_FALSE(lista.Criado(0));
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)lista.Item(2); }), "invalid position");
    lista.Limpar();
    EXPECT_EQ(lista.Capacidade(), 0);
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)lista.Item(0); }), "invalid position");
}

TEST(ListaItens, CopiesAreIndependent) {
    DadosVenda venda;
    for (int i = 0; i < 3; ++i) venda.itens.Item(i).cProd = std::to_string(i);
    venda.quantidadeItens = 3;
    DadosVenda copia = venda;
    copia.itens.Item(1).cProd = "mudou";
    // result dropped: only the throw is checked
    (void)copia.itens.Item(7);
    EXPECT_EQ(venda.itens.Consultar(1).cProd, "1");
    EXPECT_FALSE(venda.itens.Criado(7));
    EXPECT_NE(&copia.itens.Consultar(0), &venda.itens.Consultar(0));
    EXPECT_EQ(copia.itens.Consultar(2).cProd, "2");

    // Resetting by assigning a fresh record leaves nothing of the old one.
    copia = DadosVenda();
    EXPECT_FALSE(copia.itens.Criado(0));
    EXPECT_EQ(copia.itens.Capacidade(), 1000);
    EXPECT_EQ(copia.quantidadeItens, 0);
    // A list copied with another capacity takes that capacity.
    ListaItens pequena;
    pequena.Iniciar(2);
    pequena.Item(1).nItem = 9;
    copia.itens = pequena;
    EXPECT_EQ(copia.itens.Capacidade(), 2);
    EXPECT_EQ(copia.itens.Consultar(1).nItem, 9);
}

TEST(DadosItem, ValorProdutoAgreesWithPythonDecimal) {
    std::ifstream tabela(std::string(KX_FIXTURES_DIR) + "/documents/valor_produto.txt");
    ASSERT_TRUE(tabela.is_open());
    std::string linha;
    int numero = 0, conferidas = 0;
    while (std::getline(tabela, linha)) {
        ++numero;
        if (linha.empty() || linha[0] == '#') continue;
        std::string q, p, regra, esperado;
        std::istringstream campos(linha);
        std::getline(campos, q, '\t');
        std::getline(campos, p, '\t');
        std::getline(campos, regra, '\t');
        std::getline(campos, esperado, '\t');
        DadosItem item;
        item.qCom = A4(q);
        item.vUnCom = A3(p);
        item.indRegra = regra[0];
        EXPECT_EQ(item.ValorProduto().valor, std::stoll(esperado)) << "line " << numero << ": " << linha;
        ++conferidas;
    }
    EXPECT_GT(conferidas, 0);
}

TEST(DadosItem, ValorProdutoExamples) {
    struct Caso {
        const char* qCom;
        const char* vUnCom;
        char regra;
        const char* valor;
    } casos[] = {
        {"3.0000", "0.335", 'A', "1.00"}, {"3.0000", "0.335", 'T', "1.00"},
        {"1.5000", "0.333", 'A', "0.50"}, {"1.5000", "0.333", 'T', "0.49"},
        {"2.0000", "1.245", 'A', "2.49"}, {"2.0000", "1.245", 'T', "2.49"},
        {"2.0000", "1.2455", 'A', "2.49"},  // the fourth decimal of the price is cut
        {"1.0000", "0.015", 'x', "0.01"},   // any rule but 'A' truncates
    };
    for (const auto& c : casos) {
        DadosItem item;
        item.qCom = A4(c.qCom);
        item.vUnCom = A3(c.vUnCom);
        item.indRegra = c.regra;
        EXPECT_EQ(item.ValorProduto().Texto(), c.valor) << c.qCom << " x " << c.vUnCom << " " << c.regra;
    }
}

// A product of quantity and price past 64 bits whose value still fits is
// exact and rounded by the item's rule (python3 decimal); a value an A2
// cannot hold is refused.
TEST(DadosItem, ValorProdutoPast64Bits) {
    struct Caso {
        const char* qCom;
        const char* vUnCom;
        char regra;
        std::int64_t valor;
    } casos[] = {
        {"100000000.0000", "10000000.005", 'A', 100000000050000000},
        {"3.0000", "3074457345618258.605", 'A', 922337203685477582},  // half, to the even cent
        {"3.0000", "3074457345618258.605", 'T', 922337203685477581},
        {"3.0000", "3074457345618258.615", 'A', 922337203685477584},  // half, already even
        {"3.0000", "9223372036854775.807", 'A', 2767011611056432742},
    };
    for (const auto& c : casos) {
        DadosItem item;
        item.qCom = A4(c.qCom);
        item.vUnCom = A3(c.vUnCom);
        item.indRegra = c.regra;
        EXPECT_EQ(item.ValorProduto().valor, c.valor) << c.qCom << " x " << c.vUnCom << " " << c.regra;
    }
    DadosItem grande;
    grande.qCom = A4("922337203685477.5807");
    grande.vUnCom = A3("1000");
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)grande.ValorProduto(); }),
              "O valor do produto (922337203685477.5807 x 1000.000) excede o limite suportado.\n");
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)grande.ValorLiquido(); }),
              "O valor do produto (922337203685477.5807 x 1000.000) excede o limite suportado.\n");
}

DadosVenda VendaDeTres() {
    DadosVenda venda;
    const struct {
        const char *q, *p;
        char regra;
        std::int64_t outro, desc, acr, ratDesc, tributos;
    } itens[] = {
        {"3.0000", "3.335", 'A', 0, 0, 10, 5, 123},      // 10.005 -> 10.00
        {"1.5000", "0.333", 'T', 100, 25, 20, 0, 7},     // 0.4995 -> 0.49
        {"2.0000", "1.245", 'A', 0, 9, 0, 15, 0},        // 2.49
    };
    for (int i = 0; i < 3; ++i) {
        DadosItem& item = venda.itens.Item(i);
        item.nItem = i + 1;
        item.qCom = A4(itens[i].q);
        item.vUnCom = A3(itens[i].p);
        item.indRegra = itens[i].regra;
        item.vOutro = A2::Bruto(itens[i].outro);
        item.vDesc = A2::Bruto(itens[i].desc);
        item.vRatAcr = A2::Bruto(itens[i].acr);
        item.vRatDesc = A2::Bruto(itens[i].ratDesc);
        item.impostos.vItem12741 = A2::Bruto(itens[i].tributos);
    }
    venda.quantidadeItens = 3;
    venda.vAcresSubtot = A2::Bruto(30);
    venda.vDescSubtot = A2::Bruto(20);
    return venda;
}

TEST(DadosVenda, SumsOverTheItems) {
    const DadosVenda nova;
    for (const A2& soma : {nova.TotalLiquidoItens(), nova.TotalItensSemRateio(), nova.TotalBrutoItens(),
                           nova.TotalDescontosItens(), nova.TotalOutrosItens(), nova.TotalTributosItens()})
        EXPECT_TRUE(soma.EhZero());

    const DadosVenda venda = VendaDeTres();
    EXPECT_EQ(venda.TotalBrutoItens().Texto(), "12.98");      // 10.00 + 0.49 + 2.49
    EXPECT_EQ(venda.TotalOutrosItens().Texto(), "1.00");
    EXPECT_EQ(venda.TotalDescontosItens().Texto(), "0.34");
    EXPECT_EQ(venda.TotalItensSemRateio().Texto(), "13.64");  // 12.98 + 1.00 - 0.34
    EXPECT_EQ(venda.TotalLiquidoItens().Texto(), "13.74");    // + 0.30 - 0.20
    EXPECT_EQ(venda.TotalTributosItens().Texto(), "1.30");
}

TEST(DadosVenda, ASumPastWhatAnAmountHoldsIsRefused) {
    DadosVenda venda;
    for (int i = 0; i < 2; ++i) {
        DadosItem& item = venda.itens.Item(i);
        item.qCom = A4("10");
        item.vUnCom = A3("5000000000000000");
        item.vDesc = A2::Bruto(std::numeric_limits<std::int64_t>::max());
    }
    venda.quantidadeItens = 2;
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)venda.TotalBrutoItens(); }),
              "O c\xE1lculo 50000000000000000.00 + 50000000000000000.00 excede o limite suportado.\n");
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)venda.TotalDescontosItens(); }),
              "O c\xE1lculo 92233720368547758.07 + 92233720368547758.07 excede o limite suportado.\n");
}

TEST(DadosVenda, SumsReadOnlyCreatedItems) {
    DadosVenda venda;
    // result dropped: only the throw is checked
    (void)venda.itens.Item(0);
    venda.quantidadeItens = 2;
    // result dropped: only the throw is checked
    EXPECT_EQ(Mensagem([&] { (void)venda.TotalBrutoItens(); }), "invalid position");
}

TEST(DadosVenda, Validar) {
    EXPECT_EQ(Mensagem([] { VendaDeTres().Validar(); }), "(nothing thrown)");
    EXPECT_EQ(Mensagem([] { DadosVenda().Validar(); }), "(nothing thrown)");

    struct Caso {
        const char* nome;
        void (*mudar)(DadosVenda&);
        const char* mensagem;
    } casos[] = {
        {"numbering", [](DadosVenda& v) { v.itens.Item(1).nItem = 3; },
         "Elemento 2 Valor sequencial do item (nItem) n\xE3o confere:  3\n"},
        {"numbering before the shares",
         [](DadosVenda& v) {
             v.itens.Item(2).nItem = 0;
             v.vAcresSubtot = A2();
         },
         "Elemento 3 Valor sequencial do item (nItem) n\xE3o confere:  0\n"},
        {"surcharge shares", [](DadosVenda& v) { v.vAcresSubtot = A2::Bruto(40); },
         "A somat\xF3ria dos acr\xE9scimos distribuido nos itens (0.30) n\xE3o confere com o valor "
         "de acr\xE9scimo no subtotal (0.40).\n"},
        {"discount shares", [](DadosVenda& v) { v.vDescSubtot = A2(); },
         "A somat\xF3ria dos descontos distribuido nos itens (0.20) n\xE3o confere com o valor de "
         "desconto no subtotal (0.00).\n"},
        {"no shares: subtotals are not compared",
         [](DadosVenda& v) {
             for (int i = 0; i < 3; ++i) v.itens.Item(i).vRatAcr = v.itens.Item(i).vRatDesc = A2();
             v.vAcresSubtot = A2::Bruto(999);
         },
         "(nothing thrown)"},
    };
    for (const auto& c : casos) {
        DadosVenda venda = VendaDeTres();
        c.mudar(venda);
        const DadosVenda& base = venda;
        EXPECT_EQ(Mensagem([&] { base.Validar(); }), c.mensagem) << c.nome;
    }
}

TEST(DadosDocumentoFiscal, Defaults) {
    const Palvo::CFe::DadosCupomFiscalEletronico cfe;
    EXPECT_EQ(cfe.versaoDadosEnt, 6);
    EXPECT_EQ(cfe.versao, 6);
    EXPECT_EQ(cfe.tpAmb, 0);
    EXPECT_TRUE(cfe.vCFe.EhZero());
    EXPECT_EQ(cfe.obsFisco.size(), 10u);
    const DadosVendaDocumentoFiscalEletronico venda;
    EXPECT_EQ(venda.pagamentos.size(), 100u);
    EXPECT_EQ(venda.pagamentos[99].cMP, 0);
    EXPECT_EQ(venda.itens.Capacidade(), 1000);
}

}  // namespace DadosVenda_test
