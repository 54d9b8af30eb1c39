// The settings page (docs/configuracao.md) against the settings engine, as
// a host sees the engine: through the file. Every key a load writes is a row
// of the page with that default; every row names a key the engine reads in
// that section with that type (a save writes back the value it read); each
// range and list of the page is the one the engine keeps to.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"
#include "tests/support/paginas/TabelaMarkdown.hpp"

namespace {

using PALVO_KORAX::ArquivoConfiguracao;

const std::string kPagina = KX_FIXTURES_DIR "/../../docs/configuracao.md";

struct Linha {
    std::string secao;
    std::string chave;
    std::string tipo;
    std::string padrao;
    std::string faixa;
    std::string gravada;
};

// The page's rows, [IMPRESSORA_REDE_n] as its eight sections.
const std::vector<Linha>& Linhas()
{
    static const std::vector<Linha> linhas = [] {
        std::vector<Linha> todas;
        for (const paginas::Linha& l : paginas::Tabela(
                 kPagina, {"section", "key", "type", "default", "range", "written", "set by", "meaning"})) {
            Linha linha{l[0], l[1], l[2], l[3] == "(empty)" ? "" : l[3], l[4], l[5]};
            EXPECT_FALSE(l[7].empty()) << l[1] << " says nothing of what it means";
            if (linha.secao != "IMPRESSORA_REDE_n") {
                todas.push_back(linha);
                continue;
            }
            for (int n = 1; n <= PALVO_KORAX::kImpressorasRede; ++n) {
                linha.secao = "IMPRESSORA_REDE_" + std::to_string(n);
                todas.push_back(linha);
            }
        }
        return todas;
    }();
    return linhas;
}

using Chave = std::pair<std::string, std::string>;  // section, key

// The keys of a file as the library writes them ("   KEY = value"), with
// their values; other lines are left out.
std::map<Chave, std::string> ChavesEscritas(const std::string& texto)
{
    std::map<Chave, std::string> chaves;
    std::istringstream linhas(texto);
    std::string secao;
    for (std::string l; std::getline(linhas, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (l.size() > 2 && l.front() == '[' && l.back() == ']') {
            secao = l.substr(1, l.size() - 2);
            continue;
        }
        const auto igual = l.find(" = ");
        if (l.rfind("   ", 0) != 0 || igual == std::string::npos)
            continue;
        chaves[{secao, l.substr(3, igual - 3)}] = l.substr(igual + 3);
    }
    return chaves;
}

// The file `texto` after a load and a save.
std::string CarregadoESalvo(const std::string& texto)
{
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
    teste::Escrever(caminho, texto);
    ArquivoConfiguracao ini(caminho);
    EXPECT_TRUE(ini.Carregar());
    EXPECT_TRUE(ini.Salvar());
    return teste::Ler(caminho);
}

TEST(PaginaConfiguracao, EveryKeyALoadWritesIsARowWithItsDefault)
{
    // Every network section present, so that all eight are declared.
    std::string texto;
    for (int n = 2; n <= PALVO_KORAX::kImpressorasRede; ++n)
        texto += "[IMPRESSORA_REDE_" + std::to_string(n) + "]\r\n";
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
    teste::Escrever(caminho, texto);
    ArquivoConfiguracao ini(caminho);
    ASSERT_TRUE(ini.Carregar());
    const std::map<Chave, std::string> escritas = ChavesEscritas(teste::Ler(caminho));

    std::map<Chave, std::string> pagina;
    for (const Linha& l : Linhas()) {
        EXPECT_TRUE(l.gravada == "yes" || l.gravada == "no" || l.gravada == "when not empty" ||
                    l.gravada == "when PATH_LOGO_XML is absent")
            << l.chave << ": " << l.gravada;
        // Without PATH_LOGO_XML, and with MODELO empty.
        if (l.gravada == "yes" || l.gravada == "when PATH_LOGO_XML is absent") {
            EXPECT_TRUE(pagina.emplace(Chave{l.secao, l.chave}, l.padrao).second) << "two rows for " << l.chave;
        }
    }
    EXPECT_EQ(escritas, pagina);
}

// A value in a form the engine reads but never writes, and the form a save
// gives it back in: only a key the engine reads has its value rewritten
// (a save puts every line into the library's layout, known or not).
std::pair<std::string, std::string> FormaLidaEEscrita(const Linha& l)
{
    if (l.tipo == "bool")
        return {l.padrao == "1" ? "sim" : "nao", l.padrao};
    if (l.tipo == "int")
        return {"0" + l.padrao, l.padrao};
    if (l.tipo == "enum") {
        std::string minusculas = l.padrao;
        for (char& c : minusculas)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return {minusculas, l.padrao};
    }
    return {"null", ""};  // a text: NULL reads as the empty text
}

TEST(PaginaConfiguracao, EveryRowNamesAKeyTheEngineReadsInItsSection)
{
    std::string texto;
    std::string secao;
    for (const Linha& l : Linhas()) {
        if (l.secao != secao)
            texto += "[" + (secao = l.secao) + "]\r\n";
        texto += l.chave + " = " + FormaLidaEEscrita(l).first + "\r\n";
    }
    const std::map<Chave, std::string> salvas = ChavesEscritas(CarregadoESalvo(texto));
    for (const Linha& l : Linhas()) {
        const auto salva = salvas.find({l.secao, l.chave});
        ASSERT_NE(salva, salvas.end()) << l.chave;
        EXPECT_EQ(salva->second, FormaLidaEEscrita(l).second)
            << "[" << l.secao << "] " << l.chave << " is not a key the engine reads as a " << l.tipo;
    }
}

// A value written into the file and what a load and a save leave of it.
struct Caso {
    const Linha* linha;
    std::string valor;
    bool aceito;
};

std::vector<std::string> Lista(const std::string& faixa)
{
    std::vector<std::string> valores;
    std::istringstream partes(faixa);
    for (std::string v; std::getline(partes, v, ',');)
        valores.push_back(paginas::Aparar(v));
    return valores;
}

std::vector<Caso> CasosDeFaixa()
{
    std::vector<Caso> casos;
    for (const Linha& l : Linhas()) {
        if (l.faixa.empty() || l.secao.rfind("IMPRESSORA_REDE_", 0) == 0)
            continue;
        const auto ate = l.faixa.find(" to ");
        if (l.tipo == "int" && ate != std::string::npos) {
            const int minimo = std::stoi(l.faixa.substr(0, ate));
            const int maximo = std::stoi(l.faixa.substr(ate + 4));
            casos.push_back({&l, std::to_string(minimo), true});
            casos.push_back({&l, std::to_string(maximo), true});
            casos.push_back({&l, std::to_string(minimo - 1), false});
            casos.push_back({&l, std::to_string(maximo + 1), false});
            continue;
        }
        const std::vector<std::string> valores = Lista(l.faixa);
        for (const std::string& v : valores)
            casos.push_back({&l, v, true});
        if (l.tipo == "int")
            casos.push_back({&l, std::to_string(std::stoi(valores.front()) + 1), false});
        else
            casos.push_back({&l, "NENHUMA", false});
    }
    return casos;
}

TEST(PaginaConfiguracao, EveryRangeAndListIsTheOneTheEngineKeepsTo)
{
    const std::vector<Caso> casos = CasosDeFaixa();
    ASSERT_FALSE(casos.empty());
    std::set<std::string> enumeracoes;
    for (const Caso& c : casos) {
        const Linha& l = *c.linha;
        SCOPED_TRACE("[" + l.secao + "] " + l.chave + " = " + c.valor);
        const std::map<Chave, std::string> salvas =
            ChavesEscritas(CarregadoESalvo("[" + l.secao + "]\r\n" + l.chave + " = " + c.valor + "\r\n"));
        const auto salva = salvas.find({l.secao, l.chave});
        ASSERT_NE(salva, salvas.end());
        if (l.tipo == "enum" && !c.aceito) {
            // A word of no value reads as the enumeration's first value.
            EXPECT_EQ(salva->second, Lista(l.faixa).front());
            continue;
        }
        EXPECT_EQ(salva->second, c.aceito ? c.valor : l.padrao);
    }
}

TEST(PaginaConfiguracao, PathLogoXmlKeepsTheProfilesLogoKeysOutOfTheFile)
{
    const std::map<Chave, std::string> salvas =
        ChavesEscritas(CarregadoESalvo("[VX693]\r\nPATH_LOGO_XML = logo.bmp\r\n"));
    for (const Linha& l : Linhas()) {
        if (l.gravada != "when PATH_LOGO_XML is absent")
            continue;
        EXPECT_EQ(salvas.count({l.secao, l.chave}), 0u) << l.secao << " " << l.chave;
    }
}

}  // namespace
