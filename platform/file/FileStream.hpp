#pragma once
// A standard stream over a descriptor that OpenRegularFile opened, for code
// that reads or writes a file through std::istream / std::ostream (a decoder
// that seeks, a writer that comes back to fill in a header).
//
// Reading goes through a buffer of the stream's own; writing does not (each
// write is handed to the system as it comes, so a flush is never needed for
// the bytes to be in the file). Seeking works from the start, the current
// position and the end, as on a file stream. The stream owns the descriptor.
// It formats and reads numbers as the classic locale does, whatever global
// locale the process has.

#include <cstddef>
#include <ios>
#include <istream>
#include <locale>
#include <memory>
#include <streambuf>

#include "platform/file/Descriptor.hpp"

namespace platform::file {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(Descriptor fd) : fd_(std::move(fd)) {}
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // Closes the descriptor; false when a write failed earlier or the system
  // did not take the close.
  [[nodiscard]] bool Close();

 protected:
  [[nodiscard]] int_type underflow() override;
  [[nodiscard]] int_type overflow(int_type c) override;
  [[nodiscard]] std::streamsize xsputn(const char* s, std::streamsize n) override;
  [[nodiscard]] pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
  [[nodiscard]] pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  Descriptor fd_;
  bool writeFailed_ = false;
  std::unique_ptr<char[]> buffer_;  // made at the first read
};

class FileStream : public std::iostream {
 public:
  explicit FileStream(Descriptor fd) : std::iostream(nullptr), buffer_(std::move(fd)) {
    rdbuf(&buffer_);
    imbue(std::locale::classic());
  }

  // See DescriptorBuffer::Close; a failure also sets the stream's failbit.
  [[nodiscard]] bool Close() {
    const bool ok = buffer_.Close();
    if (!ok) setstate(std::ios_base::failbit);
    return ok;
  }

 private:
  DescriptorBuffer buffer_;
};

}  // namespace platform::file
