// The markup page (docs/marcacao.md) against the interpreter's tag table:
// every tag the table knows has one row, no row names a tag the table does
// not know, and each row's kind, content rules, value range and whether the
// tag acts inside a fiscal document's texts are the table's.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "korax/services/Marcacao.hpp"
#include "tests/support/paginas/TabelaMarkdown.hpp"

namespace {

using PALVO_KORAX::DescritorTag;
using PALVO_KORAX::RegrasTag;

const std::string kPagina = KX_FIXTURES_DIR "/../../docs/marcacao.md";

std::string Tipo(const DescritorTag& t)
{
    if (t.regras.bruto)
        return "raw";
    if (t.aoAbrir)
        return t.aoFechar ? "pair" : "opening";
    return t.aoNumero ? "number" : "content";
}

std::string Bytes(unsigned n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// What the page's content column says of these rules.
std::string Conteudo(const DescritorTag& t)
{
    if (t.aoAbrir)
        return "—";
    const RegrasTag& r = t.regras;
    const bool maximo = r.tamanhoMaximo != 0 && r.tamanhoMaximo != RegrasTag::SemMaximo;
    std::string texto;
    if (r.tamanhoMinimo != 0 && maximo)
        texto = r.tamanhoMinimo == r.tamanhoMaximo
                    ? "exactly " + Bytes(r.tamanhoMinimo)
                    : std::to_string(r.tamanhoMinimo) + " to " + Bytes(r.tamanhoMaximo);
    else if (r.tamanhoMinimo != 0)
        texto = "at least " + Bytes(r.tamanhoMinimo);
    else if (maximo)
        texto = "at most " + Bytes(r.tamanhoMaximo);
    if (r.numerico == 1)
        return texto.empty() ? "digits" : "digits, " + texto;
    return texto.empty() ? "any" : texto;
}

std::string Valor(const DescritorTag& t)
{
    if (!t.aoNumero)
        return "—";
    return std::to_string(t.regras.valorMinimo) + " to " + std::to_string(t.regras.valorMaximo);
}

TEST(PaginaMarcacao, EveryTagOfTheTableHasItsRowAndNoRowNamesAnotherTag)
{
    const auto linhas =
        paginas::Tabela(kPagina, {"tag", "kind", "content", "value", "in fiscal texts", "what it does"});
    std::map<std::string, paginas::Linha> porNome;
    for (const paginas::Linha& l : linhas) {
        EXPECT_TRUE(porNome.emplace(l[0], l).second) << "two rows for " << l[0];
        EXPECT_FALSE(l[5].empty()) << l[0] << " says nothing of what it does";
    }
    const auto& tabela = PALVO_KORAX::TabelaTags();
    std::size_t i = 0;
    for (const DescritorTag& t : tabela) {
        const std::string nome(t.nome);
        SCOPED_TRACE(nome);
        const auto linha = porNome.find(nome);
        if (linha == porNome.end()) {
            ADD_FAILURE() << "the page has no row for this tag";
            continue;
        }
        const paginas::Linha& l = linha->second;
        EXPECT_EQ(l[1], Tipo(t));
        EXPECT_EQ(l[2], Conteudo(t));
        EXPECT_EQ(l[3], Valor(t));
        EXPECT_EQ(l[4], t.formatacao ? "yes" : "no");
        // The page lists them in the order the interpreter tries them.
        if (i < linhas.size()) {
            EXPECT_EQ(linhas[i][0], nome);
        }
        ++i;
        porNome.erase(linha);
    }
    for (const auto& [nome, l] : porNome)
        ADD_FAILURE() << "the page names a tag the interpreter does not know: " << nome;
}

// The refusal lines of the page are the checker's own: each row's line,
// with the words of its pattern put in, is what the check writes.
TEST(PaginaMarcacao, EveryRefusalLineIsTheOneTheCheckWrites)
{
    struct Caso {
        const char* refusal;  // the row
        const char* tag;
        std::string content;
        const char* n;  // what stands for N, and for x
        const char* x;
    };
    const Caso casos[] = {
        {"an empty content where at least 1 byte is needed", "code39", "", "", ""},
        {"shorter than a minimum above 1 byte (an empty content too)", "ean13", "", "12", ""},
        {"shorter than a minimum above 1 byte (an empty content too)", "ean8", "12345", "7", ""},
        {"longer than the maximum", "code39", std::string(65, 'A'), "64", ""},
        {"a byte that is not a digit", "sl", "1a", "2", "a"},
        {"a value below the range", "sl", "0", "1", ""},
        {"a value above the range", "largbarras", "7", "6", ""},
    };
    std::map<std::string, std::string> linhas;
    for (const paginas::Linha& l : paginas::Tabela(kPagina, {"refusal", "line on standard error"}))
        linhas[l[0]] = l[1];
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.refusal);
        const auto linha = linhas.find(c.refusal);
        ASSERT_NE(linha, linhas.end());
        std::string esperada = linha->second;
        const auto por = [&](const std::string& de, const std::string& para) {
            for (auto i = esperada.find(de); i != std::string::npos; i = esperada.find(de, i + para.size()))
                esperada.replace(i, de.size(), para);
        };
        por("content", c.content);
        por("name", c.tag);
        por("(N", std::string("(") + c.n);
        por(": N.", std::string(": ") + c.n + ".");
        if (*c.x)
            por("'x'", std::string("'") + c.x + "'");
        const DescritorTag* tag = nullptr;
        for (const DescritorTag& t : PALVO_KORAX::TabelaTags())
            if (t.nome == c.tag)
                tag = &t;
        ASSERT_NE(tag, nullptr);
        std::ostringstream erros;
        EXPECT_FALSE(tag->Validar(c.content, erros));
        EXPECT_EQ(erros.str(), esperada + "\n");
    }
}

}  // namespace
