#pragma once
// The local date and time, to the second.

#include <cstdint>
#include <ctime>
#include <string>

namespace Misc {

struct DataHora {
  std::uint16_t ano = 0;     // four digits
  std::uint8_t mes = 0;      // 1 to 12
  std::uint8_t dia = 0;      // 1 to 31
  std::uint8_t hora = 0;     // 0 to 23
  std::uint8_t minuto = 0;
  std::uint8_t segundo = 0;

  // The local calendar time of the system clock.
  [[nodiscard]] static DataHora Agora();
  // The local calendar time of a given instant.
  [[nodiscard]] static DataHora DeInstante(std::time_t instante);

  [[nodiscard]] std::string TextoData() const;     // "dd/mm/yyyy"
  [[nodiscard]] std::string TextoHorario() const;  // "hh:mm:ss"
};

}  // namespace Misc
