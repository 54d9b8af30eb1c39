// The Esc/POS command layer over a scripted port: the bytes of every
// operation, the capture path, Transact, status and identification.
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/clock/ManualClock.hpp"
#include "korax/printer/escpos/EscPOS.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"

namespace escpos_test {

using Palvo::Printer::PrinterID;
using Palvo::Printer::Status;
using test_support::ScriptedPort;

Palvo::Printer::ModelFigures TestFigures() {
    Palvo::Printer::ModelFigures s;
    s.resolution = s.horizontalResolution = s.verticalResolution = 203;
    s.dotsPerLine = 576;
    s.fonts[0] = {"A", 12, 24, 20};
    s.fonts[1] = {"B", 9, 17, 14};
    return s;
}

struct TestPrinter final : EscPOSPrinter::EscPOS {
    explicit TestPrinter(UART::Base* p)
        : EscPOS(TestFigures(), Palvo::Printer::Properties{"maker", "Esc/POS", "1.0", p, 50, 208}) {
        readSlice = 10;
        statusTimeout = 100;
        identificationTimeout = 100;
    }
    const char* GetModelName() const override { return "TEST"; }
    void SetReadSlice(int ms) { readSlice = ms; }
    void SetTimeouts(int status, int identification) {
        statusTimeout = status;
        identificationTimeout = identification;
    }
};

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// Every ReadAll of the port is one step of its script: each step delivers
// one chunk (an empty chunk: nothing came during that step). The clock moves
// only by Later: a request that went without its answer has the line read
// away before the next one within the reply's time, and Later puts the next
// request after that.
struct EscPos : ::testing::Test {
    test_support::ManualClock clock{test_support::ManualClock::Moves::kByTest};
    ScriptedPort port;
    TestPrinter printer{&port};
    EscPos() {
        port.readAllInSteps = true;
        printer.SetClock(&clock);
        port.SetClock(printer.Time());
    }
    void Later() { clock.now += 1000; }
};

TEST_F(EscPos, EveryCommandAsItsBytes) {
    struct Case {
        const char* name;
        std::function<void(TestPrinter&)> call;
        std::string bytes;
    } cases[] = {
        {"RecoverFromError", [](auto& p) { p.RecoverFromError(); }, B({0x10, 0x05, 2})},
        {"CancelPageData", [](auto& p) { p.CancelPageData(); }, B({0x18})},
        {"CancelUserCharacters", [](auto& p) { p.CancelUserCharacters(); }, B({0x1B, '%', 0})},
        {"DisableStatusBack", [](auto& p) { p.DisableStatusBack(); }, B({0x1D, 'a', 0})},
        {"DisablePanelButtons", [](auto& p) { p.DisablePanelButtons(); }, B({0x1B, 'c', '5', 1})},
        {"DisableAutoLineWrap", [](auto& p) { p.DisableAutoLineWrap(); }, ""},
        {"SetEmphasized", [](auto& p) { p.SetEmphasized(true); }, B({0x1B, 'E', 1})},
        {"EnableStatusBack", [](auto& p) { p.EnableStatusBack(); }, B({0x1D, 'a', 15})},
        {"EnablePanelButtons", [](auto& p) { p.EnablePanelButtons(); }, B({0x1B, 'c', '5', 0})},
        {"EnableAutoLineWrap", [](auto& p) { p.EnableAutoLineWrap(); }, ""},
        {"BeginMacro", [](auto& p) { p.BeginMacro(); }, B({0x1D, ':'})},
        {"EndMacro", [](auto& p) { p.EndMacro(); }, B({0x1D, ':'})},
        {"ExecuteMacro", [](auto& p) { p.ExecuteMacro(); }, B({0x1D, '^', 1, 0, 0})},
        {"FeedDots 600", [](auto& p) { p.FeedDots(600); }, B({0x1B, 'J', 255, 0x1B, 'J', 255, 0x1B, 'J', 90})},
        {"FeedDots 0", [](auto& p) { p.FeedDots(0); }, ""},
        {"OpenDrawer", [](auto& p) { p.OpenDrawer(0, 200, 400); }, B({0x1B, 'p', 0, 100, 200})},
        {"OpenDrawer 1 ms", [](auto& p) { p.OpenDrawer(1, 1, 3); }, B({0x1B, 'p', 1, 0, 1})},
        {"Initialize", [](auto& p) { p.Initialize(); }, B({0x1B, '@'})},
        {"PrintPageData", [](auto& p) { p.PrintPageData(); }, B({0x1B, 0x0C})},
        {"PrintBarcode", [](auto& p) { p.PrintBarcode(2, "123", 3); }, B({0x1D, 'k', 67, 3, '1', '2', '3'})},
        {"PrintNVImage", [](auto& p) { p.PrintNVImage(1, 3); }, B({0x1C, 'p', 1, 3})},
        {"SetReverse", [](auto& p) { p.SetReverse(false); }, B({0x1D, 'B', 0})},
        {"SetJustification", [](auto& p) { p.SetJustification(2); }, B({0x1B, 'a', 0x32})},
        {"SelectFont 1", [](auto& p) { p.SelectFont(1); }, B({0x1B, 'M', '1'})},
        {"SelectFont 4", [](auto& p) { p.SelectFont(4); }, B({0x1B, 'M', '0'})},
        {"SetCharacterSize 1 1", [](auto& p) { p.SetCharacterSize(1, 1); }, B({0x1D, '!', 0x11})},
        {"SetCharacterSize 8 8", [](auto& p) { p.SetCharacterSize(8, 8); }, B({0x1D, '!', 0x00})},
        {"SelectHRIFont 1", [](auto& p) { p.SelectHRIFont(1); }, B({0x1D, 'f', 1})},
        {"SelectHRIFont 2", [](auto& p) { p.SelectHRIFont(2); }, B({0x1D, 'f', 0})},
        {"SelectPageMode", [](auto& p) { p.SelectPageMode(); }, B({0x1B, 'L'})},
        {"SetHRIPosition", [](auto& p) { p.SetHRIPosition(2); }, B({0x1D, 'H', 2})},
        {"SelectStandardMode", [](auto& p) { p.SelectStandardMode(); }, B({0x1B, 'S'})},
        {"SetAbsolutePosition", [](auto& p) { p.SetAbsolutePosition(300); }, B({0x1B, '$', 44, 1})},
        {"SetAbsoluteVerticalPosition", [](auto& p) { p.SetAbsoluteVerticalPosition(2); }, B({0x1D, '$', 2, 0})},
        {"SetBarcodeHeight", [](auto& p) { p.SetBarcodeHeight(2); }, B({0x1D, 'h', 2})},  // sent though not kept
        {"SetBarcodeWidth", [](auto& p) { p.SetBarcodeWidth(9); }, B({0x1D, 'w', 9})},
        {"SetLineSpacing", [](auto& p) { p.SetLineSpacing(30); }, B({0x1B, '3', 30})},
        {"SetLeftMargin", [](auto& p) { p.SetLeftMargin(513); }, B({0x1D, 'L', 1, 2})},
        {"SetMotionUnits", [](auto& p) { p.SetMotionUnits(181, 365); }, B({0x1D, 'P', 1, 5})},
        {"SelectPeripheral", [](auto& p) { p.SelectPeripheral(1); }, B({0x1B, '=', 1})},
        {"SetPageArea", [](auto& p) { p.SetPageArea(1, 2, 1000, 300); },
         B({0x1B, 'W', 1, 0, 2, 0, 0x40, 2, 44, 1})},  // width cut to the 576 printable dots
        {"SetPrintAreaWidth", [](auto& p) { p.SetPrintAreaWidth(576); }, B({0x1D, 'W', 0x40, 2})},
        {"BeginRasterImage", [](auto& p) { p.BeginRasterImage(3, 10, 2); }, B({0x1D, 'v', '0', 3, 2, 0, 2, 0})},
        {"BeginRasterImage mode 4", [](auto& p) { p.BeginRasterImage(4, 10, 2); }, ""},
        {"SetRelativePosition", [](auto& p) { p.SetRelativePosition(-1); }, B({0x1B, '\\', 0xFF, 0xFF})},
        {"SetRelativeVerticalPosition", [](auto& p) { p.SetRelativeVerticalPosition(5); }, B({0x1D, '\\', 5, 0})},
        {"SetCharacterSpacing", [](auto& p) { p.SetCharacterSpacing(3); }, B({0x1B, ' ', 3})},
        {"SelectUserCharacters", [](auto& p) { p.SelectUserCharacters(); }, B({0x1B, '%', 1})},
        {"SetUpsideDown", [](auto& p) { p.SetUpsideDown(true); }, B({0x1B, '{', 1})},
        {"SetUnderline on", [](auto& p) { p.SetUnderline(true); }, B({0x1B, '-', '1'})},
        {"SetUnderline off", [](auto& p) { p.SetUnderline(false); }, B({0x1B, '-', '0'})},
        {"SelectRollPaper", [](auto& p) { EXPECT_TRUE(p.SelectRollPaper()); }, B({0x1B, 'c', '0', 1, 0x1B, 'c', '1', 1})},
        {"SelectSlipPaper", [](auto& p) { EXPECT_TRUE(p.SelectSlipPaper()); }, B({0x1B, 'c', '0', 4, 0x1B, 'c', '1', 4})},
        {"SelectPaper 0", [](auto& p) { EXPECT_TRUE(p.SelectPaper(0)); },
         B({0x10, 0x05, 3, 0x1B, 'c', '0', 1, 0x1B, 'c', '1', 1})},
        {"SelectPaper 3", [](auto& p) { EXPECT_FALSE(p.SelectPaper(3)); }, ""},
        {"FormFeed", [](auto& p) { p.FormFeed(); }, B({0x0C})},
        {"LeaveSlipMode", [](auto& p) { p.LeaveSlipMode(); }, B({0x10, 0x05, 3})},
        {"SetQRModel", [](auto& p) { p.SetQRModel(1); }, B({0x1D, '(', 'k', 4, 0, 49, 65, 50, 0})},
        {"SetQRModuleSize", [](auto& p) { p.SetQRModuleSize(6); }, B({0x1D, '(', 'k', 3, 0, 49, 67, 6})},
        {"SetQRErrorLevel", [](auto& p) { p.SetQRErrorLevel(2); }, B({0x1D, '(', 'k', 3, 0, 49, 69, 50})},
        {"PrintStoredQRCode", [](auto& p) { p.PrintStoredQRCode(); },
         B({0x1D, '(', 'k', 3, 0, 49, 81, 48, 0, 0, 10})},
        {"StoreQRData 3", [](auto& p) { p.StoreQRData("abc"); },
         B({0x1D, '(', 'k', 6, 0, 49, 80, 48, 'a', 'b', 'c'})},
        {"StoreQRData empty", [](auto& p) { p.StoreQRData(""); }, B({0x1D, '(', 'k', 3, 0, 49, 80, 48})},
        {"StoreQRData 7090", [](auto& p) { p.StoreQRData(std::string(7090, 'x')); }, ""},
        {"SetCodePage 9", [](auto& p) { EXPECT_FALSE(p.SetCodePage(9)); }, ""},
        {"SetCodePage 25", [](auto& p) { EXPECT_TRUE(p.SetCodePage(25)); }, B({0x1B, 't', 255})},
        {"SetCodePage 6", [](auto& p) { EXPECT_TRUE(p.SetCodePage(6)); }, B({0x1B, 't', 16})},
        {"PrintBitImage 6", [](auto& p) { p.PrintBitImage(6, 10, std::string(30, '\x55').data()); },
         B({0x1B, '*', 32, 10, 0}) + std::string(30, '\x55')},
        {"PrintBitImage 4", [](auto& p) { p.PrintBitImage(4, 2, "\x01\x02"); }, B({0x1B, '*', 0, 2, 0, 1, 2})},
        {"PrintBitImage 3", [](auto& p) { p.PrintBitImage(3, 10, "x"); }, ""},
        {"DefineNVImage", [](auto& p) { p.DefineNVImage(1, 10, 3, "ABCDEF"); },
         B({0x1C, 'q', 1, 2, 0, 1, 0}) + "ABCDEF" + std::string(10, '\0')},
        {"DefineUserCharacter", [](auto& p) { p.DefineUserCharacter(65, 2, 3, "123456"); },
         B({0x1B, '&', 3, 65, 65}) + "123456"},
        {"PrintRasterImage", [](auto& p) { p.PrintRasterImage(0, 9, 2, "ABCD"); },
         B({0x1D, 'v', '0', 0, 2, 0, 2, 0}) + "ABCD"},
        {"PrintRasterImage mode 5", [](auto& p) { p.PrintRasterImage(5, 9, 2, "ABCD"); }, ""},
        {"Cut 1+2+4", [](auto& p) { p.Cut(7); }, B({0x1B, 'J', 208, 0x1B, 'J', 50, 0x1D, 'V', 48})},
        {"Cut 12", [](auto& p) { p.Cut(12); }, B({0x1D, 'V', 49})},
        {"Cut 0", [](auto& p) { p.Cut(0); }, ""},
    };
    for (const Case& c : cases) {
        port.sent.clear();
        c.call(printer);
        EXPECT_EQ(port.sent, c.bytes) << c.name;
    }
}

TEST_F(EscPos, SettersStoreWhatTheDriverReads) {
    printer.SetJustification(1);
    printer.SelectFont(2);
    printer.SetCharacterSize(3, 1);
    printer.SetLeftMargin(40);
    EXPECT_TRUE(printer.SetCodePage(25));
    EXPECT_FALSE(printer.SetCodePage(9));
    EXPECT_EQ(printer.GetJustification(), 1);
    EXPECT_EQ(printer.GetCurrentFont(), 2);
    EXPECT_EQ(printer.GetWidthMultiplier(), 3);
    EXPECT_EQ(printer.GetHeightMultiplier(), 1);
    EXPECT_EQ(printer.GetLeftMargin(), 40);
    EXPECT_EQ(printer.GetCodePage(), 25);  // a refused page leaves the stored one
    EXPECT_STREQ(printer.GetFontMetrics(2).name, "B");
    EXPECT_STREQ(printer.GetFontMetrics(3).name, "A");
}

TEST_F(EscPos, CapturedCommandsWaitWhileRealTimeOnesGoAtOnce) {
    printer.BeginCapture();
    printer.Cut(4);
    printer.OpenDrawer(0, 100, 100);  // raw: reaches the port at once
    printer.EnableStatusBack();
    EXPECT_EQ(port.sent, B({0x1B, 'p', 0, 50, 50, 0x1D, 'a', 15}));
    EXPECT_EQ(printer.GetCapture(), B({0x1D, 'V', 48}));
    port.sent.clear();
    EXPECT_TRUE(printer.FlushCapture());
    EXPECT_EQ(port.sent, B({0x1D, 'V', 48}));
}

TEST_F(EscPos, TransactDiscardsStaleInputAndReadsSplitReplies) {
    port.input = "old";  // what one plain Read finds waiting
    port.steps = {"", "", "AB", "C", ""};  // late, then split, then quiet
    std::string reply;
    ASSERT_TRUE(printer.Transact("Q", reply, 1000, 255));
    EXPECT_EQ(port.sent, "Q");
    EXPECT_EQ(reply, "ABC");
    EXPECT_EQ(port.readAlls, 5);  // ends at the first quiet step after the reply
}

TEST_F(EscPos, TransactLimitsAndRounds) {
    std::string reply = "untouched";
    port.room = 0;
    EXPECT_FALSE(printer.Transact("Q", reply, 100, 4));
    EXPECT_EQ(reply, "untouched");

    port.room = SIZE_MAX;
    port.steps = {"ABCDEFG"};
    ASSERT_TRUE(printer.Transact("Q", reply, 100, 4));
    EXPECT_EQ(reply, "ABCD");  // the reply limit

    port.steps.clear();
    port.readAlls = 0;
    ASSERT_TRUE(printer.Transact("Q", reply, 100, 4));  // a silent printer
    EXPECT_EQ(reply, "");
    EXPECT_EQ(port.readAlls, 100 / 10 + 1);

    // Its answer may still come: the next request within its time first
    // reads the line away for it, in steps of the slice.
    port.steps = {"late", "", ""};
    port.readAlls = 0;
    ASSERT_TRUE(printer.Transact("Q", reply, 100, 4));
    EXPECT_EQ(reply, "");
    EXPECT_EQ(port.readAlls, 2 * (100 / 10 + 1));
    Later();

    printer.SetReadSlice(0);  // counts as 1 ms
    port.readAlls = 0;
    ASSERT_TRUE(printer.Transact("Q", reply, 5, 4));
    EXPECT_EQ(port.readAlls, 6);

    TestPrinter portless(nullptr);
    EXPECT_FALSE(portless.Transact("Q", reply, 5, 4));
}

TEST_F(EscPos, RealTimeStatus) {
    struct Case {
        std::string reply;
        bool ok;
        int flags;
    } cases[] = {
        {B({0x16, 0x16, 0x12, 0x1E}), true, 0x205},  // drawer pin, cover open, paper near end
        {B({0x16, 0x12, 0x12}), false, 0},           // three bytes: a failed query
        {B({0x1A, 0x7A, 0x7A, 0x72}), true, 0x2 | 0x8 | 0x200000 | 0x400000 | 0x40 | 0x80 | 0x100 | 0x800},
        {B({0x12, 0x12, 0x13, 0x12}), false, 0},  // bit 0 set: not a status byte
        {B({0x5F, 'V', 'X', '6'}), false, 0},     // text: the answer to another request
        {B({0x12, 0x12, 0x12, 0x12}), true, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        Later();
        port.sent.clear();
        port.steps = {c.reply};
        Status status{0x7777, 1};
        EXPECT_EQ(printer.ReadStatus(status), c.ok);
        EXPECT_EQ(port.sent, B({0x10, 4, 1, 0x10, 4, 2, 0x10, 4, 3, 0x10, 4, 4}));
        if (c.ok)
            EXPECT_EQ(status, (Status{c.flags, 0}));
        else
            EXPECT_EQ(status, (Status{0x7777, 1}));
    }
}

// The four status bytes may come in pieces with quiet slices between them:
// the read waits for all four until the status time-out, and only then fails.
TEST_F(EscPos, RealTimeStatusInPiecesIsWaitedFor) {
    struct Case {
        const char* name;
        std::deque<std::string> steps;
        bool ok;
        int readAlls;
    } cases[] = {
        {"one byte a write, quiet slices between", {"\x16", "", "", "\x16", "", "\x12", "", "\x1E"}, true, 8},
        {"three bytes, then nothing", {"\x12\x12", "", "\x12"}, false, 100 / 10 + 1},
        {"one late byte after the time-out", {"\x12\x12\x12", "", "", "", "", "", "", "", "", "", "", "\x12"},
         false, 100 / 10 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Later();
        port.steps = c.steps;
        port.readAlls = 0;
        Status status{0x7777, 1};
        EXPECT_EQ(printer.ReadStatus(status), c.ok);
        EXPECT_EQ(port.readAlls, c.readAlls);
        EXPECT_EQ(status, c.ok ? (Status{0x205, 0}) : (Status{0x7777, 1}));
    }
    // A reply of unknown length still ends at its first quiet slice.
    Later();
    port.steps = {"_VX", "", "693"};
    std::string name;
    EXPECT_TRUE(printer.TransmitPrinterID(67, name));
    EXPECT_EQ(name, "VX");
}

TEST_F(EscPos, IdentificationsAreTextWithoutTheirHeaders) {
    struct Case {
        int n;
        std::string reply;
        std::string text;
    } cases[] = {
        {65, "_ABC", "ABC"}, {65, "ABC", "ABC"},    {49, B({0x20}), ""},
        {50, "\x02X", "X"},  {51, "\x01" "1.2", "1.2"}, {67, "_VX693", "VX693"},
        {70, "_x", "_x"},    {66, "", ""},
        {66, std::string("_Maker\0", 7), "Maker"},  // a final NUL ends the text
        {67, "\x12\x12\x12\x12", ""},  // status bytes: no identification
        {67, "_\x1B\x1B", ""},          // control bytes only: no text
        {67, "_VX\x1B" "693", "VX\x1B" "693"},  // text, whatever it holds
        {65, "_Vers\xE3o", "Vers\xE3o"},  // Latin-1
    };
    for (const Case& c : cases) {
        Later();
        port.sent.clear();
        port.steps = {c.reply};
        std::string out = "junk";
        EXPECT_TRUE(printer.TransmitPrinterID(c.n, out));
        EXPECT_EQ(out, c.text) << c.n;
        EXPECT_EQ(port.sent, B({0x1D, 'I', c.n}));
    }
}

TEST_F(EscPos, QueryPrinterIdSeries) {
    // Answers in the order of the series: model name, version, firmware,
    // model id, type id, maker; "" between them is the quiet step.
    auto script = [this](std::initializer_list<std::string> answers) {
        Later();
        port.steps.clear();
        for (const auto& a : answers) {
            port.steps.push_back(a);
            port.steps.push_back("");
        }
    };
    PrinterID out;
    script({"_VX693", "\x01" "3.1", "_FW", "\x20" "M", "\x02" "T", "_Maker"});
    EXPECT_TRUE(printer.QueryPrinterID(out));
    EXPECT_EQ(out.modelName, "VX693");
    EXPECT_EQ(out.version, "3.1");
    EXPECT_EQ(out.firmwareVersion, "FW");
    EXPECT_EQ(out.modelIdentifier, "M");
    EXPECT_EQ(out.typeIdentifier, "T");
    EXPECT_EQ(out.maker, "Maker");
    EXPECT_EQ(port.sent, B({0x1D, 'I', 67, 0x1D, 'I', 51, 0x1D, 'I', 65, 0x1D, 'I', 49, 0x1D, 'I', 50, 0x1D, 'I', 66}));

    PrinterID untouched;
    untouched.maker = "old";
    script({"", "1", "2", "3", "4", "5"});  // no model name
    EXPECT_FALSE(printer.QueryPrinterID(untouched));
    EXPECT_EQ(untouched.maker, "old");

    PrinterID partial;
    script({"_VX478", "1", "2", "3", "4", ""});  // no maker: only the model name is taken
    EXPECT_FALSE(printer.QueryPrinterID(partial));
    EXPECT_EQ(partial.modelName, "VX478");
    EXPECT_EQ(partial.version, "");

    PrinterID named;
    named.modelName = "KEEP";
    script({"_VX478", "1", "2", "3", "4", ""});
    EXPECT_FALSE(printer.QueryPrinterID(named));
    EXPECT_EQ(named.modelName, "KEEP");
}

TEST_F(EscPos, WaitUntilPrintedNeedsAReply) {
    port.steps = {"_VX693"};
    EXPECT_TRUE(printer.WaitUntilPrinted(100));
    EXPECT_EQ(port.sent, B({0x1D, 'I', 67}));
    EXPECT_FALSE(printer.WaitUntilPrinted(100));  // silent
}

TEST_F(EscPos, PortsOwnAndSelected) {
    EXPECT_FALSE(printer.OpenPort(3));  // no own port
    ScriptedPort other;
    other.readAllInSteps = true;
    EXPECT_TRUE(printer.SelectPort(&other));
    EXPECT_EQ(port.closes, 1);  // the current port is closed first
    printer.Initialize();
    EXPECT_EQ(other.sent, B({0x1B, '@'}));
    port.open = false;
    EXPECT_TRUE(printer.WriteRaw("x", 1));  // the selected port is open
    other.sent.clear();
    printer.PrimePort("COM1");
    EXPECT_EQ(other.sent.size(), 4096u);
    EXPECT_EQ(other.sent.find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(other.closes, 1);
    EXPECT_FALSE(printer.WriteRaw("x", 1));  // closed after priming: the command is lost
}

// The test clock: moved only by the waits for input of a port (the base's
// ReadAll, with the time left of its budget).
test_support::ManualClock testClock(test_support::ManualClock::Moves::kByTest);
void MoveTheTestClock(std::int64_t remainingMs) { testClock.now += remainingMs; }

// A query to a silent printer costs its time-out, measured on the clock
// that the port's waits move: the network VX693's 2.5 s with its 1 ms read
// slice, and the serial models' 100 ms with 4 ms slices.
TEST(EscPosQueries, ASilentPrinterCostsTheTimeOut) {
    struct Case {
        const char* model;
        int timeout;
        int slice;
    } cases[] = {{"network VX693", 2500, 0}, {"serial models", 100, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ScriptedPort port;
        port.onWaitForInput = MoveTheTestClock;
        TestPrinter printer(&port);
        printer.SetClock(&testClock);
        port.SetClock(printer.Time());
        printer.SetReadSlice(c.slice);
        printer.SetTimeouts(c.timeout, c.timeout);
        const std::int64_t start = testClock.now;
        Status status;
        EXPECT_FALSE(printer.ReadStatus(status));
        const std::int64_t cost = testClock.now - start;
        EXPECT_GE(cost, c.timeout);
        EXPECT_LE(cost, c.timeout + 2 * std::max(c.slice, 1) + 1);
    }
}

// What waits on the input before a query is read away, all of it: the
// rest of a long garbage answer (320 bytes of 0xFF to DLE EOT 1, and the
// other three answers) would be read as the answer to the next query.
TEST(EscPosQueries, EveryStaleByteIsReadAwayBeforeAQuery) {
    ScriptedPort port;
    port.input = std::string(316, '\xFF') + "\x12\x12\x12";
    port.answer = "\x16\x12\x12\x12";  // sane again: the drawer pin only
    TestPrinter printer(&port);
    Status status;
    ASSERT_TRUE(printer.ReadStatus(status));
    EXPECT_EQ(status, (Status{0x1, 0}));
    EXPECT_TRUE(port.input.empty());
}

// A connection whose peer has gone is found so when the stale input is
// read: the query connects again and is answered. A port that was closed
// before the query is not opened by it.
TEST(EscPosQueries, AQueryThatFindsTheConnectionDroppedConnectsAgain) {
    ScriptedPort port;
    port.answer = "\x12\x12\x12\x12";
    port.dropped = true;
    TestPrinter printer(&port);
    Status status{0x7777, 1};
    ASSERT_TRUE(printer.ReadStatus(status));
    EXPECT_EQ(status, (Status{0, 0}));
    EXPECT_EQ(port.openedAt.size(), 1u);

    port.dropped = true;
    port.deviceAt = [](int) { return false; };  // nobody there: the query fails
    EXPECT_FALSE(printer.ReadStatus(status));

    port.open = false;
    port.deviceAt = nullptr;
    port.openedAt.clear();
    EXPECT_FALSE(printer.ReadStatus(status));
    EXPECT_TRUE(port.openedAt.empty());
}

}  // namespace escpos_test
