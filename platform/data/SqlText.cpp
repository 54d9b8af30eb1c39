/*
 * Rewrites a statement's :NAME markers as "?" in one left-to-right pass, copying quoted text,
 * comments and "::" unchanged and collecting each marker's name in order; SameText and
 * ContainsText are small name comparisons beside it.
 */
#include "platform/data/SqlText.hpp"

namespace platform::data {

namespace {
[[nodiscard]] char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
[[nodiscard]] bool NameChar(char c) {
  // Any byte at or above 0x80 counts as a name character, so a UTF-8 name is taken whole.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Up(a[i]) != Up(b[i])) return false;
  return true;
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

ParsedSql ParseSql(std::string_view sql) {
  ParsedSql out;
  out.text.reserve(sql.size());
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {  // quoted text, a doubled quote stays inside
      std::size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          // A doubled quote, as in 'it''s', skips both quotes and keeps scanning, so the literal
          // ends only at the last quote.
          if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
          break;
        }
        ++j;
      }
      // An unclosed quote copies the rest of the statement as text, so any marker after it is left
      // unreplaced.
      const std::size_t end = j < n ? j + 1 : n;
      out.text.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const std::size_t eol = sql.find('\n', i);
      const std::size_t end = eol == std::string_view::npos ? n : eol;
      out.text.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t close = sql.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? n : close + 2;
      out.text.append(sql.substr(i, end - i));
      i = end;
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      out.text.append("::");
      i += 2;
    } else if (c == ':' && i + 1 < n && NameChar(sql[i + 1])) {
      std::size_t j = i + 1;
      while (j < n && NameChar(sql[j])) ++j;
      // For "a = :id," the name "id" is stored and "?" written; the comma is then copied by the
      // last branch.
      out.names.emplace_back(sql.substr(i + 1, j - i - 1));
      out.text.push_back('?');
      i = j;
    } else {
      out.text.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace platform::data
