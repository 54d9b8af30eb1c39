/*
 * Small text and date helpers. Each one is independent and keeps no state.
 */
#include "jov/base/Rotinas.hpp"

#include <algorithm>

namespace jov {

namespace dt = platform::component;

std::string PadNumericLeft(std::string_view text, int width) {
  std::string_view t = text;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  // When the trimmed text already has the width, the original untrimmed text is returned.
  if (t.empty() || static_cast<int>(t.size()) == width) return std::string(text);
  if (!std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) return std::string(text);
  // When the trimmed text is longer than the width, pad is 0 and the trimmed text is returned. For
  // example, " 12 " with width 5 gives "00012".
  const int pad = std::max(0, width - static_cast<int>(t.size()));
  return std::string(static_cast<std::size_t>(pad), '0') + std::string(t);
}

// An empty text counts as blank, since all_of holds on an empty range.
bool IsBlankStr(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string Maiusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string SemPontos(std::string_view texto) {
  std::string r;
  for (char c : texto)
    if (c != '.') r.push_back(c);
  return r;
}

dt::DateTime FirstDayOfMonth(dt::DateTime date) {
  const auto d = dt::DecodeDate(date);
  return dt::EncodeDate(d.year, d.month, 1);
}

dt::DateTime LastDayOfMonthOf(int month, int year) {
  // December rolls over to January of the next year. The day before the first of the next month is
  // the last day of this one.
  const dt::DateTime next = month == 12 ? dt::EncodeDate(year + 1, 1, 1) : dt::EncodeDate(year, month + 1, 1);
  return dt::DateTime{next.days - 1};
}

dt::DateTime LastDayOfMonth(dt::DateTime date) {
  const auto d = dt::DecodeDate(date);
  return LastDayOfMonthOf(d.month, d.year);
}

std::string Replicate(std::string_view text, int count) {
  std::string out;
  if (count <= 0) return out;
  // Reserving first means appending count copies causes no reallocation.
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.append(text);
  return out;
}

dt::Variant IIf(bool condition, const dt::Variant& ifTrue, const dt::Variant& ifFalse) {
  return condition ? ifTrue : ifFalse;
}

}  // namespace jov
