#include "korax/base/UnidadeFederativa.hpp"

namespace Misc {
namespace {

struct UnidadeFederativa {
  int codigo;
  const char* sigla;
};

// IBGE codes of the 27 federal units, by region: North (1x), North-East
// (2x), South-East (3x), South (4x), Centre-West (5x).
constexpr UnidadeFederativa kUnidades[] = {
    {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"},
    {21, "MA"}, {22, "PI"}, {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"},
    {28, "SE"}, {29, "BA"},
    {31, "MG"}, {32, "ES"}, {33, "RJ"}, {35, "SP"},
    {41, "PR"}, {42, "SC"}, {43, "RS"},
    {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"},
};
static_assert(sizeof kUnidades / sizeof kUnidades[0] == 27);

}  // namespace

const char* UFPorCodigo(int codigo) {
  for (const auto& uf : kUnidades) {
    if (uf.codigo == codigo) return uf.sigla;
  }
  return "";
}

}  // namespace Misc
