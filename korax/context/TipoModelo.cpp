/*
 * Maps a model name the printer reports to its model type, which is the printer layer's line
 * number for that name.
 */
#include "korax/context/TipoModelo.hpp"

#include "korax/printer/models/ModelNames.hpp"

namespace PALVO_KORAX {

namespace {

// The types are the printer layer's line numbers.
[[nodiscard]] constexpr int LinhaDe(std::string_view fragmento)
{
    for (const auto& f : Palvo::Printer::kModelNameFragments) {
        if (f.fragment == fragmento)
            return f.line;
    }
    return TipoDesconhecido;
}
// The build fails if the fragment table numbers a line differently from these constants, or lacks
// a fragment, since LinhaDe then gives 0.
static_assert(LinhaDe("462") == TipoVX462 && LinhaDe("693") == TipoVX693 && LinhaDe("4780") == TipoVX4780
              && LinhaDe("478") == TipoVX478 && LinhaDe("KESTRA") == TipoKestra && LinhaDe("TALMA") == TipoTalma);

}  // namespace

int TipoModelo(std::string_view nome)
{
    return Palvo::Printer::ModelLineOf(nome);
}

}  // namespace PALVO_KORAX
