// The command-set operations of EscPOS as their Esc/POS bytes. Every
// command is one byte string written in one call: through WriteString
// (captured while capture mode is on) or, for the commands that must reach
// the device at once, through WriteRawString.

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/models/ModelNames.hpp"

namespace EscPOSPrinter {
namespace {

constexpr int ESC = 0x1B, GS = 0x1D, FS = 0x1C, DLE = 0x10, ENQ = 0x05, CAN = 0x18, FF = 0x0C;

// Each value is sent as one byte: its low 8 bits.
[[nodiscard]] std::string Bytes(std::initializer_list<long long> values) {
    std::string out;
    out.reserve(values.size());
    for (long long v : values) out += static_cast<char>(v & 0xFF);
    return out;
}

// A 16-bit value, low byte first.
[[nodiscard]] std::string Word(long long v) { return Bytes({v, v >> 8}); }

}  // namespace

void EscPOS::RecoverFromError() { Send(Bytes({DLE, ENQ, 2})); }
void EscPOS::CancelPageData() { Send(Bytes({CAN})); }
void EscPOS::CancelUserCharacters() { Send(Bytes({ESC, '%', 0})); }

// The feeds come first, cut feed 2 before cut feed 1; with both 4 and 8 the
// partial cut wins.
void EscPOS::Cut(int flags) {
    if (flags & 2) FeedDots(static_cast<unsigned>(cutFeed2));
    if (flags & 1) FeedDots(static_cast<unsigned>(cutFeed1));
    if (flags & 8)
        Send(Bytes({GS, 'V', 49}));
    else if (flags & 4)
        Send(Bytes({GS, 'V', 48}));
}

void EscPOS::DefineNVImage(int n, unsigned width, unsigned height, const void* data) {
    const std::size_t x = (static_cast<std::size_t>(width) + 7) / 8;
    const std::size_t y = (static_cast<std::size_t>(height) + 7) / 8;
    std::string bytes = Bytes({FS, 'q', n}) + Word(static_cast<long long>(x)) + Word(static_cast<long long>(y));
    const std::size_t dataBytes = static_cast<std::size_t>(height) * x;
    if (data) bytes.append(static_cast<const char*>(data), dataBytes);
    bytes.append(x * y * 8 - (data ? dataBytes : 0), '\0');  // padded to whole 8-row groups
    SendRaw(bytes);
}

// One character; the receiving printer takes its width from the current font.
void EscPOS::DefineUserCharacter(int code, int width, int bytesPerColumn, const void* data) {
    std::string bytes = Bytes({ESC, '&', bytesPerColumn, code, code});
    if (data && width > 0) bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(width) * 3);
    Send(bytes);
}

void EscPOS::DisableStatusBack() { SendRaw(Bytes({GS, 'a', 0})); }
void EscPOS::DisablePanelButtons() { Send(Bytes({ESC, 'c', '5', 1})); }
void EscPOS::SetEmphasized(bool on) { Send(Bytes({ESC, 'E', on ? 1 : 0})); }
void EscPOS::EnableStatusBack() { SendRaw(Bytes({GS, 'a', 15})); }
void EscPOS::EnablePanelButtons() { Send(Bytes({ESC, 'c', '5', 0})); }
void EscPOS::EndMacro() { Send(Bytes({GS, ':'})); }
void EscPOS::ExecuteMacro() { Send(Bytes({GS, '^', 1, 0, 0})); }

void EscPOS::FeedDots(unsigned dots) {
    std::string bytes;
    while (dots > 0) {
        const unsigned k = std::min(dots, 255u);
        bytes += Bytes({ESC, 'J', k});
        dots -= k;
    }
    if (!bytes.empty()) Send(bytes);
}

// Times in units of 2 ms. A pulse that did not go whole to the port (none
// open, the write cut short) is a drop.
void EscPOS::OpenDrawer(int pin, int onMs, int offMs) {
    if (!WriteRawString(Bytes({ESC, 'p', pin, onMs / 2, offMs / 2}))) Drop(Misc::Descarte::PulsoGavetaNaoEnviado);
}

void EscPOS::Initialize() {
    Driver::Initialize();
    Send(Bytes({ESC, '@'}));
}

void EscPOS::PrintPageData() { Send(Bytes({ESC, FF})); }

// The printer draws the symbol. Its length travels in one byte, so longer
// data (which no system accepts) would leave bytes to be read as commands:
// nothing is sent then, and that is a drop.
void EscPOS::PrintBarcode(int system, const char* data, int length) {
    if (!data || length < 1 || length > 255) return Drop(Misc::Descarte::CodigoBarrasNaoEnviado);
    Send(Bytes({GS, 'k', 65 + system, length}) + std::string(data, static_cast<std::size_t>(length)));
}

void EscPOS::PrintNVImage(int n, int mode) { Send(Bytes({FS, 'p', n, mode})); }

// Rows follow only a header that was sent: without one they would be read as
// text and commands. The header holds the width in bytes and the height in
// rows in 16 bits each: a taller image goes as several, one under the
// other, so that no row is read as text; a wider one has no header.
void EscPOS::PrintRasterImage(int mode, unsigned width, unsigned height, const void* rows) {
    constexpr unsigned kMaxRows = 0xFFFF;
    constexpr std::size_t kMaxRowBytes = 0xFFFF;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    if (mode < 0 || mode > 3 || rowBytes > kMaxRowBytes) return Drop(Misc::Descarte::ImagemNaoEnviada);
    const auto* next = static_cast<const unsigned char*>(rows);
    do {
        const unsigned slice = std::min(height, kMaxRows);
        BeginRasterImage(mode, width, slice);
        const std::size_t size = static_cast<std::size_t>(slice) * rowBytes;
        if (next && size > 0) {
            // result dropped: as the commands' bytes (Send): the port reports a write it
            // did not take.
            (void)Write(next, static_cast<int>(size));
            next += size;
        }
        height -= slice;
    } while (height > 0);
}

bool EscPOS::WaitUntilPrinted(int timeoutMs) {
    std::string reply;
    if (!Transact(Bytes({GS, 'I', 67}), reply, timeoutMs, 255, ReplyForm::kText, '_')) return false;
    // Only a printer's answer, its model name, says it has printed what came
    // before: an echo of the query or other text says nothing.
    std::string_view name(reply);
    if (!name.empty() && name.front() == '_') name.remove_prefix(1);
    return !Palvo::Printer::ModelNameIn(name).empty();
}

void EscPOS::SetReverse(bool on) { Send(Bytes({GS, 'B', on ? 1 : 0})); }

void EscPOS::SetJustification(int j) {
    Driver::SetJustification(j);
    Send(Bytes({ESC, 'a', j | 0x30}));
}

void EscPOS::PrintBitImage(int mode, int width, const void* data) {
    int m;
    std::size_t size = width > 0 ? static_cast<std::size_t>(width) : 0;
    switch (mode) {
        case 4: m = 0; break;
        case 5: m = 1; break;
        case 6: m = 32; size *= 3; break;
        case 7: m = 33; size *= 3; break;
        default: return Drop(Misc::Descarte::ImagemNaoEnviada);
    }
    std::string bytes = Bytes({ESC, '*', m}) + Word(width);
    if (data) bytes.append(static_cast<const char*>(data), size);
    Send(bytes);
}

bool EscPOS::SetCodePage(int page) {
    const int n = EscPosCodePage(page);
    if (n < 0) return false;
    codePage = page;
    Send(Bytes({ESC, 't', n}));
    return true;
}

void EscPOS::SelectFont(int font) {
    currentFont = font;
    Send(Bytes({ESC, 'M', font < 3 ? '1' : '0'}));
}

void EscPOS::SetCharacterSize(unsigned w, unsigned h) {
    widthMultiplier = static_cast<int>(w);
    heightMultiplier = static_cast<int>(h);
    Send(Bytes({GS, '!', ((w * 16) & 0x70) | (h & 7)}));
}

void EscPOS::SelectHRIFont(int font) {
    Driver::SelectHRIFont(font);
    Send(Bytes({GS, 'f', font < 2 ? 1 : 0}));
}

void EscPOS::SelectPageMode() { Send(Bytes({ESC, 'L'})); }

void EscPOS::SetHRIPosition(int position) {
    Driver::SetHRIPosition(position);
    Send(Bytes({GS, 'H', position}));
}

void EscPOS::SelectStandardMode() { Send(Bytes({ESC, 'S'})); }
void EscPOS::SetAbsolutePosition(int n) { Send(Bytes({ESC, '$'}) + Word(n)); }
void EscPOS::SetAbsoluteVerticalPosition(int n) { Send(Bytes({GS, '$'}) + Word(n)); }

// The base's range check decides only what is stored; the command always goes.
void EscPOS::SetBarcodeHeight(unsigned dots) {
    Driver::SetBarcodeHeight(dots);
    Send(Bytes({GS, 'h', dots}));
}

void EscPOS::SetBarcodeWidth(unsigned module) {
    Driver::SetBarcodeWidth(module);
    Send(Bytes({GS, 'w', module}));
}

void EscPOS::SetLineSpacing(unsigned dots) { Send(Bytes({ESC, '3', dots})); }

void EscPOS::SetLeftMargin(int dots) {
    leftMargin = dots;
    Send(Bytes({GS, 'L'}) + Word(dots));
}

void EscPOS::SetMotionUnits(unsigned x, unsigned y) { Send(Bytes({GS, 'P', x % 180, y % 360})); }
void EscPOS::SelectPeripheral(int n) { Send(Bytes({ESC, '=', n})); }

void EscPOS::SetPageArea(int x, int y, unsigned width, int height) {
    const long long printable = GetPrintableWidth();
    const long long dx = std::min<long long>(width, printable);
    Send(Bytes({ESC, 'W'}) + Word(x) + Word(y) + Word(dx) + Word(height));
}

void EscPOS::SetPrintAreaWidth(int n) { Send(Bytes({GS, 'W'}) + Word(n)); }

// Mode 3 prints at double width and double height.
void EscPOS::BeginRasterImage(int mode, unsigned width, unsigned height) {
    if (mode < 0 || mode > 3) return;
    Send(Bytes({GS, 'v', '0', mode}) + Word((static_cast<long long>(width) + 7) / 8) + Word(height));
}

void EscPOS::SetRelativePosition(int n) { Send(Bytes({ESC, '\\'}) + Word(n)); }
void EscPOS::SetRelativeVerticalPosition(int n) { Send(Bytes({GS, '\\'}) + Word(n)); }
void EscPOS::SetCharacterSpacing(int n) { Send(Bytes({ESC, ' ', n})); }
void EscPOS::SelectUserCharacters() { Send(Bytes({ESC, '%', 1})); }
void EscPOS::SetUpsideDown(bool on) { Send(Bytes({ESC, '{', on ? 1 : 0})); }
void EscPOS::BeginMacro() { Send(Bytes({GS, ':'})); }
void EscPOS::SetUnderline(bool on) { Send(Bytes({ESC, '-', on ? '1' : '0'})); }

bool EscPOS::SelectPaper(int kind) {
    // Both always answer true: their bytes go as the commands' do.
    if (kind == 0) {
        LeaveSlipMode();
        (void)SelectRollPaper();  // result dropped: always true (above)
    } else if (kind == 1 || kind == 2) {
        (void)SelectSlipPaper();  // result dropped: always true (above)
    } else {
        return false;
    }
    paperKind = kind;
    return true;
}

bool EscPOS::SelectRollPaper() {
    Send(Bytes({ESC, 'c', '0', 1}));
    Send(Bytes({ESC, 'c', '1', 1}));
    return true;
}

bool EscPOS::SelectSlipPaper() {
    Send(Bytes({ESC, 'c', '0', 4}));
    Send(Bytes({ESC, 'c', '1', 4}));
    return true;
}

void EscPOS::FormFeed() { Send(Bytes({FF})); }
void EscPOS::LeaveSlipMode() { Send(Bytes({DLE, ENQ, 3})); }

void EscPOS::SetQRModel(int model) { Send(Bytes({GS, '(', 'k', 4, 0, 49, 65, 49 + model, 0})); }
void EscPOS::SetQRModuleSize(unsigned size) { Send(Bytes({GS, '(', 'k', 3, 0, 49, 67, size})); }
void EscPOS::SetQRErrorLevel(unsigned level) { Send(Bytes({GS, '(', 'k', 3, 0, 49, 69, 48 + level})); }
void EscPOS::PrintStoredQRCode() { Send(Bytes({GS, '(', 'k', 3, 0, 49, 81, 48, 0, 0, 10})); }

// More than the largest symbol holds has no command. Empty data is stored
// too, so that no symbol stored before prints in its place.
void EscPOS::StoreQRData(const std::string& data) {
    if (data.size() > 7089) return Drop(Misc::Descarte::QRCodeNaoEnviado);
    Send(Bytes({GS, '(', 'k'}) + Word(static_cast<long long>(data.size()) + 3) + Bytes({49, 80, 48}) + data);
}

}  // namespace EscPOSPrinter
