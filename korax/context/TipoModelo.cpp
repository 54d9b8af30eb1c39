#include "korax/context/TipoModelo.hpp"

#include <string>

namespace PALVO_KORAX {

namespace {

struct FragmentoModelo {
    std::string_view fragmento;
    int tipo;
};

// Tested in this order: "4780" comes before "478", so that a VX4780 is not
// taken for a VX478.
constexpr FragmentoModelo Fragmentos[] = {
    {"462", TipoVX462}, {"693", TipoVX693},       {"4780", TipoVX4780},
    {"478", TipoVX478}, {"KESTRA", TipoKestra}, {"TALMA", TipoTalma},
};

}  // namespace

int TipoModelo(std::string_view nome)
{
    std::string maiusculo(nome);
    for (char& c : maiusculo) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (const FragmentoModelo& f : Fragmentos) {
        if (maiusculo.find(f.fragmento) != std::string::npos)
            return f.tipo;
    }
    return TipoDesconhecido;
}

}  // namespace PALVO_KORAX
