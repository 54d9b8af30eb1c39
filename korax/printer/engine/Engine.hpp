#pragma once
// Palvo::Printer::Engine: the software Esc/POS printer. The bytes a printer
// object writes are interpreted here, text, images and bar codes are drawn
// into a one-bit band ring, and the raster thread sends the finished rows to
// the real printer (the device driver held by the engine).
//
// The band ring (BandRing.hpp) holds the rendered rows and their positions;
// the renderer writes into it on the caller's thread and the output line
// sends its finished rows.
//
// Lock order (declared on the mutexes, ACQUIRED_BEFORE / ACQUIRED_AFTER):
// the library context's API mutex and its raster-thread creation mutex,
// then the band mutex, then the TickThread mutex, then the device mutex (the
// output line's), then the activity mutex, then the event-queue mutex
// (IsIdle takes the event queue's inside the activity mutex).
//
// The output line (OutputLine.hpp) sends the finished rows to the device in
// bursts and serialises the device operations with them; the engine feeds it
// from the band and forwards the caller's device operations through it.

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/thread/ThreadSafety.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/engine/BandRing.hpp"
#include "korax/printer/Clock.hpp"
#include "korax/printer/ClockCondition.hpp"
#include "korax/printer/engine/EventQueue.hpp"
#include "korax/printer/engine/LinkMonitor.hpp"
#include "korax/printer/engine/OutputLine.hpp"
#include "korax/printer/engine/PrintSettings.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/fonts/EngineFont.hpp"
#include "platform/file/FileStream.hpp"

namespace PALVO_KORAX {
class ContextoBiblioteca;
}

namespace Palvo::Printer {

// A stored image (FS q): rows of width / 8 bytes, most significant bit =
// leftmost dot, 1 = black. Defined when byteCount is not zero.
struct NVImage {
    uint32_t width = 0;   // multiple of 8
    uint32_t height = 0;  // multiple of 8
    std::vector<uint8_t> data;
    uint32_t byteCount = 0;
    uint32_t received = 0;
};

// What Engine::DrawGlyph draws: rows of (width + 7) / 8 bytes, least
// significant bit = leftmost dot.
struct GlyphImage {
    uint32_t width = 0;
    uint32_t rows = 0;
    uint8_t multipliers = 0;  // bits 0-3 width - 1, bits 4-7 height - 1
    const uint8_t* data = nullptr;
    uint32_t position = 0;    // band position of the top-left corner
};

// One glyph of the pending line.
struct PendingGlyph {
    int32_t style = 0;
    int32_t advance = 0;        // glyph width x width multiplier
    int32_t cellHeight = 0;     // font height x height multiplier
    int32_t ascent = 0;         // font ascent x height multiplier
    uint32_t position = 0;      // band position of the cell's top-left corner
    const GlyphEntry* glyph = nullptr;
    const EngineFont* font = nullptr;
    int32_t spacing = 0;        // (character spacing + extra) x width multiplier
};

class Engine : public Driver, public NonVolatilData, public PrintSettings {
public:
    static constexpr int kMaxPendingGlyphs = 120;
    static constexpr int kBandInches = 40;
    // While the printer takes nothing, a print longer than the ring is taken
    // into a ring twice as long, up to this many times the 40 inches.
    static constexpr int kBandGrowth = 16;
    // How long the printer must have taken nothing before the ring grows.
    static constexpr int64_t kGrowAfterMs = 1000;
    static constexpr int kNotReadyMask = OutputLine::kNotReadyMask;
    // A port without output for longer than this is closed.
    static constexpr int64_t kIdleCloseMs = 5000;
    // What a drain waits for: every rendered row and cut written to the
    // device's port, or also taken by the device (acknowledged, sent down
    // the line), so that the port or the output may change under it.
    enum class Drain { kWritten, kAcknowledged };

    // device: the model driver (borrowed: the TEngine's own model part).
    // thread: the raster thread, or null: the engine then runs its output
    // on the caller's thread whenever it waits for room or for the drain.
    Engine(Driver* device, TickThread* thread);
    ~Engine() override;

    // --- Command set ---------------------------------------------------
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
    [[nodiscard]] BarCodeCheck CheckBarcode(int system, const char* data, int length) override;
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
    void SelectStandardMode() override;
    void SetAbsolutePosition(int dots) override;
    void SetAbsoluteVerticalPosition(int dots) override;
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

    // --- Across a fork of the process ------------------------------------
    // Every lock of the engine held while the process forks, so that the
    // child finds none held by a thread it does not have: the band mutex
    // before the raster thread's (LockBandForFork), the device, activity
    // and event-queue mutexes after it (LockForFork), as the lock order
    // has them; let go of in the reverse order in the parent and the child.
    void LockBandForFork() ACQUIRE(bandMutex_) { bandMutex_.lock(); }
    void UnlockBandAfterFork() RELEASE(bandMutex_) { bandMutex_.unlock(); }
    void LockForFork() ACQUIRE(line_.mutex_, activityMutex_, band_.Events().mutex_);
    void UnlockAfterFork() RELEASE(line_.mutex_, activityMutex_, band_.Events().mutex_);

    // --- Driver operations answered by the engine ----------------------
    void Activate() override;
    void Deactivate() override;
    [[nodiscard]] bool PollStatus() override;
    [[nodiscard]] bool Identify() override;
    [[nodiscard]] bool QueryPrinterID(PrinterID& out) override;
    [[nodiscard]] bool GetStatus(Status& out) override;
    [[nodiscard]] bool ReadStatus(Status& out) override;
    [[nodiscard]] bool OpenPort(int portNumber) override;
    void ClosePort() override;
    [[nodiscard]] bool ConfigurePort(int a, int b, int c) override;
    [[nodiscard]] bool SelectPort(UART::Base* port) override;
    void RestorePort() override;
    void ClearPrinterID() override;
    void ResumePort() override;
    [[nodiscard]] int GetPortNumber() const override;
    [[nodiscard]] std::string GetPortDescription() const override;
    [[nodiscard]] const char* GetModelName() const override;
    void PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                             const std::uint8_t* columns) override;
    [[nodiscard]] bool SetPaperWidth(int dots) override;
    [[nodiscard]] bool BeginBitmapFile(const char* path) override;
    [[nodiscard]] bool BeginBitmapStream(std::ostream& stream) override;
    void EndBitmapFile() override;
    Driver& PrintText(const std::string& text) override;
    void SetBarcodeTextStyle(int style) override;
    [[nodiscard]] int GetOutputMode() const override;  // 2 while writing a bitmap

    // --- The engine's own operations, in their fixed order --------------
    virtual void SetStatusBackMask(uint32_t mask);
    virtual void ResetPrintSettings(const PrintSettings& settings);
    virtual void PrintLine();
    virtual void PrintBarcodeText(int system, const std::string& text);
    virtual void SetTextStyle(int32_t style);
    virtual void Interpret(const uint8_t* data, unsigned length);
    virtual void DrawGlyph(const GlyphImage& glyph);
    [[nodiscard]] virtual bool LayoutLine();
    virtual void ResetLine();
    virtual void Tick();
    [[nodiscard]] virtual PrintSettings GetPrintSettings();
    virtual void SetPrintSettings(const PrintSettings& settings);
    [[nodiscard]] virtual int GetDevicePortType() const;
    virtual void BeginImage(int mode, unsigned width, unsigned height);

    // --- Helpers used by the bar-code printer, the output and tests -----
    void PutCharacter(int c);
    // Moves the write position to a dot column of its row (never converted
    // by the motion units; taken modulo the band width).
    void SetWriteColumn(uint32_t column);
    // The Code 128 escapes of GS k 73 data ({A, {B, {C, {S, {1..{4, {{)
    // turned into symbol values; other systems' data is returned as it is.
    [[nodiscard]] static std::string ParseCode128Escapes(int system, const std::string& text);
    // Room for so many rows past the write row, waiting while the printer
    // takes rows; false when none will come (a row taller than the ring, a
    // full page, the thread stopped), after recording `lost`, which names
    // what the caller then leaves out.
    [[nodiscard]] bool HasRoomFor(unsigned rows, Misc::Descarte lost);
    void ClearBandRows(uint32_t from, uint32_t to) { band_.ClearRows(from, to); }
    void InvertSpan(uint32_t position, uint32_t length, uint32_t rows);
    [[nodiscard]] bool IsIdle() const { return band_.IsIdle(); }
    // The band's invariants (BandRing::Fault), and the burst's end and the
    // written end among its finished rows (not past the write row; in page
    // mode, the page start). Null when they hold, else what does not. For
    // tests and the fuzz target: the caller renders nothing meanwhile.
    [[nodiscard]] const char* BandFault();
    // Waits (5 ms at a time, woken as soon as the output catches up) until
    // every finished row and every cut has gone out as `what` says; 0 = no
    // limit. Prints a page in progress first.
    [[nodiscard]] bool WaitUntilDrained(int64_t timeoutMs, Drain what = Drain::kAcknowledged);
    // Every finished row and cut written to the port (the device may still
    // have to acknowledge the last burst).
    [[nodiscard]] bool IsWritten() const;
    // Waits while the device takes what is held, however long that is: ends
    // once everything has gone out, or once the device has taken nothing for
    // idleMs (counted from the call at the earliest), or when the raster
    // thread no longer serves this engine. The rows still held then.
    [[nodiscard]] uint32_t DrainWhileTaking(int64_t idleMs);
    void SetTickThread(TickThread* thread) { thread_ = thread; }
    // How long a device operation waits, while a burst is part-way, for the
    // device to take more of it (the model's status time-out).
    void SetDeviceWait(int64_t ms) { line_.SetDeviceWait(ms); }
    // The clock of every time rule of the engine and of its device and
    // ports (null: the system clock); the engine starts on its device's.
    void SetClock(Clock* clock) {
        Driver::SetClock(clock);
        device_->SetClock(clock);
    }
    [[nodiscard]] int64_t Now() const { return Time().Now(); }
    [[nodiscard]] LinkMonitor& Link() { return link_; }

    [[nodiscard]] uint32_t BandWidth() const { return band_.Width(); }
    [[nodiscard]] uint32_t RingRows() const { return band_.Rows(); }
    [[nodiscard]] uint32_t WritePosition() const { return band_.WritePosition(); }
    [[nodiscard]] uint32_t ReadPosition() const { return band_.ReadPosition(); }
    [[nodiscard]] uint32_t PageStart() const { return band_.PageStart(); }
    [[nodiscard]] uint32_t PageEnd() const { return band_.PageEnd(); }
    [[nodiscard]] uint32_t WriteColumn() const { return WritePosition() % band_.Width(); }
    [[nodiscard]] uint32_t WriteRow() const { return band_.WriteRow(); }
    [[nodiscard]] bool Dot(uint32_t row, uint32_t column) const { return band_.Dot(row, column); }  // for tests
    [[nodiscard]] const uint8_t* BandRow(uint32_t row) const { return band_.Row(row); }
    [[nodiscard]] int PendingGlyphCount() const { return glyphCount_; }
    [[nodiscard]] const EventQueue& Events() const { return band_.Events(); }
    [[nodiscard]] const NVImage& StoredImage(int n) const { return nvImages_[n & 7]; }
    [[nodiscard]] const std::string& MacroText() const { return macro_; }
    [[nodiscard]] bool RecordingMacro() const { return recording_; }
    [[nodiscard]] const CodePageGlyphMap* SelectedMap() const { return glyphMap_; }
    [[nodiscard]] Driver* Device() const { return device_; }

protected:
    friend class LinkMonitor;
    using DeviceUse = OutputLine::DeviceUse;
    [[nodiscard]] OutputLine& Line() { return line_; }

    // The device's status read in a device use (off line when it is not
    // ready), and the link state it gives; whether the printer answered.
    [[nodiscard]] bool UpdateDeviceStatus(const DeviceUse& use);

private:
    using ByteHandler = void (Engine::*)(uint8_t);
    enum class Output { kPrinter, kBitmap };

    // Construction and the band.
    void ResetDefaults();
    [[nodiscard]] bool AllocateBand(unsigned width) REQUIRES(bandMutex_);
    void ReturnToLeftMargin();
    void TrackPageEnd();
    // Page mode, also told to the raster thread (which reads no settings).
    void SetPageMode(bool on);
    void WaitBriefly();
    // Doubles the ring while the printer takes nothing (HasRoomFor); false
    // at the limit of kBandGrowth or without memory.
    [[nodiscard]] bool GrowBand() EXCLUDES(bandMutex_);

    // The interpreter (byte handlers and collectors).
    void ResetByteHandler() { handler_ = &Engine::OnText; }
    void OnText(uint8_t b) { PutCharacter(b); }
    void MatchCommand(uint8_t b);
    void RunCommand(int row, const uint8_t* p);
    void CollectData(uint64_t n, ByteHandler handler);
    void RecordMacroByte(uint8_t b);
    void SkipData(uint64_t n);
    void OnSkipData(uint8_t b);
    void OnBarcodeData(uint8_t b);
    void BeginQRCommand(unsigned length);
    void OnQRCommand(uint8_t b);
    void BeginUserCharacters(int c1, int c2, int y);
    void OnUserCharacterData(uint8_t b);
    void OnNVImageData(uint8_t b);
    void OnImageData(uint8_t b);
    void DrawImageGroup();
    void RecordInkPastEdge(const GlyphImage& g, uint32_t widthMultiplier);
    // Starts an image from the stream; false when it is refused.
    [[nodiscard]] bool StartImage(int mode, unsigned width, unsigned height);
    void ExecuteCommandRow(int row, const uint8_t* params);
    void DefineNVImageFromStream(int n, uint64_t width, uint64_t height);

    // The output.
    void OutputRows(uint32_t rows);
    void OutputToPrinter(uint32_t rows);
    void OutputToBitmap(uint32_t rows);
    Driver* device_;
    TickThread* thread_;

    // Bitmap output.
    std::unique_ptr<platform::file::FileStream> file_;
    std::ostream* stream_ = nullptr;
    Output output_ = Output::kPrinter;
    uint32_t bitmapRows_ = 0;

    // The library context names the band mutex to declare the lock order.
    friend class PALVO_KORAX::ContextoBiblioteca;

    // Held while the ring is replaced (its growth, a new width, the end), so
    // that no two callers replace it at once; the ring's positions need no
    // lock (see BandRing). It takes the raster thread's mutex (Deactivate)
    // and the device mutex inside it.
    platform::Mutex bandMutex_ ACQUIRED_BEFORE(TickThread::mutex_);

    // Wakes the raster thread's idle pause when rows or a cut are rendered,
    // and the callers waiting for the drain when the output has caught up,
    // so neither waits out its whole pause. Taken inside the device mutex
    // (the output line's feed); nothing is locked inside it but the event
    // queue's own mutex (through IsIdle).
    platform::Mutex activityMutex_ ACQUIRED_AFTER(OutputLine::mutex_) ACQUIRED_BEFORE(EventQueue::mutex_);
    ClockCondition activity_;
    uint64_t rendered_ GUARDED_BY(activityMutex_) = 0;  // rows or cuts rendered so far
    void Rendered() EXCLUDES(activityMutex_);
    void WaitForRendering(int milliseconds) EXCLUDES(activityMutex_);
    void WaitForDrain(int milliseconds, Drain what) EXCLUDES(activityMutex_);

    // ESC & collector.
    int userReceived_ = 0;
    int userBytesPerChar_ = 0;
    int userCode_ = 0;
    int userLastCode_ = 0;
    uint8_t userBuffer_[48] = {};

    ByteHandler handler_ = &Engine::OnText;
    bool recording_ = false;
    bool replaying_ = false;
    uint64_t macroDataLeft_ = 0;
    std::string macro_;

    // The pending line.
    PendingGlyph pending_[kMaxPendingGlyphs];
    bool lineFull_ = false;
    int32_t rightEnd_ = 0;
    int32_t leftStart_ = 0;
    int32_t tallestHeight_ = 0;
    int32_t tallestAscent_ = 0;
    int glyphCount_ = 0;
    int glyphCountAtJustify_ = 0;
    // The renderer's: when its present wait for room in the ring began (the
    // first since the device last took bytes).
    int64_t roomWaitSince_ = INT64_MIN;

    BandRing band_;
    uint32_t statusBackMaskInUse_ = 0;

    // Image receiver (GS v, ESC *).
    struct ImageReceiver {
        uint32_t width = 0;
        uint32_t height = 0;
        uint8_t multipliers = 0;
        bool bitImage = false;
        uint32_t startColumn = 0;
        // The first source column whose dots fall past the paper's right
        // edge (the width: none), and whether the image lost ink there.
        uint32_t firstColumnPastEdge = 0;
        bool inkPastEdge = false;
        uint64_t byteCount = 0;
        uint64_t received = 0;
        uint32_t groupBytes = 0;
        std::vector<uint8_t> group;  // sized from the group's byte count
    } image_;
    uint64_t skipLeft_ = 0;

    // Command buffer and the GS k, GS ( k collectors.
    uint8_t commandCount_ = 0;
    uint8_t command_[11] = {};
    int barcodeSystem_ = 0;
    unsigned barcodeReceived_ = 0;
    std::string barcodeData_;
    unsigned barcodeLength_ = 0;
    std::string qrBlock_;
    unsigned qrLength_ = 0;

    NVImage nvImages_[8];
    NVImage* nvFilling_ = nullptr;

    const CodePageGlyphMap* glyphMap_ = nullptr;
    LinkMonitor link_{*this};

    // The line's view of the engine.
    class LineFeed final : public OutputLine::Feed {
    public:
        explicit LineFeed(Engine& engine) : engine_(engine) {}
        [[nodiscard]] bool OnCallerThread() const override { return engine_.thread_ == nullptr; }
        void CaughtUp(int64_t nowMs) override;
        void Written() override;

    private:
        Engine& engine_;
    } feed_{*this};
    OutputLine line_;
};

// An engine whose device is its own printer-model part M.
template <class M>
class TEngine : public M, public Engine {
public:
    // The engine joins the thread only once the whole object is built, and
    // leaves it before any part is taken down, so that the raster thread
    // never ticks a half-built or half-destroyed engine.
    template <class... Args>
    explicit TEngine(TickThread* thread, Args&&... modelArgs)
        : M(std::forward<Args>(modelArgs)...), Engine(static_cast<M*>(this), nullptr) {
        // What the model driver cannot send (a drawer pulse) counts as the
        // engine's drop.
        static_cast<M&>(*this).ShareDropsOf(static_cast<Engine&>(*this));
        if constexpr (requires(const M& m) { m.StatusTimeout(); }) SetDeviceWait(M::StatusTimeout());
        SetTickThread(thread);
        Engine::Activate();
    }
    ~TEngine() override { Engine::Deactivate(); }
};

}  // namespace Palvo::Printer
