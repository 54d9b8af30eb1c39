#pragma once
// Regular files opened for reading, and a whole file read into a text.

#include <string>

namespace Misc {

// The regular file at a path, open for reading while the object lives.
// Anything but a regular file (a folder, a FIFO, a device such as /dev/zero)
// is refused before it is opened, so that none is ever opened for a wait or
// a read without end, and the check is made again on what was opened.
class ArquivoRegular {
 public:
  explicit ArquivoRegular(const char* caminho);
  ~ArquivoRegular();
  ArquivoRegular(const ArquivoRegular&) = delete;
  ArquivoRegular& operator=(const ArquivoRegular&) = delete;

  bool Aberto() const { return fd_ >= 0; }
  // The descriptor (close-on-exec, non-blocking); -1 when not open.
  int Descritor() const { return fd_; }
  // Up to `maximo` bytes from the start of the file, whatever has been read
  // before; false when a read fails.
  bool LerInicio(std::size_t maximo, std::string& inicio) const;

 private:
  int fd_ = -1;
};

// The bytes of the regular file into `conteudo` (left as it was on
// failure); false when the path names no regular file (ArquivoRegular), the
// file cannot be opened, or a read fails.
bool LerArquivoInteiro(const char* caminho, std::string& conteudo);

}  // namespace Misc
