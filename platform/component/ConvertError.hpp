#pragma once
// The error of a text that does not convert (a number, a date) and of a
// Variant that cannot take the type asked for. Messages are fixed texts with
// the offending text put in: "'abc' não é um valor de ponto flutuante válido".

#include <stdexcept>

namespace platform::component {

class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform::component
