/*
 * Reads and writes the REGEDIT4 text form of a Hive. ParseRegFile walks the text with LineReader
 * and requires the header first. It joins a hex list broken over lines that end in "\". Each key
 * line becomes a Create or Remove on the hive, and each value line, read with ReadQuoted and
 * ReadData, becomes a Set or Remove on the key named last. FormatRegFile goes the other way: it
 * picks the quoted, dword or hex form for each value, so that what it writes parses back with the
 * same escapes, type numbers and bytes.
 */
#include "platform/registry/RegFile.hpp"

#include <charconv>
#include <optional>

#include "platform/registry/RegistryError.hpp"

namespace platform::registry {

RegistryError InvalidDataType(std::string_view name) {
  return RegistryError("Tipo de dado inv\xE1lido para '" + std::string(name) + "'");
}
RegistryError MissingData(std::string_view name) {
  return RegistryError("Falha ao obter os dados de '" + std::string(name) + "'");
}

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Lines count from 1, as LineReader counts them; for a hex list joined over several lines the
// number is that of its first line, since ParseRegFile takes it before joining.
[[nodiscard]] RegistryError BadLine(std::size_t line) {
  return RegistryError("Arquivo de registro inv\xE1lido na linha " + std::to_string(line));
}

[[nodiscard]] std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}
[[nodiscard]] std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits the text into physical lines one at a time.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // For "a\nb" this gives "a" and then "b", numbered 1 and 2; a text ending in "\n" gives no empty
  // last line, because pos_ then equals the size.
  [[nodiscard]] bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = TrimRight(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    ++number_;
    return true;
  }
  [[nodiscard]] std::size_t Number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// A quoted text starting at s[0] == '"'; returns it unescaped and moves s
// past the closing quote.
[[nodiscard]] std::optional<std::string> ReadQuoted(std::string_view& s) {
  // On a missing closing quote the result is empty and s is left as it was. Example: "\"a\\\"b\"
  // x" gives a"b and leaves s at " x".
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out.push_back(s[++i]);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

[[nodiscard]] int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "01,02,ff" (blanks allowed around the commas, an empty list allowed).
[[nodiscard]] std::optional<std::string> ReadHexBytes(std::string_view s) {
  std::string out;
  s = TrimLeft(TrimRight(s));
  // "hex:" with nothing after it is a value with no bytes.
  if (s.empty()) return out;
  while (true) {
    s = TrimLeft(s);
    // Each byte needs exactly two digits, so "1,2" is refused at the ','.
    if (s.size() < 2) return std::nullopt;
    const int hi = HexDigit(s[0]), lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example "0A" gives 0 * 16 + 10 = 10.
    out.push_back(static_cast<char>(hi * 16 + lo));
    s = TrimLeft(s.substr(2));
    if (s.empty()) return out;
    if (s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
  }
}

// The data part of a value line, after "=". An empty optional is a
// malformed line; a value with no type marks a removal ("-").
struct Data {
  bool remove = false;
  std::uint32_t type = 0;
  std::string bytes;
};

[[nodiscard]] std::optional<Data> ReadData(std::string_view s) {
  s = TrimLeft(s);
  Data d;
  // Only a lone "-" removes; the right side was already trimmed by LineReader.
  if (s == "-") {
    d.remove = true;
    return d;
  }
  if (!s.empty() && s.front() == '"') {
    auto text = ReadQuoted(s);
    // Anything but blanks after the closing quote makes the line malformed.
    if (!text || !TrimLeft(s).empty()) return std::nullopt;
    d.type = static_cast<std::uint32_t>(ValueType::String);
    d.bytes = std::move(*text);
    // The text is stored with its terminating NUL, so "abc" becomes 4 bytes.
    d.bytes.push_back('\0');
    return d;
  }
  if (s.starts_with("dword:")) {
    s.remove_prefix(6);
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n, 16);
    // from_chars alone would take fewer digits, so the size check demands exactly 8. Example:
    // "dword:0000000a" gives 10.
    if (ec != std::errc() || end != s.data() + s.size() || s.size() != 8) return std::nullopt;
    d.type = static_cast<std::uint32_t>(ValueType::Dword);
    // Value::Integer is used so that the bytes match what WriteInteger stores.
    d.bytes = Value::Integer({}, n).data;
    return d;
  }
  if (s.starts_with("hex:")) {
    s.remove_prefix(4);
    d.type = static_cast<std::uint32_t>(ValueType::Binary);
  } else if (s.starts_with("hex(")) {
    s.remove_prefix(4);
    const std::size_t close = s.find("):");
    // close == 0 refuses "hex():"; more than 8 digits cannot be a 32-bit type number. Example:
    // "hex(7):61,00" gives type 7 and s "61,00".
    if (close == 0 || close == std::string_view::npos || close > 8) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + close, d.type, 16);
    if (ec != std::errc() || end != s.data() + close) return std::nullopt;
    s.remove_prefix(close + 2);
  } else {
    return std::nullopt;
  }
  auto bytes = ReadHexBytes(s);
  if (!bytes) return std::nullopt;
  d.bytes = std::move(*bytes);
  return d;
}

// A value line whose hex list goes on in the next line.
[[nodiscard]] bool IsHexContinued(std::string_view line) {
  // Only a value line qualifies: a name or '@', then '=', then data starting with "hex" and ending
  // in a backslash. A quoted text ending in "\\" still ends in a quote, so it is never taken for a
  // continuation.
  std::string_view s = TrimLeft(line);
  if (s.empty()) return false;
  if (s.front() == '@') {
    s.remove_prefix(1);
  } else if (!ReadQuoted(s)) {
    return false;
  }
  s = TrimLeft(s);
  if (s.empty() || s.front() != '=') return false;
  s = TrimLeft(s.substr(1));
  return s.starts_with("hex") && s.ends_with("\\");
}

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    // This is the inverse of ReadQuoted: only '\' and '"' get a backslash.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendHex(std::string& out, std::string_view bytes) {
  // Like an exported file: about 25 bytes a line, continued with "\".
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 15]);
    if (i + 1 < bytes.size()) {
      out.push_back(',');
      // The break goes after every 25th byte but never after the last byte. The two blanks that
      // indent the next line are dropped by the reader's TrimLeft. With 30 bytes, the one break
      // follows byte 25.
      if ((i + 1) % 25 == 0) out += "\\\r\n  ";
    }
  }
}

// A text that the quoted form holds faithfully: one final NUL, no other, and
// no line break.
[[nodiscard]] bool QuotedFormFits(const Value& v) {
  // The reader adds exactly one NUL and splits lines at '\n', so any other string goes out as
  // hex(1). "ab\0" fits; "a\0b\0" is written as hex(1):61,00,62,00.
  if (v.Type() != ValueType::String || v.data.empty() || v.data.back() != '\0') return false;
  const std::string_view body(v.data.data(), v.data.size() - 1);
  return body.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

}  // namespace

Hive ParseRegFile(std::string_view text) {
  Hive hive;
  LineReader reader(text);
  std::string_view line;
  bool headerSeen = false;
  Key* key = nullptr;
  std::string joined;
  while (reader.Next(line)) {
    const std::size_t lineNumber = reader.Number();
    if (!headerSeen) {
      if (line.empty()) continue;
      // The header must match exactly after the trailing blanks are gone, so leading blanks before
      // it are refused.
      if (line != kHeader) throw RegistryError("N\xE3o \xE9 um arquivo REGEDIT4");
      headerSeen = true;
      continue;
    }
    // A hex list continued over several lines, each but the last ending in "\".
    if (IsHexContinued(line)) {
      // This drops the final backslash. The joined text stays in `joined`, which outlives `line`
      // for the rest of this pass.
      joined.assign(line.substr(0, line.size() - 1));
      std::string_view more;
      // A continuation ends at the first line that does not end in "\", or at the end of the text.
      while (reader.Next(more)) {
        more = TrimLeft(more);
        if (more.ends_with("\\")) {
          joined.append(more.substr(0, more.size() - 1));
        } else {
          joined.append(more);
          break;
        }
      }
      line = joined;
    }
    const std::string_view body = TrimLeft(line);
    // A ';' starts a comment only as the first non-blank character of a line.
    if (body.empty() || body.front() == ';') continue;
    if (body.front() == '[') {
      // body.size() < 3 refuses "[]".
      if (body.back() != ']' || body.size() < 3) throw BadLine(lineNumber);
      std::string_view path = body.substr(1, body.size() - 2);
      if (path.front() == '-') {
        hive.Remove(path.substr(1));
        // Clearing key makes any value line before the next key line a bad line.
        key = nullptr;
      } else {
        // Separators alone name no key; such a key could not be written.
        if (NormalisePath(path).empty()) throw BadLine(lineNumber);
        key = &hive.Create(path);
      }
      continue;
    }
    std::string_view rest = body;
    std::string name;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else {
      auto quoted = ReadQuoted(rest);
      if (!quoted) throw BadLine(lineNumber);
      name = std::move(*quoted);
    }
    rest = TrimLeft(rest);
    // key is null before the first key line and after a "[-...]" line, so a value there is
    // refused.
    if (rest.empty() || rest.front() != '=' || key == nullptr) throw BadLine(lineNumber);
    auto data = ReadData(rest.substr(1));
    if (!data) throw BadLine(lineNumber);
    if (data->remove) {
      (void)key->Remove(name);  // result dropped: a value that is not there is removed already
    } else {
      key->Set(Value{std::move(name), data->type, std::move(data->bytes)});
    }
  }
  // This also covers a text that is empty or holds only blank lines.
  if (!headerSeen) throw RegistryError("N\xE3o \xE9 um arquivo REGEDIT4");
  return hive;
}

std::string FormatRegFile(const Hive& hive) {
  std::string out(kHeader);
  out += "\r\n";
  for (const Key& key : hive.Keys()) {
    out += "\r\n[";
    // A name that starts with '-' would read back as a removal: a leading
    // separator, which the reader drops, keeps it a key.
    if (key.path.starts_with('-')) out.push_back('\\');
    out += key.path;
    out += "]\r\n";
    for (const Value& v : key.values) {
      if (v.name.empty()) {
        out.push_back('@');
      } else {
        AppendQuoted(out, v.name);
      }
      out.push_back('=');
      // The quoted form comes first. A DWORD gets the dword form only with exactly 4 bytes; with
      // any other length it goes out as hex(4).
      if (QuotedFormFits(v)) {
        AppendQuoted(out, std::string_view(v.data.data(), v.data.size() - 1));
      } else if (v.Type() == ValueType::Dword && v.data.size() == 4) {
        std::uint32_t n = 0;
        // The bytes are read back in little-endian order: 0a 00 00 00 gives n = 10.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
        char digits[9];
        // The value always gets 8 digits with leading zeros, because the reader demands 8: 10
        // becomes "0000000a".
        for (int i = 7; i >= 0; --i, n >>= 4) digits[i] = kHexDigits[n & 15];
        out += "dword:";
        out.append(digits, 8);
      } else {
        if (v.Type() == ValueType::Binary) {
          out += "hex:";
        } else {
          char type[9];
          // The type is written in lowercase hex with no leading zeros: 7 gives "hex(7):", 11
          // gives "hex(b):".
          auto [end, ec] = std::to_chars(type, type + sizeof type, v.type, 16);
          (void)ec;  // result dropped: 9 bytes hold any 32-bit type in hex
          out += "hex(";
          out.append(type, end);
          out += "):";
        }
        AppendHex(out, v.data);
      }
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace platform::registry
