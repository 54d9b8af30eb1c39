/*
 * Lets code written against Palvo::Printer::Driver run in a test and be checked afterwards. Every
 * override below feeds one shared log of Call records, and bytes reaching the device go into a
 * separate string. The setters decide what the status, identification, wait, write and metric
 * queries answer. A test builds the driver from RecordingMetrics or the defaults, sets the answers
 * it needs, runs the code under test, then reads Calls, TopLevel, Find or Device.
 */
#pragma once
// A Driver for tests: every operation records its name and arguments, in
// call order, and then does what the Driver base does (nothing for the
// operations the base leaves to the command sets). The metrics, the status
// and identification answers and the port view are settable.
//
// Calls made by other calls (PrintText -> WriteString -> Write -> WriteRaw)
// are recorded too, one level deeper; TopLevel() keeps only depth 0.
// Bytes that reach the device (WriteRaw) are kept in Device().

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korax/printer/Driver.hpp"

namespace test_support {

// Starting values for the constructor. The defaults describe one model throughout: its name, its
// command-set text, 203 dpi, 576 dots per line and a 12 by 24 font.
struct RecordingMetrics {
    int resolution = 203;          // every resolution field
    int printableWidth = 576;      // dots per line
    int fontWidth = 12;            // every font slot
    int fontHeight = 24;
    const char* commandSet = "Esc/POS for VX693";
    const char* modelName = "VX693";
    int cutFeed1 = 50;
    int cutFeed2 = 208;
};

// Both override groups below write to the same log, so command-set calls and driver calls can be
// checked against each other in one sequence.
class RecordingDriver : public Palvo::Printer::Driver {
public:
    // One recorded operation. Arguments are split by kind, so a call with both numbers and a data
    // pointer keeps the numbers in args and the data in bytes.
    struct Call {
        std::string name;
        std::vector<long long> args;  // integer and flag arguments, in order
        // Empty when the operation takes no text or data.
        std::string bytes;            // text or data argument, when there is one
        int depth = 0;                // 0: called by the test or the code under test

        // For example Cut(7), PrintText("AB"), PrintRasterImage(0,16,2;4 bytes).
        std::string ToString() const;
    };

    // With no argument, the metrics are a default-constructed RecordingMetrics, so every field
    // takes the default shown there.
    explicit RecordingDriver(const RecordingMetrics& metrics = {});

    // --- What was recorded ------------------------------------------------
    const std::vector<Call>& Calls() const { return calls_; }
    // Returns a copy, so the result stays as it is while the driver goes on recording.
    std::vector<Call> TopLevel() const;
    // Names of the top-level calls, without the metric and state queries.
    std::vector<std::string> TopLevelNames() const;
    std::size_t Count(std::string_view name) const;
    // The first call of that name; null when none.
    const Call* Find(std::string_view name) const;
    // Bytes of every WriteRaw, in order.
    const std::string& Device() const { return device_; }
    void Clear();

    // --- Settable answers -------------------------------------------------
    void SetPrintableWidth(int dots) { dotsPerLine = dots; }
    void SetResolution(int dpi);
    void SetFontSize(int width, int height);  // every slot
    void SetCommandSet(const char* text) { commandSetText = text; }
    // Stores the pointer, not a copy. The text must outlive the driver, as a string literal does.
    void SetModelName(const char* name) { modelName_ = name; }
    // nullopt: ReadStatus fails.
    void SetStatusReply(std::optional<Palvo::Printer::Status> reply) { statusReply_ = reply; }
    // nullopt: QueryPrinterID fails and leaves its argument alone.
    void SetPrinterIDReply(std::optional<Palvo::Printer::PrinterID> reply) { idReply_ = reply; }
    // Until changed, the result is true.
    void SetWaitResult(bool result) { waitResult_ = result; }
    // Until changed, the result is true.
    void SetWriteResult(bool result) { writeResult_ = result; }
    // A port view without a port object.
    void SetPort(int type, int number, std::string description);

    // --- Command set -------------------------------------------------------
    void RecoverFromError() override;
    void CancelPageData() override;
    void CancelUserCharacters() override;
    void Cut(int flags) override;
    void DefineNVImage(int n, unsigned width, unsigned height, const void* data) override;
    void DefineUserCharacter(int code, int width, int bytesPerColumn, const void* data) override;
    void DisableStatusBack() override;
    void DisablePanelButtons() override;
    void DisableAutoLineWrap() override;
    void SetEmphasized(bool on) override;
    void EnableStatusBack() override;
    void EnablePanelButtons() override;
    void EnableAutoLineWrap() override;
    void EndMacro() override;
    void ExecuteMacro() override;
    void FeedDots(unsigned dots) override;
    void OpenDrawer(int pin, int onMs, int offMs) override;
    void Initialize() override;
    void PrintPageData() override;
    void PrintBarcode(int system, const char* data, int length) override;
    void PrintNVImage(int n, int mode) override;
    void PrintRasterImage(int mode, unsigned width, unsigned height, const void* rows) override;
    [[nodiscard]] bool WaitUntilPrinted(int timeoutMs) override;
    void SetReverse(bool on) override;
    void SetJustification(int justification) override;
    void PrintBitImage(int mode, int width, const void* data) override;
    [[nodiscard]] bool SetCodePage(int page) override;
    void SelectFont(int font) override;
    void SetCharacterSize(unsigned widthMultiplier, unsigned heightMultiplier) override;
    void SelectHRIFont(int font) override;
    void SelectPageMode() override;
    void SetHRIPosition(int position) override;
    void SelectStandardMode() override;
    void SetAbsolutePosition(int dots) override;
    void SetAbsoluteVerticalPosition(int dots) override;
    void SetBarcodeHeight(unsigned dots) override;
    void SetBarcodeWidth(unsigned module) override;
    void SetLineSpacing(unsigned dots) override;
    void SetLeftMargin(int dots) override;
    void SetMotionUnits(unsigned x, unsigned y) override;
    void SelectPeripheral(int n) override;
    void SetPageArea(int x, int y, unsigned width, int height) override;
    void SetPrintAreaWidth(int dots) override;
    void BeginRasterImage(int mode, unsigned width, unsigned height) override;
    void SetRelativePosition(int dots) override;
    void SetRelativeVerticalPosition(int dots) override;
    void SetCharacterSpacing(int dots) override;
    void SelectUserCharacters() override;
    void SetUpsideDown(bool on) override;
    void BeginMacro() override;
    void SetUnderline(bool on) override;
    void SetPagePosition(int x, int y) override;
    void MovePagePosition(int dx, int dy) override;
    [[nodiscard]] bool SelectPaper(int kind) override;
    [[nodiscard]] bool SelectRollPaper() override;
    [[nodiscard]] bool SelectSlipPaper() override;
    void FormFeed() override;
    void LeaveSlipMode() override;
    void PrintQRCode(const Palvo::Printer::QRCodeSettings& settings) override;
    void SetQRModel(int model) override;
    void SetQRModuleSize(unsigned size) override;
    void SetQRErrorLevel(unsigned level) override;
    void PrintStoredQRCode() override;
    void StoreQRData(const std::string& data) override;

    // --- Driver operations ---------------------------------------------------
    void BeginCapture() override;
    void EndCapture() override;
    [[nodiscard]] bool FlushCapture() override;
    void ClearCapture() override;
    void SetCapture(const std::string& bytes) override;
    std::string GetCapture() const override;
    void BeginRasterOutput() override;
    void EndRasterOutput() override;
    [[nodiscard]] bool OpenPort(int portNumber) override;
    [[nodiscard]] bool OpenPortByName(const char* name) override;
    void ClosePort() override;
    void Activate() override;
    void ResumePort() override;
    void Deactivate() override;
    [[nodiscard]] bool PollStatus() override;
    // The attribute counts the implicit this as argument 1. Format is therefore argument 2 and the
    // variadic arguments start at 3, which lets the compiler check printf-style calls.
    __attribute__((format(printf, 2, 3))) void PrintFormatted(const char* format, ...) override;
    void StoreNVImage(int n, const Palvo::Printer::RasterImage& image) override;
    void StoreNVBitmap(int n, const Bitmap& image, int options, int brightness) override;
    void PrintHorizontalLine(unsigned fromDot, unsigned toDot, unsigned thickness) override;
    // Const, like the other getters. Recording from it still works because the log and depth
    // counter are mutable.
    int GetCharacterWidth() const override;
    int GetCharacterHeight() const override;
    int GetResolution() const override;
    int GetFontHeight() const override;
    Palvo::Printer::FontMetrics GetFontMetrics(int font) const override;
    int GetFontWidth() const override;
    int GetOutputMode() const override;
    int GetPrintableWidth() const override;
    [[nodiscard]] bool Identify() override;
    [[nodiscard]] bool QueryPrinterID(Palvo::Printer::PrinterID& out) override;
    [[nodiscard]] bool GetStatus(Palvo::Printer::Status& out) override;
    void FeedLines(unsigned n) override;
    void PrintRasterAligned(int mode, unsigned width, unsigned height, const void* rows,
                            int align) override;
    void PrintRaster(int mode, const Palvo::Printer::RasterImage& image, int align) override;
    void PrintBitmap(const Bitmap& image, int options, int align, int brightness) override;
    void PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                             const std::uint8_t* columns) override;
    void DoubleWidth() override;
    void HalveWidth() override;
    void DoubleHeight() override;
    void HalveHeight() override;
    [[nodiscard]] bool SetPaperWidth(int dots) override;
    [[nodiscard]] bool BeginBitmapFile(const char* path) override;
    [[nodiscard]] bool BeginBitmapStream(std::ostream& stream) override;
    void EndBitmapFile() override;
    [[nodiscard]] bool ConfigurePort(int a, int b, int c) override;
    [[nodiscard]] bool SelectPort(UART::Base* port) override;
    void RestorePort() override;
    void ClearPrinterID() override;
    void SelectExternalPort(UART::Base* port) override;
    void ResetPort() override;
    [[nodiscard]] bool SendCapture() override;
    [[nodiscard]] bool WriteRawString(const std::string& bytes) override;
    [[nodiscard]] bool WriteRaw(const void* data, int length) override;
    [[nodiscard]] bool WriteRawStream(const std::ostringstream& stream) override;
    [[nodiscard]] bool WriteDirect(const void* data, int length) override;
    void SetBarcodeAlignment(int alignment) override;
    void SetBarcodeTextStyle(int style) override;
    void SetBarcodeWideRatio(int ratio) override;
    void PrintBarcodeWithSettings(const Palvo::Printer::BarcodeRequest& request) override;
    void PrintBarcodeString(int system, const std::string& data) override;
    // Returns the driver so that text calls can be chained.
    Driver& PrintTextStream(const std::ostringstream& stream) override;
    Driver& PrintText(const std::string& text) override;
    void AppendToDumpFile(const std::string& bytes) override;
    [[nodiscard]] bool Write(const void* data, int length) override;
    [[nodiscard]] bool WriteString(const std::string& text) override;
    [[nodiscard]] bool ReadStatus(Palvo::Printer::Status& out) override;
    [[nodiscard]] bool UpdateStatus() override;
    int GetPortNumber() const override;
    std::string GetPortDescription() const override;
    const char* GetModelName() const override;
    int GetPortType() const override;

private:
    class Scope;

    // Mutable so that the const overrides, such as the metric getters, can still append their
    // calls.
    mutable std::vector<Call> calls_;
    // Nesting level that new Call records take. It is mutable for the same reason as the log,
    // since const overrides also change it.
    mutable int depth_ = 0;
    // Device returns a reference to this string, so bytes written later show up through a
    // reference taken earlier.
    std::string device_;
    // Set to the same text as the RecordingMetrics default model name. SetModelName replaces the
    // pointer.
    const char* modelName_ = "VX693";
    std::optional<Palvo::Printer::Status> statusReply_;
    // Empty until SetPrinterIDReply, so QueryPrinterID fails by default.
    std::optional<Palvo::Printer::PrinterID> idReply_;
    bool waitResult_ = true;
    bool writeResult_ = true;
    // Stays empty until SetPort is called, so a fresh driver reports no port view of its own.
    std::optional<int> portType_;
    int portNumber_ = 0;
    std::string portDescription_;
};

}  // namespace test_support
