// The file primitives over every kind of thing a path may name (regular
// file, FIFO, device, folder, nothing), a file past the read bound, the
// attributes a replacement keeps, a link planted at a temporary's name, and
// a file replaced under a writer.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file/Folder.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/file/ReplaceFile.hpp"
#include "platform/file/SharedAppendFile.hpp"

namespace platform::file {
namespace {

namespace fs = std::filesystem;

class FilePrimitives : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kx_fileprim_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path dir_;
};

// What a path names, made in the folder as `name`.
struct Kind {
  const char* label;
  std::function<void(const fs::path&)> make;
  FileError open;  // what OpenRegularFile and ReadWholeFile say
  bool link;       // a symbolic link after a replacement
};

const Kind kKinds[] = {
    {"regular file", [](const fs::path& p) { std::ofstream(p) << "U1\n"; }, FileError::None, false},
    {"link to a regular file",
     [](const fs::path& p) {
       std::ofstream(p.string() + ".real") << "U1\n";
       fs::create_symlink(p.filename().string() + ".real", p);
     },
     FileError::None, true},
    {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, FileError::NotRegular, false},
    {"device /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, FileError::NotRegular, true},
    {"device /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, FileError::NotRegular, true},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }, FileError::NotRegular, false},
    {"socket",
     [](const fs::path& p) {
       const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un a{};
       a.sun_family = AF_UNIX;
       std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
       ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
       ::close(s);
     },
     FileError::NotRegular, false},
    {"nothing", [](const fs::path&) {}, FileError::NotFound, false},
    // The link names nothing to keep: a new file takes its place.
    {"dangling link", [](const fs::path& p) { fs::create_symlink("gone", p); }, FileError::NotFound, false},
};

// No primitive waits on a FIFO, reads a device without end or writes
// anything but a regular file; each says what it found.
TEST_F(FilePrimitives, EachKindOfPath) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.label);
    const fs::path p = dir_ / (std::string("f_") + std::to_string(&k - kKinds));
    k.make(p);
    if (HasFatalFailure()) return;

    OpenedFile opened = OpenRegularFile(p.string(), O_RDONLY);
    EXPECT_EQ(opened.status, k.open);
    EXPECT_EQ(opened.fd.Valid(), k.open == FileError::None);
    if (opened.fd) {
      EXPECT_TRUE(S_ISREG(opened.info.st_mode));
      EXPECT_EQ(::fcntl(opened.fd.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      EXPECT_EQ(::fcntl(opened.fd.Get(), F_GETFL) & O_NONBLOCK, 0);
    }

    const WholeFile read = ReadWholeFile(p.string(), 1 << 20);
    EXPECT_EQ(read.status, k.open);
    EXPECT_EQ(read.text, k.open == FileError::None ? "U1\n" : "");

    // A replacement writes a regular file (or the one a link names), makes
    // one where there was none, and leaves anything else as it was.
    const ReplaceResult replaced = ReplaceFile(p.string(), "U2\n");
    if (k.open == FileError::NotRegular) {
      EXPECT_EQ(replaced.how, Replacement::Failed);
    } else {
      EXPECT_EQ(replaced.how, Replacement::Replaced);
      EXPECT_EQ(Read(p), "U2\n");
    }
    EXPECT_EQ(fs::is_symlink(p), k.link);

    // A file appended to is never reached through a link.
    SharedAppendFile log(p.string());
    EXPECT_EQ(log.Open(), k.open != FileError::NotRegular && !k.link);
    if (k.link) {
      EXPECT_EQ(log.OpenStatus(), FileError::SymbolicLink);
    }
    if (log.IsOpen()) {
      EXPECT_TRUE(log.Append("R\n"));
      EXPECT_EQ(Read(p), "U2\nR\n");
    }
  }
  EXPECT_TRUE(fs::exists("/dev/null"));
}

// The bound is the largest size read; a file one byte over it, or a sparse
// file of gigabytes, is refused without being read.
TEST_F(FilePrimitives, ReadWithinTheBound) {
  const fs::path p = dir_ / "R.txt";
  struct Case {
    off_t size;
    std::size_t bound;
    FileError status;
  };
  const Case cases[] = {
      {0, 0, FileError::None},
      {10, 10, FileError::None},
      {11, 10, FileError::TooLarge},
      {200000, 200000, FileError::None},
      {off_t{3} << 30, std::size_t{4} << 20, FileError::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, bound " + std::to_string(c.bound));
    fs::remove(p);
    { std::ofstream(p) << ""; }
    ASSERT_EQ(::truncate(p.c_str(), c.size), 0);
    const WholeFile read = ReadWholeFile(p.string(), c.bound);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.text.size(), c.status == FileError::None ? static_cast<std::size_t>(c.size) : 0u);
  }
}

// The file keeps its mode and its links: a file with another hard link is
// rewritten in place, so both names see the new text; a link's target is
// written and the link stays a link.
TEST_F(FilePrimitives, ReplacementKeepsModeAndLinks) {
  const fs::path real = dir_ / "real.ini", link = dir_ / "CONVERSOR.ini", hard = dir_ / "hard.ini";
  Write(real, "old text, longer than the new");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink("real.ini", link);
  EXPECT_EQ(ReplaceFile(link.string(), "new").how, Replacement::Replaced);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));

  fs::create_hard_link(real, hard);
  EXPECT_EQ(ReplaceFile(real.string(), "newer").how, Replacement::RewrittenInPlace);
  EXPECT_EQ(Read(hard), "newer");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);  // no temporary left

  EXPECT_EQ(ReplaceFile((dir_ / "no/folder.ini").string(), "x").how, Replacement::Failed);
}

// A tool's standard output and its exit code, as one text.
std::string RunTool(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return "popen failed";
  char block[512];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, p)) > 0;) out.append(block, n);
  return out + "exit " + std::to_string(::pclose(p));
}

// A replacement by a rename keeps every extended attribute of the file,
// its access control list among them, as getfattr and getfacl read them:
// the old file's are set on the new one, and those the new file was given
// by its folder's default list go.
TEST_F(FilePrimitives, ReplacementKeepsAttributesAndAccessList) {
  struct Case {
    const char* label;
    std::vector<const char*> onFile;  // commands run on the file (its path follows each)
    const char* onFolder;             // a command run on the folder then
  };
  const Case cases[] = {
      {"a user attribute", {"setfattr -n user.kx.origem -v caixa-3"}, ""},
      {"an access list", {"setfacl -m u:nobody:rw,g:nogroup:r,m::rw"}, ""},
      {"both", {"setfacl -m u:nobody:r", "setfattr -n user.kx.origem -v caixa-3"}, ""},
      {"none, in a folder with a default list", {}, "setfacl -d -m u:nobody:rwx"},
      {"another list than the folder's default", {"setfacl -m u:nobody:r"}, "setfacl -d -m u:daemon:rw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = dir_ / (std::string("c") + std::to_string(&c - cases));
    fs::create_directories(folder);
    const fs::path file = folder / "CONVERSOR.ini";
    Write(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    for (const char* command : c.onFile) {
      ASSERT_EQ(RunTool(std::string(command) + " '" + file.string() + "'"), "exit 0");
    }
    // The folder's default list comes after the file was made: the new
    // file gets it, the old one has not.
    if (*c.onFolder != '\0') {
      ASSERT_EQ(RunTool(std::string(c.onFolder) + " '" + folder.string() + "'"), "exit 0");
    }
    const std::string attributes = "getfattr --absolute-names -d -m - -e hex '" + file.string() + "'";
    const std::string list = "getfacl --absolute-names -p '" + file.string() + "'";
    const std::string attributesBefore = RunTool(attributes), listBefore = RunTool(list);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(ReplaceFile(Folder::Open(folder.string()), "CONVERSOR.ini", "new").how, Replacement::Replaced);
    EXPECT_EQ(Read(file), "new");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took its place
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(RunTool(attributes), attributesBefore);
    EXPECT_EQ(RunTool(list), listBefore);
  }
}

// Links planted at the names a temporary may take (the fixed name of old,
// and the replacer's own names) are never written through: the file they
// name stays as it was, and the replacer takes a name past them.
TEST_F(FilePrimitives, LinksAtTheTemporarysNameAreNotFollowed) {
  const fs::path victim = dir_ / "victim", target = dir_ / "log.txt";
  Write(victim, "24 bytes of someone's.\n\n");
  fs::create_symlink("victim", dir_ / "log.txt.tmp");
  for (int n = 0; n < 60; ++n)
    fs::create_symlink("victim", dir_ / (".wholefile." + std::to_string(::getpid()) + "." + std::to_string(n)));
  std::string text;
  for (int i = 0; i < 400; ++i) text += "record " + std::to_string(i) + "\n";
  Write(target, text);

  SharedAppendFile log(target.string());
  EXPECT_TRUE(log.CutBack(100, 30));
  EXPECT_EQ(Read(victim), "24 bytes of someone's.\n\n");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Read(target), "record 398\nrecord 399\n");
}

// A writer whose file was cut back by another (its path now names a new
// file) writes its next record into the new file: nothing is lost.
TEST_F(FilePrimitives, AFileReplacedUnderAWriterIsOpenedAgain) {
  const fs::path p = dir_ / "log.txt";
  SharedAppendFile first(p.string()), second(p.string());
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(first.Append("first " + std::to_string(i) + "\n"));
  EXPECT_TRUE(second.CutBack(100, 30));
  EXPECT_EQ(Read(p), "first 97\nfirst 98\nfirst 99\n");
  EXPECT_TRUE(first.Append("first 100\n"));
  EXPECT_TRUE(second.Append("second 0\n"));
  // Removed altogether: the writer makes the file again.
  fs::remove(p);
  EXPECT_TRUE(first.Append("first 101\n"));
  EXPECT_EQ(Read(p), "first 101\n");
  EXPECT_FALSE(SharedAppendFile((dir_ / "none").string()).CutBack(0, 0));
}

}  // namespace
}  // namespace platform::file
