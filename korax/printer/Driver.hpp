#pragma once
// Palvo::Printer::Driver: the abstract printer device. Everything that
// prints, asks for status or identifies a printer goes through its virtual
// operations, whose order is fixed: the 64 of the command set (Resources),
// then the 71 below, destructor first.
//
// The device layer reports failures as results (false, an empty text, the
// off-line status), never as exceptions.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "korax/base/Descarte.hpp"
#include "korax/printer/BarCodePrintSettings.hpp"
#include "korax/printer/Clock.hpp"
#include "korax/printer/PrinterID.hpp"
#include "korax/printer/Properties.hpp"
#include "korax/printer/QRCodeSettings.hpp"
#include "korax/printer/Resources.hpp"
#include "korax/printer/ModelFigures.hpp"
#include "korax/printer/Status.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "platform/file/Folder.hpp"

class Bitmap;

namespace Palvo::Printer {

class InOrderAnswers;

struct Pdf417Request;

// Output modes (Driver::GetOutputMode).
inline constexpr int kOutputToPrinter = 0;
inline constexpr int kOutputCapturing = 1;

// Options of Driver::ImageToRaster (bits).
namespace RasterOption {
inline constexpr int kThresholdOnlyBlackAndWhite = 0x01;  // with kThreshold
inline constexpr int kScaleToPrintableWidth = 0x02;
inline constexpr int kThreshold = 0x04;   // at 128 instead of dithering
inline constexpr int kInvert = 0x08;      // every byte, padding included
inline constexpr int kColumnOrder = 0x10; // bits run down each column
}  // namespace RasterOption

class Driver : public PrinterID,
               public Resources,
               public ModelFigures,
               public Properties,
               public Status {
public:
    // Both records are copied; the status starts as {0, 0}.
    Driver(const ModelFigures& figures, const Properties& properties);
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // --- Command set with a base behaviour -------------------------------
    void Initialize() override;  // justification, left margin, sizes -> 0
    void PrintBarcode(int system, const char* data, int length) override;
    void SetJustification(int justification) override;
    [[nodiscard]] bool SetCodePage(int page) override;
    void SelectHRIFont(int font) override;
    void SetHRIPosition(int position) override;
    void SetBarcodeHeight(unsigned dots) override;  // kept when 4..1023
    void SetBarcodeWidth(unsigned module) override; // kept when 1..6
    void SetPagePosition(int x, int y) override;
    void MovePagePosition(int dx, int dy) override;
    [[nodiscard]] bool SelectPaper(int kind) override;
    [[nodiscard]] bool SelectRollPaper() override;
    [[nodiscard]] bool SelectSlipPaper() override;
    void FormFeed() override;
    void LeaveSlipMode() override;
    void PrintQRCode(const QRCodeSettings& settings) override;
    void SetQRModel(int model) override;             // kept when 0 or 1
    void SetQRModuleSize(unsigned size) override;     // kept when below 16
    void SetQRErrorLevel(unsigned level) override;    // kept when at most 3
    void PrintStoredQRCode() override;                // software QR raster
    void StoreQRData(const std::string& data) override;

    // --- Operations the driver adds, in their fixed order ---------------
    virtual ~Driver();
    virtual void BeginCapture();
    virtual void EndCapture();
    [[nodiscard]] virtual bool FlushCapture();
    virtual void ClearCapture();
    virtual void SetCapture(const std::string& bytes);
    [[nodiscard]] virtual std::string GetCapture() const;
    virtual void BeginRasterOutput();
    virtual void EndRasterOutput();
    [[nodiscard]] virtual bool OpenPort(int portNumber);
    [[nodiscard]] virtual bool OpenPortByName(const char* name);
    virtual void ClosePort();
    virtual void Activate();
    virtual void ResumePort();
    virtual void Deactivate();
    [[nodiscard]] virtual bool PollStatus();
    // vsnprintf semantics into 4095 bytes (at most 4094 characters), then
    // PrintText; longer results are cut.
    virtual void PrintFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void StoreNVImage(int n, const RasterImage& image);
    virtual void StoreNVBitmap(int n, const Bitmap& image, int options, int brightness);
    virtual void PrintHorizontalLine(unsigned fromDot, unsigned toDot, unsigned thickness);
    [[nodiscard]] virtual int GetCharacterWidth() const;
    [[nodiscard]] virtual int GetCharacterHeight() const;
    [[nodiscard]] virtual int GetResolution() const;
    [[nodiscard]] virtual int GetFontHeight() const;
    [[nodiscard]] virtual FontMetrics GetFontMetrics(int font) const;
    [[nodiscard]] virtual int GetFontWidth() const;
    [[nodiscard]] virtual int GetOutputMode() const;
    [[nodiscard]] virtual int GetPrintableWidth() const;
    [[nodiscard]] virtual bool Identify();
    [[nodiscard]] virtual bool QueryPrinterID(PrinterID& out) = 0;
    [[nodiscard]] virtual bool GetStatus(Status& out);
    virtual void FeedLines(unsigned n);
    // align: -1 the current justification, 0 left, 1 centre, 2 right.
    virtual void PrintRasterAligned(int mode, unsigned width, unsigned height, const void* rows,
                                    int align);
    virtual void PrintRaster(int mode, const RasterImage& image, int align);
    virtual void PrintBitmap(const Bitmap& image, int options, int align, int brightness);
    virtual void PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                                     const std::uint8_t* columns);
    virtual void DoubleWidth();
    virtual void HalveWidth();
    virtual void DoubleHeight();
    virtual void HalveHeight();
    [[nodiscard]] virtual bool SetPaperWidth(int dots);
    [[nodiscard]] virtual bool BeginBitmapFile(const char* path);
    [[nodiscard]] virtual bool BeginBitmapStream(std::ostream& stream);
    virtual void EndBitmapFile();
    [[nodiscard]] virtual bool ConfigurePort(int a, int b, int c);
    [[nodiscard]] virtual bool SelectPort(UART::Base* port);
    virtual void RestorePort();
    virtual void ClearPrinterID();
    virtual void SelectExternalPort(UART::Base* port);
    virtual void ResetPort();
    [[nodiscard]] virtual bool SendCapture();
    [[nodiscard]] virtual bool WriteRawString(const std::string& bytes);
    [[nodiscard]] virtual bool WriteRaw(const void* data, int length);
    [[nodiscard]] virtual bool WriteRawStream(const std::ostringstream& stream);
    [[nodiscard]] virtual bool WriteDirect(const void* data, int length);
    virtual void SetBarcodeAlignment(int alignment);
    virtual void SetBarcodeTextStyle(int style);
    virtual void SetBarcodeWideRatio(int ratio);
    virtual void PrintBarcodeWithSettings(const BarcodeRequest& request);
    virtual void PrintBarcodeString(int system, const std::string& data);
    // What PrintBarcode would do with the symbol, nothing printed: the base
    // asks its raster printer over its own settings; a driver whose symbols
    // another device draws asks that device.
    [[nodiscard]] virtual BarCodeCheck CheckBarcode(int system, const char* data, int length);
    virtual Driver& PrintTextStream(const std::ostringstream& stream);
    virtual Driver& PrintText(const std::string& text);
    // Appends to "data.bin" in the dump folder; never through a link.
    virtual void AppendToDumpFile(const std::string& bytes);
    [[nodiscard]] virtual bool Write(const void* data, int length);
    [[nodiscard]] virtual bool WriteString(const std::string& text);
    [[nodiscard]] virtual bool ReadStatus(Status& out) = 0;
    [[nodiscard]] virtual bool UpdateStatus();
    [[nodiscard]] virtual int GetPortNumber() const;
    [[nodiscard]] virtual std::string GetPortDescription() const;
    [[nodiscard]] virtual const char* GetModelName() const = 0;
    [[nodiscard]] virtual int GetPortType() const;

    // --- Helpers (not virtual) -----------------------------------------
    // The printable raster of a bitmap (options: RasterOption bits;
    // brightness limited to 15..256, 128 leaves the grey levels).
    [[nodiscard]] RasterImage ImageToRaster(Bitmap image, int options, int brightness) const;
    // Feeds row height x scale dots, prints the symbol, feeds again; false
    // when the symbol cannot be encoded.
    [[nodiscard]] bool PrintPdf417(const Pdf417Request& request);
    // The alignment work of PrintRasterAligned, align already resolved.
    void PrintRasterWithAlignment(int mode, unsigned width, unsigned height, const void* rows,
                                  int align);
    // The request this printer answers only once it has printed what came
    // before it, and the answer it gives (the name from its identification,
    // else its model's); false for a model without one.
    [[nodiscard]] bool InOrderQuery(std::string& request, std::string& answer, bool& nulMayFollow) const;
    // While the output line owes answers of that request, the replies read
    // on the port go through it (null: none owed, the port as it is).
    InOrderAnswers* inOrderAnswers = nullptr;

    // The folder of the dump file: the current folder unless given (the
    // library gives each printer its session's folder).
    void SetDumpFolder(platform::file::Folder folder) { dumpFolder_ = std::move(folder); }

    // The driver's own state, read by the layouts and the frame.
    [[nodiscard]] int GetCodePage() const { return codePage; }
    [[nodiscard]] int GetCurrentFont() const { return currentFont; }
    [[nodiscard]] int GetLeftMargin() const { return leftMargin; }
    [[nodiscard]] int GetJustification() const { return justification; }
    [[nodiscard]] int GetPaperKind() const { return paperKind; }
    [[nodiscard]] int GetWidthMultiplier() const { return widthMultiplier; }
    [[nodiscard]] int GetHeightMultiplier() const { return heightMultiplier; }
    [[nodiscard]] const QRCodeSettings& GetQRCodeSettings() const { return qrSettings; }
    [[nodiscard]] int GetQRFeed() const { return qrFeed; }
    [[nodiscard]] const BarCodePrintSettings& GetBarCodePrintSettings() const { return barcodeSettings; }

    // The clock of this driver's time-outs and pauses, which its ports
    // share (Clock.hpp); the system clock until one is set (null puts it
    // back), which must outlive the driver's use of it.
    void SetClock(Clock* clock) { clock_.Set(clock); }
    [[nodiscard]] const EngineClock& Time() const { return clock_; }

    // --- What the printer leaves off the paper ---------------------------
    // Every operation that skips, cuts or refuses content records it here,
    // and only here: in the list the library gives the printer for the call
    // (null: the printer's own list again), or, for a part of a printer
    // object (the engine of a virtual printer, the model driver inside the
    // engine), in the list of the whole object.
    void SetDropLog(Misc::RegistroDescartes* log) { dropLog_ = log != nullptr ? log : &ownDrops_; }
    void ShareDropsOf(Driver& whole) { dropOwner_ = &whole; }
    [[nodiscard]] Misc::RegistroDescartes& Drops() const { return dropOwner_ != nullptr ? dropOwner_->Drops() : *dropLog_; }
    void Drop(Misc::Descarte place, std::string_view detail = {}) const { Drops().Registrar(place, detail); }

protected:
    // The write callback: a member bound to this driver, dispatched
    // virtually, so the subclass's WriteRaw receives the bytes.
    using WriteTarget = bool (Driver::*)(const void* data, int length);

    int codePage = 0;          // the library's code-page number
    int currentFont = 4;
    int leftMargin = 0;        // dots
    int justification = 0;     // 0 left, 1 centre, 2 right
    int paperKind = 0;
    int widthMultiplier = 0;   // 0-based
    int heightMultiplier = 0;  // 0-based
    WriteTarget writeTarget = &Driver::WriteRaw;
    std::string captureBuffer;
    QRCodeSettings qrSettings;
    int qrFeed = 8;            // dots fed before and after a software QR code
    int outputMode = kOutputToPrinter;
    BarCodePrintSettings barcodeSettings;  // all zero; the engine sets its own
    // GS I n that the model answers in order (InOrderQuery); 0: none. The
    // answer is the model name after the header byte (-1: none), and a NUL
    // may end it.
    int inOrderQueryCode = 0;
    int inOrderHeader = -1;
    bool inOrderNul = false;

private:
    // The capture target: appends to the capture buffer, reports success.
    [[nodiscard]] bool CaptureWrite(const void* data, int length);

    EngineClock clock_;
    platform::file::Folder dumpFolder_;

    mutable Misc::RegistroDescartes ownDrops_;
    Misc::RegistroDescartes* dropLog_ = &ownDrops_;
    Driver* dropOwner_ = nullptr;
};

}  // namespace Palvo::Printer
