// The driver base: write path and capture mode, status and identification
// wrappers, formatted text, setters and size steps, port view.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "korax/printer/ports/Socket.hpp"
#include "korax/printer/ports/UartBase.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"

namespace driver_base_test {

using Palvo::Printer::PrinterID;
using Palvo::Printer::Status;
using test_support::RecordingDriver;
using test_support::ScriptedPort;

// --- Capture mode --------------------------------------------------------------

TEST(DriverCapture, TextIsHeldWhileCapturingAndFlushedRaw) {
    RecordingDriver driver;
    // BeginCapture switches the output mode to 1, so PrintText fills the capture buffer and
    // nothing reaches Device() until a flush or send.
    driver.BeginCapture();
    EXPECT_EQ(driver.GetOutputMode(), 1);
    driver.PrintText("AB");
    EXPECT_EQ(driver.Device(), "");
    EXPECT_EQ(driver.GetCapture(), "AB");

    // FlushCapture writes the held bytes to the device and goes back to mode 0, but it does not
    // empty the buffer; only the next BeginCapture starts from an empty one.
    EXPECT_TRUE(driver.FlushCapture());
    EXPECT_EQ(driver.GetOutputMode(), 0);
    EXPECT_EQ(driver.Device(), "AB");
    EXPECT_EQ(driver.GetCapture(), "AB") << "flushing keeps the buffer";

    driver.BeginCapture();
    EXPECT_EQ(driver.GetCapture(), "") << "a new capture starts empty";
}

TEST(DriverCapture, RawWritesReachTheDeviceWhileCapturing) {
    RecordingDriver driver;
    driver.BeginCapture();
    // Raw writes bypass the capture: ESC 'p' from WriteRawString and "raw" from WriteRawStream
    // reach the device in call order, while the ordinary WriteString lands in the buffer.
    EXPECT_TRUE(driver.WriteRawString("\x1Bp"));
    std::ostringstream stream;
    stream << "raw";
    EXPECT_TRUE(driver.WriteRawStream(stream));
    EXPECT_TRUE(driver.WriteString("held"));
    EXPECT_EQ(driver.Device(), "\x1Bpraw");
    EXPECT_EQ(driver.GetCapture(), "held");
}

TEST(DriverCapture, SendCaptureKeepsCapturing) {
    RecordingDriver driver;
    driver.BeginCapture();
    driver.PrintText("1");
    // SendCapture pushes the buffer so far ("1") to the device yet stays in mode 1 and keeps the
    // buffer, so the later "2" is appended to it and the device still holds only "1".
    EXPECT_TRUE(driver.SendCapture());
    driver.PrintText("2");
    EXPECT_EQ(driver.Device(), "1");
    EXPECT_EQ(driver.GetCapture(), "12");
    EXPECT_EQ(driver.GetOutputMode(), 1);
}

TEST(DriverCapture, EndCaptureWritesThroughWriteDirect) {
    RecordingDriver driver;
    // The buffer is preloaded before capturing so the test can show that EndCapture empties it
    // rather than keeping "kept".
    driver.SetCapture("kept");
    driver.BeginCapture();
    driver.EndCapture();
    EXPECT_EQ(driver.GetCapture(), "");
    // Clear empties the call log, so the counts below cover only the PrintText after EndCapture:
    // one WriteDirect that in turn produces one WriteRaw.
    driver.Clear();
    driver.PrintText("X");
    EXPECT_EQ(driver.Device(), "X");
    EXPECT_EQ(driver.Count("WriteDirect"), 1u);
    EXPECT_EQ(driver.Count("WriteRaw"), 1u);
}

TEST(DriverCapture, DefaultTargetIsWriteRaw) {
    RecordingDriver driver;
    // Without any capture the write target is WriteRaw itself, so no WriteDirect call is recorded.
    driver.PrintText("X");
    EXPECT_EQ(driver.Count("WriteDirect"), 0u);
    EXPECT_EQ(driver.Device(), "X");
}

TEST(DriverCapture, SetAndClearReplaceTheBuffer) {
    RecordingDriver driver;
    driver.BeginCapture();
    driver.PrintText("old");
    // SetCapture replaces the buffer instead of appending to "old", and the explicit length of 3
    // keeps the embedded NUL byte.
    driver.SetCapture(std::string("n\0w", 3));
    EXPECT_EQ(driver.GetCapture(), std::string("n\0w", 3));
    driver.ClearCapture();
    EXPECT_EQ(driver.GetCapture(), "");
}

TEST(DriverCapture, TextStreamsAndLineFeedsGoThroughWrite) {
    RecordingDriver driver;
    driver.BeginCapture();
    std::ostringstream stream;
    stream << "a" << 1;
    // PrintTextStream returns the driver, which lets PrintText be chained; the writes are the
    // stream, "b" and three line feeds, 1 + 1 + 3 = 5.
    driver.PrintTextStream(stream).PrintText("b");
    driver.FeedLines(3);
    EXPECT_EQ(driver.GetCapture(), "a1b\n\n\n");
    EXPECT_EQ(driver.Count("WriteString"), 5u) << "one write per line feed";
}

TEST(DriverCapture, WriteReportsTheDeviceResult) {
    RecordingDriver driver;
    // SetWriteResult(false) makes the device refuse, and WriteString passes that refusal back to
    // the caller.
    driver.SetWriteResult(false);
    EXPECT_FALSE(driver.WriteString("x"));
    driver.BeginCapture();
    EXPECT_TRUE(driver.WriteString("x")) << "the capture target always succeeds";
}

// --- Formatted text ---------------------------------------------------------------

TEST(DriverFormatted, FormatsLikeSnprintf) {
    RecordingDriver driver;
    // Width and flags follow printf: %03d turns 7 into "007" and %-4s pads "ab" on the right to
    // "ab  ".
    driver.PrintFormatted("%s=%03d|%-4s|", "n", 7, "ab");
    EXPECT_EQ(driver.Device(), "n=007|ab  |");
}

TEST(DriverFormatted, LongResultsAreCutAt4094Characters) {
    RecordingDriver driver;
    // 5000 characters are formatted, but only the first 4094 reach the device.
    const std::string long_text(5000, 'x');
    driver.PrintFormatted("%s", long_text.c_str());
    EXPECT_EQ(driver.Device(), std::string(4094, 'x'));
}

// --- Status and identification ------------------------------------------------------

TEST(DriverStatus, FailedQueryReportsOffline) {
    RecordingDriver driver;
    // Both fields start non-zero so the test shows that a failed query overwrites each of them
    // with {2, 0}, in the out parameter and in the driver's own Status base alike.
    Status out{0x800, 5};
    EXPECT_FALSE(driver.GetStatus(out));
    EXPECT_EQ(out, (Status{2, 0}));
    EXPECT_EQ(static_cast<const Status&>(driver), (Status{2, 0}));
}

TEST(DriverStatus, ReplyIsCopiedIntoTheDriver) {
    RecordingDriver driver;
    // The reply is copied both into the caller's Status and into the driver, which is itself a
    // Status, as the check on driver.flags shows.
    driver.SetStatusReply(Status{0x205, 0});
    Status out;
    EXPECT_TRUE(driver.GetStatus(out));
    EXPECT_EQ(out.flags, 0x205);
    EXPECT_EQ(driver.flags, 0x205);
}

TEST(DriverStatus, UpdateAndPollRefreshTheDriversStatus) {
    RecordingDriver driver;
    driver.SetStatusReply(Status{0x4, 0});
    EXPECT_TRUE(driver.UpdateStatus());
    EXPECT_EQ(driver.flags, 0x4);
    // With no reply the query fails, and PollStatus leaves the driver's flags at 2, the same value
    // a failed GetStatus writes.
    driver.SetStatusReply(std::nullopt);
    EXPECT_FALSE(driver.PollStatus());
    EXPECT_EQ(driver.flags, 2);
    // PollStatus -> UpdateStatus -> GetStatus -> ReadStatus, one level each.
    std::vector<std::string> names;
    // Each recorded call carries its nesting depth; the second chain sits one level deeper than
    // the first because PollStatus wraps UpdateStatus.
    for (const auto& call : driver.Calls()) names.push_back(call.name + std::to_string(call.depth));
    EXPECT_EQ(names, (std::vector<std::string>{"UpdateStatus0", "GetStatus1", "ReadStatus2", "PollStatus0",
                                               "UpdateStatus1", "GetStatus2", "ReadStatus3"}));
}

TEST(DriverIdentify, SuccessFillsTheDriversID) {
    RecordingDriver driver;
    EXPECT_TRUE(driver.modelName.empty()) << "an unidentified driver has no model name";
    PrinterID id;
    id.modelName = "VX693";
    id.maker = "Palvo";
    id.serialNumber = "123";
    // Identify copies the scripted reply into the driver's PrinterID base, so the whole record
    // compares equal to id.
    driver.SetPrinterIDReply(id);
    EXPECT_TRUE(driver.Identify());
    EXPECT_EQ(static_cast<const PrinterID&>(driver), id);

    // ClearPrinterID returns every field to a default-constructed PrinterID.
    driver.ClearPrinterID();
    EXPECT_EQ(static_cast<const PrinterID&>(driver), PrinterID{});
}

TEST(DriverIdentify, FailureLeavesTheIDAsItWas) {
    RecordingDriver driver;
    // With no scripted reply Identify fails, and a model name set beforehand survives.
    driver.modelName = "before";
    EXPECT_FALSE(driver.Identify());
    EXPECT_EQ(driver.modelName, "before");
}

// --- Setters ---------------------------------------------------------------------------

TEST(DriverSetters, BarcodeHeightAndWidthKeepOnlyValidValues) {
    struct Case {
        unsigned height, width;
        int expectedHeight, expectedWidth;
    } const cases[] = {
        {3, 0, 80, 2}, {1024, 7, 80, 2}, {4, 1, 4, 1}, {1023, 6, 1023, 6}, {200, 3, 200, 3},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        // Each case starts from height 80 and width 2, so a refused value shows up as these
        // numbers; the cases accept heights 4 to 1023 and widths 1 to 6, and refuse 3, 1024, 0 and
        // 7.
        driver.SetBarcodeHeight(80);
        driver.SetBarcodeWidth(2);
        driver.SetBarcodeHeight(c.height);
        driver.SetBarcodeWidth(c.width);
        EXPECT_EQ(driver.GetBarCodePrintSettings().height, c.expectedHeight) << c.height;
        EXPECT_EQ(driver.GetBarCodePrintSettings().moduleWidth, c.expectedWidth) << c.width;
    }
}

TEST(DriverSetters, WideRatioAcceptsDigitsAndValuesZeroAndOne) {
    struct Case {
        int value;
        int expected;  // starting from 1
    } const cases[] = {
        {0, 0}, {'0', 0}, {'1', 1}, {0x100, 0}, {2, 1}, {'2', 1}, {0x40, 1}, {-1, 1},
        // The rule is the low byte OR 0x30 below '2', so 0x10, 0x11, 0x20 and
        // 0x21 pass as well, with their low bit kept.
        {0x10, 0}, {0x11, 1}, {0x20, 0}, {0x21, 1}, {0x12, 1}, {0x131, 1},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        // Starting from 1 makes a refusal visible as 1. For example, 0x100 has low byte 0, OR 0x30
        // gives '0', which is accepted with low bit 0; -1 has low byte 0xFF, which is refused and
        // keeps 1.
        driver.SetBarcodeWideRatio(1);
        driver.SetBarcodeWideRatio(c.value);
        EXPECT_EQ(driver.GetBarCodePrintSettings().wideRatio, c.expected) << c.value;
    }
}

TEST(DriverSetters, HRIFontSetsOnlyTheLowThreeBitsOfTheTextStyle) {
    RecordingDriver driver;
    // The font value 0xF is masked to its low three bits, 7, and replaces those bits of 0x1234:
    // 0x1230 | 7 = 0x1237, with the higher bits untouched.
    driver.SetBarcodeTextStyle(0x1234);
    driver.SelectHRIFont(0xF);
    EXPECT_EQ(driver.GetBarCodePrintSettings().textStyle, 0x1237);
    driver.SetHRIPosition(2);
    driver.SetBarcodeAlignment(1);
    EXPECT_EQ(driver.GetBarCodePrintSettings().textPosition, 2);
    EXPECT_EQ(driver.GetBarCodePrintSettings().alignment, 1);
}

TEST(DriverSetters, QRSettersIgnoreValuesOutOfRange) {
    RecordingDriver driver;
    // Module size 16, error level 4 and models 2 and -1 are all refused, so the settings stay at
    // their defaults; 15, 3 and 0 are then accepted.
    driver.SetQRModuleSize(16);
    driver.SetQRErrorLevel(4);
    driver.SetQRModel(2);
    driver.SetQRModel(-1);
    EXPECT_EQ(driver.GetQRCodeSettings(), Palvo::Printer::QRCodeSettings{});
    driver.SetQRModuleSize(15);
    driver.SetQRErrorLevel(3);
    driver.SetQRModel(0);
    // The QR data is stored with its explicit length, so the NUL inside it is kept.
    driver.StoreQRData(std::string("a\0b", 3));
    EXPECT_EQ(driver.GetQRCodeSettings(), (Palvo::Printer::QRCodeSettings{0, std::string("a\0b", 3), 15, 3}));
}

TEST(DriverSetters, BarcodeWithSettingsSetsInOrderThenPrints) {
    RecordingDriver driver;
    const char data[] = "123";
    // Only depth-1 calls are collected, which hides whatever each setter calls in turn; the
    // setters run in a fixed order before the single PrintBarcode call.
    driver.PrintBarcodeWithSettings({4, data, 3, 1, 2, 100, 8, 2, 1});
    std::vector<std::string> calls;
    for (const auto& call : driver.Calls())
        if (call.depth == 1) calls.push_back(call.ToString());
    EXPECT_EQ(calls, (std::vector<std::string>{"SetBarcodeHeight(100)", "SetBarcodeWidth(2)", "SetLeftMargin(8)",
                                               "SetJustification(1)", "SetHRIPosition(2)", "SelectHRIFont(1)",
                                               "PrintBarcode(4,3;\"123\")"}));
}

TEST(DriverSetters, InitializeResetsPositionAndSize) {
    RecordingDriver driver;
    driver.SetJustification(2);
    driver.SetLeftMargin(40);
    driver.SetCharacterSize(1, 2);
    EXPECT_TRUE(driver.SetCodePage(25));
    // Initialize returns justification, left margin and both size multipliers to 0, while the code
    // page set before it stays 25.
    driver.Initialize();
    EXPECT_EQ(driver.GetJustification(), 0);
    EXPECT_EQ(driver.GetLeftMargin(), 0);
    EXPECT_EQ(driver.GetWidthMultiplier(), 0);
    EXPECT_EQ(driver.GetHeightMultiplier(), 0);
    EXPECT_EQ(driver.GetCodePage(), 25) << "the code page survives";
}

TEST(DriverSetters, PaperAndPagePositionDefaults) {
    RecordingDriver driver;
    // The base records paper kind 2 and accepts roll paper but refuses slip paper.
    EXPECT_TRUE(driver.SelectPaper(2));
    EXPECT_EQ(driver.GetPaperKind(), 2);
    EXPECT_TRUE(driver.SelectRollPaper());
    EXPECT_FALSE(driver.SelectSlipPaper());
    driver.Clear();
    // SetPagePosition becomes two absolute calls, horizontal then vertical, and MovePagePosition
    // two relative calls that pass on the signed offsets unchanged.
    driver.SetPagePosition(3, 4);
    driver.MovePagePosition(-1, 2);
    std::vector<std::string> calls;
    for (const auto& call : driver.Calls())
        if (call.depth == 1) calls.push_back(call.ToString());
    EXPECT_EQ(calls, (std::vector<std::string>{"SetAbsolutePosition(3)", "SetAbsoluteVerticalPosition(4)",
                                               "SetRelativePosition(-1)", "SetRelativeVerticalPosition(2)"}));
}

// --- Character size steps and metrics ------------------------------------------------------

TEST(DriverSize, DoubleAndHalveSteps) {
    // The cases match doubling m to 2m + 1, capped at 255 (0 to 1, 3 to 7, 127 to 255), and
    // halving m to m / 2 rounded down (3 to 1, 255 to 127); halving from 0 makes no call at all.
    enum Step { kDoubleWidth, kHalveWidth, kDoubleHeight, kHalveHeight };
    struct Case {
        unsigned w, h;
        Step step;
        const char* expected;  // the SetCharacterSize call, or "" for none
    } const cases[] = {
        {0, 0, kHalveWidth, ""},
        {1, 0, kHalveWidth, "SetCharacterSize(0,0)"},
        {3, 2, kHalveWidth, "SetCharacterSize(1,2)"},
        {0, 0, kDoubleWidth, "SetCharacterSize(1,0)"},
        {1, 5, kDoubleWidth, "SetCharacterSize(3,5)"},
        {0, 0, kHalveHeight, ""},
        {2, 1, kHalveHeight, "SetCharacterSize(2,0)"},
        {0, 3, kDoubleHeight, "SetCharacterSize(0,7)"},
        // Doubling stops at 255, so no size computed from it overflows.
        {127, 0, kDoubleWidth, "SetCharacterSize(255,0)"},
        {255, 0, kDoubleWidth, "SetCharacterSize(255,0)"},
        {0, 255, kDoubleHeight, "SetCharacterSize(0,255)"},
        {255, 0, kHalveWidth, "SetCharacterSize(127,0)"},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        // The starting size is set first and the log cleared, so Find below sees only the call
        // made by the step.
        driver.SetCharacterSize(c.w, c.h);
        driver.Clear();
        switch (c.step) {
            case kDoubleWidth: driver.DoubleWidth(); break;
            case kHalveWidth: driver.HalveWidth(); break;
            case kDoubleHeight: driver.DoubleHeight(); break;
            case kHalveHeight: driver.HalveHeight(); break;
        }
        // Find yields the first recorded SetCharacterSize, or null when the step made none, which
        // maps to the empty expectation.
        const auto* call = driver.Find("SetCharacterSize");
        EXPECT_EQ(call != nullptr ? call->ToString() : std::string(), c.expected)
            << "from " << c.w << "," << c.h << " step " << c.step;
    }
}

TEST(DriverMetrics, FontMetricsWrapModulo16) {
    RecordingDriver driver;
    // The table is reset to all-zero entries; the index wraps modulo 16 into it, so 17 gives entry
    // 1, 16 gives entry 0, and -15 also gives entry 1.
    driver.fonts = {};
    driver.fonts[0] = {"Normal", 12, 24, 0};
    driver.fonts[1] = {"Condensada", 9, 17, 0};
    EXPECT_EQ(driver.GetFontMetrics(17), driver.fonts[1]);
    EXPECT_EQ(driver.GetFontMetrics(16), driver.fonts[0]);
    EXPECT_EQ(driver.GetFontMetrics(5), Palvo::Printer::FontMetrics{});
    EXPECT_EQ(driver.GetFontMetrics(-15), driver.fonts[1]) << "a negative font stays inside the table";
}

TEST(DriverMetrics, CharacterSizeFollowsTheCurrentFontAndMultipliers) {
    RecordingDriver driver;
    driver.fonts = {};
    driver.fonts[1] = {"Condensada", 9, 17, 0};
    driver.SelectFont(1);
    // The multipliers scale by one more than their value: font width 9 times 2 gives 18, and font
    // height 17 times 3 gives 51.
    driver.SetCharacterSize(1, 2);
    EXPECT_EQ(driver.GetFontWidth(), 9);
    EXPECT_EQ(driver.GetCharacterWidth(), 18);
    EXPECT_EQ(driver.GetCharacterHeight(), 51);
    // Entry 4 was left zero by the reset, so every size derived from it is 0.
    driver.SelectFont(4);
    EXPECT_EQ(driver.GetCharacterWidth(), 0) << "an unused entry is all zero";
}

TEST(DriverMetrics, ResolutionAndWidthComeFromTheModelFigures) {
    // Resolution and printable width come from the metrics object; the other getters show the
    // driver's starting code page 0, font 4, QR feed 8 and default bar-code settings.
    test_support::RecordingMetrics metrics;
    metrics.resolution = 180;
    metrics.printableWidth = 512;
    RecordingDriver driver(metrics);
    EXPECT_EQ(driver.GetResolution(), 180);
    EXPECT_EQ(driver.GetPrintableWidth(), 512);
    EXPECT_EQ(driver.GetCodePage(), 0);
    EXPECT_EQ(driver.GetCurrentFont(), 4);
    EXPECT_EQ(driver.GetQRFeed(), 8);
    EXPECT_EQ(driver.GetBarCodePrintSettings(), Palvo::Printer::BarCodePrintSettings{});
}

// --- Port view ---------------------------------------------------------------------------------

// A driver without the recording driver's settable port view.
class PlainDriver : public Palvo::Printer::Driver {
public:
    PlainDriver() : Driver({}, {}) {}
    using Driver::port;
    void RecoverFromError() override {}
    void CancelPageData() override {}
    void CancelUserCharacters() override {}
    void Cut(int) override {}
    void DefineNVImage(int, unsigned, unsigned, const void*) override {}
    void DefineUserCharacter(int, int, int, const void*) override {}
    void DisableStatusBack() override {}
    void DisablePanelButtons() override {}
    void DisableAutoLineWrap() override {}
    void SetEmphasized(bool) override {}
    void EnableStatusBack() override {}
    void EnablePanelButtons() override {}
    void EnableAutoLineWrap() override {}
    void EndMacro() override {}
    void ExecuteMacro() override {}
    void FeedDots(unsigned) override {}
    void OpenDrawer(int, int, int) override {}
    void PrintPageData() override {}
    void PrintNVImage(int, int) override {}
    void PrintRasterImage(int, unsigned, unsigned, const void*) override {}
    [[nodiscard]] bool WaitUntilPrinted(int) override { return true; }
    void SetReverse(bool) override {}
    void PrintBitImage(int, int, const void*) override {}
    void SelectFont(int) override {}
    void SetCharacterSize(unsigned, unsigned) override {}
    void SelectPageMode() override {}
    void SelectStandardMode() override {}
    void SetAbsolutePosition(int) override {}
    void SetAbsoluteVerticalPosition(int) override {}
    void SetLineSpacing(unsigned) override {}
    void SetLeftMargin(int) override {}
    void SetMotionUnits(unsigned, unsigned) override {}
    void SelectPeripheral(int) override {}
    void SetPageArea(int, int, unsigned, int) override {}
    void SetPrintAreaWidth(int) override {}
    void BeginRasterImage(int, unsigned, unsigned) override {}
    void SetRelativePosition(int) override {}
    void SetRelativeVerticalPosition(int) override {}
    void SetCharacterSpacing(int) override {}
    void SelectUserCharacters() override {}
    void SetUpsideDown(bool) override {}
    void BeginMacro() override {}
    void SetUnderline(bool) override {}
    [[nodiscard]] bool QueryPrinterID(PrinterID&) override { return false; }
    [[nodiscard]] bool ReadStatus(Status&) override { return false; }
    const char* GetModelName() const override { return "plain"; }
    // Records the number it receives, so tests can check how OpenPortByName decodes a name; -1
    // means it was never called.
    [[nodiscard]] bool OpenPort(int number) override {
        opened = number;
        return true;
    }
    int opened = -1;
};

// For serial ports, number 3 is described as COM3 and 2049 as ttyS1; any type the driver does not
// know falls back to "Outro".
TEST(DriverPorts, DescriptionByPortType) {
    struct Case {
        int type, number;
        const char* expected;
    } const cases[] = {
        {UART::kTypeSerial, 3, "COM3"},
        {UART::kTypeSerial, 2049, "ttyS1"},
        {7, 3, "Outro"},
    };
    for (const Case& c : cases) {
        PlainDriver driver;
        ScriptedPort port(c.type);
        port.portNumber = c.number;
        driver.port = &port;
        EXPECT_EQ(driver.GetPortDescription(), c.expected);
        EXPECT_EQ(driver.GetPortType(), c.type);
        EXPECT_EQ(driver.GetPortNumber(), c.number);
    }
}

TEST(DriverPorts, NetworkPortIsDescribedByItsAddress) {
    PlainDriver driver;
    // The Socket is built from its address only and never connected, yet its description is that
    // address and its type is reported as 2.
    Socket socket("192.168.0.20:9100");  // not connected
    driver.port = &socket;
    EXPECT_EQ(driver.GetPortDescription(), "192.168.0.20:9100");
    EXPECT_EQ(driver.GetPortType(), 2);
    // A port of network type that is not a Socket has no address to show, so it falls back to
    // "Outro".
    ScriptedPort other(UART::kTypeNetwork);
    driver.port = &other;
    EXPECT_EQ(driver.GetPortDescription(), "Outro") << "a network port that is no socket";
}

TEST(DriverPorts, NoPortMeansNoDescription) {
    PlainDriver driver;
    // With no port attached, the description is empty and the type and number are 0.
    EXPECT_EQ(driver.GetPortDescription(), "");
    EXPECT_EQ(driver.GetPortType(), 0);
    EXPECT_EQ(driver.GetPortNumber(), 0);
}

TEST(DriverPorts, OpenPortByNameDecodesTheName) {
    PlainDriver driver;
    // "COM5" reaches OpenPort as 5, and a null name reaches it as 0.
    EXPECT_TRUE(driver.OpenPortByName("COM5"));
    EXPECT_EQ(driver.opened, 5);
    EXPECT_TRUE(driver.OpenPortByName(nullptr));
    EXPECT_EQ(driver.opened, 0);
}

TEST(DriverPorts, BaseHooksRefuse) {
    RecordingDriver driver;
    // Each of these base hooks returns false when the driver does not override it.
    EXPECT_FALSE(driver.OpenPort(1));
    EXPECT_FALSE(driver.SetPaperWidth(512));
    EXPECT_FALSE(driver.BeginBitmapFile("/nonexistent/x.bmp"));
    EXPECT_FALSE(driver.ConfigurePort(1, 2, 3));
    EXPECT_FALSE(driver.SelectPort(nullptr));
    driver.Clear();
    // ResetPort goes through the hooks, calling ConfigurePort with all zeros and then SelectPort
    // with a null port, logged as 0.
    driver.ResetPort();
    std::vector<std::string> calls;
    for (const auto& call : driver.Calls())
        if (call.depth == 1) calls.push_back(call.ToString());
    EXPECT_EQ(calls, (std::vector<std::string>{"ConfigurePort(0,0,0)", "SelectPort(0)"}));
}

// --- Dump file ------------------------------------------------------------------------------------

// Runs the body in a fresh temporary directory, which is removed afterwards.
class InTemporaryDirectory {
public:
    InTemporaryDirectory() {
        // mkdtemp replaces the XXXXXX in place, so on success pattern holds the path of the new
        // directory.
        char pattern[] = "/tmp/korax_dump_XXXXXX";
        if (mkdtemp(pattern) != nullptr) directory_ = pattern;
        // The current directory is saved so the destructor can return to it; if it cannot be read,
        // the saved path is left empty.
        if (getcwd(previous_, sizeof previous_) == nullptr) previous_[0] = 0;
        // Changing into the directory lets the relative data.bin land there; if the change fails,
        // directory_ is cleared so ok() reports false.
        if (!directory_.empty() && chdir(directory_.c_str()) != 0) directory_.clear();
    }
    ~InTemporaryDirectory() {
        // The process must leave the directory before removing it; if it cannot return to the
        // saved one, removal is skipped.
        if (previous_[0] != 0 && chdir(previous_) != 0) return;
        if (!directory_.empty()) {
            // data.bin is removed first because rmdir only removes an empty directory.
            unlink((directory_ + "/data.bin").c_str());
            rmdir(directory_.c_str());
        }
    }
    bool ok() const { return !directory_.empty(); }

private:
    std::string directory_;
    char previous_[4096] = {};
};

TEST(DriverDumpFile, AppendsRawBytesToDataBin) {
    InTemporaryDirectory temporary;
    ASSERT_TRUE(temporary.ok());
    PlainDriver driver;
    // Both appends go to data.bin in the current directory; the file ends up holding the NUL and
    // the CR LF bytes unchanged and in call order.
    driver.AppendToDumpFile(std::string("a\0b", 3));
    driver.AppendToDumpFile("\r\n");
    // Opened in binary mode so the stream reads back the CR LF pair unaltered.
    std::ifstream file("data.bin", std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, std::string("a\0b\r\n", 5));
}

}  // namespace driver_base_test
