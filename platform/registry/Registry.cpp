/*
 * Keeps at most one key open, as a copy taken from the Store, together with its full path and the
 * access it was opened with. Reads look only at that copy. Writes go to the store first and then
 * to the copy, so both agree. Every member that needs a key goes through Current, which throws
 * when none is open.
 */
#include "platform/registry/Registry.hpp"

#include "platform/registry/RegistryError.hpp"

namespace platform::registry {

std::string Registry::FullPath(std::string_view path) const {
  // The root always goes in front, so callers pass paths below the root.
  return NormalisePath(root_ + "\\" + std::string(path));
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
  // Closing first means that a failed open leaves no key open, rather than the earlier one.
  CloseKey();
  path_ = FullPath(path);
  access_ = Access::ReadWrite;
  key_ = store_.Open(path_, access_, canCreate);
  return key_.has_value();
}

bool Registry::OpenKeyReadOnly(std::string_view path) {
  CloseKey();
  path_ = FullPath(path);
  access_ = Access::Read;
  key_ = store_.Open(path_, access_, false);
  return key_.has_value();
}

const Key& Registry::Current() const {
  if (!key_) throw RegistryError("Nenhuma chave do registro est\xE1 aberta");
  return *key_;
}

bool Registry::ValueExists(std::string_view name) const { return Current().Find(name) != nullptr; }

std::optional<ValueType> Registry::DataType(std::string_view name) const {
  const Value* v = Current().Find(name);
  if (!v) return std::nullopt;
  return v->Type();
}

std::vector<std::string> Registry::GetValueNames() const {
  std::vector<std::string> names;
  for (const Value& v : Current().values) names.push_back(v.name);
  return names;
}

std::string Registry::ReadString(std::string_view name) const {
  const Value* v = Current().Find(name);
  if (!v) return {};
  if (v->Type() != ValueType::String && v->Type() != ValueType::ExpandString) throw InvalidDataType(name);
  // Data with no NUL at all comes back whole, because find gives npos.
  return v->data.substr(0, v->data.find('\0'));
}

std::int32_t Registry::ReadInteger(std::string_view name) const {
  const Value* v = Current().Find(name);
  if (!v) throw MissingData(name);
  // The bytes are little-endian: 01 00 00 00 gives 1, and ff ff ff ff gives -1 after the cast.
  if (v->Type() != ValueType::Dword || v->data.size() != 4) throw InvalidDataType(name);
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v->data[i]);
  return static_cast<std::int32_t>(n);
}

void Registry::Write(const Value& value) {
  (void)Current();  // result dropped: called for its refusal when no key is open
  // A key opened read-only is refused here, before the store is touched.
  if (access_ != Access::ReadWrite) throw RegistryError("Falha ao gravar os dados de '" + value.name + "'");
  // The store is written first; if it throws, key_ keeps the old value.
  store_.Write(path_, value);
  key_->Set(value);
}

void Registry::WriteString(std::string_view name, std::string_view text) {
  Write(Value::Text(std::string(name), text));
}

void Registry::WriteInteger(std::string_view name, std::int32_t number) {
  Write(Value::Integer(std::string(name), static_cast<std::uint32_t>(number)));
}

}  // namespace platform::registry
