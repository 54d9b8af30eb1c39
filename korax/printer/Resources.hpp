/*
 * Declares the operations a printer driver provides, all as pure virtual member functions:
 * recovery and cancelling, cutting and feeding, status and panel switches, text attributes,
 * positions and page mode, images, bar codes, paper selection and QR codes. The interface holds no
 * state; callers reach a driver through a Resources reference and each call is one operation. The
 * constructors, copy assignment and destructor are protected, so only a derived class can create,
 * copy or destroy the object. Inserting or reordering declarations changes the virtual-table
 * layout that every implementing class is compiled against.
 */
#pragma once
// The Esc/POS command set as an interface: the first 64 operations of every
// printer driver, in their fixed order.

#include <string>

namespace Palvo::Printer {

// Only a const reference to QRCodeSettings appears here, so a forward declaration is enough; its
// definition is needed only where its fields are read.
struct QRCodeSettings;

class Resources {
public:
    virtual void RecoverFromError() = 0;
    virtual void CancelPageData() = 0;
    virtual void CancelUserCharacters() = 0;
    // flags: 1 feed cut feed 1, 2 feed cut feed 2, 4 full cut, 8 partial cut.
    virtual void Cut(int flags) = 0;
    virtual void DefineNVImage(int n, unsigned width, unsigned height, const void* data) = 0;
    virtual void DefineUserCharacter(int code, int width, int bytesPerColumn, const void* data) = 0;
    virtual void DisableStatusBack() = 0;
    virtual void DisablePanelButtons() = 0;
    virtual void DisableAutoLineWrap() = 0;
    virtual void SetEmphasized(bool on) = 0;
    virtual void EnableStatusBack() = 0;
    virtual void EnablePanelButtons() = 0;
    virtual void EnableAutoLineWrap() = 0;
    virtual void EndMacro() = 0;
    virtual void ExecuteMacro() = 0;
    virtual void FeedDots(unsigned dots) = 0;
    virtual void OpenDrawer(int pin, int onMs, int offMs) = 0;
    virtual void Initialize() = 0;
    virtual void PrintPageData() = 0;
    // system 0..8: UPC-A, UPC-E, EAN-13, EAN-8, CODE39, ITF, CODABAR, CODE93, CODE128.
    virtual void PrintBarcode(int system, const char* data, int length) = 0;
    virtual void PrintNVImage(int n, int mode) = 0;
    virtual void PrintRasterImage(int mode, unsigned width, unsigned height, const void* rows) = 0;
    // Marked nodiscard, as are SetCodePage and the three paper selectors, so a caller that ignores
    // the bool result gets a compiler warning.
    [[nodiscard]] virtual bool WaitUntilPrinted(int timeoutMs) = 0;
    virtual void SetReverse(bool on) = 0;
    // 0 left, 1 centre, 2 right.
    virtual void SetJustification(int justification) = 0;
    virtual void PrintBitImage(int mode, int width, const void* data) = 0;
    // The library's code-page number.
    [[nodiscard]] virtual bool SetCodePage(int page) = 0;
    virtual void SelectFont(int font) = 0;
    // Both 0-based: 0 is single size.
    virtual void SetCharacterSize(unsigned widthMultiplier, unsigned heightMultiplier) = 0;
    virtual void SelectHRIFont(int font) = 0;
    virtual void SelectPageMode() = 0;
    virtual void SetHRIPosition(int position) = 0;
    virtual void SelectStandardMode() = 0;
    virtual void SetAbsolutePosition(int dots) = 0;
    virtual void SetAbsoluteVerticalPosition(int dots) = 0;
    virtual void SetBarcodeHeight(unsigned dots) = 0;
    virtual void SetBarcodeWidth(unsigned module) = 0;
    virtual void SetLineSpacing(unsigned dots) = 0;
    virtual void SetLeftMargin(int dots) = 0;
    virtual void SetMotionUnits(unsigned x, unsigned y) = 0;
    virtual void SelectPeripheral(int n) = 0;
    virtual void SetPageArea(int x, int y, unsigned width, int height) = 0;
    virtual void SetPrintAreaWidth(int dots) = 0;
    virtual void BeginRasterImage(int mode, unsigned width, unsigned height) = 0;
    virtual void SetRelativePosition(int dots) = 0;
    virtual void SetRelativeVerticalPosition(int dots) = 0;
    virtual void SetCharacterSpacing(int dots) = 0;
    virtual void SelectUserCharacters() = 0;
    virtual void SetUpsideDown(bool on) = 0;
    virtual void BeginMacro() = 0;
    virtual void SetUnderline(bool on) = 0;
    virtual void SetPagePosition(int x, int y) = 0;
    virtual void MovePagePosition(int dx, int dy) = 0;
    // kind 0 roll, 1 or 2 slip.
    [[nodiscard]] virtual bool SelectPaper(int kind) = 0;
    [[nodiscard]] virtual bool SelectRollPaper() = 0;
    [[nodiscard]] virtual bool SelectSlipPaper() = 0;
    virtual void FormFeed() = 0;
    virtual void LeaveSlipMode() = 0;
    // This takes the whole QRCodeSettings in one call; the five declarations after it set model,
    // module size, error level and data one at a time, with a separate call to print what was
    // stored.
    virtual void PrintQRCode(const QRCodeSettings& settings) = 0;
    virtual void SetQRModel(int model) = 0;
    virtual void SetQRModuleSize(unsigned size) = 0;
    virtual void SetQRErrorLevel(unsigned level) = 0;
    virtual void PrintStoredQRCode() = 0;
    virtual void StoreQRData(const std::string& data) = 0;

protected:
    // Protected and defaulted: a derived driver can still be built and copied, but no code outside
    // a derived class can create or copy a bare Resources.
    Resources() = default;
    Resources(const Resources&) = default;
    Resources& operator=(const Resources&) = default;
    // Drivers are destroyed through Driver, never through this interface.
    ~Resources() = default;
};

}  // namespace Palvo::Printer
