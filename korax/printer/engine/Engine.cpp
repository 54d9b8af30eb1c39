// Construction, print settings and positioning of the engine.
#include "korax/printer/engine/Engine.hpp"

#include <algorithm>
#include <stdexcept>

#include "korax/printer/engine/TickThread.hpp"

namespace Palvo::Printer {

Engine::Engine(Driver* device, TickThread* thread)
    : Driver(*device, *device), device_(device), thread_(thread), line_(*device, band_, feed_, Time()) {
    // The engine reads the time from the device's clock.
    Driver::SetClock(&device->Time().Get());
    link_.SetLinkState(device->UpdateStatus());
    device->ClosePort();  // the output opens it when it needs it
    // The engine's own identification and status start as copies of the device's.
    static_cast<PrinterID&>(*this) = static_cast<const PrinterID&>(*device);
    static_cast<Status&>(*this) = static_cast<const Status&>(*device);
    bool allocated;
    {
        // The band is allocated under bandMutex_, the lock the destructor holds while releasing
        // it.
        platform::LockGuard lock(bandMutex_);
        allocated = AllocateBand(static_cast<unsigned>(device->dotsPerLine));
    }
    // A device whose dotsPerLine gives no band makes construction throw std::invalid_argument
    // before defaults, fonts or activation are set.
    if (!allocated)
        throw std::invalid_argument("modelo de impressora sem largura de impressão");
    // Defaults come after allocation, because the default right edge is the band's width.
    ResetDefaults();
    fonts = {};
    // Each font slot's metrics are published in fonts, taken from the same engine fonts the bar
    // code text uses.
    for (int slot = 0; slot < Fonts::kSlots; ++slot) {
        const EngineFont& f = Fonts::Slot(slot);
        fonts[slot] = FontMetrics{f.name, f.width, f.height, f.ascent};
    }
    // Activation is the last step, after the band, defaults and fonts exist.
    Engine::Activate();
}

Engine::~Engine() {
    platform::LockGuard lock(bandMutex_);
    // Deactivation runs under the band lock and before the band is released.
    Engine::Deactivate();
    band_.Release();
}

void Engine::ResetDefaults() {
    glyphCountAtJustify_ = 0;
    NonVolatilData::statusBackMask = 0xFFFFFF;
    PrintSettings d;
    // The motion units start equal to the resolutions, so command values count in dots until
    // SetMotionUnits changes them.
    d.edgeRight = static_cast<int32_t>(band_.Width());
    d.motionUnitX = horizontalResolution;
    d.motionUnitY = verticalResolution;
    defaults = d;
    commandCount_ = 0;
    ResetLine();
    Initialize();
    EnableStatusBack();
}

void Engine::Initialize() { ResetPrintSettings(defaults); }

void Engine::ResetPrintSettings(const PrintSettings& settings) {
    ResetByteHandler();
    // Pending page data is printed under the old settings before the new ones apply.
    SelectStandardMode();
    SetPrintSettings(settings);
    Driver::Initialize();
    // The move to the left margin happens only when no glyph is pending on the line.
    if (glyphCount_ == 0) SetAbsolutePosition(marginLeft);
}

void Engine::SetPageMode(bool on) {
    pageMode = on ? 1 : 0;
    band_.SetHoldPage(on);
}

void Engine::SetPrintSettings(const PrintSettings& settings) {
    static_cast<PrintSettings&>(*this) = settings;
    // The output's page hold follows the settings' pageMode. The bar code part goes to
    // barcodeSettings, which the bar code setters change and GetPrintSettings copies back into
    // barcode.
    band_.SetHoldPage(pageMode != 0);
    barcodeSettings = settings.barcode;
    // result dropped: the models' defaults and settings saved from this engine hold pages
    // it has.
    (void)SetCodePage(settings.codePageNumber);
}

PrintSettings Engine::GetPrintSettings() {
    barcode = barcodeSettings;
    return *this;
}

// --- Settings -----------------------------------------------------------

void Engine::SetLineSpacing(unsigned n) {
    if (motionUnitY <= 0) return;
    // Example: n 30 at a motion unit of 180 and a resolution of 360 gives 60 dots. A motion unit
    // of 0 or less leaves the spacing as it is.
    lineSpacing = static_cast<int32_t>(uint64_t(n) * verticalResolution / motionUnitY);
}

void Engine::SetCharacterSpacing(int n) {
    if (motionUnitX <= 0) return;
    int64_t v = int64_t(n) * horizontalResolution / motionUnitX;
    // A result outside 0 to 47 dots keeps the old spacing.
    if (v >= 0 && v < 48) characterSpacing = static_cast<int32_t>(v);
}

void Engine::SetLeftMargin(int n) {
    if (motionUnitX <= 0 || n < 0) return;
    int64_t v = int64_t(n) * horizontalResolution / motionUnitX;
    // A margin at or past the band width is ignored; an accepted one also moves the write column
    // to it.
    if (v >= band_.Width()) return;
    SetWriteColumn(static_cast<uint32_t>(v));
    marginLeft = static_cast<int32_t>(v);
    leftMargin = marginLeft;
}

void Engine::SetPrintAreaWidth(int n) {
    if (motionUnitX <= 0 || n < 0) return;
    // The width is counted from the left margin, and the right edge is held to the band's width.
    int64_t v = int64_t(n) * horizontalResolution / motionUnitX + marginLeft;
    edgeRight = static_cast<int32_t>(std::min<int64_t>(v, band_.Width()));
}

void Engine::SetMotionUnits(unsigned x, unsigned y) {
    // Both units must lie in 1 to 1023, or neither changes.
    if (x >= 1 && x <= 1023 && y >= 1 && y <= 1023) {
        motionUnitX = static_cast<int32_t>(x);
        motionUnitY = static_cast<int32_t>(y);
    }
}

// The height is not used, and y feeds forward from the write position.
void Engine::SetPageArea(int x, int y, unsigned width, int /*height*/) {
    SetLeftMargin(x);
    SetRelativeVerticalPosition(y);
    SetPrintAreaWidth(static_cast<int>(width));
}

void Engine::SetJustification(int n) {
    textJustification = n;
    // The glyph count at this call is kept, and the same value becomes the bar code alignment.
    glyphCountAtJustify_ = glyphCount_;
    Driver::SetJustification(n);
    barcodeSettings.alignment = static_cast<uint8_t>(n);
}

void Engine::SetEmphasized(bool on) {
    style = on ? (style | TextStyle::kEmphasis) : (style & ~TextStyle::kEmphasis);
}
void Engine::SetUnderline(bool on) {
    style = on ? (style | TextStyle::kUnderline) : (style & ~TextStyle::kUnderline);
}
void Engine::SetReverse(bool on) {
    style = on ? (style | TextStyle::kReverse) : (style & ~TextStyle::kReverse);
}

void Engine::SelectFont(int n) {
    if (n >= 0 && n < Fonts::kSelectableSlots) {
        style = (style & ~TextStyle::kFontMask) | n;
    }
}

void Engine::SetCharacterSize(unsigned w, unsigned h) {
    // A value above 15 is ignored. The style fields hold w and h as given, which the bar code text
    // reads back as w + 1 and h + 1.
    if (w > 15 || h > 15) return;
    widthMultiplier = static_cast<int>(w);
    heightMultiplier = static_cast<int>(h);
    style = (style & ~0xFF00) | int32_t(w << TextStyle::kWidthShift) |
            int32_t(h << TextStyle::kHeightShift);
}

void Engine::SetTextStyle(int32_t s) {
    // The low three bits of a style name its font slot; a style naming a slot past
    // kSelectableSlots is ignored.
    if ((s & 7) < Fonts::kSelectableSlots) style = s;
}

void Engine::SetBarcodeTextStyle(int s) {
    if ((s & 7) < Fonts::kSelectableSlots) barcodeSettings.textStyle = s;
}

void Engine::SelectHRIFont(int n) {
    // HRI font numbers 0 to 5 are taken whatever kSelectableSlots is, and they replace only the
    // slot bits.
    if (n >= 0 && n <= 5) barcodeSettings.textStyle = (barcodeSettings.textStyle & ~7) | n;
}

void Engine::SelectUserCharacters() { printFlags |= PrintFlag::kUserCharacters; }
void Engine::CancelUserCharacters() { printFlags &= ~PrintFlag::kUserCharacters; }
void Engine::EnableAutoLineWrap() { printFlags |= PrintFlag::kAutoLineWrap; }
void Engine::DisableAutoLineWrap() { printFlags &= ~PrintFlag::kAutoLineWrap; }

void Engine::EnableStatusBack() { statusBackMaskInUse_ = NonVolatilData::statusBackMask; }
void Engine::DisableStatusBack() { statusBackMaskInUse_ = 0; }
void Engine::SetStatusBackMask(uint32_t m) {
    EndMacro();
    statusBackMaskInUse_ = m;
}

void Engine::SetUpsideDown(bool) {}

// --- Positioning -----------------------------------------------------------

void Engine::SetWriteColumn(uint32_t column) {
    uint32_t pos = WritePosition();
    // Only the column changes: the write row is kept and the column is taken modulo the band
    // width.
    band_.SetWritePosition(band_.RowStart(pos) + column % band_.Width());
}

void Engine::ReturnToLeftMargin() {
    SetWriteColumn(static_cast<uint32_t>(std::max(0, marginLeft)));
}

void Engine::SetAbsolutePosition(int n) {
    // In page mode a pending line is printed first, even when n is then rejected.
    if (pageMode && glyphCount_ > 0) PrintLine();
    if (motionUnitX <= 0 || n < 0) return;
    // Example: n 100 at a motion unit of 180 and a resolution of 360 gives column 200.
    SetWriteColumn(static_cast<uint32_t>(int64_t(n) * horizontalResolution / motionUnitX % band_.Width()));
}

void Engine::SetRelativePosition(int n) {
    if (motionUnitX <= 0) return;
    int64_t col = int64_t(WriteColumn()) + int64_t(n) * horizontalResolution / motionUnitX;
    col %= int64_t(band_.Width());
    // Example: at column 10 a move of -30 dots on a 576-dot band gives -20, which wraps to 556.
    if (col < 0) col += band_.Width();
    SetWriteColumn(static_cast<uint32_t>(col));
}

void Engine::SetRelativeVerticalPosition(int n) {
    if (motionUnitY <= 0 || n < 0) return;
    FeedDots(static_cast<unsigned>(int64_t(n) * verticalResolution / motionUnitY));
}

void Engine::SetAbsoluteVerticalPosition(int n) {
    if (!pageMode || motionUnitY <= 0 || n < 0) return;
    uint32_t column = WriteColumn();  // the column before the command
    if (glyphCount_ > 0) PrintLine();
    // The feed counts from the page start, and afterwards the column from before the command is
    // set back.
    band_.SetWritePosition(PageStart());
    FeedDots(static_cast<unsigned>(int64_t(n) * verticalResolution / motionUnitY));
    SetWriteColumn(column);
}

void Engine::SelectPageMode() {
    PrintPageData();
    // The page starts at the write row's start with an empty extent.
    uint32_t start = band_.RowStart(WritePosition());
    band_.SetPageStart(start);
    band_.SetPageEnd(start);
    SetPageMode(true);
}

void Engine::SelectStandardMode() {
    PrintPageData();
    SetPageMode(false);
}

void Engine::PrintPageData() {
    if (!pageMode) return;
    if (glyphCount_ > 0) PrintLine();
    // Leaving page mode continues after the furthest row the page reached, at the left margin, and
    // releases the hold so the output can send the page.
    band_.SetWritePosition(PageEnd());
    ReturnToLeftMargin();
    SetPageMode(false);
}

void Engine::CancelPageData() {
    EndMacro();
    if (!pageMode) return;
    ResetLine();
    // The page's rows are cleared and writing rewinds to the page start, so nothing of the page is
    // sent.
    ClearBandRows(PageStart(), PageEnd());
    band_.SetWritePosition(PageStart());
    SetPageMode(false);
}

void Engine::TrackPageEnd() {
    if (!pageMode) return;
    uint64_t ring = band_.Bits();
    uint32_t start = PageStart();
    // Both distances are measured from the page start round the ring, so a write that wrapped
    // still compares. Example: ring 1000, start 900, write 100 and end 950 give reached 200 and
    // end 50, so the end moves to 100.
    uint64_t reached = (WritePosition() + ring - start) % ring;
    uint64_t end = (PageEnd() + ring - start) % ring;
    if (reached > end) band_.SetPageEnd(WritePosition());
}

void Engine::FeedDots(unsigned n) {
    if (glyphCount_ > 0) PrintLine();
    ReturnToLeftMargin();
    while (n > 0) {
        // The feed goes in steps of at most 24 rows, each checked for room; the first step without
        // room ends the feed, and the remaining rows are not fed.
        unsigned step = std::min(n, 24u);
        if (!HasRoomFor(step, Misc::Descarte::AvancoSemEspaco)) break;
        band_.SetWritePosition(band_.Advance(WritePosition(), step));
        n -= step;
        TrackPageEnd();
    }
    TrackPageEnd();
    Rendered();
}

void Engine::Cut(int flags) {
    SelectStandardMode();
    FeedDots(static_cast<unsigned>(std::max(0, cutFeed1)));
    // A negative cutFeed1 feeds nothing. The cut is queued at the start of the row reached after
    // the feed, and the flag bit of value 8 chooses a partial cut.
    band_.Events().Push({(flags & 8) ? kPartialCut : kFullCut, band_.RowStart(WritePosition())});
    Rendered();
}

// --- Stored images -----------------------------------------------------------

// The image data is not taken from the argument: it follows in the stream.
void Engine::DefineNVImage(int n, unsigned width, unsigned height, const void*) {
    EndMacro();
    // Only image numbers 0 to 7 are accepted.
    if (n < 0 || n > 7) return Drop(Misc::Descarte::ImagemGuardadaRecusada);
    DefineNVImageFromStream(n, width, height);
}

void Engine::PrintNVImage(int n, int mode) {
    // An image number out of range, or one with no bytes stored, is a drop.
    if (n < 0 || n > 7 || nvImages_[n].byteCount == 0) return Drop(Misc::Descarte::ImagemGuardadaAusente);
    NVImage& img = nvImages_[n];
    PrintRasterImage(mode, img.width, img.height, img.data.data());
}

// --- Device operations ----------------------------------------------------
// Each runs under the device mutex with the port open, and a serial port is
// closed again after it when nothing is left to send. While a burst stays
// part-way (the printer takes nothing), none of them writes: a status reads
// as off line, an identification fails, the other commands are not sent.

void Engine::RecoverFromError() {
    DeviceUse use(line_);
    if (use.Ready()) device_->RecoverFromError();
}

// A pulse the printer does not take now (it stopped reading, the link is
// down) is not sent later: it is a drop.
void Engine::OpenDrawer(int pin, int onMs, int offMs) {
    DeviceUse use(line_);
    if (use.Ready())
        device_->OpenDrawer(pin, onMs, offMs);
    else
        Drop(Misc::Descarte::PulsoGavetaNaoEnviado);
}

void Engine::SelectPeripheral(int n) {
    DeviceUse use(line_);
    if (use.Ready()) device_->SelectPeripheral(n);
}

void Engine::EnablePanelButtons() {
    DeviceUse use(line_);
    if (use.Ready()) device_->EnablePanelButtons();
}

void Engine::DisablePanelButtons() {
    DeviceUse use(line_);
    if (use.Ready()) device_->DisablePanelButtons();
}

bool Engine::UpdateDeviceStatus(const DeviceUse& use) {
    bool ok = false;
    if (use.Ready())
        ok = device_->UpdateStatus();
    else
        static_cast<Status&>(*device_) = Status{StatusFlag::kOffline, 0};
    link_.SetLinkState(ok);
    return ok;
}

bool Engine::PollStatus() {
    DeviceUse use(line_);
    return UpdateDeviceStatus(use);
}

// Whether the printer answered: a status no printer gave is no status. A
// read that fails leaves the device's off-line status, which is copied.
bool Engine::ReadStatus(Status& out) {
    DeviceUse use(line_);
    const bool answered = UpdateDeviceStatus(use);
    out = static_cast<const Status&>(*device_);
    return answered;
}

// No device access: the last status and whether the printer answered.
bool Engine::GetStatus(Status& out) {
    {
        OutputLine::LockDevice lock(line_);
        out = static_cast<const Status&>(*device_);
    }
    // The engine's own status copy is refreshed from the device's copy read under the device lock.
    static_cast<Status&>(*this) = out;
    return link_.LinkState();
}

bool Engine::Identify() {
    DeviceUse use(line_);
    bool ok = use.Ready() && device_->Identify();
    // The identification is copied from the device whether or not it answered.
    static_cast<PrinterID&>(*this) = static_cast<const PrinterID&>(*device_);
    return ok;
}

bool Engine::QueryPrinterID(PrinterID& out) {
    DeviceUse use(line_);
    return use.Ready() && device_->QueryPrinterID(out);
}

bool Engine::OpenPort(int portNumber) {
    OutputLine::LockDevice lock(line_);
    return device_->OpenPort(portNumber);
}

void Engine::ClosePort() {
    OutputLine::LockDevice lock(line_);
    device_->ClosePort();
}

bool Engine::ConfigurePort(int a, int b, int c) {
    // result dropped: a drain that stalls leaves the rows in the ring for the port that follows
    (void)WaitUntilDrained(0);
    return device_->ConfigurePort(a, b, c);
}

bool Engine::SelectPort(UART::Base* port) {
    // result dropped: a drain that stalls leaves the rows in the ring for the port that follows
    (void)WaitUntilDrained(0);
    OutputLine::LockDevice lock(line_);
    return device_->SelectPort(port);
}

void Engine::RestorePort() {
    // result dropped: a drain that stalls leaves the rows in the ring for the port that follows
    (void)WaitUntilDrained(0);
    OutputLine::LockDevice lock(line_);
    device_->RestorePort();
}

void Engine::ClearPrinterID() {
    device_->ClearPrinterID();
    static_cast<PrinterID&>(*this) = static_cast<const PrinterID&>(*device_);
}

void Engine::ResumePort() {
    OutputLine::LockDevice lock(line_);
    device_->ResumePort();
}
int Engine::GetPortNumber() const { return device_->GetPortNumber(); }
std::string Engine::GetPortDescription() const { return device_->GetPortDescription(); }
const char* Engine::GetModelName() const { return device_->GetModelName(); }
int Engine::GetDevicePortType() const { return device_->GetPortType(); }

void Engine::LockForFork() {
    // The fork locks are taken in the order output line, activity mutex, event queue, and released
    // in the reverse order.
    line_.LockForFork();
    activityMutex_.lock();
    band_.Events().LockForFork();
}

void Engine::UnlockAfterFork() {
    band_.Events().UnlockAfterFork();
    activityMutex_.unlock();
    line_.UnlockAfterFork();
}

void Engine::Activate() {
    if (thread_) thread_->Activate(this);
}

void Engine::Deactivate() {
    if (thread_) thread_->Deactivate(this);
}

}  // namespace Palvo::Printer
