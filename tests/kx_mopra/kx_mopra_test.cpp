// The tool against a scripted USB printer class and a recording console.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kx_mopra/Procedures.hpp"
#include "kx_mopra/Program.hpp"
#include "kx_mopra/Quilmara.hpp"
#include "tests/kx_mopra/FakeBoard.hpp"

namespace {

using kx_mopra::testing::FakeClass;
using kx_mopra::testing::RecordingConsole;
using Events = std::vector<std::string>;

// Each test gets a fake USB class and console, an environment whose sleep records each requested
// pause, and a scratch folder. The environment's clock counts up by one from 1000 on every read.
struct Tool : ::testing::Test {
  FakeClass usb;
  RecordingConsole console;
  std::vector<long> sleeps;
  std::time_t clock = 1000;
  kx_mopra::Environment env{{usb, console},
                            [this](long ms) { sleeps.push_back(ms); },
                            [this] { return clock++; }};
  std::filesystem::path dir;

  void SetUp() override {
    // The process id and test name keep the folders of concurrent test runs apart.
    dir = std::filesystem::temp_directory_path() /
          ("kx_mopra_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One board of vendor 1781 at /dev/usb/lp0; the vendor is what Connect checks.
  void AttachBoard() { usb.devices = {FakeClass::Board("1781", "/dev/usb/lp0")}; }
  std::string File(const std::string& name, const std::string& content) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  void Run(std::vector<std::string> args) { EXPECT_EQ(kx_mopra::Run(args, env), 0); }
  // Returns only the write events, in order, with the 'write ' prefix cut off.
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    for (const auto& e : usb.events)
      if (e.rfind("write ", 0) == 0) out.push_back(e.substr(6));
    return out;
  }
};

// --- the device object -------------------------------------------------------

TEST_F(Tool, VendorOfTheLastListedBoardDecides) {
  struct Case {
    std::vector<std::string> vendors;  // in listing order
    bool connects;
  } cases[] = {
      {{"1781"}, true},
      {{"1782"}, false},          // one digit off
      {{"1781", "04b8"}, false},  // the last one is of another vendor
      {{"04b8", "1781"}, true},
      {{}, false},                // nothing listed: empty path fails the check
  };
  // Only the last listed board counts. It connects when its vendor is 1781, and the node opened is
  // that board's, lp followed by the last index.
  for (const Case& c : cases) {
    usb.devices.clear();
    usb.events.clear();
    for (std::size_t i = 0; i < c.vendors.size(); ++i)
      usb.devices.push_back(FakeClass::Board(c.vendors[i], "/dev/usb/lp" + std::to_string(i)));
    nspQuilmara::Quilmara q(usb, console);
    EXPECT_EQ(q.Connect(), c.connects) << ::testing::PrintToString(c.vendors);
    if (c.connects)
      EXPECT_EQ(usb.events, Events{"open /dev/usb/lp" + std::to_string(c.vendors.size() - 1)});
    else
      EXPECT_TRUE(usb.events.empty());
  }
}

TEST_F(Tool, StatesAndListingFailures) {
  nspQuilmara::Quilmara q(usb, console);
  // A failed listing makes FindDevicePath return 1 and counts as no board found.
  usb.listResult = platform::usbprint::ListResult::ClassFailed;
  EXPECT_EQ(q.FindDevicePath(), 1);
  EXPECT_EQ(q.GetState(), 1);  // not found

  usb.listResult = platform::usbprint::ListResult::Ok;
  AttachBoard();
  usb.openFails = true;
  EXPECT_EQ(q.GetState(), 2);  // found, not open
  usb.openFails = false;
  EXPECT_EQ(q.GetState(), 0);
  // Disconnect clears the stored device path to an empty string.
  q.Disconnect();
  EXPECT_STREQ(q.DevicePath(), "");
}

TEST_F(Tool, WriteOfNothingTouchesNoDevice) {
  AttachBoard();
  nspQuilmara::Quilmara q(usb, console);
  // A size of 0 returns 0 and a negative size is returned as given, both before any open.
  EXPECT_EQ(q.Write("abc", 0), 0);
  EXPECT_EQ(q.Write("abc", -3), -3);
  EXPECT_TRUE(usb.events.empty());
}

TEST_F(Tool, WriteErrorShowsTheMessageBoxAndDisconnects) {
  AttachBoard();
  usb.writeLimit = -1;
  nspQuilmara::Quilmara q(usb, console);
  ASSERT_TRUE(q.Connect());
  // A device error makes Write return 0, show the message box and close the channel, leaving the
  // board disconnected.
  EXPECT_EQ(q.Write("abc", 3), 0);
  EXPECT_EQ(console.messageBox, "Envio negado|A porta da impressora n\xE3o est\xE1 dispon\xEDvel");
  EXPECT_EQ(usb.events.back(), "close");
}

TEST_F(Tool, StatusWordIsLittleEndianAndShortRepliesLeaveZeros) {
  AttachBoard();
  struct Case {
    FakeClass::Reply reply;
    int status;
    bool failed;
  } cases[] = {
      {{4, "\x01\x02\x03\x04"}, 0x04030201, false},
      {{2, "\x34\x12"}, 0x1234, false},
      {{0, ""}, 0, true},   // nothing in time
      {{-1, ""}, 0, true},  // device error
  };
  for (const Case& c : cases) {
    usb.replies = {c.reply};
    nspQuilmara::Quilmara q(usb, console);
    ASSERT_TRUE(q.Connect());
    // The reply bytes fill the status from the low byte up: 01 02 03 04 gives 0x04030201, and 34
    // 12 gives 0x1234 with the high bytes zero. A read of 0 or -1 leaves 0 and sets ReadFailed.
    EXPECT_EQ(q.ReadStatus(), c.status);
    EXPECT_EQ(q.ReadFailed(), c.failed);
  }
}

// --- the operations ----------------------------------------------------------

TEST_F(Tool, OperationsWithoutABoard) {
  // With no board listed, every operation fails: status -2, text false, file -2.
  EXPECT_EQ(kx_mopra::GetUsbStatus({usb, console}), -2);
  EXPECT_FALSE(kx_mopra::SendText({usb, console}, "abc", 3));
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, File("a.bin", "data").c_str()), -2);
}

TEST_F(Tool, StatusQueryOpensReadsAndCloses) {
  AttachBoard();
  usb.replies = {{4, std::string("\x10\x00\x00\x00", 4)}};
  // One query is one open, one read and one close; the reply 10 00 00 00 gives 0x10.
  EXPECT_EQ(kx_mopra::GetUsbStatus({usb, console}), 0x10);
  EXPECT_EQ(usb.events, (Events{"open /dev/usb/lp0", "read", "close"}));
}

TEST_F(Tool, FailedStatusReadIsReportedNotTakenForStatusZero) {
  AttachBoard();
  usb.replies = {{-1, ""}};
  // A device error and a board that sends nothing both give -4, which keeps them apart from a real
  // status of 0.
  EXPECT_EQ(kx_mopra::GetUsbStatus({usb, console}), -4);
  usb.replies.clear();  // silent board
  EXPECT_EQ(kx_mopra::GetUsbStatus({usb, console}), -4);
}

TEST_F(Tool, SendTextAddsALineFeed) {
  AttachBoard();
  // A line feed is appended even to empty text, so the board receives a lone '\n'.
  EXPECT_TRUE(kx_mopra::SendText({usb, console}, "", 0));
  EXPECT_TRUE(kx_mopra::SendText({usb, console}, "abc", 3));
  EXPECT_EQ(Writes(), (std::vector<std::string>{"\n", "abc\n"}));
  usb.writeLimit = 2;
  // A write cut to 2 of its 4 bytes counts as a failure.
  EXPECT_FALSE(kx_mopra::SendText({usb, console}, "abc", 3));
}

TEST_F(Tool, SendFileResults) {
  AttachBoard();
  // An empty file counts as sent, result 1, though nothing is written. Bytes go out as read, NUL
  // included.
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, File("empty.bin", "").c_str()), 1);
  EXPECT_TRUE(Writes().empty());  // a write of nothing never reaches the board
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, File("a.bin", std::string("a\0b", 3)).c_str()), 1);
  EXPECT_EQ(Writes(), std::vector<std::string>{std::string("a\0b", 3)});
  // A missing path and a path that is not a regular file both give -1 without printing anything.
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, (dir / "missing.bin").c_str()), -1);
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, dir.c_str()), -1);  // a folder is no file
  // Nor a FIFO (never opened: one without a writer would hold the tool for
  // good) or a device.
  const std::filesystem::path fifo = dir / "fifo.bin";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, fifo.c_str()), -1);
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, "/dev/zero"), -1);
  EXPECT_EQ(console.output, "");

  const std::string b = File("b.bin", "0123456789");
  usb.writeLimit = 4;
  // Writes capped at 4 of the 10 bytes give -2 and print the failure message naming the file.
  EXPECT_EQ(kx_mopra::SendFile({usb, console}, b.c_str()), -2);
  EXPECT_EQ(console.output, "Os dados de " + b + " n\xE3o foram enviados corretamente!");
}

// --- the command line --------------------------------------------------------

const char* const kMenu =
    "<clear>\n"
    "=======================================================\n"
    "======= Menu de opcoes do aplicativo de Burn-in =======\n"
    "=======================================================\n"
    "\n\n"
    ">Use -h para exibir esta ajuda;\n"
    ">Use -v para exemplos de ajuda;\n"
    ">Use -d \"texto de dados\" para envia-los para impressao;\n"
    ">Use -f <filename> para apontar uma fonte de impressao;\n"
    ">Use -s para retornar em hexa, 1 byte de status da USB;\n"
    ">Use -t <#> para definir uma pausa em milissegundo(ms);\n"
    ">Use -x <#> para reenviar # vezes o arquivo mencionado.\n"
    "\n\n";

const char* const kExamples =
    "<clear>"
    "=======================================================\n"
    "      = Ajuda avancada do aplicativo de Burn-in =      \n"
    "=======================================================\n"
    "\n\n"
    "- Enviando conteudo do arquivo 'source.bin':\n   c:\\> kx_mopra.exe -f source.bin\n\n"
    "- Exemplo de solicitacao de status:\n   c:\\> kx_mopra.exe -s\n\n"
    "- Exemplo de pausa de 10 segundos:\n   c:\\> kx_mopra.exe -t 10000\n\n"
    "- Impressao do conteudo de file.bin, por 3 vezes:\n   c:\\> kx_mopra.exe -x 3 -f file.bin\n\n"
    "- Impressao de uma mesma frase por 10 vezes:\n   c:\\> kx_mopra.exe -x 10 -d \"aeiou\"\n\n"
    "- Enviando file.bin por 4 vezes, em intervalos de 1 seg.\n"
    "   c:\\> kx_mopra.exe -t 10000 -x 4 -f file.bin\n\n"
    "- Enviando dois arquivos com pausa de 5 seg. entre eles:\n"
    "   c:\\> kx_mopra.exe -t 5000 -f file1.bin -f file2.bin \n\n";

TEST_F(Tool, HelpScreensWordForWord) {
  // After the menu come the support web and e-mail texts from DefaultSupportLine, two spaces
  // apart, then a fixed code and a rule.
  Run({"-h"});
  const kx_mopra::SupportLine support = kx_mopra::DefaultSupportLine();
  EXPECT_EQ(console.output, std::string(kMenu) + support.web + "  " + support.email +
                                "  KM5518804-D02\n"
                                "-------------------------------------------------------\n\n");
  console.output.clear();
  Run({"-v"});
  EXPECT_EQ(console.output, kExamples);
}

TEST_F(Tool, FirstHelpOptionWinsAndHelpComesBeforeStatus) {
  struct Case {
    std::vector<std::string> args;
    const char* screenStart;
  } cases[] = {
      {{"-v", "-h"}, kExamples},
      {{"-h", "-s"}, kMenu},
      {{"/?"}, kMenu},
      {{"-!"}, kExamples},
      {{"-H"}, kMenu},
      {{"-s", "/V"}, kExamples},
  };
  // Options match without regard to case and with either '-' or '/' in front; '/?' shows the menu
  // and '-!' the examples. The first help option decides even when -s comes first, and no device
  // is touched.
  for (const Case& c : cases) {
    console.output.clear();
    Run(c.args);
    EXPECT_EQ(console.output.substr(0, std::string(c.screenStart).size()), c.screenStart)
        << ::testing::PrintToString(c.args);
  }
  EXPECT_TRUE(usb.events.empty());
}

TEST_F(Tool, StatusOptionPrintsOnceAndEnds) {
  AttachBoard();
  struct Case {
    FakeClass::Reply reply;
    const char* printed;
  } cases[] = {
      {{4, std::string("\xAB\x00\x00\x00", 4)}, "\nStatus USB: 0x000000AB.\n"},
      {{4, std::string("\x01\x00\x00\x80", 4)}, "\nStatus USB: 0d-2147483647.\n"},
  };
  // A non-negative status prints as 0x and eight hex digits, a negative one as 0d and its decimal
  // value. For example, bytes 01 00 00 80 make 0x80000001, which as a signed 32-bit int is
  // -2147483647.
  for (const Case& c : cases) {
    console.output.clear();
    usb.replies = {c.reply};
    // -s ends the program after printing, so the -f file is never sent.
    Run({"-s", "-f", File("x.bin", "x")});
    EXPECT_EQ(console.output, c.printed);
  }
  usb.devices.clear();
  console.output.clear();
  Run({"-s"});
  // Without a board the printed value is GetUsbStatus's -2.
  EXPECT_EQ(console.output, "\nStatus USB: 0d-2.\n");
  EXPECT_TRUE(Writes().empty());
}

TEST_F(Tool, SendCommandsWithCountsAndPauses) {
  AttachBoard();
  const std::string a = File("a.bin", "AAA");
  const std::string b = File("b.bin", "BBB");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> writes;
    std::vector<long> sleeps;
    std::string output;
  } cases[] = {
      {{"-x", "3", "-d", "abc", "-d", "def"}, {"abc\n", "abc\n", "abc\n", "def\n"}, {0, 0, 0, 0}, ""},
      {{"-t", "500", "-f", a, "-f", b}, {"AAA", "BBB"}, {500, 0}, ""},
      {{"-t", "-20", "-d", "z"}, {"z\n"}, {0}, ""},  // a negative pause is no pause
      {{"-x", "0", "-d", "z"}, {}, {}, ""},
      {{"-d"}, {}, {}, ""},
      {{"-x", "2"}, {}, {}, ""},
      {{"-T", "7", "/D", "-x"}, {"-x\n"}, {7}, ""},  // the value is sent, then read as an option
      {{"-f", (dir / "missing.bin").string(), "-d", "no"}, {}, {},
       "\nArquivo inexistente: " + (dir / "missing.bin").string() + "\n"},
      // It exists, but is no file to send.
      {{"-f", dir.string(), "-d", "no"}, {}, {}, "Nao foi poss\xEDvel ler corretamente o arquvivo " + dir.string() + "."},
      {{"-f", "/dev/zero", "-d", "no"}, {}, {}, "Nao foi poss\xEDvel ler corretamente o arquvivo /dev/zero."},
  };
  // A count from -x and a pause from -t apply to the next send only, then fall back to one send
  // and no pause. So -x 3 sends abc three times and def once, and each send records its pause, 0
  // when none is set. A negative pause records 0, and a count of 0 sends nothing. An option
  // without its value, or a count with nothing to send, does nothing. A missing or unreadable file
  // prints its message and stops before the next -d.
  for (const Case& c : cases) {
    usb.events.clear();
    sleeps.clear();
    console.output.clear();
    Run(c.args);
    EXPECT_EQ(Writes(), c.writes) << ::testing::PrintToString(c.args);
    EXPECT_EQ(sleeps, c.sleeps) << ::testing::PrintToString(c.args);
    EXPECT_EQ(console.output, c.output) << ::testing::PrintToString(c.args);
  }
}

TEST_F(Tool, SendFailuresEndTheProgram) {
  const std::string a = File("a.bin", "AAA");
  // With no board, the first failed send prints the message once and nothing after it runs, yet
  // Run still returns 0.
  Run({"-f", a, "-d", "next"});  // no board
  EXPECT_EQ(console.output, "Nao foi poss\xEDvel transmitir os dados para a impressora.");
  console.output.clear();
  Run({"-x", "2", "-d", "x"});
  EXPECT_EQ(console.output, "Nao foi poss\xEDvel transmitir os dados para a impressora.");
}

TEST_F(Tool, MonitorDrawsTheBitsOfEachNewValue) {
  AttachBoard();
  usb.replies = {{4, std::string("\x00\x00\x00\x00", 4)},
                 {4, std::string("\x00\x00\x00\x00", 4)},
                 {4, std::string("\x85\x00\x00\x00", 4)},
                 {4, std::string("\x00\x00\x00\x80", 4)}};
  console.keyAfter = 4;  // four polls, one per reply
  Run({});
  // The row of '?' is drawn first, before any value, and again for the negative value 0x80000000.
  const std::string unknown =
      "\r  [?]      [?]      [?]      [?]      [?]      [?]      [?]      [?]  :????????";
  // A row is drawn only when the polled value changes, so the second 0 adds nothing; 0x85 sets
  // bits 7, 2 and 0. Each row starts with a CR, and the final newlines come after the key ends the
  // loop.
  EXPECT_EQ(console.output,
            "<clear>"
            "            =======================================================\n"
            "              = Modulo de monitoramento do status da impressora =  \n"
            "            =======================================================\n"
            "<goto 1,11>* Pressione alguma tecla para encerrar...\n\n"
            "<goto 1,7> bit 7    bit 6    bit 5    bit 4    bit 3    bit 2    bit 1    bit 0\n"
            "+------++-------++-------++-------++-------++-------++-------++-------+______--\n" +
                unknown +
                "\r  [0]      [0]      [0]      [0]      [0]      [0]      [0]      [0]  :00000000"
                "\r  [1]      [0]      [0]      [0]      [0]      [1]      [0]      [1]  :00000085" +
                unknown + "\n\n\n\n");
}

}  // namespace
