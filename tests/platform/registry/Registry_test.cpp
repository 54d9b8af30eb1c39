// Typed reads and writes through a Registry handle, over the memory store
// and over the file store.

#include "platform/registry/Registry.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/registry/RegFile.hpp"
#include "platform/registry/RegistryError.hpp"

namespace platform::registry {
namespace {

// The hive every store test starts from: one key holding six values of distinct kinds, in CRLF
// lines. The order here is the order that GetValueNames and the rewritten file are checked
// against. ShortDword is typed hex(4) but holds only two data bytes.
constexpr std::string_view kFile =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\M\\App]\r\n"
    "\"Text\"=\"abc\"\r\n\"Expand\"=hex(2):61,00,62,00\r\n\"Num\"=dword:ffffffff\r\n"
    "\"Bin\"=hex:01,02,03,04\r\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    "\"ShortDword\"=hex(4):01,02\r\n";

// Each row states what both typed reads give for one value, through a key opened read-only.
// Example: "Num" (dword:ffffffff) reads as -1 by ReadInteger, while ReadString raises with the
// mismatch message naming "Num". "Missing" reads as an empty string but raises on ReadInteger.
TEST(Registry, TypedReadsRaiseOnAMismatchedType) {
  MemoryStore store(ParseRegFile(kFile));
  Registry reg(store);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\M\\App"));
  struct Row {
    const char* name;
    const char* text;  // nullptr: ReadString raises
    std::int64_t number;  // INT64_MIN: ReadInteger raises
  };
  // No row expects this number as a real result, so it marks the rows where ReadInteger must
  // raise.
  constexpr std::int64_t kRaises = INT64_MIN;
  const Row rows[] = {
      {"Text", "abc", kRaises},     {"Expand", "a", kRaises},       {"Num", nullptr, -1},
      {"Bin", nullptr, kRaises},    {"Q", nullptr, kRaises},        {"ShortDword", nullptr, kRaises},
      {"Missing", "", kRaises},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.text) {
      EXPECT_EQ(reg.ReadString(r.name), r.text);
    } else {
      try {
        (void)reg.ReadString(r.name);  // result dropped: raises
        ADD_FAILURE() << "read";
      } catch (const RegistryError& e) {
        // The message must be exact, with the value's name between quotes, so a change of wording
        // or encoding breaks this check.
        EXPECT_EQ(e.what(), "Tipo de dado inv\xE1lido para '" + std::string(r.name) + "'");
      }
    }
    if (r.number != kRaises) {
      EXPECT_EQ(reg.ReadInteger(r.name), r.number);
    } else {
      // result dropped: only the throw is checked
      EXPECT_THROW((void)reg.ReadInteger(r.name), RegistryError);
    }
  }
  // The missing value is read again on its own, because its integer read has its own message,
  // distinct from the type mismatch above.
  try {
    (void)reg.ReadInteger("Missing");  // result dropped: raises
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Falha ao obter os dados de 'Missing'");
  }
  // Names come back in file order, not sorted. ValueExists finds "Text" when asked for "text", so
  // value lookup ignores letter case.
  EXPECT_EQ(reg.GetValueNames(),
            (std::vector<std::string>{"Text", "Expand", "Num", "Bin", "Q", "ShortDword"}));
  EXPECT_TRUE(reg.ValueExists("text"));
  // On a key opened with OpenKeyReadOnly, a write raises rather than returning false.
  EXPECT_THROW(reg.WriteString("Text", "x"), RegistryError);  // opened read-only
}

// In an empty memory store, a missing key fails to open read-only or without create. With create
// it is made and takes both typed writes.
TEST(Registry, MemoryStoreRefusesAndCreates) {
  MemoryStore store;
  Registry reg(store);
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\New"));
  EXPECT_FALSE(reg.OpenKey("Software\\New", false));
  ASSERT_TRUE(reg.OpenKey("Software\\New", true));
  reg.WriteString("A", "1");
  reg.WriteInteger("B", 7);
  EXPECT_EQ(reg.ReadString("A"), "1");
  EXPECT_EQ(reg.ReadInteger("B"), 7);

  // The refused path has the hive prefix and other letter case, so the store matches key paths
  // regardless of case. A refused open returns false and also closes the key opened before, which
  // is why the read below raises.
  store.Refuse("HKEY_LOCAL_MACHINE\\software\\NEW");
  EXPECT_FALSE(reg.OpenKey("Software\\New", true));
  EXPECT_FALSE(reg.IsOpen());
  // result dropped: only the throw is checked
  EXPECT_THROW((void)reg.ReadString("A"), RegistryError);

  // A read-only store refuses a writable open even of a key that exists, yet still opens it for
  // reading.
  MemoryStore readOnly(ParseRegFile(kFile));
  readOnly.SetReadOnly(true);
  Registry ro(readOnly);
  EXPECT_FALSE(ro.OpenKey("Software\\M\\App", true));
  EXPECT_TRUE(ro.OpenKeyReadOnly("Software\\M\\App"));
}

// Each test gets a folder named by process id and test name, wiped before and after. Leftovers of
// another run or process therefore cannot change the folder entry counts checked below.
class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("registry_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "registry.reg").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Read in binary so CRLF line ends are compared byte for byte.
  std::string ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(std::string_view text) const {
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::filesystem::path dir_;
  std::string path_;
};

// A rewrite keeps the value order and replaces "Num" in its own place, with a new type. It also
// keeps the file's 0640 mode. Only one entry is left in the folder, so nothing written beside the
// file survives CloseKey.
TEST_F(FileStoreTest, WriteKeepsOrderAndLeavesNoTemporaryFile) {
  WriteFile(kFile);
  ::chmod(path_.c_str(), 0640);
  FileStore store(path_);
  Registry reg(store);
  ASSERT_TRUE(reg.OpenKey("Software\\M\\App", true));
  reg.WriteString("Num", "now text");  // replaces in place, with its new type
  reg.WriteString("Added", "z");
  reg.CloseKey();

  const Hive hive = ParseRegFile(ReadFile());
  const Key* key = hive.Find("HKEY_LOCAL_MACHINE\\Software\\M\\App");
  ASSERT_NE(key, nullptr);
  std::vector<std::string> names;
  for (const Value& v : key->values) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Text", "Expand", "Num", "Bin", "Q", "ShortDword", "Added"}));
  // String data is stored with its terminating zero: "now text" is 8 characters, so the stored
  // data is 9 bytes.
  EXPECT_EQ(key->Find("Num")->data, std::string("now text\0", 9));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// With no file, a read-only open fails and creates nothing. An open with create writes every
// parent key as its own empty section before the key, and makes the file with mode 0600.
TEST_F(FileStoreTest, MissingFileIsCreatedOnlyWhenAsked) {
  FileStore store(path_);
  Registry reg(store);
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\M"));
  EXPECT_FALSE(std::filesystem::exists(path_));
  ASSERT_TRUE(reg.OpenKey("Software\\M", true));
  reg.WriteString("DBConnType", "CORELAB");
  EXPECT_EQ(ReadFile(),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\M]\r\n\"DBConnType\"=\"CORELAB\"\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Only a regular file within the bound is read as a hive: anything else
// in its place raises at once, naming the file, and is left as it was.
TEST_F(FileStoreTest, WhatIsNoRegularFileWithinTheBoundRaisesAtOnce) {
  // Each case puts at the path something that is not a regular file, or a file over the size
  // bound. The expected message is the prefix followed by the path.
  const struct {
    const char* label;
    std::function<void(const std::string&)> make;
    const char* message;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "O arquivo do registro n\xE3o \xE9 um arquivo comum: "},
      {"/dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "O arquivo do registro n\xE3o \xE9 um arquivo comum: "},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "O arquivo do registro n\xE3o \xE9 um arquivo comum: "},
      {"3 GB", [](const std::string& p) { std::ofstream(p) << "REGEDIT4\r\n"; ASSERT_EQ(::truncate(p.c_str(), off_t{3} << 30), 0); },
       "O arquivo do registro tem mais de 16777216 bytes: "},
  };
  // The path is cleared first, because each case creates it anew and mkfifo, create_symlink and
  // create_directory fail on an existing path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(path_);
    c.make(path_);
    // A failed ASSERT inside a lambda only returns from the lambda, so the test checks for it here
    // and stops.
    if (HasFatalFailure()) return;
    FileStore store(path_);
    Registry reg(store);
    try {
      (void)reg.OpenKey("Software\\M", true);  // result dropped: raises
      ADD_FAILURE() << "no error";
    } catch (const RegistryError& e) {
      EXPECT_EQ(e.what(), c.message + path_);
    }
    // The folder still holds just the one entry the case made, so nothing was replaced or written
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  }
}

// A file that does not parse makes even an open with create raise, and its bytes stay exactly as
// they were.
TEST_F(FileStoreTest, DamagedFileRaisesAndIsNotReplaced) {
  WriteFile("REGEDIT4\n[K]\n\"x\"=dword:zz\n");
  FileStore store(path_);
  Registry reg(store);
  // result dropped: only the throw is checked
  EXPECT_THROW((void)reg.OpenKey("K", true), RegistryError);
  EXPECT_EQ(ReadFile(), "REGEDIT4\n[K]\n\"x\"=dword:zz\n");
}

// What a user without rights to write (bit 0: refused for writing, bit 1:
// opened for reading) or to read the file (bit 2: refused for reading) gets.
int ReadOnlyOutcomes(const std::string& path) {
  // The chmod calls change the file between opens on the same Registry. The file's mode is
  // therefore what each open sees.
  FileStore store(path);
  Registry reg(store);
  int outcomes = 0;
  ::chmod(path.c_str(), 0444);
  // With mode 0444 the writable open is expected to return false, not raise.
  if (!reg.OpenKey("Software\\M\\App", true)) outcomes |= 1;
  if (reg.OpenKeyReadOnly("Software\\M\\App")) outcomes |= 2;
  ::chmod(path.c_str(), 0200);
  // With mode 0200 only writing is permitted, so a read-only open is expected to fail.
  if (!reg.OpenKeyReadOnly("Software\\M\\App")) outcomes |= 4;
  return outcomes;
}

// Root may read and write any file: as root the case runs in a child under
// the unprivileged user "nobody", who then owns the folder and the file as
// the test's own user does otherwise. A child that cannot drop root fails.
int AsUnprivilegedOwner(const std::filesystem::path& dir, const std::string& path,
                        int (*work)(const std::string&)) {
  // Without root, the permission bits already bind, and the work runs in this process.
  if (::geteuid() != 0) return work(path);
  const passwd* nobody = ::getpwnam("nobody");
  // If there is no "nobody" entry, fixed ids are used.
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  // The folder and file are given to the user the child becomes, so the mode bits, and not
  // ownership, decide what it may do.
  if (::chown(dir.c_str(), uid, gid) != 0 || ::chown(path.c_str(), uid, gid) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // Exit code 100 marks a failed drop of root. It cannot be mistaken for an outcome mask, which
    // is at most 7.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
      ::_exit(100);
    ::_exit(work(path));
  }
  int status = 0;
  // -1 covers a failed fork, a failed wait, or a child that did not exit normally.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FileStoreTest, ReadOnlyFileOpensOnlyForReading) {
  WriteFile(kFile);
  // All three outcomes are expected: a refused write, a read-only open, and a refused read, so 1 |
  // 2 | 4 = 7.
  EXPECT_EQ(AsUnprivilegedOwner(dir_, path_, ReadOnlyOutcomes), 1 | 2 | 4);
}

}  // namespace
}  // namespace platform::registry
