/*
 * Checks three helpers of the SQL layer: ParseSql replaces each colon marker outside quotes and
 * comments with a question mark and lists the names in the order they appear, ContainsText matches
 * case-sensitively and never finds an empty needle, and FieldKindOf with FieldClassName map column
 * types to field class names, with no kind for a cursor or an unknown type.
 */
#include "platform/data/SqlText.hpp"

#include <gtest/gtest.h>

#include "platform/data/FieldType.hpp"

namespace platform::data {
namespace {

// Input text, the expected rewritten text, and the expected names in marker order, repeats
// included.
struct ParseCase {
  const char* sql;
  const char* text;
  std::vector<std::string> names;
};

TEST(ParseSql, MarkersBecomeQuestionMarksOutsideQuotesAndComments) {
  // In ":P_D::date" only the first colon starts a marker, giving "?::date"; a name may begin with
  // a digit, as ":1X" shows.
  const ParseCase cases[] = {
      {"SELECT * FROM T WHERE A = :P_A AND B = :p_b", "SELECT * FROM T WHERE A = ? AND B = ?", {"P_A", "p_b"}},
      // A name used twice is two markers.
      {"WHERE CDFILIAL = :P_CDFILIAL OR X = :P_CDFILIAL", "WHERE CDFILIAL = ? OR X = ?", {"P_CDFILIAL", "P_CDFILIAL"}},
      // Quoted text, doubled quotes, a cast and both comment forms are left alone.
      {"SELECT ':NAO', 'it''s :NAO', \":NAO\" FROM T WHERE D = :P_D::date", "SELECT ':NAO', 'it''s :NAO', \":NAO\" FROM T WHERE D = ?::date", {"P_D"}},
      {"SELECT 1 -- :NAO\nFROM T /* :NAO */ WHERE A=:A", "SELECT 1 -- :NAO\nFROM T /* :NAO */ WHERE A=?", {"A"}},
      // An unclosed quote or comment runs to the end; a lone ":" stays.
      {"SELECT ': :X", "SELECT ': :X", {}},
      {"SELECT 1 /* :X", "SELECT 1 /* :X", {}},
      {"SELECT a : b, :1X", "SELECT a : b, ?", {"1X"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    const ParsedSql p = ParseSql(c.sql);
    EXPECT_EQ(p.text, c.text) << c.sql;
    EXPECT_EQ(p.names, c.names) << c.sql;
  }
}

TEST(ContainsText, AnEmptyNeedleIsInNoText) {
  EXPECT_FALSE(ContainsText("Provider=X", ""));
  EXPECT_FALSE(ContainsText("", ""));
  EXPECT_TRUE(ContainsText("a;Provider=X", "Provider="));
  EXPECT_FALSE(ContainsText("provider=X", "Provider="));  // exact letter case
}

TEST(FieldKinds, EachColumnTypeGetsItsClass) {
  const std::pair<FieldType, std::string_view> cases[] = {
      {FieldType::FixedChar, "TXStringField"},  {FieldType::String, "TXStringField"},
      {FieldType::OraClob, "TXMemoField"},      {FieldType::OraBlob, "TXBlobField"},
      {FieldType::TypedBinary, "TXBlobField"},  {FieldType::LargeInt, "TXLargeIntField"},
      {FieldType::Guid, "TXGUIDField"},         {FieldType::DateTime, "TXDateTimeField"},
  };
  // The ASSERT ends the test at the first type with no kind, before the empty optional is
  // dereferenced.
  for (const auto& [type, name] : cases) {
    ASSERT_TRUE(FieldKindOf(type).has_value());
    EXPECT_EQ(FieldClassName(*FieldKindOf(type)), name);
  }
  EXPECT_FALSE(FieldKindOf(FieldType::Cursor).has_value());
  EXPECT_FALSE(FieldKindOf(FieldType::Unknown).has_value());
}

}  // namespace
}  // namespace platform::data
