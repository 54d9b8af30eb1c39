#pragma once
// A handle on one key at a time of a Store, with typed reads: a value read
// as another type than the one it holds raises RegistryError. The root is a
// name such as "HKEY_LOCAL_MACHINE", put in front of every key path.
//
//   Registry reg(store);
//   if (reg.OpenKey("Software\\Maker\\App", true)) {
//     std::string dir = reg.ReadString("Dir");   // "" when missing
//     reg.CloseKey();
//   }

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Store.hpp"

namespace platform::registry {

class Registry {
 public:
  explicit Registry(Store& store, std::string root = "HKEY_LOCAL_MACHINE")
      : store_(store), root_(std::move(root)) {}

  // Opens the key for reading and writing, creating it when canCreate and it
  // is missing; false when it cannot be opened. Closes a key opened before.
  [[nodiscard]] bool OpenKey(std::string_view path, bool canCreate);
  [[nodiscard]] bool OpenKeyReadOnly(std::string_view path);
  void CloseKey() { key_.reset(); }
  [[nodiscard]] bool IsOpen() const { return key_.has_value(); }

  [[nodiscard]] bool ValueExists(std::string_view name) const;
  [[nodiscard]] std::optional<ValueType> DataType(std::string_view name) const;
  // The names of the key's values in the store's order.
  [[nodiscard]] std::vector<std::string> GetValueNames() const;

  // A text (REG_SZ or REG_EXPAND_SZ) up to its first NUL; "" when missing.
  [[nodiscard]] std::string ReadString(std::string_view name) const;
  // A REG_DWORD; MissingData when missing.
  [[nodiscard]] std::int32_t ReadInteger(std::string_view name) const;

  void WriteString(std::string_view name, std::string_view text);
  void WriteInteger(std::string_view name, std::int32_t number);

 private:
  [[nodiscard]] std::string FullPath(std::string_view path) const;
  [[nodiscard]] const Key& Current() const;
  void Write(const Value& value);

  Store& store_;
  std::string root_;
  std::string path_;
  Access access_ = Access::Read;
  std::optional<Key> key_;
};

}  // namespace platform::registry
