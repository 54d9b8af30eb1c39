/*
 * Turns the argument list into one action: with no arguments a live status monitor, otherwise
 * help, examples, a single status read, or a left-to-right run of file and text sends. Run first
 * scans every argument for help or examples, then for a status request. Only when neither is found
 * does it walk the arguments in order, where -t and -x set a pause and a count that apply to the
 * next -f or -d and are then reset. Environment supplies the board, the clock and the sleep used
 * between sends.
 */
#include "kx_mopra/Program.hpp"

#include <fcntl.h>

#include <cstdlib>

#include "kx_mopra/Texts.hpp"
#include "platform/file/RegularFile.hpp"

#ifndef KX_MOPRA_SUPPORT_WEB
// A build can define these two first; the #ifndef keeps its value.
#define KX_MOPRA_SUPPORT_WEB "www.palvo.com.br/suporte"
#endif
#ifndef KX_MOPRA_SUPPORT_EMAIL
#define KX_MOPRA_SUPPORT_EMAIL "suporte@palvo.com.br"
#endif

namespace kx_mopra {
namespace {

constexpr const char* kEquals = "=======================================================\n";
constexpr const char* kDashes = "-------------------------------------------------------\n";
constexpr const char* kPartNumber = "KM5518804-D02";

// The option letter of an argument, or 0 when it is not an option: the
// second character after "-" or "/", lower-cased for letters.
[[nodiscard]] char OptionOf(const std::string& argument) {
  // "-F" and "/f" both give 'f', while "-" and "file.bin" give 0. Only the second character
  // counts, so "-file" is option 'f'.
  if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) return 0;
  const char c = argument[1];
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr const char* kUnknownLine =
    "\r  [?]      [?]      [?]      [?]      [?]      [?]      [?]      [?]  :????????";

// Bits run from bit 7 down, one "[0]" or "[1]" each, then the value as eight hex digits: 5 gives
// five "[0]", then "[1]", "[0]", "[1]" and ":00000005". The leading CR lets each line overwrite
// the one before.
[[nodiscard]] std::string StatusLine(int value) {
  std::string line = "\r  ";
  for (int bit = 7; bit >= 0; --bit) {
    line += (value >> bit) & 1 ? "[1]" : "[0]";
    if (bit > 0) line += "      ";
  }
  line += Format("  :%.8X", static_cast<unsigned int>(value));
  return line;
}

}  // namespace

SupportLine DefaultSupportLine() { return {KX_MOPRA_SUPPORT_WEB, KX_MOPRA_SUPPORT_EMAIL}; }

void PrintOptionsMenu(Console& console) {
  console.ClearScreen();
  console.Print("\n");
  console.Print(kEquals);
  console.Print("======= Menu de opcoes do aplicativo de Burn-in =======\n");
  console.Print(kEquals);
  console.Print("\n\n");
  console.Print(">Use -h para exibir esta ajuda;\n");
  console.Print(">Use -v para exemplos de ajuda;\n");
  console.Print(">Use -d \"texto de dados\" para envia-los para impressao;\n");
  console.Print(">Use -f <filename> para apontar uma fonte de impressao;\n");
  console.Print(">Use -s para retornar em hexa, 1 byte de status da USB;\n");
  console.Print(">Use -t <#> para definir uma pausa em milissegundo(ms);\n");
  console.Print(">Use -x <#> para reenviar # vezes o arquivo mencionado.\n");
  console.Print("\n");
  console.Print("\n");
  const SupportLine support = DefaultSupportLine();
  console.Print(Format("%s  %s  %s\n", support.web, support.email, kPartNumber));
  console.Print(kDashes);
  console.Print("\n");
}

void PrintExamples(Console& console) {
  struct Example {
    const char* title;
    const char* command;
  };
  static constexpr Example kExamples[] = {
      {"- Enviando conteudo do arquivo 'source.bin':\n", "   c:\\> kx_mopra.exe -f source.bin\n"},
      {"- Exemplo de solicitacao de status:\n", "   c:\\> kx_mopra.exe -s\n"},
      {"- Exemplo de pausa de 10 segundos:\n", "   c:\\> kx_mopra.exe -t 10000\n"},
      {"- Impressao do conteudo de file.bin, por 3 vezes:\n", "   c:\\> kx_mopra.exe -x 3 -f file.bin\n"},
      {"- Impressao de uma mesma frase por 10 vezes:\n", "   c:\\> kx_mopra.exe -x 10 -d \"aeiou\"\n"},
      {"- Enviando file.bin por 4 vezes, em intervalos de 1 seg.\n",
       "   c:\\> kx_mopra.exe -t 10000 -x 4 -f file.bin\n"},
      {"- Enviando dois arquivos com pausa de 5 seg. entre eles:\n",
       "   c:\\> kx_mopra.exe -t 5000 -f file1.bin -f file2.bin \n"},
  };
  console.ClearScreen();
  console.Print(kEquals);
  console.Print("      = Ajuda avancada do aplicativo de Burn-in =      \n");
  console.Print(kEquals);
  console.Print("\n\n");
  for (const Example& e : kExamples) {
    console.Print(e.title);
    console.Print(e.command);
    console.Print("\n");
  }
}

void RunMonitor(Environment& env) {
  Console& console = env.board.console;
  const std::time_t start = env.now();
  console.ClearScreen();
  console.Print("            =======================================================\n");
  console.Print("              = Modulo de monitoramento do status da impressora =  \n");
  console.Print("            =======================================================\n");
  // The prompt goes to row 11 first, then the cursor returns to row 7. The header, separator and
  // status line fill rows 7 to 9, and each later status line rewrites row 9 in place.
  console.GotoXY(1, 11);
  console.Print("* Pressione alguma tecla para encerrar...\n\n");
  console.GotoXY(1, 7);
  console.Print(" bit 7    bit 6    bit 5    bit 4    bit 3    bit 2    bit 1    bit 0\n");
  console.Print("+------++-------++-------++-------++-------++-------++-------++-------+______--\n");
  console.Print(kUnknownLine);

  bool shown = false;
  int last = 0;
  while (!console.KeyPressed()) {
    // For the first second after start the loop spins without reading the status; after that it
    // reads on every pass.
    if (env.now() - start < 1) continue;
    int value;
    try {
      value = GetUsbStatus(env.board);
    } catch (...) {
      // An exception shows as 255, with all bits set, not as the unknown line, which only negative
      // codes get.
      value = 255;
    }
    // Printing happens only on a change, but through shown the first value is always printed, even
    // 0.
    if (shown && value == last) continue;
    shown = true;
    last = value;
    console.Print(value < 0 ? std::string(kUnknownLine) : StatusLine(value));
  }
  console.Print("\n\n\n\n");
}

int Run(const std::vector<std::string>& arguments, Environment& env) {
  Console& console = env.board.console;
  if (arguments.empty()) {
    RunMonitor(env);
    return 0;
  }

  for (const std::string& argument : arguments) {
    const char option = OptionOf(argument);
    // Every argument is searched first, so "-f a.bin -h" prints the menu and sends nothing.
    if (option == 'h' || option == '?') {
      PrintOptionsMenu(console);
      return 0;
    }
    if (option == 'v' || option == '!') {
      PrintExamples(console);
      return 0;
    }
  }

  for (const std::string& argument : arguments) {
    // Likewise, any -s wins over every send: one read, printed with kStatusHex or, for a negative
    // code, kStatusNegativo, then exit.
    if (OptionOf(argument) == 's') {
      const int s = GetUsbStatus(env.board);
      console.Print(s >= 0 ? Format(texts::kStatusHex, static_cast<unsigned int>(s))
                           : Format(texts::kStatusNegativo, s));
      return 0;
    }
  }

  long count = 1;
  long pause = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char option = OptionOf(arguments[i]);
    // The value after an option is not skipped. It is examined on the next pass too, and ignored
    // unless it looks like an option itself.
    if (option != 't' && option != 'x' && option != 'f' && option != 'd') continue;
    if (i + 1 >= arguments.size()) return 0;  // an option without its value ends the program
    const std::string& value = arguments[i + 1];
    switch (option) {
      case 't':
        // A negative pause is no pause (it would never end on the original platform).
        pause = std::atol(value.c_str());
        if (pause < 0) pause = 0;
        break;
      case 'x':
        // atol of a non-number or of "0" gives 0, so the next send loop does not run at all; count
        // still resets to 1 after it.
        count = std::atol(value.c_str());
        break;
      case 'f':
        for (long n = 0; n < count; ++n) {
          // A file that cannot be opened is missing; one that is no regular
          // file is never opened, and fails as unreadable below.
          const platform::file::OpenedFile probe = platform::file::OpenRegularFile(value, O_RDONLY);
          if (!probe.Ok() && probe.status != platform::file::FileError::NotRegular) {
            console.Print(Format(texts::kArquivoInexistente, value.c_str()));
            return 0;
          }
          const int result = SendFile(env.board, value.c_str());
          if (result == -2) {
            console.Print(texts::kFalhaTransmissao);
            return 0;
          }
          if (result == -1) {
            console.Print(Format(texts::kFalhaLeitura, value.c_str()));
            return 0;
          }
          // The sleep follows every send, the last one included: "-t 5000 -f a -f b" pauses 5000
          // ms after a, then sends b with the pause reset to 0.
          env.sleep(pause);
        }
        count = 1;
        pause = 0;
        break;
      case 'd':
        for (long n = 0; n < count; ++n) {
          if (!SendText(env.board, value.c_str(), static_cast<int>(value.size()))) {
            console.Print(texts::kFalhaTransmissao);
            return 0;
          }
          env.sleep(pause);
        }
        count = 1;
        pause = 0;
        break;
    }
  }
  // Every path returns 0; failures show only as console messages.
  return 0;
}

}  // namespace kx_mopra
