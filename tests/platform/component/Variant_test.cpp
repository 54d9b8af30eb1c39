// Variant conversions under the Brazilian settings.

#include "platform/component/Variant.hpp"

#include <gtest/gtest.h>

#include "platform/component/ConvertError.hpp"

namespace platform::component {
namespace {

TEST(Variant, ToText) {
  struct Case {
    Variant value;
    const char* text;
  };
  const Case cases[] = {
      {Variant(), ""},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(std::int32_t{-12}), "-12"},
      {Variant(std::int64_t{1} << 40), "1099511627776"},
      {Variant(1234.5), "1234,5"},
      {Variant(0.1), "0,1"},
      {Variant(EncodeDate(2026, 12, 16)), "16/12/2026"},
      {Variant("  texto "), "  texto "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.AsString(), c.text);
  EXPECT_EQ(VarToStr(Variant::Null()), "");
  try {
    // result dropped: only the throw is checked
    (void)Variant::Null().AsString();
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "N\xE3o foi poss\xEDvel converter o variant do tipo (Null) no tipo (String)");
  }
}

TEST(Variant, ToNumbers) {
  struct Case {
    Variant value;
    bool ok;
    std::int32_t integer;
  };
  const Case cases[] = {
      {Variant(), true, 0},           {Variant(2.5), true, 2},        {Variant(3.5), true, 4},  // half to even
      {Variant(-2.5), true, -2},      {Variant("42"), true, 42},      {Variant(" 7"), true, 7},
      {Variant("2,5"), true, 2},      {Variant("abc"), false, 0},     {Variant("2.5"), false, 0},
      {Variant(true), true, -1},      {Variant(3e10), false, 0},      {Variant::Null(), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VarToStr(c.value));
    if (c.ok) {
      EXPECT_EQ(c.value.AsInteger(), c.integer);
    } else {
      // result dropped: only the throw is checked
      EXPECT_THROW((void)c.value.AsInteger(), ConvertError);
    }
  }
  EXPECT_DOUBLE_EQ(Variant("1,25").AsDouble(), 1.25);
  // result dropped: only the throw is checked
  EXPECT_THROW((void)Variant("1.25").AsDouble(), ConvertError);
  EXPECT_EQ(Variant(std::int32_t{5}).AsDouble(), 5.0);
  try {
    // result dropped: only the throw is checked
    (void)Variant("x").AsInteger();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "N\xE3o foi poss\xEDvel converter o variant do tipo (String) no tipo (Integer)");
  }
}

TEST(Variant, BooleansDatesAndTypes) {
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("FALSE").AsBoolean());
  EXPECT_TRUE(Variant("2").AsBoolean());
  EXPECT_FALSE(Variant(0.0).AsBoolean());
  // result dropped: only the throw is checked
  EXPECT_THROW((void)Variant("sim").AsBoolean(), ConvertError);

  EXPECT_EQ(Variant("16/12/2026").AsDateTime(), EncodeDate(2026, 12, 16));
  EXPECT_EQ(Variant(std::int32_t{2}).AsDateTime(), EncodeDate(1900, 1, 1));
  // result dropped: only the throw is checked
  EXPECT_THROW((void)Variant("2026-12-16").AsDateTime(), ConvertError);

  EXPECT_EQ(Variant("12").AsType(VarType::Integer), Variant(std::int32_t{12}));
  EXPECT_EQ(Variant(1.5).AsType(VarType::String), Variant("1,5"));
  EXPECT_TRUE(Variant::Null().AsType(VarType::String).IsNull());
  EXPECT_EQ(Variant("x").Type(), VarType::String);
  EXPECT_NE(Variant(std::int32_t{1}), Variant(std::int64_t{1}));  // same number, other type
}

TEST(Variant, DecimalsKeepTheirDigitsAndConvertLikeNumbers) {
  const Variant d = Variant::Decimal("1234.50");
  EXPECT_EQ(d.Type(), VarType::Decimal);
  EXPECT_EQ(d.DecimalText(), "1234.50");
  EXPECT_EQ(d.AsString(), "1234,5");
  EXPECT_DOUBLE_EQ(d.AsDouble(), 1234.5);
  EXPECT_EQ(d.AsInteger(), 1234);
  EXPECT_EQ(Variant::Decimal("2.5").AsInteger(), 2);  // half to even, as a float
  EXPECT_TRUE(Variant::Decimal("0.01").AsBoolean());
  EXPECT_EQ(d.AsType(VarType::Double), Variant(1234.5));
  EXPECT_EQ(Variant(std::int32_t{7}).AsType(VarType::Decimal), Variant::Decimal("7"));
  // The exact digits of the other kinds of value.
  EXPECT_EQ(Variant().DecimalText(), "0");
  EXPECT_EQ(Variant(std::int64_t{-9000000000}).DecimalText(), "-9000000000");
  EXPECT_EQ(Variant(0.1).DecimalText(), "0.1");
  EXPECT_EQ(Variant("12,30").DecimalText(), "12.30");
  // result dropped: only the throw is checked
  EXPECT_THROW((void)Variant::Null().DecimalText(), ConvertError);
  // result dropped: as above
  EXPECT_THROW((void)Variant("x").DecimalText(), ConvertError);
  // result dropped: as above
  EXPECT_THROW((void)Variant(true).DecimalText(), ConvertError);
  try {
    // result dropped: only the throw is checked
    (void)Variant::Decimal("1,2,3");
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'1,2,3' n\xE3o \xE9 um valor BCD v\xE1lido");
  }
  try {
    // result dropped: only the throw is checked
    (void)Variant::Null().DecimalText();
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "N\xE3o foi poss\xEDvel converter o variant do tipo (Null) no tipo (FMTBcd)");
  }
}

}  // namespace
}  // namespace platform::component
