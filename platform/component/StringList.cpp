/*
 * Keeps lines in a vector and calls OnChange after each change made through Add, Clear, Assign and
 * SetText, self-assignment included. Text and SetText convert to and from one string with line
 * breaks. IndexOfName and Value look up "name=value" lines by an ASCII case-blind match of the
 * part before the first "=".
 */
#include "platform/component/StringList.hpp"

namespace platform::component {

namespace {
[[nodiscard]] char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Letters outside a to z are compared byte for byte, so accented names match only in the same
// case.
[[nodiscard]] bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}
}  // namespace

void StringList::Changed() {
  if (OnChange) OnChange(*this);
}

void StringList::Add(std::string line) {
  lines_.push_back(std::move(line));
  Changed();
}

void StringList::Clear() {
  lines_.clear();
  Changed();
}

void StringList::Assign(const StringList& other) {
  if (&other != this) lines_ = other.lines_;
  Changed();
}

std::string StringList::Text() const {
  std::string out;
  for (const std::string& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(std::string_view text) {
  lines_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines_.emplace_back(text.substr(start, i - start));
      // A CR directly followed by LF counts as one break: "a\r\nb\n" gives "a" and "b", while
      // "a\n\nb" gives "a", "" and "b".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines_.emplace_back(text.substr(start));
  Changed();
}

int StringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::size_t eq = lines_[i].find('=');
    if (eq != std::string::npos && SameNoCase(std::string_view(lines_[i]).substr(0, eq), name))
      return static_cast<int>(i);
  }
  return -1;
}

std::string StringList::Value(std::string_view name) const {
  const int i = IndexOfName(name);
  if (i < 0) return {};
  const std::string& line = lines_[static_cast<std::size_t>(i)];
  // IndexOfName matched only a line holding an "=", so find cannot give npos here.
  return line.substr(line.find('=') + 1);
}

}  // namespace platform::component
