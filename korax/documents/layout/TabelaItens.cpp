/*
 * Splits tab- and line-feed-delimited text into rows of cells, then lets callers read and write
 * cells, insert rows and measure column widths in characters.
 */
#include "korax/documents/layout/TabelaItens.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Palvo::DocumentoFiscal {

// A row enters the table only at its line feed, so any text after the last '\n' is dropped; "a\tb"
// with no line feed gives an empty table.
TabelaItens::TabelaItens(const std::string& texto) {
    Linha linha;
    std::string celula;
    for (char c : texto) {
        if (c == '\t') {
            linha.push_back(std::move(celula));
            celula.clear();
        } else if (c == '\n') {
            linha.push_back(std::move(celula));
            celula.clear();
            linhas_.push_back(std::move(linha));
            linha.clear();
        } else {
            celula += c;
        }
    }
}

// Grows the table and the row as needed, so a write past the end pads with empty rows and cells
// instead of throwing.
std::string& TabelaItens::Celula(std::size_t linha, std::size_t coluna) {
    if (linhas_.size() <= linha) linhas_.resize(linha + 1);
    Linha& l = linhas_[linha];
    if (l.size() <= coluna) l.resize(coluna + 1);
    return l[coluna];
}

// Unlike Celula, a read never grows the table: a missing row or cell throws std::out_of_range.
const std::string& TabelaItens::Ler(std::size_t linha, std::size_t coluna) const {
    if (linha >= linhas_.size() || coluna >= linhas_[linha].size())
        throw std::out_of_range("invalid vector<T> subscript");
    return linhas_[linha][coluna];
}

void TabelaItens::InserirLinha(std::size_t posicao, Linha linha) {
    linhas_.insert(linhas_.begin() + static_cast<std::ptrdiff_t>(std::min(posicao, linhas_.size())),
                   std::move(linha));
}

// Rows too short to hold the column are skipped, and an empty table gives 0.
std::size_t TabelaItens::LarguraColuna(std::size_t coluna) const {
    std::size_t largura = 0;
    for (const Linha& l : linhas_)
        if (coluna < l.size()) largura = std::max(largura, l[coluna].size());
    return largura;
}

}  // namespace Palvo::DocumentoFiscal
