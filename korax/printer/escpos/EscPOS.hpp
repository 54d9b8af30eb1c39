#pragma once
// EscPOSPrinter::EscPOS: the Driver of a real Esc/POS receipt printer. Each
// command-set operation becomes one Esc/POS command written in one call to
// the driver's current port; status and identification are asked with
// Transact, a request followed by a reply read in slices.
//
// The printer models derive from it and set the time-outs and the own port;
// the virtual printer derives from it too and feeds the bytes to the
// software printer instead of a port.

#include <cstdint>
#include <memory>
#include <string>

#include "korax/printer/Driver.hpp"
#include "korax/printer/ports/UartBase.hpp"

class Bitmap;

namespace EscPOSPrinter {

using Palvo::Printer::PrinterID;
using Palvo::Printer::Status;

// The real-time status of the four DLE EOT replies (printer, off-line,
// error and paper-sensor status).
[[nodiscard]] Status DecodeRealTimeStatus(const std::uint8_t reply[4]);

// ESC t value of a library code-page number; -1 when the page has none.
[[nodiscard]] int EscPosCodePage(int libraryPage);

class EscPOS : public Palvo::Printer::Driver {
public:
    using Driver::Driver;
    // The own port is closed before it is deleted.
    ~EscPOS() override;

    // --- Command set --------------------------------------------------------
    void RecoverFromError() override;
    void CancelPageData() override;
    void CancelUserCharacters() override;
    void Cut(int flags) override;
    void DefineNVImage(int n, unsigned width, unsigned height, const void* data) override;
    void DefineUserCharacter(int code, int width, int bytesPerColumn, const void* data) override;
    void DisableStatusBack() override;
    void DisablePanelButtons() override;
    void DisableAutoLineWrap() override {}
    void SetEmphasized(bool on) override;
    void EnableStatusBack() override;
    void EnablePanelButtons() override;
    void EnableAutoLineWrap() override {}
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
    [[nodiscard]] bool SelectPaper(int kind) override;
    [[nodiscard]] bool SelectRollPaper() override;
    [[nodiscard]] bool SelectSlipPaper() override;
    void FormFeed() override;
    void LeaveSlipMode() override;
    void SetQRModel(int model) override;
    void SetQRModuleSize(unsigned size) override;
    void SetQRErrorLevel(unsigned level) override;
    void PrintStoredQRCode() override;
    void StoreQRData(const std::string& data) override;

    // --- Driver operations --------------------------------------------------
    [[nodiscard]] Palvo::Printer::FontMetrics GetFontMetrics(int font) const override;
    [[nodiscard]] bool OpenPort(int portNumber) override;
    void ClosePort() override;
    [[nodiscard]] bool SelectPort(UART::Base* port) override;
    void SelectExternalPort(UART::Base* port) override;
    [[nodiscard]] bool WriteRaw(const void* data, int length) override;
    [[nodiscard]] bool QueryPrinterID(PrinterID& out) override;
    [[nodiscard]] bool ReadStatus(Status& out) override;

    // --- What EscPOS adds ---------------------------------------------------
    // What a reply must look like to be the answer: anything (kAny), four
    // real-time status bytes (kStatus: bits 0, 1, 4 and 7 of each are 0, 1, 1
    // and 0), or text (kText: an optional header byte, then bytes not all of
    // them control bytes, and an optional NUL at its end). A reply of another
    // form, cut short or empty is no answer.
    enum class ReplyForm { kAny, kStatus, kText };

    // One question, one answer on the line. Discards stale input, writes
    // command, then reads the reply in slices of the read slice for at most
    // timeoutMs (maxReply bytes, at most 255); on a network port the time
    // counts from the last moment the printer took bytes, as it reads what
    // came before the request (up to the frame's 10 s more). A request that
    // got no answer of its form may still be answered late: on a network
    // port the connection is ended in order at once (the late answer goes
    // with it) and the next request connects again; on a serial port the
    // next request first reads the line away for the reply's time. With a
    // form, the reply is empty when it is no answer; kAny gives what came.
    // False only when there is no port or the command did not go whole.
    [[nodiscard]] virtual bool Transact(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                                        unsigned maxReply, ReplyForm form = ReplyForm::kAny, int header = -1);
    // As Transact for a reply of a known length (at most 255): it is read
    // until all of it came, however it is cut, or until timeoutMs ran out.
    [[nodiscard]] bool TransactExact(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                                     unsigned length, ReplyForm form = ReplyForm::kAny);
    virtual void DownloadNVImage(int n, const Bitmap& image, int options);

    void RealTimeRequest(int n);
    // GS I n; the text of the reply, without its header byte and final NUL.
    // False when the transaction failed; true also for no answer (empty).
    [[nodiscard]] bool TransmitPrinterID(int n, std::string& out);
    // Opens the current port by name, writes 4096 zero bytes, closes it.
    void PrimePort(const char* name);

    [[nodiscard]] UART::Base* OwnPort() const { return ownPort.get(); }
    [[nodiscard]] int StatusTimeout() const { return statusTimeout; }

protected:
    // How a reply ends: at the first read slice that brings nothing after
    // something came, or once the limit is reached.
    enum class ReplyEnd { kFirstPause, kLimit };
    [[nodiscard]] bool Exchange(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                                unsigned maxReply, ReplyEnd end, ReplyForm form, int header);
    // The request went without its answer (see Transact).
    void Unanswered(UART::Base& device, std::int64_t timeoutMs);

    // result dropped: the bytes of a command whose operation answers nothing (S and R
    // paths). A write the port did not take is not the command's to
    // report: the port closes, and the next status or identification query
    // finds the printer off-line.
    void Send(const std::string& bytes) { (void)WriteString(bytes); }
    void SendRaw(const std::string& bytes) { (void)WriteRawString(bytes); }  // result dropped: as Send

    int statusTimeout = 0;          // ms, Driver::ReadStatus
    int identificationTimeout = 0;  // ms, every GS I query
    int readSlice = 0;              // ms, one read step of Transact; 0 counts as 1
    std::unique_ptr<UART::Base> ownPort;  // created by the model

private:
    // A serial request that went without its answer: the line it went on
    // (port and link) is read away until then (the driver's clock) before
    // the next request on it; another device owes nothing.
    bool owed_ = false;
    const UART::Base* owedPort_ = nullptr;
    std::uint64_t owedLink_ = 0;
    std::int64_t owedUntil_ = 0;
    // A network request that went without its answer ended the connection:
    // the next request connects again.
    bool reconnect_ = false;
};

}  // namespace EscPOSPrinter
