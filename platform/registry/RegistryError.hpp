#pragma once
// The one exception of the registry layer. Its messages are fixed texts with
// the value name or the file line put in.

#include <stdexcept>
#include <string>

namespace platform::registry {

class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Tipo de dado inválido para 'NAME'": a value read as another type than it has.
[[nodiscard]] RegistryError InvalidDataType(std::string_view name);
// "Falha ao obter os dados de 'NAME'": a value that does not exist read as a number.
[[nodiscard]] RegistryError MissingData(std::string_view name);

}  // namespace platform::registry
