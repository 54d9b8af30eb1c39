/*
 * Keeps a hive's keys in a vector in the order they were added, and each key's values in a vector
 * too. Key paths and value names are compared case-insensitively in ASCII, by linear search. Paths
 * go through NormalisePath before any lookup. Create adds missing parents ahead of the key, and
 * Remove drops a key together with everything below it.
 */
#include "platform/registry/Hive.hpp"

#include <algorithm>

namespace platform::registry {

namespace {
// Only ASCII a–z are folded; every other byte, including UTF-8 ones, must match exactly.
[[nodiscard]] char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

Value Value::Text(std::string name, std::string_view text) {
  Value v{std::move(name), static_cast<std::uint32_t>(ValueType::String), std::string(text)};
  // The terminating NUL is kept in data, so "ab" is stored as 3 bytes.
  v.data.push_back('\0');
  return v;
}

Value Value::Integer(std::string name, std::uint32_t number) {
  Value v{std::move(name), static_cast<std::uint32_t>(ValueType::Dword), std::string(4, '\0')};
  // Little-endian: 0x01020304 is stored as bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) v.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return v;
}

bool operator==(const Value& a, const Value& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}
bool operator==(const Key& a, const Key& b) { return a.path == b.path && a.values == b.values; }

const Value* Key::Find(std::string_view name) const {
  for (const Value& v : values)
    if (EqualNoCase(v.name, name)) return &v;
  return nullptr;
}

void Key::Set(Value value) {
  for (Value& v : values) {
    if (EqualNoCase(v.name, value.name)) {
      // The stored name keeps its first spelling; only the type and data are replaced.
      v.type = value.type;
      v.data = std::move(value.data);
      return;
    }
  }
  values.push_back(std::move(value));
}

bool Key::Remove(std::string_view name) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const Value& v) { return EqualNoCase(v.name, name); });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

std::string NormalisePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') {
      // Leading backslashes and repeats are dropped: "\A\\B\" becomes "A\B" once the trailing
      // separator is popped.
      if (!out.empty() && out.back() != '\\') out.push_back('\\');
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

const Key* Hive::Find(std::string_view path) const {
  const std::string p = NormalisePath(path);
  for (const Key& k : keys_)
    if (EqualNoCase(k.path, p)) return &k;
  return nullptr;
}

Key* Hive::Find(std::string_view path) {
  return const_cast<Key*>(static_cast<const Hive&>(*this).Find(path));
}

Key& Hive::Create(std::string_view path) {
  const std::string p = NormalisePath(path);
  // Parents first, as the registry has them.
  for (std::size_t pos = p.find('\\'); pos != std::string::npos; pos = p.find('\\', pos + 1)) {
    if (!Find(p.substr(0, pos))) keys_.push_back(Key{p.substr(0, pos), {}});
  }
  if (Key* k = Find(p)) return *k;
  keys_.push_back(Key{p, {}});
  // This reference is invalidated by the next push_back into keys_, including one from a later
  // Create.
  return keys_.back();
}

void Hive::Remove(std::string_view path) {
  const std::string p = NormalisePath(path);
  std::erase_if(keys_, [&](const Key& k) {
    // A descendant needs a separator right after the prefix, so removing "A\B" keeps "A\BC".
    return EqualNoCase(k.path, p) ||
           (k.path.size() > p.size() && k.path[p.size()] == '\\' &&
            EqualNoCase(std::string_view(k.path).substr(0, p.size()), p));
  });
}

}  // namespace platform::registry
