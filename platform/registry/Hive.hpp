#pragma once
// The keys of a registry hive with their values, in a stable order: keys and
// values are enumerated in the order in which they were first read or
// created, the order of a file that a registry editor exported.

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Value.hpp"

namespace platform::registry {

struct Key {
  std::string path;  // full path, "HKEY_LOCAL_MACHINE\Software\..."
  std::vector<Value> values;

  [[nodiscard]] const Value* Find(std::string_view name) const;
  // Replaces a value of the same name in place (keeping its position) or
  // appends it.
  void Set(Value value);
  [[nodiscard]] bool Remove(std::string_view name);
};

class Hive {
 public:
  [[nodiscard]] const Key* Find(std::string_view path) const;
  [[nodiscard]] Key* Find(std::string_view path);
  // The key of that path, created (with its missing parents) when absent.
  [[nodiscard]] Key& Create(std::string_view path);
  // Removes the key and every key below it.
  void Remove(std::string_view path);

  [[nodiscard]] const std::vector<Key>& Keys() const { return keys_; }
  [[nodiscard]] bool operator==(const Hive&) const = default;

 private:
  std::vector<Key> keys_;
};

// "A\B\\C\" -> "A\B\C": separators collapsed, none at either end.
[[nodiscard]] std::string NormalisePath(std::string_view path);

[[nodiscard]] bool operator==(const Value& a, const Value& b);
[[nodiscard]] bool operator==(const Key& a, const Key& b);

}  // namespace platform::registry
