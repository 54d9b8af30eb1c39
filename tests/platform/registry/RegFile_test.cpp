// The REGEDIT4 text form: every value type, continued hex lists, removals,
// and the errors of a damaged file.

#include "platform/registry/RegFile.hpp"

#include <gtest/gtest.h>

#include "platform/registry/RegistryError.hpp"

namespace platform::registry {
namespace {

// Turns each int into one char, so bytes up to 0xff can be written as numbers.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// A file as a registry editor exports it: CR LF ends, a continued hex list.
constexpr std::string_view kExport =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Maker]\r\n"
    "\"ServerInstall\"=dword:00000001\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Maker\\App]\r\n"
    "@=\"default\"\r\n"
    "\"ReportDir\"=\"C:\\\\Rel\\\\\"\r\n"
    "\"Quote\"=\"a \\\"b\\\" \xE7\"\r\n"
    "\"MaxThreads\"=dword:0000000a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  ff\r\n"
    "\"Expand\"=hex(2):25,54,4d,50,25,00\r\n"
    "\"Multi\"=hex(7):61,00,62,00,00,00\r\n"
    "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    "\"Empty\"=hex:\r\n"
    "; a comment\r\n";

TEST(RegFile, ReadsEveryValueTypeInFileOrder) {
  const Hive hive = ParseRegFile(kExport);
  ASSERT_EQ(hive.Keys().size(), 4u);  // the root and Software are made as parents
  // The key path is given in a different letter case from the file, so Find must match names
  // without case.
  const Key* key = hive.Find("hkey_local_machine\\SOFTWARE\\maker\\app");
  ASSERT_NE(key, nullptr);
  struct Row {
    const char* name;
    ValueType type;
    std::string data;
  };
  // The expected data are the stored bytes. Text ends with a NUL ("default" becomes 8 bytes),
  // dword:0000000a becomes 10,0,0,0, and the continued line joins "01,02," with "ff". An empty hex
  // list gives Binary with no bytes.
  const Row rows[] = {
      {"", ValueType::String, std::string("default\0", 8)},
      {"ReportDir", ValueType::String, std::string("C:\\Rel\\\0", 8)},
      {"Quote", ValueType::String, std::string("a \"b\" \xE7\0", 8)},
      {"MaxThreads", ValueType::Dword, Bytes({10, 0, 0, 0})},
      {"Blob", ValueType::Binary, Bytes({1, 2, 0xff})},
      {"Expand", ValueType::ExpandString, std::string("%TMP%\0", 6)},
      {"Multi", ValueType::MultiString, std::string("a\0b\0\0\0", 6)},
      {"Big", ValueType::Qword, Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
      {"Empty", ValueType::Binary, ""},
  };
  ASSERT_EQ(key->values.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(key->values[i].name, rows[i].name);
    EXPECT_EQ(key->values[i].Type(), rows[i].type);
    EXPECT_EQ(key->values[i].data, rows[i].data);
  }
}

TEST(RegFile, FormatThenParseGivesTheSameHive) {
  const Hive hive = ParseRegFile(kExport);
  // A copy, so the hive built here can be compared with the parse of its own formatted text.
  Hive changed = hive;
  // Forms the quoted text cannot hold: a line break, an inner NUL, no NUL.
  Key& k = changed.Create("HKEY_LOCAL_MACHINE\\Other");
  // These values, with raw type numbers and data the quoted and dword forms cannot carry, must
  // still survive formatting. "Lines", for example, must be written as a hex(1) list.
  k.Set(Value{"Lines", 1, std::string("a\r\nb\0", 5)});
  k.Set(Value{"Nul", 1, std::string("a\0b\0", 4)});
  k.Set(Value{"Bare", 1, "abc"});
  k.Set(Value{"ShortDword", 4, "ab"});
  k.Set(Value{"Long", 3, std::string(100, '\x5a')});
  // A top-level name that starts like a removal.
  changed.Create("-Dash").Set(Value::Text("v", "1"));
  const std::string text = FormatRegFile(changed);
  // Parsing the formatted text must give back a hive equal to the one formatted.
  EXPECT_EQ(ParseRegFile(text), changed);
  // The leading '-' is written escaped, as "\-", so the line is not read as the removal of a key.
  EXPECT_NE(text.find("\r\n[\\-Dash]\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"ReportDir\"=\"C:\\\\Rel\\\\\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"MaxThreads\"=dword:0000000a\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Lines\"=hex(1):61,0d,0a,62,00\r\n"), std::string::npos);
}

TEST(RegFile, RemovalsAndRepeatedValues) {
  // Value names match without case. "X" overwrites "x" in place and keeps the first spelling,
  // "y"=- removes y, and [-...] removes key B with its value.
  const Hive hive = ParseRegFile(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n\"X\"=\"3\"\n\"y\"=-\n"
      "[HKEY_LOCAL_MACHINE\\A\\B]\n\"z\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\A\\B]\n");
  const Key* a = hive.Find("HKEY_LOCAL_MACHINE\\A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->values.size(), 1u);
  EXPECT_EQ(a->values[0].name, "x");  // a later "X" replaces the value in its place
  EXPECT_EQ(a->values[0].data, std::string("3\0", 2));
  EXPECT_EQ(hive.Find("HKEY_LOCAL_MACHINE\\A\\B"), nullptr);
}

TEST(RegFile, DamagedFilesAreRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "N\xE3o \xE9 um arquivo REGEDIT4"},
      {"Windows Registry Editor Version 5.00\r\n", "N\xE3o \xE9 um arquivo REGEDIT4"},
      {"REGEDIT4\n\"x\"=\"value before any key\"\n", "Arquivo de registro inv\xE1lido na linha 2"},
      {"REGEDIT4\n[K]\n\"x\"=\"open quote\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K]\n\"x\"=dword:1\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K]\n\"x\"=dword:0000000g\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K]\n\"x\"=hex:1,2\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K]\n\"x\"=hex(zz):00\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K]\n\"x\"=\"a\" junk\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K\n", "Arquivo de registro inv\xE1lido na linha 2"},
      {"REGEDIT4\n\n[\\\\]\n", "Arquivo de registro inv\xE1lido na linha 3"},
      {"REGEDIT4\n[K]\nx=\"1\"\n", "Arquivo de registro inv\xE1lido na linha 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // result dropped: only the throw is checked
      (void)ParseRegFile(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const RegistryError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace platform::registry

namespace platform::registry {
namespace {

// Damaged copies of an exported file: each either parses, and then formats
// and parses back to the same hive, or is refused with RegistryError.
TEST(RegFile, MutatedFilesParseOrAreRefused) {
  const std::string base(kExport);
  // A fixed-seed linear congruential generator makes every run mutate the same 3000 files. The
  // shift by 8 drops the low bits, whose cycles are short.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // Replacements and insertions come from characters of the file's own syntax, so edits often
  // strike a parsing rule.
  constexpr std::string_view kBytes = "\"\\[]=-:,@;\r\n\x00hex(dword0f";
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // text is never empty here, since an edit that empties it is followed by replacing it with
      // "R", so the modulo never divides by zero.
      const std::size_t pos = next() % text.size();
      switch (next() % 3) {
        case 0: text[pos] = kBytes[next() % kBytes.size()]; break;
        case 1: text.erase(pos, 1 + next() % 8); break;
        default: text.insert(pos, 1, kBytes[next() % kBytes.size()]); break;
      }
      if (text.empty()) text = "R";
    }
    try {
      const Hive hive = ParseRegFile(text);
      ++parsed;
      // Every mutant that parses must also survive a format and parse unchanged. ASSERT stops at
      // the first failure and prints the mutated text.
      ASSERT_EQ(ParseRegFile(FormatRegFile(hive)), hive) << text;
    } catch (const RegistryError&) {
    }
  }
  // At least one mutant must parse, so the round-trip check ran at least once.
  EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace platform::registry
