#include "platform/registry/Store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file/RegularFile.hpp"
#include "platform/file/WholeFile.hpp"
#include "platform/registry/RegFile.hpp"
#include "platform/registry/RegistryError.hpp"

namespace platform::registry {

namespace {

[[nodiscard]] RegistryError WriteFailed() { return RegistryError("Falha ao gravar o arquivo do registro"); }

[[nodiscard]] std::string FolderOf(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

std::string MemoryStore::NormaliseUpper(std::string_view path) {
  std::string p = NormalisePath(path);
  for (char& c : p)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return p;
}

std::optional<Key> MemoryStore::Open(std::string_view path, Access access, bool create) {
  if (refused_.count(NormaliseUpper(path))) return std::nullopt;
  if (access == Access::ReadWrite && readOnly_) return std::nullopt;
  if (const Key* key = hive_.Find(path)) return *key;
  if (!create || access != Access::ReadWrite) return std::nullopt;
  return hive_.Create(path);
}

void MemoryStore::Write(std::string_view path, const Value& value) {
  Key* key = hive_.Find(path);
  if (key == nullptr || readOnly_) throw WriteFailed();
  key->Set(value);
}

std::optional<Hive> FileStore::Load() const {
  // A FIFO, a device or a file of gigabytes in its place would make the
  // library's load wait or grow without end: each fails it at once.
  file::WholeFile read = file::ReadWholeFile(path_, kMaxFileBytes);
  switch (read.status) {
    case file::FileError::None:
      return ParseRegFile(read.text);
    case file::FileError::NotFound:
      return std::nullopt;
    case file::FileError::NotRegular:
      throw RegistryError("O arquivo do registro n\xE3o \xE9 um arquivo comum: " + path_);
    case file::FileError::TooLarge:
      throw RegistryError("O arquivo do registro tem mais de " + std::to_string(kMaxFileBytes) + " bytes: " + path_);
    case file::FileError::SymbolicLink:  // only a reader that refuses links meets these
    case file::FileError::HardLinked:
    case file::FileError::Failed:
      break;
  }
  throw RegistryError("Falha ao ler o arquivo do registro: " + path_);
}

bool FileStore::Writable() const {
  if (::access(path_.c_str(), F_OK) == 0) {
    return ::access(path_.c_str(), W_OK) == 0 && ::access(FolderOf(path_).c_str(), W_OK) == 0;
  }
  return ::access(FolderOf(path_).c_str(), W_OK) == 0;
}

std::optional<Key> FileStore::Open(std::string_view path, Access access, bool create) {
  // A file this process may not read or (for writing) not write holds keys
  // it has no rights to: they cannot be opened, which is not an error.
  if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), R_OK) != 0) return std::nullopt;
  if (access == Access::ReadWrite && !Writable()) return std::nullopt;
  std::optional<Hive> hive = Load();
  if (hive) {
    if (const Key* key = hive->Find(path)) return *key;
  }
  if (!create || access != Access::ReadWrite) return std::nullopt;
  if (!hive) hive.emplace();
  Key created = hive->Create(path);
  Save(*hive);
  return created;
}

void FileStore::Write(std::string_view path, const Value& value) {
  std::optional<Hive> hive = Load();
  Key* key = hive ? hive->Find(path) : nullptr;
  if (key == nullptr) throw WriteFailed();
  key->Set(value);
  Save(*hive);
}

void FileStore::Save(const Hive& hive) const {
  // The new file keeps the old one's permissions; a new hive is readable by
  // its owner alone, since it may hold connection strings.
  struct stat old {};
  const mode_t mode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
  try {
    file::WriteWholeFile(path_, FormatRegFile(hive), 0600, mode);
  } catch (const std::system_error&) {
    throw WriteFailed();
  }
}

}  // namespace platform::registry
