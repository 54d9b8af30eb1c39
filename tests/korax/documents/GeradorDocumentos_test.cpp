// Generated CF-e sales and NFC-e notes (GeradorDocumentos.hpp), each printed
// through the recording driver with the totals check on (off for a document
// made to disagree), and the paper held to what the document says: the
// printout ends with its cut; every item's code (or GTIN), description,
// quantity, unit and value is printed in order; the totals lines go from the
// items to the amount to pay, each figure under its own name and no other
// line among them; every payment is printed, zero amounts too, and the
// payments less the change are the amount to pay; the access key and the
// CNPJs are printed whole, letters and all, and the key's bar code reads
// back as the key in ZXingReader and in zbarimg. Documents that once found
// a fault are kept as files (tests/fixtures/documents/gerados) and checked
// the same way, their figures read from the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "korax/base/NumeroBrasileiro.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/GeradorDocumentos.hpp"
#include "tests/korax/documents/ImpressaoTeste.hpp"
#include "tests/korax/printer/SymbolReader.hpp"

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

std::string SemBrancos(const std::string& s) {
    std::string r;
    for (const char c : s)
        if (c != ' ') r += c;
    return r;
}

// The first line from `de` that starts with the text; the end when none.
std::size_t Achar(const Linhas& papel, const std::string& inicio, std::size_t de = 0) {
    for (std::size_t i = de; i < papel.size(); ++i)
        if (Comeca(papel[i], inicio)) return i;
    return papel.size();
}

// The amount of a labelled line: the last word of that line or, where the
// value went to the next line, of the next line that ends in an amount.
std::optional<std::int64_t> ValorDe(const Linhas& papel, std::size_t i) {
    for (; i < papel.size(); ++i)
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

// The texts, blanks left out, one after the other in the lines [de, ate)
// joined with their blanks left out.
::testing::AssertionResult TextosEmOrdem(const Linhas& papel, std::size_t de, std::size_t ate,
                                         const std::vector<std::pair<const char*, std::string>>& textos) {
    std::string junto;
    for (std::size_t i = de; i < ate && i < papel.size(); ++i) junto += SemBrancos(papel[i]);
    std::size_t p = 0;
    for (std::size_t k = 0; k < textos.size(); ++k) {
        const std::string t = SemBrancos(textos[k].second);
        if (t.empty()) continue;
        const std::size_t achado = junto.find(t, p);
        if (achado == std::string::npos)
            return ::testing::AssertionFailure() << textos[k].first << " " << k << " \"" << textos[k].second
                                                 << "\" not printed in order";
        p = achado + t.size();
    }
    return ::testing::AssertionSuccess();
}

struct Caso {
    Documento documento;
    impressao_teste::Pedido pedido;
    bool confere = true;  // the document's figures agree with each other
};

Caso Gerar(std::uint64_t semente) {
    gerador_teste::Gerador g(semente);
    Caso c;
    c.documento = g.Gerar(g.Chance(50));
    c.confere = c.documento.diferenca == 0;
    c.pedido.documento = c.documento.nfce ? impressao_teste::Documento::NFCe : impressao_teste::Documento::CFe;
    c.pedido.xml = c.documento.xml;
    c.pedido.opcoes = c.confere ? Opcao::kVerificarCalculos : 0;
    for (const int o : {Opcao::kForcarQuebraLinha, Opcao::kTruncarDescricao, Opcao::kMostrarEAN,
                        Opcao::kInfoAdicionalItem, Opcao::kDetalheItem})
        if (g.Chance(25)) c.pedido.opcoes |= o;
    c.pedido.largura = g.Chance(30) ? 384 : g.Chance(50) ? 512 : 576;
    if (c.documento.nfce) c.pedido.situacao = static_cast<int>(g.Chance(70) ? 0 : g.Entre(1, 2));
    c.pedido.valorPago = Palvo::DocumentoFiscal::A2::Bruto(c.documento.valorPago);
    return c;
}

// --- Kept documents ---------------------------------------------------------

const std::map<std::string, int> kOpcoes = {
    {"ForcarQuebraLinha", Opcao::kForcarQuebraLinha}, {"TruncarDescricao", Opcao::kTruncarDescricao},
    {"MostrarEAN", Opcao::kMostrarEAN},               {"InfoAdicionalItem", Opcao::kInfoAdicionalItem},
    {"DetalheItem", Opcao::kDetalheItem},             {"VerificarCalculos", Opcao::kVerificarCalculos},
};

// The request as a kept document's first comment states it:
// "<!-- impressao: largura=576 opcoes=ForcarQuebraLinha,VerificarCalculos
// situacao=0 valorPago=0 -->" (the amount paid in cents).
std::string Pedido(const Caso& c) {
    std::string opcoes;
    for (const auto& [nome, bit] : kOpcoes)
        if ((c.pedido.opcoes & bit) != 0) opcoes += (opcoes.empty() ? "" : ",") + nome;
    return "<!-- impressao: largura=" + std::to_string(c.pedido.largura) + " opcoes=" + opcoes +
           " situacao=" + std::to_string(c.pedido.situacao) +
           " valorPago=" + std::to_string(c.pedido.valorPago.valor) + " -->";
}

// A kept document with its figures as the readers give them: a kept
// document is one that printed wrong, and its fault was in the printout.
Caso DoArquivo(const std::string& caminho) {
    using namespace Palvo::DocumentoFiscal;
    std::ifstream in(caminho, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Caso c;
    Documento& d = c.documento;
    d.xml = xml;
    d.nfce = xml.find("<infNFe") != std::string::npos;
    c.pedido.xml = xml;
    c.pedido.documento = d.nfce ? impressao_teste::Documento::NFCe : impressao_teste::Documento::CFe;
    const std::size_t de = xml.find("<!-- impressao:"), ate = xml.find("-->", de);
    std::istringstream pedido(de == std::string::npos ? "" : xml.substr(de + 15, ate - de - 15));
    for (std::string campo; pedido >> campo;) {
        const std::size_t igual = campo.find('=');
        const std::string nome = campo.substr(0, igual), valor = campo.substr(igual + 1);
        if (nome == "largura") c.pedido.largura = std::stoi(valor);
        if (nome == "situacao") c.pedido.situacao = std::stoi(valor);
        if (nome == "valorPago") c.pedido.valorPago = A2::Bruto(std::stoll(valor));
        if (nome == "opcoes") {
            std::istringstream nomes(valor);
            for (std::string o; std::getline(nomes, o, ',');) c.pedido.opcoes |= kOpcoes.at(o);
        }
    }
    c.confere = (c.pedido.opcoes & Opcao::kVerificarCalculos) != 0;
    d.valorPago = c.pedido.valorPago.valor;
    const auto lerVenda = [&d](const DadosVendaDocumentoFiscalEletronico& v, const DadosDocumentoFiscal& h,
                               const auto& valores, const std::string& id) {
        d.total = h.vCFe.valor;
        d.chave = id.size() > 3 ? id.substr(3) : "";
        d.cnpjEmitente = h.emit.CNPJ;
        d.cnpjEmitenteImpresso = gerador_teste::CNPJFormatado(h.emit.CNPJ);
        d.cnpjConsumidor = h.dest.CNPJ;
        if (h.dest.CNPJ.size() == 14) d.cnpjConsumidorImpresso = gerador_teste::CNPJFormatado(h.dest.CNPJ);
        for (int i = 0; i < v.quantidadeItens; ++i) {
            const DadosItem& item = v.itens.Consultar(i);
            gerador_teste::Item it;
            it.vProd = valores[static_cast<std::size_t>(i)].valor;
            it.vDesc = item.vDesc.valor;
            it.vOutro = item.vOutro.valor;
            it.codigo = item.cProd;
            it.ean = item.cEAN;
            it.descricao = item.xProd;
            it.unidade = item.uCom;
            it.quantidade = Misc::FormatarNumeroBrasileiro(item.qCom.Texto(), item.qCom.valor % 10000 != 0 ? 3 : 0);
            d.itens.push_back(it);
        }
        for (int i = 0; i < v.quantidadePagamentos; ++i)
            d.pagamentos.push_back({v.pagamentos[static_cast<std::size_t>(i)].cMP,
                                    v.pagamentos[static_cast<std::size_t>(i)].vMP.valor});
        d.descSubtot = v.vDescSubtot.valor;
        d.acresSubtot = v.vAcresSubtot.valor;
        const TotalICMS& t = v.ICMSTot;
        d.frete = v.Frete().valor;
        d.seguro = v.Seguro().valor;
        d.st = t.vST.valor;
        d.fcpst = t.vFCPST.valor;
        d.ii = t.vII.valor;
        d.ipi = t.vIPI.valor;
        d.ipiDevol = t.vIPIDevol.valor;
        d.desonerado = t.vICMSDeson.valor;
        gerador_teste::LinhasPagamento(d, v.trocoInformado, v.vTroco.valor);
    };
    if (d.nfce) {
        Palvo::NFCe::NotaFiscalEletronicaSaida n;
        EXPECT_TRUE(n.Carregar(xml));
        lerVenda(n, n, n.valoresItens, n.Id);
    } else {
        Palvo::CFe::CupomFiscalEletronico cfe;
        EXPECT_TRUE(cfe.CarregarTexto(xml));
        lerVenda(cfe, cfe, cfe.valoresItens, cfe.Id);
    }
    return c;
}

// A document that failed, with its request, into the folder KX_GRAVAR_CASOS
// names; copied into tests/fixtures/documents/gerados it is kept.
void Gravar(const Caso& c, const std::string& nome) {
    const char* pasta = std::getenv("KX_GRAVAR_CASOS");
    if (pasta == nullptr) return;
    std::string xml = c.documento.xml;
    const std::size_t declaracao = xml.rfind("?>", 60);
    xml.insert(declaracao == std::string::npos ? 0 : declaracao + 2, Pedido(c));
    std::ofstream((std::filesystem::path(pasta) / (nome + ".xml")).string(), std::ios::binary) << xml;
}

// --- The paper ----------------------------------------------------------------

// The NFC-e's totals lines between "Valor total" and the amount to pay, in
// the DANFE's order, each with its sign: the relieved ICMS only where the
// total is not reached without it.
std::vector<std::pair<std::string, std::int64_t>> AjustesEsperados(const Documento& d, bool detalhes) {
    std::int64_t descontos = 0, outros = 0;
    for (const gerador_teste::Item& it : d.itens) descontos += it.vDesc, outros += it.vOutro;
    if (detalhes) descontos = outros = 0;
    const std::pair<std::string, std::int64_t> todos[] = {
        {"Desconto R$", -descontos},
        {"Acr\xE9scimo R$", outros},
        {"Frete R$", d.frete},
        {"Seguro R$", d.seguro},
        {"ICMS-ST R$", d.st},
        {"FCP-ST R$", d.fcpst},
        {"Imposto de importa\xE7\xE3o R$", d.ii},
        {"IPI R$", d.ipi},
        {"IPI devolvido R$", d.ipiDevol},
    };
    std::vector<std::pair<std::string, std::int64_t>> r;
    for (const auto& a : todos)
        if (a.second != 0) r.push_back(a);
    return r;
}

// Every invariant of the paper of one document.
void Verificar(const Caso& c, const std::string& nome) {
    SCOPED_TRACE(nome);
    const Documento& d = c.documento;
    impressao_teste::Impressao r;
    try {
        r = impressao_teste::Imprimir(c.pedido);
    } catch (const std::exception& e) {
        Gravar(c, nome);
        FAIL() << "the printout failed: " << e.what() << "\n" << d.xml;
    }
    const Linhas& papel = r.linhas;
    // The paper of a document that fails, for the report, and the document
    // kept where asked.
    struct Mostrar {
        const Linhas& papel;
        const Caso& caso;
        const std::string& nome;
        ~Mostrar() {
            if (!::testing::Test::HasFailure()) return;
            Gravar(caso, nome);
            std::string texto;
            for (const std::string& l : papel) texto += "|" + l + "\n";
            ADD_FAILURE() << "the paper:\n" << texto << "\n" << caso.documento.xml;
        }
    } mostrar{papel, c, nome};
    EXPECT_TRUE(r.cortouNoFim);
    EXPECT_EQ(r.cortes, 1u);

    std::int64_t bruto = 0, liquidoItens = 0;
    std::vector<std::int64_t> valores;
    for (const gerador_teste::Item& it : d.itens) {
        bruto += it.vProd;
        liquidoItens += it.vProd - it.vDesc + it.vOutro;
        valores.push_back(it.vProd);
    }
    const bool cancelada = d.nfce && c.pedido.situacao == Palvo::NFCe::Situacao::kCancelado;
    const std::size_t linhaTotal = Achar(papel, d.nfce ? (cancelada ? "TOTAL CANCELADO" : "Valor a Pagar R$") : "Total R$");
    ASSERT_LT(linhaTotal, papel.size()) << "no total line";
    EXPECT_EQ(ValorDe(papel, linhaTotal), d.total) << papel[linhaTotal];

    // The items: every value, and every code, description, quantity and unit.
    const bool tabela = !d.nfce || c.pedido.situacao == Palvo::NFCe::Situacao::kCompleto;
    if (tabela) {
        EXPECT_TRUE(EmOrdem(papel, 0, valores)) << "items";
        std::vector<std::pair<const char*, std::string>> textos;
        for (const gerador_teste::Item& it : d.itens) {
            const bool gtin = (c.pedido.opcoes & Opcao::kMostrarEAN) != 0 && !it.ean.empty() && it.ean != "SEM GTIN";
            textos.emplace_back("code", gtin ? it.ean : it.codigo);
            // Cut to its column by choice.
            if ((c.pedido.opcoes & Opcao::kTruncarDescricao) == 0) textos.emplace_back("description", it.descricao);
            textos.emplace_back("quantity", it.quantidade);
            textos.emplace_back("unit", it.unidade);
        }
        EXPECT_TRUE(TextosEmOrdem(papel, 0, linhaTotal, textos));
    }

    // The key, whole, letters and all; the CNPJs as the paper formats them.
    std::string junto;
    for (const std::string& l : papel) junto += SemBrancos(l);
    EXPECT_NE(junto.find(d.chave), std::string::npos) << "the key " << d.chave;
    EXPECT_NE(junto.find("CNPJ:" + d.cnpjEmitenteImpresso), std::string::npos) << "the issuer's CNPJ";
    if (!d.cnpjConsumidorImpresso.empty()) {
        EXPECT_NE(junto.find(d.cnpjConsumidorImpresso), std::string::npos) << "the consumer's CNPJ";
    }
    // The extract's bar code, in one symbol or several, reads as the key in
    // both decoders where the key has letters (keys of digits alone are
    // read by the tests of the fixtures and of the host).
    if (!d.nfce) {
        ASSERT_FALSE(r.codigosBarras.empty()) << "no bar code";
        if (d.chave.find_first_not_of("0123456789") != std::string::npos) {
            std::string zxing, zbar;
            for (const auto& simbolo : r.codigosBarras) {
                zxing += raster_test::Decode(simbolo, "Code128", 2, 20).value_or("(none)");
                zbar += raster_test::DecodeZbar(simbolo, "code128", 2, 20).value_or("(none)");
            }
            EXPECT_EQ(zxing, d.chave) << "ZXingReader";
            EXPECT_EQ(zbar, d.chave) << "zbarimg";
        }
    }

    // From the items to the total, each figure under its own name.
    if (d.nfce) {
        const bool detalhes = tabela && (c.pedido.opcoes & Opcao::kDetalheItem) != 0;
        const std::int64_t base = detalhes ? liquidoItens : bruto;
        std::vector<std::pair<std::string, std::int64_t>> esperados = AjustesEsperados(d, detalhes);
        std::int64_t soma = base;
        for (const auto& a : esperados) soma += a.second;
        if (d.desonerado != 0 && soma != d.total) {
            esperados.emplace_back("ICMS desonerado R$", -d.desonerado);
            soma -= d.desonerado;
        }
        const std::size_t linhaBase = Achar(papel, "Valor total R$");
        if (linhaBase < linhaTotal) {
            EXPECT_EQ(ValorDe(papel, linhaBase), base);
            std::vector<std::pair<std::string, std::int64_t>> impressos;
            for (std::size_t i = linhaBase + 1; i < linhaTotal; ++i) {
                const std::string& l = papel[i];
                // Blank, a rule, or the amount of the line above on a line of its own.
                if (l.find_first_not_of(" -") == std::string::npos) continue;
                if (Dinheiro(l.substr(l.find_first_not_of(' '))) && !Dinheiro(UltimaPalavra(papel[i - 1]))) continue;
                const std::size_t rs = l.find(" R$");
                impressos.emplace_back(rs == std::string::npos ? l : l.substr(0, rs + 3), ValorDe(papel, i).value_or(0));
            }
            EXPECT_EQ(impressos, esperados) << "the totals lines";
        } else {
            EXPECT_TRUE(esperados.empty() && base == d.total) << "no totals lines, yet they were due";
        }
        if (c.confere) {
            EXPECT_EQ(soma, d.total) << "the totals lines reach the amount to pay";
        }
    } else if (c.confere) {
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

    // Every payment, zero amounts too, and the payments as printed less the
    // change are the amount to pay.
    EXPECT_TRUE(EmOrdem(papel, linhaTotal + 1, d.linhas)) << "payments " << ::testing::PrintToString(d.linhas);
    std::int64_t soma = 0;
    for (const std::int64_t p : d.linhas) soma += p;
    const std::size_t linhaTroco = Achar(papel, "Troco R$", linhaTotal);
    const std::int64_t troco = linhaTroco < papel.size() ? ValorDe(papel, linhaTroco).value_or(-1) : 0;
    if (!cancelada) {
        EXPECT_EQ(troco, d.troco) << "change";
        if (c.confere && soma >= d.total) {
            EXPECT_EQ(soma - troco, d.total) << "payments less the change";
        }
    } else {
        EXPECT_EQ(troco, 0) << "a cancelled note prints no change";
    }
}

// The documents that found faults of the printouts (the folder's README
// says which fault each found).
TEST(GeradorDocumentos, DocumentosGuardados) {
    const std::filesystem::path pasta = std::filesystem::path(KX_FIXTURES_DIR) / "documents" / "gerados";
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
        if (e.path().extension() != ".xml") continue;
        Verificar(DoArquivo(e.path().string()), e.path().filename().string());
        ++n;
    }
    EXPECT_GT(n, 0u) << pasta;
}

// Several hundred seeds a run; KX_SEMENTES=N or a start in KX_SEMENTE_INICIAL
// run others by hand, and KX_GRAVAR_CASOS=folder writes the document of a
// seed that fails there.
TEST(GeradorDocumentos, InvariantesDoPapel) {
    const char* quantas = std::getenv("KX_SEMENTES");
    const char* inicio = std::getenv("KX_SEMENTE_INICIAL");
    const std::uint64_t n = quantas != nullptr ? std::strtoull(quantas, nullptr, 10) : 400;
    const std::uint64_t primeira = inicio != nullptr ? std::strtoull(inicio, nullptr, 10) : 1;
    for (std::uint64_t s = primeira; s < primeira + n; ++s) {
        Verificar(Gerar(s), "semente_" + std::to_string(s));
        if (HasFailure()) break;  // one seed's report at a time
    }
}

}  // namespace GeradorDocumentos_test
