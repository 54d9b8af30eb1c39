// Dates as day counts from 30/12/1899, and their day/month/year text.
// Day numbers checked with python3: (date(y,m,d) - date(1899,12,30)).days.

#include "platform/component/DateTime.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/component/ConvertError.hpp"

namespace platform::component {
namespace {

TEST(DateTime, DayNumbers) {
  struct Case {
    int y, m, d;
    double days;
  };
  const Case cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2026, 12, 16, 46372},
                        {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).days, c.days) << c.y << "-" << c.m << "-" << c.d;
    const DateParts p = DecodeDate(DateTime{c.days});
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
  }
  // Every day of two centuries decodes back to itself.
  for (double day = EncodeDate(1900, 1, 1).days; day <= EncodeDate(2100, 12, 31).days; ++day) {
    const DateParts p = DecodeDate(DateTime{day});
    ASSERT_EQ(EncodeDate(p.year, p.month, p.day).days, day);
  }
  // result dropped: only the throw is checked
  EXPECT_THROW((void)EncodeDate(2023, 2, 29), ConvertError);
  // result dropped: only the throw is checked
  EXPECT_THROW((void)EncodeDate(2023, 13, 1), ConvertError);
  // result dropped: only the throw is checked
  EXPECT_THROW((void)EncodeTime(24, 0, 0, 0), ConvertError);
}

TEST(DateTime, Texts) {
  const DateTime d = EncodeDate(2026, 3, 5);
  const DateTime t = EncodeTime(9, 5, 7, 0);
  EXPECT_EQ(DateToStr(d), "05/03/2026");
  EXPECT_EQ(TimeToStr(t), "09:05:07");
  EXPECT_EQ(DateTimeToStr(DateTime{d.days + t.days}), "05/03/2026 09:05:07");
  EXPECT_EQ(DateTimeToStr(d), "05/03/2026");  // midnight leaves the time out
  const TimeParts p = DecodeTime(EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(p.hour * 10000000 + p.minute * 100000 + p.second * 1000 + p.millisecond, 235959999);
}

TEST(DateTime, ReadingDates) {
  struct Case {
    const char* text;
    bool ok;
    int y, m, d;
  };
  const Case cases[] = {
      {"16/12/2026", true, 2026, 12, 16}, {"1/2/2024", true, 2024, 2, 1}, {" 29/02/2024 ", true, 2024, 2, 29},
      {"29/02/2023", false, 0, 0, 0},     {"12/31/2026", false, 0, 0, 0}, {"2026-12-16", false, 0, 0, 0},
      {"16/12/26x", false, 0, 0, 0},      {"", false, 0, 0, 0},           {"16/12/202", false, 0, 0, 0},
      {"00/12/2026", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DateTime v;
    EXPECT_EQ(TryStrToDate(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, EncodeDate(c.y, c.m, c.d)) << c.text;
    }
  }
  // Two-digit years fall in the window around the current year.
  const int year = DecodeDate(Now()).year;
  const DateParts same = DecodeDate(StrToDate("01/01/" + std::to_string(year % 100)));
  EXPECT_EQ(same.year, year);
  const DateParts noYear = DecodeDate(StrToDate("01/01"));
  EXPECT_EQ(noYear.year, year);
  try {
    // result dropped: only the throw is checked
    (void)StrToDate("31/02/2026");
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/02/2026' n\xE3o \xE9 uma data v\xE1lida");
  }
  EXPECT_EQ(StrToDateTime("05/03/2026 09:05"), DateTime{EncodeDate(2026, 3, 5).days + EncodeTime(9, 5, 0, 0).days});
  EXPECT_EQ(StrToDateTime("09:05:07"), EncodeTime(9, 5, 7, 0));
  // result dropped: only the throw is checked
  EXPECT_THROW((void)StrToDateTime("05/03/2026 25:00"), ConvertError);
}

// Before 30/12/1899 the day count is negative and the time of day is
// subtracted from it: 29/12/1899 06:00 is -1.25, not -0.75 (which is
// 30/12/1899 18:00). Day numbers from python3 as above.
TEST(DateTime, BeforeDayZeroTheTimeIsSubtracted) {
  struct Case {
    const char* text;
    double days;
  } cases[] = {
      {"29/12/1899 06:00:00", -1.25},
      {"01/01/1800 12:00:00", -36522.5},
      {"01/01/0001 18:00:00", -693593.75},
      {"29/12/1899", -1},
      {"30/12/1899 18:00:00", 0.75},
      {"31/12/1899 06:00:00", 1.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToDateTime(c.text).days, c.days) << c.text;
    EXPECT_EQ(DateTimeToStr(DateTime{c.days}), c.text) << c.days;
    const DateTime joined = CombineDateTime(StrToDate(std::string(c.text).substr(0, 10)),
                                            std::strlen(c.text) > 10 ? StrToDateTime(c.text + 11) : DateTime{});
    EXPECT_EQ(joined.days, c.days) << c.text;
  }
}

}  // namespace
}  // namespace platform::component
