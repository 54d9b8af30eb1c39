// The console of the tool: formatted output, screen clearing, cursor
// positioning, a key test that does not read the key, and the message box.
#pragma once

#include <string>
#include <string_view>
#include <termios.h>

namespace kx_mopra {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Print(std::string_view text) = 0;
  virtual void ClearScreen() = 0;
  // Column and row count from 1.
  virtual void GotoXY(int column, int row) = 0;
  [[nodiscard]] virtual bool KeyPressed() = 0;
  virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
};

// Standard output with ANSI escape sequences; the message box goes to the
// standard error stream as "caption: text". While it lives, a terminal on
// standard input is in non-canonical mode without echo, so that a key can
// be seen without Enter; the mode is restored on destruction.
class TerminalConsole final : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Print(std::string_view text) override;
  void ClearScreen() override;
  void GotoXY(int column, int row) override;
  [[nodiscard]] bool KeyPressed() override;
  void MessageBox(std::string_view text, std::string_view caption) override;

 private:
  void EnterKeyMode();
  bool keyMode_ = false;
  bool restore_ = false;
  termios savedMode_{};
};

// printf-style formatting into a std::string.
[[nodiscard]] std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kx_mopra
