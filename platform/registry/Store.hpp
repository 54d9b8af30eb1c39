#pragma once
// Where the registry's keys live. FileStore keeps the hive in one REGEDIT4
// file; MemoryStore keeps it in memory and can be told to refuse a key, so
// tests reach the paths where a key cannot be opened.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/registry/Hive.hpp"

namespace platform::registry {

enum class Access { Read, ReadWrite };

class Store {
 public:
  virtual ~Store() = default;
  // A copy of the key's values as they are now; empty when the key does not
  // exist (and is not to be created) or cannot be opened with that access.
  // Creating needs ReadWrite. Throws RegistryError when the hive is damaged.
  [[nodiscard]] virtual std::optional<Key> Open(std::string_view path, Access access, bool create) = 0;
  // Stores one value into an existing key. Throws RegistryError on failure.
  virtual void Write(std::string_view path, const Value& value) = 0;
};

class MemoryStore : public Store {
 public:
  MemoryStore() = default;
  explicit MemoryStore(Hive hive) : hive_(std::move(hive)) {}

  [[nodiscard]] std::optional<Key> Open(std::string_view path, Access access, bool create) override;
  void Write(std::string_view path, const Value& value) override;

  // Every later Open of this path fails, as for a key without access rights.
  void Refuse(std::string_view path) { refused_.insert(NormaliseUpper(path)); }
  // Every later Open for writing fails, as for a user without rights to write.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  [[nodiscard]] Hive& Contents() { return hive_; }

 private:
  [[nodiscard]] static std::string NormaliseUpper(std::string_view path);
  Hive hive_;
  std::set<std::string> refused_;
  bool readOnly_ = false;
};

// The hive is read from the file on every Open, so a store sees what other
// processes wrote. A write reads the file again, changes the value and
// replaces the file through a temporary file in the same folder and rename,
// so a reader never sees half a file. Opening needs the right to read the
// file, and opening for writing the right to write it (or, when it does not
// exist yet, its folder); without them the key cannot be opened.
class FileStore : public Store {
 public:
  // The largest file read as a hive; a REGEDIT4 export of a key is a few
  // kilobytes.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

  explicit FileStore(std::string path) : path_(std::move(path)) {}

  [[nodiscard]] std::optional<Key> Open(std::string_view path, Access access, bool create) override;
  void Write(std::string_view path, const Value& value) override;

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  // Empty when the file does not exist; throws, naming the file, when it
  // is no regular file, is larger than kMaxFileBytes, or cannot be read or
  // parsed.
  [[nodiscard]] std::optional<Hive> Load() const;
  void Save(const Hive& hive) const;
  [[nodiscard]] bool Writable() const;

  std::string path_;
};

}  // namespace platform::registry
