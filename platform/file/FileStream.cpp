/*
 * Implements the stream buffer: reads fill a 64 KiB get area made at first use, writes go straight
 * to the descriptor, and seeks adjust for the bytes read ahead and then empty the get area so the
 * next read refills from the new position.
 */
#include "platform/file/FileStream.hpp"

#include <unistd.h>

#include <cerrno>

namespace platform::file {

bool DescriptorBuffer::Close() {
  // Emptying the get area first means a later read finds no buffered bytes and, with the
  // descriptor closed, ends at once.
  setg(nullptr, nullptr, nullptr);
  const bool closed = fd_.Close();
  return closed && !writeFailed_;
}

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!fd_) return traits_type::eof();
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  ssize_t n;
  do {
    n = ::read(fd_.Get(), buffer_.get(), kBufferSize);
  } while (n < 0 && errno == EINTR);
  // A read error is reported the same way as end of file.
  if (n <= 0) return traits_type::eof();
  setg(buffer_.get(), buffer_.get(), buffer_.get() + n);
  return traits_type::to_int_type(buffer_[0]);
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  if (!fd_ || writeFailed_) return 0;
  // Bytes read ahead are not the file's position any more: the write goes
  // where the reader stands.
  if (gptr() < egptr() && seekoff(0, std::ios_base::cur, std::ios_base::in) == pos_type(off_type(-1))) return 0;
  std::streamsize done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd_.Get(), s + done, static_cast<std::size_t>(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // Once this is set, every later write returns 0 and Close reports false.
      writeFailed_ = true;
      break;
    }
    done += w;
  }
  return done;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  // An EOF argument is a flush request; nothing is buffered for writing, so it succeeds.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

DescriptorBuffer::pos_type DescriptorBuffer::seekoff(off_type offset, std::ios_base::seekdir from,
                                                     std::ios_base::openmode) {
  if (!fd_) return pos_type(off_type(-1));
  int whence = SEEK_SET;
  if (from == std::ios_base::cur) {
    // The system stands past the bytes read ahead into the buffer.
    whence = SEEK_CUR;
    // Example: 100 bytes read ahead and 30 consumed leave the system 70 past the reader, so a
    // relative seek of 0 becomes -70.
    offset -= egptr() - gptr();
  } else if (from == std::ios_base::end) {
    whence = SEEK_END;
  }
  const off_t at = ::lseek(fd_.Get(), static_cast<off_t>(offset), whence);
  setg(nullptr, nullptr, nullptr);
  if (at < 0) return pos_type(off_type(-1));
  return pos_type(static_cast<off_type>(at));
}

DescriptorBuffer::pos_type DescriptorBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace platform::file
