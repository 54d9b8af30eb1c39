/*
 * A Driver for tests that logs each call it receives as a Call (name, integer arguments, a byte
 * payload and a nesting depth), then either forwards to the base Driver or stops there. The log is
 * written by Scope, which stays alive for the whole method. A recorded method that runs while
 * another is still running is therefore logged one level deeper, such as PrintText called from
 * PrintFormatted. TopLevel, TopLevelNames, Count and Find read the log. Some methods answer from
 * values the test sets instead of the base: WriteRaw collects bytes in device_ and returns
 * writeResult_, and the printer ID, status and wait calls return canned replies.
 */
#include "tests/support/recording_driver/RecordingDriver.hpp"

#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace test_support {

using Palvo::Printer::BarcodeRequest;
using Palvo::Printer::FontMetrics;
using Palvo::Printer::PrinterID;
using Palvo::Printer::QRCodeSettings;
using Palvo::Printer::RasterImage;
using Palvo::Printer::Status;

namespace {

// A single resolution serves both axes and the overall figure. Every font slot gets the same size
// from the metrics.
Palvo::Printer::ModelFigures MakeFigures(const RecordingMetrics& metrics) {
    Palvo::Printer::ModelFigures figures;
    figures.horizontalResolution = metrics.resolution;
    figures.verticalResolution = metrics.resolution;
    figures.resolution = metrics.resolution;
    figures.dotsPerLine = metrics.printableWidth;
    figures.linesPerBurst = 24;
    figures.linesPerRasterCommand = 24;
    for (auto& font : figures.fonts) font = {"Recording", metrics.fontWidth, metrics.fontHeight, 0};
    return figures;
}

// Only maker, command set, version and the two cut feeds are set; the other properties keep their
// defaults.
Palvo::Printer::Properties MakeProperties(const RecordingMetrics& metrics) {
    Palvo::Printer::Properties properties;
    properties.makerText = "Recording";
    properties.commandSetText = metrics.commandSet;
    properties.versionText = "1";
    properties.cutFeed1 = metrics.cutFeed1;
    properties.cutFeed2 = metrics.cutFeed2;
    return properties;
}

// A null pointer or a length of zero or less gives an empty payload, so ToString prints no bytes
// for that call.
std::string Bytes(const void* data, long long length) {
    if (data == nullptr || length <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(length));
}

// Each row is rounded up to whole bytes: width 10, height 3 gives 2 x 3 = 6 bytes.
std::size_t RasterBytes(unsigned width, unsigned height) {
    return static_cast<std::size_t>((width + 7u) / 8u) * height;
}

// Names of the calls that ask and change nothing.
bool IsQuery(std::string_view name) {
    static constexpr std::string_view kQueries[] = {
        "GetCapture",    "GetCharacterWidth", "GetCharacterHeight", "GetResolution",
        "GetFontHeight", "GetFontMetrics",    "GetFontWidth",       "GetOutputMode",
        "GetPrintableWidth", "GetPortNumber", "GetPortDescription", "GetModelName",
        "GetPortType",
    };
    for (std::string_view query : kQueries)
        if (query == name) return true;
    return false;
}

}  // namespace

// Records one call on construction; calls made while it lives are one
// level deeper.
class RecordingDriver::Scope {
public:
    // The record is pushed with the current depth before the depth goes up. An outer call
    // therefore appears ahead of the calls it leads to. The driver is held as const so const
    // getters can record too, which means calls_ and depth_ must be mutable.
    Scope(const RecordingDriver& driver, std::string name, std::vector<long long> args = {},
          std::string bytes = {})
        : driver_(driver) {
        driver_.calls_.push_back({std::move(name), std::move(args), std::move(bytes), driver_.depth_});
        ++driver_.depth_;
    }
    // Brings the depth back down when the recorded method returns, or when an exception leaves it.
    ~Scope() { --driver_.depth_; }
    // A copy would lower the depth a second time when it is destroyed.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const RecordingDriver& driver_;
};

// Cut(1) prints as "Cut(1)", and PrintText with hi prints as PrintText("hi"). Arguments and bytes
// are split by ';', as in PrintBarcode(4,3;"abc"). When any byte falls outside 0x20 to 0x7E, a
// newline included, only its count is printed, as "8 bytes".
std::string RecordingDriver::Call::ToString() const {
    std::ostringstream text;
    text << name << '(';
    const char* separator = "";
    for (long long arg : args) {
        text << separator << arg;
        separator = ",";
    }
    if (!bytes.empty()) {
        bool printable = true;
        for (unsigned char c : bytes) printable = printable && c >= 0x20 && c < 0x7F;
        text << (args.empty() ? "" : ";");
        if (printable)
            text << '"' << bytes << '"';
        else
            text << bytes.size() << " bytes";
    }
    text << ')';
    return text.str();
}

// Builds the base Driver from the metrics and keeps the model name for GetModelName.
RecordingDriver::RecordingDriver(const RecordingMetrics& metrics)
    : Driver(MakeFigures(metrics), MakeProperties(metrics)), modelName_(metrics.modelName) {}

// Depth-0 calls in call order, copied, queries included.
std::vector<RecordingDriver::Call> RecordingDriver::TopLevel() const {
    std::vector<Call> top;
    for (const Call& call : calls_)
        if (call.depth == 0) top.push_back(call);
    return top;
}

// Only names, and getters from IsQuery are left out, so a test compares just the commands it
// issued.
std::vector<std::string> RecordingDriver::TopLevelNames() const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        if (call.depth == 0 && !IsQuery(call.name)) names.push_back(call.name);
    return names;
}

// Counts calls at every depth, nested ones included.
std::size_t RecordingDriver::Count(std::string_view name) const {
    std::size_t count = 0;
    for (const Call& call : calls_) count += call.name == name ? 1 : 0;
    return count;
}

// Returns the first match at any depth. The pointer points into calls_, so a later recorded call
// may move it when the vector grows.
const RecordingDriver::Call* RecordingDriver::Find(std::string_view name) const {
    for (const Call& call : calls_)
        if (call.name == name) return &call;
    return nullptr;
}

// Leaves the depth, the canned replies and the port settings as they are.
void RecordingDriver::Clear() {
    calls_.clear();
    device_.clear();
}

// Sets the base fields directly and records nothing, so test setup leaves the log empty.
void RecordingDriver::SetResolution(int dpi) {
    horizontalResolution = verticalResolution = resolution = dpi;
}

void RecordingDriver::SetFontSize(int width, int height) {
    for (auto& font : fonts) {
        font.width = width;
        font.height = height;
    }
}

// Once a port type is set, the three port getters answer from these values and no longer from the
// base.
void RecordingDriver::SetPort(int type, int number, std::string description) {
    portType_ = type;
    portNumber_ = number;
    portDescription_ = std::move(description);
}

// --- Command set ----------------------------------------------------------------

void RecordingDriver::RecoverFromError() { Scope s(*this, "RecoverFromError"); }
// Methods like this one only record; the base version is not called.
void RecordingDriver::CancelPageData() { Scope s(*this, "CancelPageData"); }
void RecordingDriver::CancelUserCharacters() { Scope s(*this, "CancelUserCharacters"); }
void RecordingDriver::Cut(int flags) { Scope s(*this, "Cut", {flags}); }

// The payload length comes from the raster size, one bit per dot with rows rounded up to whole
// bytes.
void RecordingDriver::DefineNVImage(int n, unsigned width, unsigned height, const void* data) {
    Scope s(*this, "DefineNVImage", {n, width, height},
            Bytes(data, static_cast<long long>(RasterBytes(width, height))));
}

// The payload is width x bytesPerColumn, for example 12 x 3 = 36 bytes; a product of zero or less
// records no bytes.
void RecordingDriver::DefineUserCharacter(int code, int width, int bytesPerColumn, const void* data) {
    Scope s(*this, "DefineUserCharacter", {code, width, bytesPerColumn},
            Bytes(data, static_cast<long long>(width) * bytesPerColumn));
}

void RecordingDriver::DisableStatusBack() { Scope s(*this, "DisableStatusBack"); }
void RecordingDriver::DisablePanelButtons() { Scope s(*this, "DisablePanelButtons"); }
void RecordingDriver::DisableAutoLineWrap() { Scope s(*this, "DisableAutoLineWrap"); }
// A bool argument is recorded as 0 or 1.
void RecordingDriver::SetEmphasized(bool on) { Scope s(*this, "SetEmphasized", {on}); }
void RecordingDriver::EnableStatusBack() { Scope s(*this, "EnableStatusBack"); }
void RecordingDriver::EnablePanelButtons() { Scope s(*this, "EnablePanelButtons"); }
void RecordingDriver::EnableAutoLineWrap() { Scope s(*this, "EnableAutoLineWrap"); }
void RecordingDriver::EndMacro() { Scope s(*this, "EndMacro"); }
void RecordingDriver::ExecuteMacro() { Scope s(*this, "ExecuteMacro"); }
void RecordingDriver::FeedDots(unsigned dots) { Scope s(*this, "FeedDots", {dots}); }

void RecordingDriver::OpenDrawer(int pin, int onMs, int offMs) {
    Scope s(*this, "OpenDrawer", {pin, onMs, offMs});
}

// Anything base Initialize calls on this object is recorded at depth 1, under this call.
void RecordingDriver::Initialize() {
    Scope s(*this, "Initialize");
    Driver::Initialize();
}

void RecordingDriver::PrintPageData() { Scope s(*this, "PrintPageData"); }

void RecordingDriver::PrintBarcode(int system, const char* data, int length) {
    // Length gives both the recorded argument and the payload size; a length of zero or less
    // records no bytes.
    Scope s(*this, "PrintBarcode", {system, length}, Bytes(data, length));
    Driver::PrintBarcode(system, data, length);
}

void RecordingDriver::PrintNVImage(int n, int mode) { Scope s(*this, "PrintNVImage", {n, mode}); }

void RecordingDriver::PrintRasterImage(int mode, unsigned width, unsigned height, const void* rows) {
    Scope s(*this, "PrintRasterImage", {mode, width, height},
            Bytes(rows, static_cast<long long>(RasterBytes(width, height))));
}

// Returns the result the test set, without waiting.
bool RecordingDriver::WaitUntilPrinted(int timeoutMs) {
    Scope s(*this, "WaitUntilPrinted", {timeoutMs});
    return waitResult_;
}

void RecordingDriver::SetReverse(bool on) { Scope s(*this, "SetReverse", {on}); }

void RecordingDriver::SetJustification(int value) {
    Scope s(*this, "SetJustification", {value});
    Driver::SetJustification(value);
}

void RecordingDriver::PrintBitImage(int mode, int width, const void* data) {
    // Modes 6 and 7 take three bytes per column and modes 4 and 5 take one. Mode 6 with width 10
    // records 30 bytes; any other mode records none.
    const long long length = mode == 6 || mode == 7 ? 3LL * width : (mode == 4 || mode == 5 ? width : 0);
    Scope s(*this, "PrintBitImage", {mode, width}, Bytes(data, length));
}

bool RecordingDriver::SetCodePage(int page) {
    Scope s(*this, "SetCodePage", {page});
    return Driver::SetCodePage(page);
}

// Not forwarded: currentFont is set directly, so font-dependent base getters follow the selection.
void RecordingDriver::SelectFont(int font) {
    Scope s(*this, "SelectFont", {font});
    currentFont = font;
}

// The multipliers are stored unchanged, with no range check.
void RecordingDriver::SetCharacterSize(unsigned w, unsigned h) {
    Scope s(*this, "SetCharacterSize", {w, h});
    widthMultiplier = static_cast<int>(w);
    heightMultiplier = static_cast<int>(h);
}

void RecordingDriver::SelectHRIFont(int font) {
    Scope s(*this, "SelectHRIFont", {font});
    Driver::SelectHRIFont(font);
}

void RecordingDriver::SelectPageMode() { Scope s(*this, "SelectPageMode"); }

void RecordingDriver::SetHRIPosition(int position) {
    Scope s(*this, "SetHRIPosition", {position});
    Driver::SetHRIPosition(position);
}

void RecordingDriver::SelectStandardMode() { Scope s(*this, "SelectStandardMode"); }
void RecordingDriver::SetAbsolutePosition(int dots) { Scope s(*this, "SetAbsolutePosition", {dots}); }

void RecordingDriver::SetAbsoluteVerticalPosition(int dots) {
    Scope s(*this, "SetAbsoluteVerticalPosition", {dots});
}

void RecordingDriver::SetBarcodeHeight(unsigned dots) {
    Scope s(*this, "SetBarcodeHeight", {dots});
    Driver::SetBarcodeHeight(dots);
}

void RecordingDriver::SetBarcodeWidth(unsigned module) {
    Scope s(*this, "SetBarcodeWidth", {module});
    Driver::SetBarcodeWidth(module);
}

void RecordingDriver::SetLineSpacing(unsigned dots) { Scope s(*this, "SetLineSpacing", {dots}); }

void RecordingDriver::SetLeftMargin(int dots) {
    Scope s(*this, "SetLeftMargin", {dots});
    // Stored in the base field without forwarding, so later base layout sees the margin.
    leftMargin = dots;
}

void RecordingDriver::SetMotionUnits(unsigned x, unsigned y) { Scope s(*this, "SetMotionUnits", {x, y}); }
void RecordingDriver::SelectPeripheral(int n) { Scope s(*this, "SelectPeripheral", {n}); }

void RecordingDriver::SetPageArea(int x, int y, unsigned width, int height) {
    Scope s(*this, "SetPageArea", {x, y, width, height});
}

void RecordingDriver::SetPrintAreaWidth(int dots) { Scope s(*this, "SetPrintAreaWidth", {dots}); }

void RecordingDriver::BeginRasterImage(int mode, unsigned width, unsigned height) {
    Scope s(*this, "BeginRasterImage", {mode, width, height});
}

void RecordingDriver::SetRelativePosition(int dots) { Scope s(*this, "SetRelativePosition", {dots}); }

void RecordingDriver::SetRelativeVerticalPosition(int dots) {
    Scope s(*this, "SetRelativeVerticalPosition", {dots});
}

void RecordingDriver::SetCharacterSpacing(int dots) { Scope s(*this, "SetCharacterSpacing", {dots}); }
void RecordingDriver::SelectUserCharacters() { Scope s(*this, "SelectUserCharacters"); }
void RecordingDriver::SetUpsideDown(bool on) { Scope s(*this, "SetUpsideDown", {on}); }
void RecordingDriver::BeginMacro() { Scope s(*this, "BeginMacro"); }
void RecordingDriver::SetUnderline(bool on) { Scope s(*this, "SetUnderline", {on}); }

void RecordingDriver::SetPagePosition(int x, int y) {
    Scope s(*this, "SetPagePosition", {x, y});
    Driver::SetPagePosition(x, y);
}

void RecordingDriver::MovePagePosition(int dx, int dy) {
    Scope s(*this, "MovePagePosition", {dx, dy});
    Driver::MovePagePosition(dx, dy);
}

bool RecordingDriver::SelectPaper(int kind) {
    Scope s(*this, "SelectPaper", {kind});
    return Driver::SelectPaper(kind);
}

bool RecordingDriver::SelectRollPaper() {
    Scope s(*this, "SelectRollPaper");
    return Driver::SelectRollPaper();
}

bool RecordingDriver::SelectSlipPaper() {
    Scope s(*this, "SelectSlipPaper");
    return Driver::SelectSlipPaper();
}

void RecordingDriver::FormFeed() { Scope s(*this, "FormFeed"); }
void RecordingDriver::LeaveSlipMode() { Scope s(*this, "LeaveSlipMode"); }

void RecordingDriver::PrintQRCode(const QRCodeSettings& settings) {
    // Records the model, module size and error level, with the QR text as the payload, then
    // forwards.
    Scope s(*this, "PrintQRCode", {settings.model, settings.moduleSize, settings.errorLevel}, settings.data);
    Driver::PrintQRCode(settings);
}

void RecordingDriver::SetQRModel(int model) {
    Scope s(*this, "SetQRModel", {model});
    Driver::SetQRModel(model);
}

void RecordingDriver::SetQRModuleSize(unsigned size) {
    Scope s(*this, "SetQRModuleSize", {size});
    Driver::SetQRModuleSize(size);
}

void RecordingDriver::SetQRErrorLevel(unsigned level) {
    Scope s(*this, "SetQRErrorLevel", {level});
    Driver::SetQRErrorLevel(level);
}

void RecordingDriver::PrintStoredQRCode() {
    Scope s(*this, "PrintStoredQRCode");
    Driver::PrintStoredQRCode();
}

void RecordingDriver::StoreQRData(const std::string& data) {
    Scope s(*this, "StoreQRData", {}, data);
    Driver::StoreQRData(data);
}

// --- Driver operations ---------------------------------------------------------------

void RecordingDriver::BeginCapture() {
    Scope s(*this, "BeginCapture");
    Driver::BeginCapture();
}

void RecordingDriver::EndCapture() {
    Scope s(*this, "EndCapture");
    Driver::EndCapture();
}

bool RecordingDriver::FlushCapture() {
    Scope s(*this, "FlushCapture");
    return Driver::FlushCapture();
}

void RecordingDriver::ClearCapture() {
    Scope s(*this, "ClearCapture");
    Driver::ClearCapture();
}

void RecordingDriver::SetCapture(const std::string& bytes) {
    Scope s(*this, "SetCapture", {}, bytes);
    Driver::SetCapture(bytes);
}

std::string RecordingDriver::GetCapture() const {
    Scope s(*this, "GetCapture");
    return Driver::GetCapture();
}

void RecordingDriver::BeginRasterOutput() { Scope s(*this, "BeginRasterOutput"); }
void RecordingDriver::EndRasterOutput() { Scope s(*this, "EndRasterOutput"); }

bool RecordingDriver::OpenPort(int portNumber) {
    Scope s(*this, "OpenPort", {portNumber});
    return Driver::OpenPort(portNumber);
}

bool RecordingDriver::OpenPortByName(const char* name) {
    Scope s(*this, "OpenPortByName", {}, name != nullptr ? std::string(name) : std::string());
    return Driver::OpenPortByName(name);
}

void RecordingDriver::ClosePort() { Scope s(*this, "ClosePort"); }
void RecordingDriver::Activate() { Scope s(*this, "Activate"); }
void RecordingDriver::ResumePort() { Scope s(*this, "ResumePort"); }
void RecordingDriver::Deactivate() { Scope s(*this, "Deactivate"); }

bool RecordingDriver::PollStatus() {
    Scope s(*this, "PollStatus");
    return Driver::PollStatus();
}

void RecordingDriver::PrintFormatted(const char* format, ...) {
    // Formatted as the base formats: 4095 bytes, terminator included.
    char buffer[4095] = {};
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
    }
    Scope s(*this, "PrintFormatted", {}, buffer);
    if (format != nullptr) PrintText(buffer);
}

void RecordingDriver::StoreNVImage(int n, const RasterImage& image) {
    // Only the number and the image size are recorded, not the pixels.
    Scope s(*this, "StoreNVImage", {n, image.width, image.height});
    Driver::StoreNVImage(n, image);
}

void RecordingDriver::StoreNVBitmap(int n, const Bitmap& image, int options, int brightness) {
    Scope s(*this, "StoreNVBitmap", {n, options, brightness});
    Driver::StoreNVBitmap(n, image, options, brightness);
}

void RecordingDriver::PrintHorizontalLine(unsigned fromDot, unsigned toDot, unsigned thickness) {
    Scope s(*this, "PrintHorizontalLine", {fromDot, toDot, thickness});
    Driver::PrintHorizontalLine(fromDot, toDot, thickness);
}

int RecordingDriver::GetCharacterWidth() const {
    Scope s(*this, "GetCharacterWidth");
    return Driver::GetCharacterWidth();
}

int RecordingDriver::GetCharacterHeight() const {
    Scope s(*this, "GetCharacterHeight");
    return Driver::GetCharacterHeight();
}

int RecordingDriver::GetResolution() const {
    Scope s(*this, "GetResolution");
    return Driver::GetResolution();
}

int RecordingDriver::GetFontHeight() const {
    Scope s(*this, "GetFontHeight");
    return Driver::GetFontHeight();
}

FontMetrics RecordingDriver::GetFontMetrics(int font) const {
    Scope s(*this, "GetFontMetrics", {font});
    return Driver::GetFontMetrics(font);
}

int RecordingDriver::GetFontWidth() const {
    Scope s(*this, "GetFontWidth");
    return Driver::GetFontWidth();
}

int RecordingDriver::GetOutputMode() const {
    Scope s(*this, "GetOutputMode");
    return Driver::GetOutputMode();
}

int RecordingDriver::GetPrintableWidth() const {
    Scope s(*this, "GetPrintableWidth");
    return Driver::GetPrintableWidth();
}

bool RecordingDriver::Identify() {
    Scope s(*this, "Identify");
    return Driver::Identify();
}

// Answers from the reply the test set. With none set it returns false and leaves out unchanged.
bool RecordingDriver::QueryPrinterID(PrinterID& out) {
    Scope s(*this, "QueryPrinterID");
    if (!idReply_) return false;
    out = *idReply_;
    return true;
}

bool RecordingDriver::GetStatus(Status& out) {
    Scope s(*this, "GetStatus");
    return Driver::GetStatus(out);
}

void RecordingDriver::FeedLines(unsigned n) {
    Scope s(*this, "FeedLines", {n});
    Driver::FeedLines(n);
}

void RecordingDriver::PrintRasterAligned(int mode, unsigned width, unsigned height, const void* rows,
                                         int align) {
    // The rows are recorded as a payload sized like PrintRasterImage's, then forwarded with the
    // alignment.
    Scope s(*this, "PrintRasterAligned", {mode, width, height, align},
            Bytes(rows, static_cast<long long>(RasterBytes(width, height))));
    Driver::PrintRasterAligned(mode, width, height, rows, align);
}

void RecordingDriver::PrintRaster(int mode, const RasterImage& image, int align) {
    Scope s(*this, "PrintRaster", {mode, image.width, image.height, align});
    Driver::PrintRaster(mode, image, align);
}

void RecordingDriver::PrintBitmap(const Bitmap& image, int options, int align, int brightness) {
    Scope s(*this, "PrintBitmap", {options, align, brightness});
    Driver::PrintBitmap(image, options, align, brightness);
}

void RecordingDriver::PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                                          const std::uint8_t* columns) {
    Scope s(*this, "PrintColumnGraphics", {x0, y0, x1, y1});
    Driver::PrintColumnGraphics(x0, y0, x1, y1, columns);
}

void RecordingDriver::DoubleWidth() {
    Scope s(*this, "DoubleWidth");
    Driver::DoubleWidth();
}

void RecordingDriver::HalveWidth() {
    Scope s(*this, "HalveWidth");
    Driver::HalveWidth();
}

void RecordingDriver::DoubleHeight() {
    Scope s(*this, "DoubleHeight");
    Driver::DoubleHeight();
}

void RecordingDriver::HalveHeight() {
    Scope s(*this, "HalveHeight");
    Driver::HalveHeight();
}

bool RecordingDriver::SetPaperWidth(int dots) {
    Scope s(*this, "SetPaperWidth", {dots});
    return Driver::SetPaperWidth(dots);
}

bool RecordingDriver::BeginBitmapFile(const char* path) {
    Scope s(*this, "BeginBitmapFile", {}, path != nullptr ? std::string(path) : std::string());
    return Driver::BeginBitmapFile(path);
}

bool RecordingDriver::BeginBitmapStream(std::ostream& stream) {
    Scope s(*this, "BeginBitmapStream");
    return Driver::BeginBitmapStream(stream);
}

void RecordingDriver::EndBitmapFile() { Scope s(*this, "EndBitmapFile"); }

bool RecordingDriver::ConfigurePort(int a, int b, int c) {
    Scope s(*this, "ConfigurePort", {a, b, c});
    return Driver::ConfigurePort(a, b, c);
}

bool RecordingDriver::SelectPort(UART::Base* selected) {
    // Only whether a port was given is recorded, as 1 or 0, since a pointer makes no stable
    // argument.
    Scope s(*this, "SelectPort", {selected != nullptr});
    return Driver::SelectPort(selected);
}

void RecordingDriver::RestorePort() { Scope s(*this, "RestorePort"); }

void RecordingDriver::ClearPrinterID() {
    Scope s(*this, "ClearPrinterID");
    Driver::ClearPrinterID();
}

void RecordingDriver::SelectExternalPort(UART::Base* selected) {
    Scope s(*this, "SelectExternalPort", {selected != nullptr});
    Driver::SelectExternalPort(selected);
}

void RecordingDriver::ResetPort() {
    Scope s(*this, "ResetPort");
    Driver::ResetPort();
}

bool RecordingDriver::SendCapture() {
    Scope s(*this, "SendCapture");
    return Driver::SendCapture();
}

bool RecordingDriver::WriteRawString(const std::string& bytes) {
    Scope s(*this, "WriteRawString", {}, bytes);
    return Driver::WriteRawString(bytes);
}

// Not forwarded. Each write is added to device_, so a test can read all raw output in order. The
// bytes are kept even when writeResult_ makes the write report failure.
bool RecordingDriver::WriteRaw(const void* data, int length) {
    Scope s(*this, "WriteRaw", {length}, Bytes(data, length));
    device_ += Bytes(data, length);
    return writeResult_;
}

bool RecordingDriver::WriteRawStream(const std::ostringstream& stream) {
    Scope s(*this, "WriteRawStream", {}, stream.str());
    return Driver::WriteRawStream(stream);
}

bool RecordingDriver::WriteDirect(const void* data, int length) {
    Scope s(*this, "WriteDirect", {length}, Bytes(data, length));
    return Driver::WriteDirect(data, length);
}

void RecordingDriver::SetBarcodeAlignment(int alignment) {
    Scope s(*this, "SetBarcodeAlignment", {alignment});
    Driver::SetBarcodeAlignment(alignment);
}

void RecordingDriver::SetBarcodeTextStyle(int style) {
    Scope s(*this, "SetBarcodeTextStyle", {style});
    Driver::SetBarcodeTextStyle(style);
}

void RecordingDriver::SetBarcodeWideRatio(int ratio) {
    Scope s(*this, "SetBarcodeWideRatio", {ratio});
    Driver::SetBarcodeWideRatio(ratio);
}

void RecordingDriver::PrintBarcodeWithSettings(const BarcodeRequest& request) {
    Scope s(*this, "PrintBarcodeWithSettings",
            {request.system, request.length, request.justification, request.moduleWidth, request.height,
             request.leftMargin, request.textPosition, request.textFont},
            Bytes(request.data, request.length));
    Driver::PrintBarcodeWithSettings(request);
}

void RecordingDriver::PrintBarcodeString(int system, const std::string& data) {
    Scope s(*this, "PrintBarcodeString", {system}, data);
    Driver::PrintBarcodeString(system, data);
}

Palvo::Printer::Driver& RecordingDriver::PrintTextStream(const std::ostringstream& stream) {
    Scope s(*this, "PrintTextStream", {}, stream.str());
    return Driver::PrintTextStream(stream);
}

Palvo::Printer::Driver& RecordingDriver::PrintText(const std::string& text) {
    Scope s(*this, "PrintText", {}, text);
    return Driver::PrintText(text);
}

void RecordingDriver::AppendToDumpFile(const std::string& bytes) {
    // Recorded only: a test never writes the dump file into its directory.
    Scope s(*this, "AppendToDumpFile", {}, bytes);
}

bool RecordingDriver::Write(const void* data, int length) {
    Scope s(*this, "Write", {length}, Bytes(data, length));
    return Driver::Write(data, length);
}

bool RecordingDriver::WriteString(const std::string& text) {
    Scope s(*this, "WriteString", {}, text);
    return Driver::WriteString(text);
}

// Like QueryPrinterID: the canned status when set, otherwise false with out unchanged.
bool RecordingDriver::ReadStatus(Status& out) {
    Scope s(*this, "ReadStatus");
    if (!statusReply_) return false;
    out = *statusReply_;
    return true;
}

bool RecordingDriver::UpdateStatus() {
    Scope s(*this, "UpdateStatus");
    return Driver::UpdateStatus();
}

// The stored number applies only once SetPort has set a port type; before that the base answers.
int RecordingDriver::GetPortNumber() const {
    Scope s(*this, "GetPortNumber");
    return portType_ ? portNumber_ : Driver::GetPortNumber();
}

std::string RecordingDriver::GetPortDescription() const {
    Scope s(*this, "GetPortDescription");
    return portType_ ? portDescription_ : Driver::GetPortDescription();
}

// Always the name from the metrics; the base is never asked.
const char* RecordingDriver::GetModelName() const {
    Scope s(*this, "GetModelName");
    return modelName_;
}

int RecordingDriver::GetPortType() const {
    Scope s(*this, "GetPortType");
    return portType_ ? *portType_ : Driver::GetPortType();
}

}  // namespace test_support
