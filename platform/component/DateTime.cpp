/*
 * DateTime is a day count in a double, with 30/12/1899 as day 0 and the time of day as the
 * fraction. Encoding counts days from 01/01/0001 through DaysBefore and subtracts kDateDelta, and
 * decoding reverses that. Text is dd/mm/yyyy and hh:mm:ss with the regional separators. A
 * two-digit year is placed in a window set back from the current local year. The Try functions
 * return false on bad text, and the Str functions throw ConvertError.
 */
#include "platform/component/DateTime.hpp"

#include <cmath>
#include <ctime>

#include "platform/component/ConvertError.hpp"
#include "platform/component/Regional.hpp"

namespace platform::component {

namespace {

// 86,400,000 milliseconds.
constexpr int kMsPerDay = 24 * 60 * 60 * 1000;
// Days from 01/01/0001 (day 1) to 30/12/1899, the day 0 of DateTime.
constexpr long kDateDelta = 693594;

// Gregorian days in years 1 to year-1: DaysBefore(1899) is 693230, so 30/12/1899 (day 364 of its
// year) counts 693594.
[[nodiscard]] long DaysBefore(int year) {
  const long y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

// Pads to two digits, so 7 gives "07"; wider numbers are left as they are.
[[nodiscard]] std::string Two(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

[[nodiscard]] int CurrentYear() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_year + 1900;
}

// Reads one to `max` digits at pos.
[[nodiscard]] bool Number(std::string_view s, std::size_t& pos, int max, int& value, int& count) {
  // Stops after max digits, so "123" with max 2 reads 12 and leaves pos on '3'.
  value = 0;
  count = 0;
  while (pos < s.size() && count < max && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos++] - '0');
    ++count;
  }
  return count > 0;
}

// Years outside 1..9999 are rejected here, so EncodeDate never sees them from the parser.
[[nodiscard]] bool ValidDate(int y, int m, int d) { return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

// Parses a date at pos; leaves pos after it.
[[nodiscard]] bool ParseDate(std::string_view s, std::size_t& pos, DateTime& out) {
  int d = 0, m = 0, y = 0, n = 0, yearDigits = 0;
  if (!Number(s, pos, 2, d, n) || pos >= s.size() || s[pos] != regional::DateSeparator) return false;
  ++pos;
  if (!Number(s, pos, 2, m, n)) return false;
  // The year is optional; "05/03" takes the current local year.
  if (pos < s.size() && s[pos] == regional::DateSeparator) {
    ++pos;
    if (!Number(s, pos, 4, y, yearDigits)) return false;
    // One- or two-digit years take the century of base, plus 100 when below it. If base came to
    // 1974, "25" gives 1925, then 2025, and "80" gives 1980. Three digits are rejected and four
    // are taken as they stand.
    if (yearDigits <= 2) {
      const int base = CurrentYear() - regional::TwoDigitYearCenturyWindow;
      y += base / 100 * 100;
      if (y < base) y += 100;
    } else if (yearDigits == 3) {
      return false;
    }
  } else {
    y = CurrentYear();
  }
  if (!ValidDate(y, m, d)) return false;
  out = EncodeDate(y, m, d);
  return true;
}

[[nodiscard]] bool ParseTime(std::string_view s, std::size_t& pos, DateTime& out) {
  int h = 0, mi = 0, se = 0, n = 0;
  // A separator after the hour is required and seconds are optional, so "9:05" parses.
  // Milliseconds are never read.
  if (!Number(s, pos, 2, h, n) || pos >= s.size() || s[pos] != regional::TimeSeparator) return false;
  ++pos;
  if (!Number(s, pos, 2, mi, n)) return false;
  if (pos < s.size() && s[pos] == regional::TimeSeparator) {
    ++pos;
    if (!Number(s, pos, 2, se, n)) return false;
  }
  // Only digits are read, so no part can be negative.
  if (h > 23 || mi > 59 || se > 59) return false;
  out = EncodeTime(h, mi, se, 0);
  return true;
}

// Only spaces are trimmed, not tabs.
[[nodiscard]] std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// 1900 is not a leap year and 2000 is.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must be 1..12; every caller here validates it first.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime EncodeDate(int year, int month, int day) {
  if (!ValidDate(year, month, day)) throw ConvertError("Argumento inv\xE1lido para codificar uma data");
  long days = DaysBefore(year);
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day;
  // For example, 30/12/1899 gives 0 and 01/01/1900 gives 2.
  return DateTime{static_cast<double>(days - kDateDelta)};
}

DateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw ConvertError("Argumento inv\xE1lido para codificar um hor\xE1rio");
  // For example, 12:00:00 gives 0.5.
  return DateTime{((hour * 60 + minute) * 60 + second + millisecond / 1000.0) / 86400.0};
}

DateTime CombineDateTime(DateTime date, DateTime time) {
  // A negative date takes the time away, so the magnitude grows: -1 with 06:00 gives -1.25, which
  // decodes back to day -1 and 06:00.
  return DateTime{date.days < 0 ? date.days - time.days : date.days + time.days};
}

DateParts DecodeDate(DateTime value) {
  // n counts days with 01/01/0001 as day 1; the date is the whole part,
  // towards zero, as the class library takes it.
  const long n = static_cast<long>(std::trunc(value.days)) + kDateDelta;
  // Estimates the year, then the loops correct it until DaysBefore(year) < n <=
  // DaysBefore(year+1).
  int year = static_cast<int>(n / 365.2425) + 1;
  while (year > 1 && DaysBefore(year) >= n) --year;
  while (DaysBefore(year + 1) < n) ++year;
  // rest is the zero-based day of the year.
  long rest = n - DaysBefore(year) - 1;
  int month = 1;
  while (rest >= DaysInMonth(year, month)) rest -= DaysInMonth(year, month++);
  return DateParts{year, month, static_cast<int>(rest) + 1};
}

TimeParts DecodeTime(DateTime value) {
  // fabs makes a negative value decode to the same time of day as its positive counterpart.
  const double fraction = std::fabs(value.days - std::trunc(value.days));
  long ms = std::lround(fraction * kMsPerDay);
  // Rounding can reach a whole day; the clamp gives 23:59:59.999 rather than rolling into a next
  // day that the date part would not show.
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  return TimeParts{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                   static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

std::string DateToStr(DateTime value) {
  const DateParts d = DecodeDate(value);
  std::string year = std::to_string(d.year);
  // Pads the year to four digits, so 99 gives "0099".
  year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
  return Two(d.day) + regional::DateSeparator + Two(d.month) + regional::DateSeparator + year;
}

std::string TimeToStr(DateTime value) {
  const TimeParts t = DecodeTime(value);
  return Two(t.hour) + regional::TimeSeparator + Two(t.minute) + regional::TimeSeparator + Two(t.second);
}

std::string DateTimeToStr(DateTime value) {
  const TimeParts t = DecodeTime(value);
  // An exact midnight prints the date alone.
  if (t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0) return DateToStr(value);
  return DateToStr(value) + " " + TimeToStr(value);
}

bool TryStrToDate(std::string_view text, DateTime& value) {
  const std::string_view s = Trim(text);
  std::size_t pos = 0;
  DateTime d;
  // pos must reach the end, so trailing text is rejected.
  if (!ParseDate(s, pos, d) || pos != s.size()) return false;
  value = d;
  return true;
}

bool TryStrToDateTime(std::string_view text, DateTime& value) {
  const std::string_view s = Trim(text);
  std::size_t pos = 0;
  DateTime d, t;
  if (ParseDate(s, pos, d)) {
    if (pos == s.size()) {
      value = d;
      return true;
    }
    // After a date only spaces may follow, so "01/02/2024T10:00" is rejected.
    if (s[pos] != ' ') return false;
    while (pos < s.size() && s[pos] == ' ') ++pos;
  } else {
    // ParseDate may have advanced pos before failing; restart so a bare time is combined with d's
    // default value.
    pos = 0;  // a time alone
  }
  if (!ParseTime(s, pos, t) || pos != s.size()) return false;
  value = CombineDateTime(d, t);
  return true;
}

DateTime StrToDate(std::string_view text) {
  DateTime v;
  // The message quotes the untrimmed text.
  if (!TryStrToDate(text, v)) throw ConvertError("'" + std::string(text) + "' n\xE3o \xE9 uma data v\xE1lida");
  return v;
}

DateTime StrToDateTime(std::string_view text) {
  DateTime v;
  if (!TryStrToDateTime(text, v)) throw ConvertError("'" + std::string(text) + "' n\xE3o \xE9 uma data e hora v\xE1lida");
  return v;
}

DateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  // std::min keeps a leap second of 60 from making EncodeTime throw.
  return CombineDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                                    static_cast<int>(ts.tv_nsec / 1000000)));
}

}  // namespace platform::component
