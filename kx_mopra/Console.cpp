#include "kx_mopra/Console.hpp"

#include <cstdarg>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace kx_mopra {

TerminalConsole::TerminalConsole() = default;

TerminalConsole::~TerminalConsole() {
  if (restore_) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode_);
}

void TerminalConsole::Print(std::string_view text) {
  (void)std::fwrite(text.data(), 1, text.size(), stdout);  // result dropped: the console has no one else to tell
  (void)std::fflush(stdout);  // result dropped: as above
}

void TerminalConsole::ClearScreen() { Print("\x1b[2J\x1b[H"); }

void TerminalConsole::GotoXY(int column, int row) { Print(Format("\x1b[%d;%dH", row, column)); }

void TerminalConsole::EnterKeyMode() {
  keyMode_ = true;
  if (!isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &savedMode_) != 0) return;
  termios raw = savedMode_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  restore_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

bool TerminalConsole::KeyPressed() {
  if (!keyMode_) EnterKeyMode();
  pollfd p{STDIN_FILENO, POLLIN, 0};
  // Input at end of file (or closed) also counts as a key: nobody can press one.
  return ::poll(&p, 1, 0) > 0;
}

void TerminalConsole::MessageBox(std::string_view text, std::string_view caption) {
  (void)std::fflush(stdout);  // result dropped: as above
  std::string line(caption);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    (void)std::vsnprintf(buffer.data(), buffer.size(), format, args);  // result dropped: sized by the first pass
    out.assign(buffer.data(), static_cast<std::size_t>(size));
  }
  va_end(args);
  return out;
}

}  // namespace kx_mopra
