// The item table: rows of text cells, grown on access.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Palvo::DocumentoFiscal {

// Columns of an item row.
namespace ColunaItem {
inline constexpr int kRotulo = 0;  // empty for an item, the label of a detail row
inline constexpr int kNumero = 1;
inline constexpr int kCodigo = 2;
inline constexpr int kDescricao = 3;
inline constexpr int kQuantidade = 4;
inline constexpr int kUnidade = 5;
inline constexpr int kPrecoUnitario = 6;
inline constexpr int kTributos = 7;
inline constexpr int kValor = 8;
}  // namespace ColunaItem

class TabelaItens {
public:
    using Linha = std::vector<std::string>;

    TabelaItens() = default;
    // A cell ends at a tab, a row at a line feed; text after the last line
    // feed is dropped.
    explicit TabelaItens(const std::string& texto);

    // The cell, the table grown so that row and column exist.
    [[nodiscard]] std::string& Celula(std::size_t linha, std::size_t coluna);
    // A cell of an existing row; std::out_of_range "invalid vector<T>
    // subscript" for a cell the row does not have.
    [[nodiscard]] const std::string& Ler(std::size_t linha, std::size_t coluna) const;

    void InserirLinha(std::size_t posicao, Linha linha);
    [[nodiscard]] std::size_t Linhas() const { return linhas_.size(); }
    [[nodiscard]] const Linha& LinhaEm(std::size_t i) const { return linhas_.at(i); }
    // The longest cell of a column over every row; 0 when none has it.
    [[nodiscard]] std::size_t LarguraColuna(std::size_t coluna) const;

private:
    std::vector<Linha> linhas_;
};

}  // namespace Palvo::DocumentoFiscal
