// The rows of a table of a reference page (docs/*.md), so that a test can
// hold the page to the code. A table is found by its header row; each row
// comes back as its cells, trimmed, with the backticks around a name taken
// off.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace paginas {

using Linha = std::vector<std::string>;

inline std::string Aparar(const std::string& s)
{
    const auto inicio = s.find_first_not_of(' ');
    if (inicio == std::string::npos)
        return {};
    const auto fim = s.find_last_not_of(' ');
    std::string celula = s.substr(inicio, fim - inicio + 1);
    if (celula.size() >= 2 && celula.front() == '`' && celula.back() == '`')
        celula = celula.substr(1, celula.size() - 2);
    return celula;
}

// "| a | b |" as {"a", "b"}; a line that is no table row as {}.
inline Linha Celulas(const std::string& linha)
{
    if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|')
        return {};
    Linha celulas;
    std::size_t inicio = 1;
    for (std::size_t i = 1; i < linha.size(); ++i) {
        if (linha[i] != '|' || linha[i - 1] == '\\')
            continue;
        celulas.push_back(Aparar(linha.substr(inicio, i - inicio)));
        inicio = i + 1;
    }
    return celulas;
}

inline std::string LerPagina(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        throw std::runtime_error("page not found: " + caminho);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// The rows under the header row `cabecalho` in the page at `caminho`, up to
// the first line that is no table row. Throws when the page has no such
// table, or a row has another number of cells than the header.
inline std::vector<Linha> Tabela(const std::string& caminho, const Linha& cabecalho)
{
    std::istringstream texto(LerPagina(caminho));
    std::vector<Linha> linhas;
    bool dentro = false;
    for (std::string linha; std::getline(texto, linha);) {
        const Linha celulas = Celulas(linha);
        if (!dentro) {
            dentro = celulas == cabecalho;
            if (dentro)
                std::getline(texto, linha);  // the rule under the header
            continue;
        }
        if (celulas.empty())
            break;
        if (celulas.size() != cabecalho.size())
            throw std::runtime_error("row of " + std::to_string(celulas.size()) + " cells: " + linha);
        linhas.push_back(celulas);
    }
    if (!dentro)
        throw std::runtime_error("no table with that header in " + caminho);
    return linhas;
}

}  // namespace paginas
