// The standard stream over an opened regular file: reads and seeks across
// its read-ahead buffer land where a file stream's would, a writer can come
// back to fill in a header, and a write the system refuses is reported.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/file/FileStream.hpp"
#include "platform/file/RegularFile.hpp"

namespace platform::file {
namespace {

namespace fs = std::filesystem;

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("kx_filestream_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove(path_); }
  // Three read-ahead buffers and a bit, every byte telling its position.
  static std::string Pattern() {
    std::string text(3 * 65536 + 123, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return text;
  }
  FileStream Open(int flags) {
    OpenedFile opened = OpenRegularFile(path_.string(), flags, 0600);
    EXPECT_TRUE(opened.Ok());
    return FileStream(std::move(opened.fd));
  }
  fs::path path_;
};

TEST_F(FileStreamTest, SeeksAndReadsLandWhereAFileStreamsDo) {
  const std::string text = Pattern();
  std::ofstream(path_, std::ios::binary) << text;
  const auto size = static_cast<std::streamoff>(text.size());
  struct Case {
    const char* label;
    std::streamsize readFirst;  // bytes read before the seek
    std::streamoff offset;
    std::ios_base::seekdir from;
    std::streamoff at;  // where the stream then stands
  };
  const Case cases[] = {
      {"from the start, inside the first buffer", 10, 5, std::ios_base::beg, 5},
      {"from the start, past the buffers read", 10, 140000, std::ios_base::beg, 140000},
      {"from here, after part of a buffer was read", 100, -30, std::ios_base::cur, 70},
      {"from here, forward into the next buffer", 65530, 20, std::ios_base::cur, 65550},
      {"from here, nothing: only where it stands", 70000, 0, std::ios_base::cur, 70000},
      {"from the end", 1, -3, std::ios_base::end, size - 3},
      {"to the end itself", 200, 0, std::ios_base::end, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FileStream in = Open(O_RDONLY);
    std::string first(static_cast<std::size_t>(c.readFirst), '\0');
    ASSERT_TRUE(in.read(first.data(), c.readFirst));
    EXPECT_EQ(first, text.substr(0, first.size()));
    EXPECT_EQ(in.tellg(), c.readFirst);
    in.seekg(c.offset, c.from);
    EXPECT_EQ(in.tellg(), c.at);
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, text.substr(static_cast<std::size_t>(c.at)));
    EXPECT_TRUE(in.Close());
  }
}

// Written as the engine writes an image: a blank header, the rows, then
// back to the start for the header and on to the end again.
TEST_F(FileStreamTest, AWriterComesBackToFillInItsHeader) {
  {
    FileStream out = Open(O_WRONLY | O_CREAT | O_TRUNC);
    out.write("\0\0\0\0", 4);
    for (int row = 0; row < 3; ++row) out << "row" << row;
    const std::streampos end = out.tellp();
    EXPECT_EQ(end, 16);
    out.seekp(0);
    out.write("BM", 2);
    out.put('!');
    out.seekp(end);
    out << "Z";
    EXPECT_TRUE(out.good());
    EXPECT_TRUE(out.Close());
  }
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), std::string("BM!\0row0row1row2Z", 17));
}

TEST_F(FileStreamTest, AWriteTheSystemRefusesIsReported) {
  // A full disk, as /dev/full answers every write.
  FileStream out(Descriptor(::open("/dev/full", O_WRONLY | O_CLOEXEC)));
  out << "text";
  out.flush();
  EXPECT_FALSE(out.good());
  EXPECT_FALSE(out.Close());
}

}  // namespace
}  // namespace platform::file
