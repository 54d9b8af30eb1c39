#include "korax/base/DataHora.hpp"

#include <cstdio>

namespace Misc {

DataHora DataHora::Agora() { return DeInstante(std::time(nullptr)); }

DataHora DataHora::DeInstante(std::time_t instante) {
  std::tm local{};
  DataHora d;
  if (::localtime_r(&instante, &local) == nullptr) return d;
  d.ano = static_cast<std::uint16_t>(local.tm_year + 1900);
  d.mes = static_cast<std::uint8_t>(local.tm_mon + 1);
  d.dia = static_cast<std::uint8_t>(local.tm_mday);
  d.hora = static_cast<std::uint8_t>(local.tm_hour);
  d.minuto = static_cast<std::uint8_t>(local.tm_min);
  d.segundo = static_cast<std::uint8_t>(local.tm_sec);
  return d;
}

std::string DataHora::TextoData() const {
  char texto[16];
  // result dropped: 16 bytes hold any date or time of the record
  (void)std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", dia, mes, ano);
  return texto;
}

std::string DataHora::TextoHorario() const {
  char texto[16];
  // result dropped: 16 bytes hold any date or time of the record
  (void)std::snprintf(texto, sizeof texto, "%02d:%02d:%02d", hora, minuto, segundo);
  return texto;
}

}  // namespace Misc
