/*
 * Slot storage for a sale's items: an array of owning pointers, each slot empty until Item first
 * touches it. Item creates an item on demand, Consultar only reads and refuses an empty slot, and
 * Iniciar and Limpar reset the capacity. Any std::bad_alloc raised while allocating is rethrown as
 * AlocacaoFalhou.
 */
#include "korax/documents/model/ListaItens.hpp"

#include <new>
#include <stdexcept>

namespace Palvo::DocumentoFiscal {

namespace {

constexpr const char* kPosicaoInvalida = "invalid position";

// A failed allocation of the list, with the message the print service shows.
class AlocacaoFalhou : public std::bad_alloc {
public:
    [[nodiscard]] const char* what() const noexcept override { return "bad allocation"; }
};

// Runs f and passes its result through; a std::bad_alloc from it becomes AlocacaoFalhou.
template <class F>
[[nodiscard]] auto Alocando(F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        throw AlocacaoFalhou();
    }
}

}  // namespace

ListaItens::ListaItens(const ListaItens& other) { *this = other; }

ListaItens& ListaItens::operator=(const ListaItens& other) {
    if (this == &other) return *this;
    // The whole copy is built before Limpar touches this list, so an allocation failure leaves the
    // target as it was.
    std::unique_ptr<std::unique_ptr<DadosItem>[]> slots;
    if (other.slots_) {
        slots = Alocando([&] {
            auto copia = std::make_unique<std::unique_ptr<DadosItem>[]>(
                static_cast<std::size_t>(other.capacidade_));
            for (int i = 0; i < other.capacidade_; ++i)
                if (other.slots_[i]) copia[i] = std::make_unique<DadosItem>(*other.slots_[i]);
            return copia;
        });
    }
    Limpar();
    slots_ = std::move(slots);
    // A source without slots leaves capacity 0, so capacidade_ never counts slots that do not
    // exist.
    capacidade_ = slots_ ? other.capacidade_ : 0;
    return *this;
}

DadosItem& ListaItens::Item(int posicao) {
    if (!slots_ || posicao < 0 || posicao >= capacidade_) throw std::invalid_argument(kPosicaoInvalida);
    std::unique_ptr<DadosItem>& slot = slots_[posicao];
    if (!slot) slot = Alocando([] { return std::make_unique<DadosItem>(); });
    return *slot;
}

const DadosItem& ListaItens::Consultar(int posicao) const {
    if (!Criado(posicao)) throw std::invalid_argument(kPosicaoInvalida);
    return *slots_[posicao];
}

void ListaItens::Iniciar(int n) {
    Limpar();
    if (n <= 0) return;
    slots_ = Alocando(
        [n] { return std::make_unique<std::unique_ptr<DadosItem>[]>(static_cast<std::size_t>(n)); });
    capacidade_ = n;
}

void ListaItens::Limpar() {
    if (slots_)
        for (int i = capacidade_ - 1; i >= 0; --i) slots_[i].reset();
    slots_.reset();
    capacidade_ = 0;
}

}  // namespace Palvo::DocumentoFiscal
