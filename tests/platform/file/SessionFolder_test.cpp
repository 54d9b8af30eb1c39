// Every primitive through a Folder reaches the files of the folder it was
// opened on, whatever the process's current folder becomes and when the
// folder itself is renamed; a link at a name the program writes on its own
// is refused and what it names stays as it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/file/ExclusiveFile.hpp"
#include "platform/file/Folder.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/file/ReplaceFile.hpp"
#include "platform/file/SharedAppendFile.hpp"
#include "platform/file/WholeFile.hpp"

namespace platform::file {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SessionFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kx_sessionfolder_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sessao");
    fs::create_directories(dir_ / "outra");
    ASSERT_EQ(::getcwd(cwd_, sizeof cwd_), cwd_);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(cwd_), 0);
    fs::remove_all(dir_);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path dir_;
  char cwd_[4096] = {};
};

// One primitive: done on "f.txt" in the folder, which holds "antes";
// what the file holds after it.
struct Primitive {
  const char* label;
  std::function<bool(const Folder&)> run;  // it said it did it
  const char* after;
};

const Primitive kPrimitives[] = {
    {"OpenRegularFile", [](const Folder& f) { return OpenRegularFile(f, "f.txt", O_RDONLY).Ok(); }, "antes"},
    {"ReadWholeFile", [](const Folder& f) { return ReadWholeFile(f, "f.txt", 100).text == "antes"; }, "antes"},
    {"ReplaceFile", [](const Folder& f) { return ReplaceFile(f, "f.txt", "depois").how == Replacement::Replaced; }, "depois"},
    {"ReplaceFile in place",
     [](const Folder& f) {
       // A second link keeps the file rewritten in place.
       return ::linkat(f.Fd(), "f.txt", f.Fd(), "g.txt", 0) == 0 &&
              ReplaceFile(f, "f.txt", "depois").how == Replacement::RewrittenInPlace;
     },
     "depois"},
    {"WriteWholeFile",
     [](const Folder& f) {
       WriteWholeFile(f, "f.txt", "depois", 0644, {});
       return true;
     },
     "depois"},
    {"WholeFileWriter",
     [](const Folder& f) {
       WholeFileWriter w(f, "f.txt");
       w.Write("dep");
       w.Write("ois");
       w.Commit();
       return true;
     },
     "depois"},
    {"SharedAppendFile",
     [](const Folder& f) {
       SharedAppendFile log(f, "f.txt");
       return log.Open() && log.Append(" e depois");
     },
     "antes e depois"},
    {"ExclusiveFile",
     [](const Folder& f) {
       const ExclusiveFile lock(f, "f.txt", 1s);
       return lock.Held() && ReadWholeFile(lock.ReadFd(), 100).text == "antes";
     },
     "antes"},
};

TEST_F(SessionFolder, EveryPrimitiveStaysInTheFolderItWasOpenedOn) {
  struct Move {
    const char* label;
    std::function<void(const fs::path& dir)> make;
    const char* folderAfter;  // where the session's folder is then
  };
  const Move moves[] = {
      {"the current folder changed", [](const fs::path& d) { ASSERT_EQ(::chdir((d / "outra").c_str()), 0); },
       "sessao"},
      {"the folder renamed",
       [](const fs::path& d) {
         ASSERT_EQ(::chdir(d.c_str()), 0);
         fs::rename(d / "sessao", d / "renomeada");
         fs::create_directories(d / "sessao");
       },
       "renomeada"},
  };
  for (const Move& m : moves) {
    for (const Primitive& p : kPrimitives) {
      SCOPED_TRACE(std::string(m.label) + ": " + p.label);
      ASSERT_EQ(::chdir(cwd_), 0);
      fs::remove_all(dir_);
      fs::create_directories(dir_ / "outra");
      fs::create_directories(dir_ / "sessao");
      Write(dir_ / "sessao" / "f.txt", "antes");
      Write(dir_ / "outra" / "f.txt", "antes");
      ASSERT_EQ(::chdir((dir_ / "sessao").c_str()), 0);
      const Folder folder = Folder::Open(".");
      ASSERT_TRUE(folder.Ok());
      m.make(dir_);
      if (HasFatalFailure()) return;

      EXPECT_TRUE(p.run(folder));
      EXPECT_EQ(Read(dir_ / m.folderAfter / "f.txt"), p.after);
      // Nothing else was touched or made.
      EXPECT_EQ(Read(dir_ / "outra" / "f.txt"), "antes");
      for (const char* other : {"outra", "sessao"}) {
        if (std::string(other) == m.folderAfter) continue;
        const auto n = std::distance(fs::directory_iterator(dir_ / other), fs::directory_iterator());
        EXPECT_EQ(n, std::string(other) == "outra" ? 1 : 0) << other;
      }
    }
  }
}

// A folder that is not there gives a Folder through which every open
// fails, never one that falls back on the current folder.
TEST_F(SessionFolder, AFolderThatCannotBeOpenedOpensNothing) {
  Write(dir_ / "f.txt", "antes");
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const Folder missing = Folder::Open("nao-existe");
  EXPECT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error(), ENOENT);
  EXPECT_FALSE(OpenRegularFile(missing, "f.txt", O_RDONLY).Ok());
  EXPECT_EQ(ReplaceFile(missing, "f.txt", "depois").how, Replacement::Failed);
  EXPECT_FALSE(SharedAppendFile(missing, "f.txt").Open());
  EXPECT_EQ(Read(dir_ / "f.txt"), "antes");
  // A relative path is taken in the base folder, an absolute one as it is.
  const Folder base = Folder::Open((dir_ / "sessao").string());
  Write(dir_ / "sessao" / "f.txt", "sessao");
  EXPECT_EQ(ReadWholeFile(Folder::Open(".", base), "f.txt", 100).text, "sessao");
  EXPECT_EQ(ReadWholeFile(Folder::Open(dir_.string(), base), "f.txt", 100).text, "antes");
}

// The files a program writes on its own are written only as the file at
// the name: a link there, to a file or to nothing, is refused, and neither
// the file it names nor its folder changes.
TEST_F(SessionFolder, ALinkAtAFileWrittenOnItsOwnIsRefused) {
  struct Case {
    const char* label;
    const char* target;  // in "outra"
  };
  const Case cases[] = {{"a link to a file", "alvo.txt"}, {"a link to nothing", "nada.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir_ / "sessao");
    fs::create_directories(dir_ / "sessao");
    Write(dir_ / "outra" / "alvo.txt", "de fora");
    fs::create_symlink(dir_ / "outra" / c.target, dir_ / "sessao" / "f.txt");
    const Folder session = Folder::Open((dir_ / "sessao").string());

    const ReplaceResult replaced = ReplaceFile(session, "f.txt", "gravado", Links::Refuse);
    EXPECT_EQ(replaced.how, Replacement::SymbolicLink);
    EXPECT_EQ(OpenRegularFile(session, "f.txt", O_WRONLY | O_CREAT | O_NOFOLLOW).status, FileError::SymbolicLink);
    SharedAppendFile log(session, "f.txt");
    EXPECT_FALSE(log.Open());
    EXPECT_EQ(log.OpenStatus(), FileError::SymbolicLink);
    EXPECT_FALSE(log.Append("registro"));

    EXPECT_TRUE(fs::is_symlink(dir_ / "sessao" / "f.txt"));
    EXPECT_EQ(Read(dir_ / "outra" / "alvo.txt"), "de fora");
    EXPECT_FALSE(fs::exists(dir_ / "outra" / "nada.txt"));
  }
}

}  // namespace
}  // namespace platform::file
