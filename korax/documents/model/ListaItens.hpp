// The items of a sale: a fixed number of slots, each empty or owning one
// item, created on first access.
#pragma once

#include <memory>

#include "korax/documents/model/DadosItem.hpp"

namespace Palvo::DocumentoFiscal {

class ListaItens {
public:
    ListaItens() = default;
    // Copies each created item into a new one, with the source's capacity.
    // Assignment from a temporary copies too.
    ListaItens(const ListaItens& other);
    ListaItens& operator=(const ListaItens& other);
    ~ListaItens() { Limpar(); }

    // The item at the position, created with its defaults when the slot is
    // empty. std::invalid_argument "invalid position" outside 0 to
    // capacity - 1.
    [[nodiscard]] DadosItem& Item(int posicao);
    // The item at the position, read-only; std::invalid_argument "invalid
    // position" outside 0 to capacity - 1 or for a slot never created.
    [[nodiscard]] const DadosItem& Consultar(int posicao) const;
    // Empties the list, then provides n empty slots.
    void Iniciar(int n);
    // Deletes the items, last slot first, and frees the slots.
    void Limpar();

    [[nodiscard]] int Capacidade() const { return capacidade_; }
    [[nodiscard]] bool Criado(int posicao) const {
        return posicao >= 0 && posicao < capacidade_ && slots_[posicao] != nullptr;
    }

private:
    int capacidade_ = 0;
    std::unique_ptr<std::unique_ptr<DadosItem>[]> slots_;
};

}  // namespace Palvo::DocumentoFiscal
