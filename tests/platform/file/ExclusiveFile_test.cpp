// The lock every reader and writer of a shared file holds: one holder at a
// time, a bounded wait, the file the name names once it is held (a file
// renamed over the one waited for is the one locked), and what it says of
// a name it cannot lock.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/file/ExclusiveFile.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/file/WholeFile.hpp"

namespace platform::file {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ExclusiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kx_exclusive_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    folder_ = Folder::Open(dir_.string());
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  fs::path dir_;
  Folder folder_;
};

TEST_F(ExclusiveFileTest, OneHolderAtATimeAndTheWaitIsBounded) {
  Write("CONVERSOR.ini", "um");
  {
    const ExclusiveFile first(folder_, "CONVERSOR.ini", 1s);
    ASSERT_TRUE(first.Held());
    // Another open of the file (as another process has) waits its bound
    // and says so.
    const ExclusiveFile second(folder_, "CONVERSOR.ini", 20ms);
    EXPECT_EQ(second.State(), LockState::TimedOut);
    EXPECT_EQ(second.ReadFd(), -1);
  }
  const ExclusiveFile again(folder_, "CONVERSOR.ini", 0ms);
  EXPECT_TRUE(again.Held());
  EXPECT_EQ(ReadWholeFile(again.ReadFd(), 100).text, "um");
}

// A writer that renamed a new file over the one another waits for leaves
// that one the new file: it locks and reads the new text, never the old.
TEST_F(ExclusiveFileTest, AFileRenamedOverTheOneWaitedForIsTheOneLocked) {
  Write("CONVERSOR.ini", "velho");
  auto first = std::make_unique<ExclusiveFile>(folder_, "CONVERSOR.ini", 1s);
  ASSERT_TRUE(first->Held());
  auto waiter = std::async(std::launch::async, [&] {
    const ExclusiveFile lock(folder_, "CONVERSOR.ini", 60s);
    return std::make_pair(lock.State(), lock.Held() ? ReadWholeFile(lock.ReadFd(), 100).text : std::string());
  });
  WriteWholeFile((dir_ / "CONVERSOR.ini").string(), "novo");
  first.reset();
  const auto [state, text] = waiter.get();
  EXPECT_EQ(state, LockState::Held);
  EXPECT_EQ(text, "novo");
}

TEST_F(ExclusiveFileTest, ANameItCannotLockIsSaidSo) {
  EXPECT_EQ(ExclusiveFile(folder_, "nada.ini", 1s).State(), LockState::Missing);
  ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
  EXPECT_EQ(ExclusiveFile(folder_, "fifo.ini", 1s).State(), LockState::Unlockable);
  fs::create_directories(dir_ / "pasta.ini");
  EXPECT_EQ(ExclusiveFile(folder_, "pasta.ini", 1s).State(), LockState::Unlockable);
  // A link is followed: its target is the file locked.
  Write("real.ini", "real");
  fs::create_symlink("real.ini", dir_ / "ligado.ini");
  const ExclusiveFile linked(folder_, "ligado.ini", 1s);
  ASSERT_TRUE(linked.Held());
  EXPECT_EQ(ExclusiveFile(folder_, "real.ini", 0ms).State(), LockState::TimedOut);
}

}  // namespace
}  // namespace platform::file
