#pragma once
// The ":NAME" parameters of a statement. A marker is ":" followed by a
// letter, digit or "_" run; "::" (a cast) and text inside quotes ('...',
// "..."), line comments ("--" to the end of the line) and block comments
// ("/* ... */") are left alone. The statement sent to the engine has "?" in
// place of every marker; a name used twice gives two markers.

#include <string>
#include <string_view>
#include <vector>

namespace platform::data {

struct ParsedSql {
  std::string text;                // with "?" markers
  std::vector<std::string> names;  // one per marker, in order
};

[[nodiscard]] ParsedSql ParseSql(std::string_view sql);

// ASCII comparisons of names; "contains" is false for an empty needle.
[[nodiscard]] bool SameText(std::string_view a, std::string_view b);
[[nodiscard]] bool ContainsText(std::string_view haystack, std::string_view needle);

}  // namespace platform::data
