#include "korax/printer/Driver.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "korax/base/ArquivoProprio.hpp"
#include "platform/file/SharedAppendFile.hpp"

namespace Palvo::Printer {

namespace {

// PrintFormatted formats into a buffer of this size, terminator included.
constexpr std::size_t kFormatBufferSize = 4095;

// The dump file of AppendToDumpFile, in the dump folder.
constexpr const char* kDumpFileName = "data.bin";

// Doubling a size stops at this 0-based multiplier: eight doublings, past
// the eight sizes a printer has, and small enough that no width or height
// computed from it overflows (a text could otherwise open the double-width
// tag without end).
constexpr unsigned kMaxDoubledMultiplier = 255;

[[nodiscard]] unsigned Doubled(int multiplier) {
    return std::min(2u * static_cast<unsigned>(multiplier) + 1u, kMaxDoubledMultiplier);
}

}  // namespace

Driver::Driver(const ModelFigures& figures, const Properties& properties)
    : PrinterID{}, Resources{}, ModelFigures(figures), Properties(properties), Status{} {}

Driver::~Driver() = default;

// --- Command set with a base behaviour -----------------------------------

void Driver::Initialize() {
    justification = 0;
    leftMargin = 0;
    widthMultiplier = 0;
    heightMultiplier = 0;
}

void Driver::SetJustification(int value) { justification = value; }

bool Driver::SetCodePage(int page) {
    codePage = page;
    return true;
}

void Driver::SelectHRIFont(int font) {
    barcodeSettings.textStyle = (barcodeSettings.textStyle & ~7) | (font & 7);
}

void Driver::SetHRIPosition(int position) {
    barcodeSettings.textPosition = static_cast<std::uint8_t>(position);
}

void Driver::SetBarcodeHeight(unsigned dots) {
    if (dots >= 4 && dots <= 1023) barcodeSettings.height = static_cast<std::uint16_t>(dots);
}

void Driver::SetBarcodeWidth(unsigned module) {
    if (module >= 1 && module <= 6) barcodeSettings.moduleWidth = static_cast<std::uint8_t>(module);
}

void Driver::SetPagePosition(int x, int y) {
    SetAbsolutePosition(x);
    SetAbsoluteVerticalPosition(y);
}

void Driver::MovePagePosition(int dx, int dy) {
    SetRelativePosition(dx);
    SetRelativeVerticalPosition(dy);
}

bool Driver::SelectPaper(int kind) {
    paperKind = kind;
    return true;
}

bool Driver::SelectRollPaper() { return true; }
bool Driver::SelectSlipPaper() { return false; }
void Driver::FormFeed() {}
void Driver::LeaveSlipMode() {}

// --- Capture mode ------------------------------------------------------------

void Driver::BeginCapture() {
    ClearCapture();
    outputMode = kOutputCapturing;
    writeTarget = &Driver::CaptureWrite;
}

void Driver::EndCapture() {
    outputMode = kOutputToPrinter;
    writeTarget = &Driver::WriteDirect;
}

bool Driver::FlushCapture() {
    EndCapture();
    return WriteRawString(captureBuffer);
}

void Driver::ClearCapture() { captureBuffer.clear(); }
void Driver::SetCapture(const std::string& bytes) { captureBuffer = bytes; }
std::string Driver::GetCapture() const { return captureBuffer; }
bool Driver::SendCapture() { return WriteRawString(captureBuffer); }
int Driver::GetOutputMode() const { return outputMode; }

bool Driver::CaptureWrite(const void* data, int length) {
    if (data != nullptr && length > 0) captureBuffer.append(static_cast<const char*>(data), length);
    return true;
}

// --- Hooks that only some drivers fill ---------------------------------------

void Driver::BeginRasterOutput() {}
void Driver::EndRasterOutput() {}
bool Driver::OpenPort(int) { return false; }
void Driver::ClosePort() {}
void Driver::Activate() {}
void Driver::ResumePort() {}
void Driver::Deactivate() {}
void Driver::PrintColumnGraphics(unsigned, unsigned, unsigned, unsigned, const std::uint8_t*) {}
bool Driver::SetPaperWidth(int) { return false; }
bool Driver::BeginBitmapFile(const char*) { return false; }
bool Driver::BeginBitmapStream(std::ostream&) { return false; }
void Driver::EndBitmapFile() {}
bool Driver::ConfigurePort(int, int, int) { return false; }
bool Driver::SelectPort(UART::Base*) { return false; }
void Driver::RestorePort() {}
void Driver::SelectExternalPort(UART::Base*) {}

void Driver::ResetPort() {
    // result dropped: ResetPort answers nothing; a driver without ports refuses both.
    (void)ConfigurePort(0, 0, 0);
    (void)SelectPort(nullptr);  // result dropped: as above
}

// --- Text ----------------------------------------------------------------------

void Driver::PrintFormatted(const char* format, ...) {
    if (format == nullptr) return;
    char buffer[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (needed < 0) return;  // an encoding error: nothing was formatted
    const std::size_t length =
        static_cast<std::size_t>(needed) < sizeof buffer ? static_cast<std::size_t>(needed)
                                                         : sizeof buffer - 1;
    if (length < static_cast<std::size_t>(needed))
        Drop(Misc::Descarte::TextoFormatadoCortado, std::to_string(needed - length) + " caracteres");
    PrintText(std::string(buffer, length));
}

void Driver::FeedLines(unsigned n) {
    static const std::string kLineFeed(1, '\n');
    // result dropped: a command that answers nothing: a write the port did not take is the
    // port's to report (it closes; the next query finds the printer off-line).
    for (unsigned i = 0; i < n; ++i) (void)WriteString(kLineFeed);
}

Driver& Driver::PrintTextStream(const std::ostringstream& stream) { return PrintText(stream.str()); }

Driver& Driver::PrintText(const std::string& text) {
    // result dropped: answers the printer, for chaining; as for every
    // command, a write the port did not take is the port's to report.
    (void)WriteString(text);
    return *this;
}

// --- Write path ------------------------------------------------------------------

bool Driver::Write(const void* data, int length) { return (this->*writeTarget)(data, length); }

bool Driver::WriteString(const std::string& text) {
    return Write(text.data(), static_cast<int>(text.size()));
}

bool Driver::WriteRaw(const void*, int) { return true; }

bool Driver::WriteRawString(const std::string& bytes) {
    return WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
}

bool Driver::WriteRawStream(const std::ostringstream& stream) { return WriteRawString(stream.str()); }

bool Driver::WriteDirect(const void* data, int length) { return WriteRaw(data, length); }

void Driver::AppendToDumpFile(const std::string& bytes) {
    // Dropped silently when it cannot be written (a debugging aid only),
    // but for a link, or a file with other names, at its name, which is
    // refused aloud.
    platform::file::SharedAppendFile file(dumpFolder_, kDumpFileName);
    if (file.Open()) {
        (void)file.Append(bytes);  // result dropped: a debugging aid, dropped silently (above)
    } else if (Misc::RecusadoPorLigacao(file.OpenStatus())) {
        Misc::RecusarLigacao(kDumpFileName, file.OpenStatus());
    }
}

// --- Status and identification ---------------------------------------------------

bool Driver::GetStatus(Status& out) {
    const bool ok = ReadStatus(out);
    if (!ok) out = Status::Offline();
    static_cast<Status&>(*this) = out;
    return ok;
}

bool Driver::UpdateStatus() {
    Status scratch{};
    return GetStatus(scratch);
}

bool Driver::PollStatus() { return UpdateStatus(); }

bool Driver::Identify() { return QueryPrinterID(*this); }

void Driver::ClearPrinterID() { PrinterID::Clear(); }

// --- Metrics -----------------------------------------------------------------------

FontMetrics Driver::GetFontMetrics(int font) const {
    // Font numbers are never negative here; were one negative, the unsigned
    // conversion keeps it inside the table (2^32 is a multiple of 16).
    const unsigned slot = static_cast<unsigned>(font) % kFontSlots;
    return fonts[slot];
}

int Driver::GetFontWidth() const { return GetFontMetrics(currentFont).width; }
int Driver::GetFontHeight() const { return GetFontMetrics(currentFont).height; }
int Driver::GetCharacterWidth() const { return (widthMultiplier + 1) * GetFontWidth(); }
int Driver::GetCharacterHeight() const { return (heightMultiplier + 1) * GetFontHeight(); }
int Driver::GetResolution() const { return resolution; }
int Driver::GetPrintableWidth() const { return dotsPerLine; }

// --- Character size ------------------------------------------------------------------

void Driver::DoubleWidth() {
    SetCharacterSize(Doubled(widthMultiplier), static_cast<unsigned>(heightMultiplier));
}

void Driver::HalveWidth() {
    const int half = (widthMultiplier + 1) / 2;
    if (half > 0)
        SetCharacterSize(static_cast<unsigned>(half - 1), static_cast<unsigned>(heightMultiplier));
}

void Driver::DoubleHeight() {
    SetCharacterSize(static_cast<unsigned>(widthMultiplier), Doubled(heightMultiplier));
}

void Driver::HalveHeight() {
    const int half = (heightMultiplier + 1) / 2;
    if (half > 0)
        SetCharacterSize(static_cast<unsigned>(widthMultiplier), static_cast<unsigned>(half - 1));
}

// --- Bar-code settings -----------------------------------------------------------------

void Driver::SetBarcodeAlignment(int alignment) {
    barcodeSettings.alignment = static_cast<std::uint8_t>(alignment);
}

void Driver::SetBarcodeTextStyle(int style) { barcodeSettings.textStyle = style; }

void Driver::SetBarcodeWideRatio(int ratio) {
    // 0, 1, '0' and '1' are accepted: the low byte OR 0x30 is below '2'.
    if (((ratio & 0xFF) | 0x30) < 50) barcodeSettings.wideRatio = static_cast<std::uint8_t>(ratio & 1);
}

void Driver::PrintBarcodeWithSettings(const BarcodeRequest& request) {
    SetBarcodeHeight(static_cast<unsigned>(request.height));
    SetBarcodeWidth(static_cast<unsigned>(request.moduleWidth));
    SetLeftMargin(request.leftMargin);
    SetJustification(request.justification);
    SetHRIPosition(request.textPosition);
    SelectHRIFont(request.textFont);
    PrintBarcode(request.system, request.data, request.length);
}

void Driver::PrintBarcodeString(int system, const std::string& data) {
    PrintBarcode(system, data.data(), static_cast<int>(data.size()));
}

bool Driver::InOrderQuery(std::string& request, std::string& answer, bool& nulMayFollow) const {
    if (inOrderQueryCode == 0) return false;
    // The name the printer gave when it was identified; one not identified
    // (a serial printer opened without the search) answers with its model's.
    const std::string name = modelName.empty() ? std::string(GetModelName()) : modelName;
    if (name.empty()) return false;
    request = {'\x1D', 'I', static_cast<char>(inOrderQueryCode)};
    answer.clear();
    if (inOrderHeader >= 0) answer += static_cast<char>(inOrderHeader);
    answer += name;
    nulMayFollow = inOrderNul;
    return true;
}

}  // namespace Palvo::Printer
