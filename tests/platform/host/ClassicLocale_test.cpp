// Under a process locale with a decimal comma (pt_BR, compiled for the
// test), the C library's number formats and reads in a ClassicLocaleScope
// are the classic ones, and the thread's own locale is back at its end.

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/host/ClassicLocale.hpp"
#include "tests/support/locale_pt_br/LocalePtBr.hpp"

namespace platform::host {
namespace {

std::string Formatted(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f|%g", v, v);
  return text;
}

class ClassicLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = test_support::PastaLocalePtBr();
    ASSERT_FALSE(folder.empty()) << "localedef could not make pt_BR.UTF-8";
    ::setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(::setlocale(LC_ALL, test_support::kLocalePtBr), nullptr);
    ASSERT_EQ(Formatted(1234.5), "1234,50|1234,5");  // the host's locale holds
  }
  void TearDown() override {
    ::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
  }
};

TEST_F(ClassicLocale, NumbersInTheScopeAreTheClassicOnesAndTheHostsComeBack) {
  {
    const ClassicLocaleScope scope;
    EXPECT_EQ(Formatted(1234.5), "1234.50|1234.5");
    EXPECT_EQ(std::strtod("1.25", nullptr), 1.25);
    EXPECT_EQ(std::atof("0.5"), 0.5);
    {
      const ClassicLocaleScope nested;
      EXPECT_EQ(Formatted(0.25), "0.25|0.25");
    }
    EXPECT_EQ(Formatted(0.25), "0.25|0.25");  // still the outer scope's
  }
  EXPECT_EQ(Formatted(1234.5), "1234,50|1234,5");
  EXPECT_EQ(std::strtod("1,25", nullptr), 1.25);
}

// A thread the library starts keeps the classic locale for good; the
// host's threads are not touched.
TEST_F(ClassicLocale, AThreadOfTheLibraryKeepsTheClassicLocale) {
  std::string inThread, later;
  std::thread t([&] {
    UseClassicLocaleInThisThread();
    inThread = Formatted(2.5);
    { const ClassicLocaleScope scope; }
    later = Formatted(2.5);
  });
  t.join();
  EXPECT_EQ(inThread, "2.50|2.5");
  EXPECT_EQ(later, "2.50|2.5");
  EXPECT_EQ(Formatted(2.5), "2,50|2,5");
}

}  // namespace
}  // namespace platform::host
