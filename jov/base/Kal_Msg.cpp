/*
 * Looks up a text in the catalogue by its key, using a case-insensitive prefix match on each line.
 */
#include "jov/base/Kal_Msg.hpp"

#include "platform/data/SqlText.hpp"

namespace jov {

std::string TMessages::FindMessage(std::string_view key) const {
  std::string result;
  if (key.empty()) return result;
  // The "|" is appended to the key so that key "AB" cannot match a line that starts "ABC|".
  const std::string probe = std::string(key) + "|";
  // Every line is scanned. With lines "Ok|one" and "ok|two", the key "OK" gives "two".
  for (const std::string& line : messages_.Lines())
    if (line.size() >= probe.size() && platform::data::SameText(std::string_view(line).substr(0, probe.size()), probe))
      result = line.substr(probe.size());  // no early stop: the last line wins
  return result;
}

}  // namespace jov
