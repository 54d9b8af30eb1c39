#pragma once
// The regional settings the library runs under: Brazilian, fixed. Numbers
// and dates are written and read with these, never with the C locale.

#include <string_view>

namespace platform::component::regional {

inline constexpr char DecimalSeparator = ',';
inline constexpr char ThousandSeparator = '.';
inline constexpr char DateSeparator = '/';
inline constexpr char TimeSeparator = ':';
inline constexpr std::string_view ShortDateFormat = "dd/mm/yyyy";
inline constexpr std::string_view LongTimeFormat = "hh:nn:ss";
inline constexpr std::string_view CurrencyString = "R$";
// Two-digit years are taken within this many years before the current year
// and the rest of its century window.
inline constexpr int TwoDigitYearCenturyWindow = 50;

}  // namespace platform::component::regional
