#pragma once
// TMessages: a catalogue of texts under keys, one line per text: the key,
// "|" and the text (which may hold further "|" and line breaks of its own).
// Keys compare without regard to the case of the letters a to z; when a key
// stands on several lines, the last one gives the text.

#include <string>
#include <string_view>

#include "platform/component/Component.hpp"
#include "platform/component/StringList.hpp"

namespace jov {

class TMessages : public platform::component::Component {
 public:
  explicit TMessages(Component* owner) : Component(owner) {}

  [[nodiscard]] platform::component::StringList& Messages() { return messages_; }
  void SetMessages(const platform::component::StringList& lines) { messages_.Assign(lines); }

  // The text under the key; "" when there is none or the key is empty.
  [[nodiscard]] std::string FindMessage(std::string_view key) const;

 private:
  platform::component::StringList messages_;
};

}  // namespace jov
