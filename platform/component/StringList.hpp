#pragma once
// A list of text lines, as SQL texts, message catalogues and registry lists
// are kept: lines in order, duplicates allowed, "name=value" lines looked up
// by name without regard to ASCII case, and a change event.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::component {

class StringList {
 public:
  [[nodiscard]] std::size_t Count() const { return lines_.size(); }
  [[nodiscard]] const std::string& operator[](std::size_t i) const { return lines_.at(i); }
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line);
  void Clear();
  void Assign(const StringList& other);

  // Every line followed by CR LF.
  [[nodiscard]] std::string Text() const;
  // Lines split at CR LF, LF or CR; a final line break adds no empty line.
  void SetText(std::string_view text);

  // The first line whose part before its first "=" is name; -1 when none.
  [[nodiscard]] int IndexOfName(std::string_view name) const;
  // The rest of that line after the "="; "" when none.
  [[nodiscard]] std::string Value(std::string_view name) const;

  std::function<void(StringList&)> OnChange;

 private:
  void Changed();
  std::vector<std::string> lines_;
};

}  // namespace platform::component
