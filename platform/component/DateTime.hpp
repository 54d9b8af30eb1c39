#pragma once
// Dates and times as the class library keeps them: a count of days since
// 30/12/1899 with the time of day as the fraction, written and read as
// day/month/year under the regional settings. Before that day the count is
// negative and the time of day is subtracted from it: 29/12/1899 06:00 is
// -1.25 (the date is the whole part towards zero, the time the fraction's
// size), so a date and a time are joined by CombineDateTime, never by +.

#include <string>
#include <string_view>

namespace platform::component {

struct DateTime {
  double days = 0;  // whole days since 30/12/1899; fraction: time of day
  [[nodiscard]] bool operator==(const DateTime&) const = default;
  [[nodiscard]] auto operator<=>(const DateTime&) const = default;
};

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

[[nodiscard]] bool IsLeapYear(int year);
[[nodiscard]] int DaysInMonth(int year, int month);

// ConvertError "Argumento inválido para codificar uma data" / "... um horário" when a
// part is out of range (years 1 to 9999).
[[nodiscard]] DateTime EncodeDate(int year, int month, int day);
[[nodiscard]] DateTime EncodeTime(int hour, int minute, int second, int millisecond);
[[nodiscard]] DateParts DecodeDate(DateTime value);
[[nodiscard]] TimeParts DecodeTime(DateTime value);
// The date (a whole day count) at the time of day (a fraction from 0 to 1).
[[nodiscard]] DateTime CombineDateTime(DateTime date, DateTime time);

// "16/12/2026", "09:05:00", "16/12/2026 09:05:00" (the time is left out
// when it is midnight).
[[nodiscard]] std::string DateToStr(DateTime value);
[[nodiscard]] std::string TimeToStr(DateTime value);
[[nodiscard]] std::string DateTimeToStr(DateTime value);

// Day/month/year with "/" (one or two digits for day and month; a year of
// two digits is taken in the century window, a missing year is the current
// one), optionally followed by a blank and hh:nn[:ss]. ConvertError
// "'TEXT' não é uma data válida" (or "uma data e hora válida") otherwise.
[[nodiscard]] DateTime StrToDate(std::string_view text);
[[nodiscard]] DateTime StrToDateTime(std::string_view text);
[[nodiscard]] bool TryStrToDate(std::string_view text, DateTime& value);
[[nodiscard]] bool TryStrToDateTime(std::string_view text, DateTime& value);

// The current local date and time.
[[nodiscard]] DateTime Now();

}  // namespace platform::component
