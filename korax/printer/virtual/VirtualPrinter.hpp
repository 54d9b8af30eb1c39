#pragma once
// Palvo::Printer::VirtualPrinter<M>: the printer object the library opens.
// To its users it is an Esc/POS driver; the bytes it writes go to a software
// printer (the Engine of its TEngine<M>), and the raster thread sends the
// rendered rows to the real printer, the model driver M inside the TEngine.
// Status, identification and port operations go to the model driver under
// the engine's device mutex; activation under the raster thread's mutex.
//
// Life: create it with the thread (it is the thread's current printer from
// construction), Deactivate/Activate while the library switches printers,
// WaitUntilPrinted to drain it, then destroy it before the thread is freed
// (or after TickThread::Stop).

#include <string>
#include <type_traits>

#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/models/EnderecoRede.hpp"
#include "korax/printer/models/ModelTables.hpp"
#include "korax/printer/models/VX462.hpp"
#include "korax/printer/models/VX693.hpp"

namespace Palvo::Printer {

class TickThread;

template <class M>
struct ModelKind;
template <>
struct ModelKind<VX462> {
    static constexpr Model value = Model::VX462;
};
template <>
struct ModelKind<VX478> {
    static constexpr Model value = Model::VX478;
};
template <>
struct ModelKind<VX693> {
    static constexpr Model value = Model::VX693;
};

template <class M>
class VirtualPrinter final : public EscPOSPrinter::EscPOS {
public:
    // A serial printer: the model driver opens portName (probing the other
    // serial ports when probe is set) and asks with the query settings.
    // clock: of everything the printer times, from its start-up on (null:
    // the system clock); it must outlive the printer and the thread's use.
    VirtualPrinter(const char* portName, TickThread* thread, bool probe,
                   const QuerySettings& queries = kSerialQueries, Clock* clock = nullptr);
    // The network printer. A constructor template, so that instantiating the
    // serial models' classes never instantiates it (clang 14 would).
    template <class Network = M>
        requires std::is_same_v<Network, VX693>
    VirtualPrinter(TickThread* thread, EnderecoRede address, Clock* clock = nullptr);
    ~VirtualPrinter() override;

    // --- Routed operations -------------------------------------------------
    [[nodiscard]] bool WriteRaw(const void* data, int length) override;
    void RecoverFromError() override;
    [[nodiscard]] bool WaitUntilPrinted(int timeoutMs) override;
    void SelectFont(int font) override;
    void SelectHRIFont(int font) override;
    // The engine draws the symbols that GS k sends it: it is asked.
    [[nodiscard]] BarCodeCheck CheckBarcode(int system, const char* data, int length) override;
    void PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                             const std::uint8_t* columns) override;
    [[nodiscard]] bool OpenPort(int portNumber) override;
    void ClosePort() override;
    void Activate() override;
    void Deactivate() override;
    void ResumePort() override;
    [[nodiscard]] bool PollStatus() override;
    [[nodiscard]] bool Identify() override;
    [[nodiscard]] bool QueryPrinterID(PrinterID& out) override;
    [[nodiscard]] bool ReadStatus(Status& out) override;
    [[nodiscard]] bool UpdateStatus() override;
    [[nodiscard]] bool SetPaperWidth(int dots) override;
    [[nodiscard]] bool BeginBitmapFile(const char* path) override;
    [[nodiscard]] bool BeginBitmapStream(std::ostream& stream) override;
    void EndBitmapFile() override;
    [[nodiscard]] bool ConfigurePort(int a, int b, int c) override;
    [[nodiscard]] bool SelectPort(UART::Base* port) override;
    void RestorePort() override;
    void ClearPrinterID() override;
    [[nodiscard]] int GetPortNumber() const override;
    [[nodiscard]] std::string GetPortDescription() const override;
    [[nodiscard]] const char* GetModelName() const override;
    [[nodiscard]] int GetPortType() const override;
    // The Driver base answer (entry font mod 16): the engine's fonts.
    [[nodiscard]] FontMetrics GetFontMetrics(int font) const override;

    // The software printer and the real one.
    [[nodiscard]] Engine& GetEngine() { return engine_; }
    [[nodiscard]] const Engine& GetEngine() const { return engine_; }
    [[nodiscard]] M& GetDevice() { return engine_; }
    [[nodiscard]] const M& GetDevice() const { return engine_; }

private:
    // The own records become copies of the engine's.
    void CopyFromEngine();

    TEngine<M> engine_;
};

extern template class VirtualPrinter<VX462>;
extern template class VirtualPrinter<VX478>;
extern template class VirtualPrinter<VX693>;

}  // namespace Palvo::Printer
