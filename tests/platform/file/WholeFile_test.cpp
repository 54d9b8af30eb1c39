// A file's text replaced whole through a temporary file beside it: any
// name the file system takes, and the temporaries a killed writer left
// removed by the next write in that folder, only when they are provably
// left over.

#include "platform/file/WholeFile.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

// Every fsync of this program comes here (it is linked with --wrap=fsync),
// so that a test sees which descriptors are synced and when, and can make
// the sync of a folder fail.
namespace platform::file {
namespace {
struct SyncSpy {
  struct Sync {
    bool folder;
    ino_t inode;
    std::string targetText;  // what the target held at that moment
  };
  std::string target;
  int folderError = 0;  // given as the folder's sync's failure, when not 0
  std::vector<Sync> seen;
};
SyncSpy* syncSpy = nullptr;
}  // namespace
}  // namespace platform::file

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
  using platform::file::syncSpy;
  if (syncSpy != nullptr) {
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    std::ifstream in(syncSpy->target, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    syncSpy->seen.push_back({folder, st.st_ino, text.str()});
    if (folder && syncSpy->folderError != 0) {
      errno = syncSpy->folderError;
      return -1;
    }
  }
  return __real_fsync(fd);
}

namespace platform::file {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kx_wholefile_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path dir_;
};

// A pid that ran and is gone: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(WholeFileTest, AnyNameTheFileSystemTakesIsWritten) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{250}, std::size_t{255}}) {
    const std::string name(length, 'R');
    WriteWholeFile((dir_ / name).string(), "U1\r\n");
    EXPECT_EQ(Read(dir_ / name), "U1\r\n") << length;
  }
  EXPECT_EQ(Names().size(), 3u);  // no temporary left behind
  // A name too long for the file system fails as it does, leaving nothing.
  try {
    WriteWholeFile((dir_ / std::string(256, 'R')).string(), "x");
    ADD_FAILURE();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENAMETOOLONG);
  }
  EXPECT_EQ(Names().size(), 3u);
}

// A target whose path is a few bytes short of the system's limit: the
// temporary's longer name beside it is taken relative to the folder, so it
// never makes a path too long (it failed with ENAMETOOLONG).
TEST_F(WholeFileTest, APathJustShortOfTheLimitIsWritten) {
  fs::path deep = dir_;
  const std::string target = "R.txt";
  while (deep.string().size() + 1 + 200 + 1 + target.size() < PATH_MAX - 8) {
    deep /= std::string(200, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep.string().size();
  }
  const std::size_t room = PATH_MAX - 8 - (deep.string().size() + 1 + 1 + target.size());
  deep /= std::string(room, 'e');
  ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  const std::string path = (deep / target).string();
  ASSERT_GE(path.size(), static_cast<std::size_t>(PATH_MAX - 10));
  ASSERT_LT(path.size(), static_cast<std::size_t>(PATH_MAX));
  WriteWholeFile(path, "U1\r\n");
  EXPECT_EQ(Read(path), "U1\r\n");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(deep)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{target});
}

// A writer killed in the middle of its write (by the file-size limit: the
// signal comes at a known byte) leaves the target as it was and its
// temporary beside it; the next write in the folder removes that.
// Written as it comes: the target keeps its old text until Commit, a step
// on the temporary before the rename is in what the target gets, and a
// writer given up on leaves the target and no temporary.
TEST_F(WholeFileTest, AStreamedFileTakesTheTargetsPlaceOnlyAtItsCommit) {
  const fs::path target = dir_ / "R.txt";
  std::ofstream(target, std::ios::binary) << "old";
  std::string expected;
  {
    WholeFileWriter w(target.string());
    // Several times the writer's buffer, in pieces of uneven sizes.
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x') + "\r\n";
      w.Write(line);
      expected += line;
    }
    // What the writer holds is bounded by its buffer, however much it was
    // given: the rest is already in the temporary.
    const std::string temp = w.TemporaryPath();
    EXPECT_GE(fs::file_size(temp) + 64 * 1024, expected.size());
    w.Flush();
    EXPECT_EQ(fs::path(temp).parent_path(), dir_);
    EXPECT_EQ(Read(temp), expected);
    EXPECT_EQ(Read(target), "old");
    std::ofstream(temp, std::ios::binary | std::ios::app) << "SIGNED\r\n";
    expected += "SIGNED\r\n";
    w.Commit();
  }
  EXPECT_EQ(Read(target), expected);
  EXPECT_EQ(Names(), std::set<std::string>{"R.txt"});

  {
    WholeFileWriter w(target.string());
    w.Write("never committed");
    w.Flush();
  }
  EXPECT_EQ(Read(target), expected);
  EXPECT_EQ(Names(), std::set<std::string>{"R.txt"});
}

// The new text is on disk before its rename, and the rename is on disk
// when Commit returns: the temporary is synced while the target still holds
// the old text, then the target's folder once it holds the new one. A
// folder whose sync fails fails the Commit, with the new text in place (it
// cannot be taken back) and no temporary left; a file system that syncs no
// folder (EINVAL) fails nothing.
TEST_F(WholeFileTest, ACommitSyncsTheFolderAfterTheRename) {
  struct Case {
    int folderError;
    int thrown;  // the Commit's error, 0: none
  };
  const Case cases[] = {{0, 0}, {EINVAL, 0}, {EIO, EIO}, {ENOSPC, ENOSPC}};
  struct stat folder {};
  ASSERT_EQ(::stat(dir_.c_str(), &folder), 0);
  const fs::path target = dir_ / "R.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folderError);
    WriteWholeFile(target.string(), "old");
    SyncSpy spy{target.string(), c.folderError, {}};
    syncSpy = &spy;
    int thrown = 0;
    try {
      WriteWholeFile(target.string(), "new");
    } catch (const std::system_error& e) {
      thrown = e.code().value();
    }
    syncSpy = nullptr;
    EXPECT_EQ(thrown, c.thrown);
    ASSERT_EQ(spy.seen.size(), 2u);
    EXPECT_FALSE(spy.seen[0].folder);
    EXPECT_EQ(spy.seen[0].targetText, "old");
    EXPECT_TRUE(spy.seen[1].folder);
    EXPECT_EQ(spy.seen[1].inode, folder.st_ino);
    EXPECT_EQ(spy.seen[1].targetText, "new");
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Names(), std::set<std::string>{"R.txt"});
  }
}

// A folder the writer may write in but not read cannot be opened to be
// synced: the write succeeds all the same, its folder unsynced. (In a child
// that is not root, for whom no mode bit holds.)
TEST_F(WholeFileTest, AFolderThatCannotBeReadIsWrittenUnsynced) {
  const fs::path folder = dir_ / "writable";
  fs::create_directory(folder);
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = ::geteuid() == 0 ? (nobody ? nobody->pw_uid : 65534) : ::geteuid();
  ASSERT_EQ(::chown(folder.c_str(), uid, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(uid) != 0) ::_exit(2);
    SyncSpy spy{(folder / "R.txt").string(), 0, {}};
    syncSpy = &spy;
    try {
      WriteWholeFile((folder / "R.txt").string(), "new");
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(spy.seen.size() == 1 && !spy.seen[0].folder ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(Read(folder / "R.txt"), "new");
}

TEST_F(WholeFileTest, AWriterInAFolderThatIsNotThereFailsAtOnce) {
  try {
    WholeFileWriter w((dir_ / "missing" / "R.txt").string());
    ADD_FAILURE() << "made";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  EXPECT_TRUE(Names().empty());
}

TEST_F(WholeFileTest, AWriterKilledInTheMiddleLeavesTheTargetAndTheNextWriteClearsUp) {
  const fs::path target = dir_ / "R.txt";
  WriteWholeFile(target.string(), "old\r\n");
  const pid_t writer = ::fork();
  if (writer == 0) {
    const rlimit limite{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    WriteWholeFile(target.string(), std::string(1 << 20, 'x'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(Read(target), "old\r\n");
  std::set<std::string> names = Names();
  ASSERT_EQ(names.size(), 2u);
  names.erase("R.txt");
  const std::string left = *names.begin();
  EXPECT_EQ(TemporaryFileWriter(left), std::optional<pid_t>(writer)) << left;
  EXPECT_EQ(fs::file_size(dir_ / left), 4096u);

  WriteWholeFile(target.string(), "U1\r\n");
  EXPECT_EQ(Read(target), "U1\r\n");
  EXPECT_EQ(Names(), std::set<std::string>{"R.txt"});
}

TEST_F(WholeFileTest, LeftoversOfGoneWritersAreRemovedAndNothingElse) {
  const pid_t dead = DeadPid();
  const std::string deadName = ".wholefile." + std::to_string(dead) + ".0";
  // A live writer: a process that holds its file's lock until told to go.
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(go[1]);
    ::close(ready[0]);
    const int fd = ::open((dir_ / (".wholefile." + std::to_string(::getpid()) + ".3")).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    if (::write(ready[1], "r", 1) != 1) ::_exit(1);
    char c;
    (void)::read(go[0], &c, 1);  // result dropped: until the test closes its end
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(ready[1]);
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  const std::string writerName = ".wholefile." + std::to_string(writer) + ".3";
  const std::string liveName = ".wholefile." + std::to_string(::getpid()) + ".7";

  const auto make = [&](const std::string& name) { std::ofstream(dir_ / name) << "partial"; };
  make(deadName);                                       // 1: a writer gone: removed
  make(".wholefile." + std::to_string(dead) + ".12");  // 2: the same: removed
  make(liveName);                                       // 3: a running writer (this test) without its lock: kept
  make(".wholefile." + std::to_string(dead) + ".x");   // 4-7: other names, kept
  make(".wholefile." + std::to_string(dead));
  make("wholefile." + std::to_string(dead) + ".0");
  make("R.txt.~" + std::to_string(dead) + ".0");
  fs::create_directory(dir_ / (".wholefile." + std::to_string(dead) + ".1"));  // 8: a folder: kept
  fs::create_symlink(dir_ / "R.txt.~" / "x", dir_ / (".wholefile." + std::to_string(dead) + ".2"));  // 9: a link: kept
  // 10: a gone writer's file that a writer of another pid namespace (whose
  // pid means nothing here) still holds locked: kept.
  const std::string heldName = ".wholefile." + std::to_string(dead) + ".4";
  make(heldName);
  const int held = ::open((dir_ / heldName).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // 11: a gone writer's file of another user: kept (root only can make one).
  std::string otherName;
  if (::geteuid() == 0) {
    otherName = ".wholefile." + std::to_string(dead) + ".5";
    make(otherName);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_EQ(::chown((dir_ / otherName).c_str(), nobody ? nobody->pw_uid : 65534, 0), 0);
  }

  std::set<std::string> kept = Names();
  kept.erase(deadName);
  kept.erase(".wholefile." + std::to_string(dead) + ".12");
  kept.insert("R.txt");
  WriteWholeFile((dir_ / "R.txt").string(), "U1\r\n");
  EXPECT_EQ(Names(), kept);
  EXPECT_EQ(Read(dir_ / "R.txt"), "U1\r\n");

  // Once the other writers are gone and their locks released, the next
  // write removes theirs too; the file of the running test stays.
  ::close(held);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  WriteWholeFile((dir_ / "R.txt").string(), "U1\r\nA2\r\n");
  kept.erase(writerName);
  kept.erase(heldName);
  EXPECT_EQ(Names(), kept);
}

}  // namespace
}  // namespace platform::file
