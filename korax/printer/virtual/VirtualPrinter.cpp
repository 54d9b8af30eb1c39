// How the virtual printer routes each operation: rendering to the engine,
// the real printer's operations through the engine to the model driver.
#include "korax/printer/virtual/VirtualPrinter.hpp"

#include "korax/printer/engine/TickThread.hpp"

namespace Palvo::Printer {

namespace {
// The Esc/POS query settings of the own driver part. Its queries never run
// (status and identification are routed to the model driver).
constexpr QuerySettings kOwnQueries{100, 100, 4};
}  // namespace

template <class M>
VirtualPrinter<M>::VirtualPrinter(const char* portName, TickThread* thread, bool probe,
                                  const QuerySettings& queries, Clock* clock)
    : EscPOS(ModelFiguresOf(ModelKind<M>::value), ModelProperties(ModelKind<M>::value)),
      engine_(thread, portName, probe, queries, clock) {
    SetClock(clock);
    statusTimeout = kOwnQueries.statusTimeout;
    identificationTimeout = kOwnQueries.identificationTimeout;
    readSlice = kOwnQueries.readSlice;
    CopyFromEngine();
    static_cast<Engine&>(engine_).ShareDropsOf(*this);
}

template <class M>
template <class Network>
    requires std::is_same_v<Network, VX693>
VirtualPrinter<M>::VirtualPrinter(TickThread* thread, EnderecoRede address, Clock* clock)
    : EscPOS(ModelFiguresOf(Model::VX693), ModelProperties(Model::VX693)),
      engine_(thread, address, clock) {
    SetClock(clock);
    statusTimeout = kOwnQueries.statusTimeout;
    identificationTimeout = kOwnQueries.identificationTimeout;
    readSlice = kOwnQueries.readSlice;
    CopyFromEngine();
    static_cast<Engine&>(engine_).ShareDropsOf(*this);
}

// The engine goes first (it leaves the thread), then the model driver with
// its port, then this driver part: the members' and bases' own order.
template <class M>
VirtualPrinter<M>::~VirtualPrinter() = default;

template <class M>
void VirtualPrinter<M>::CopyFromEngine() {
    const Engine& e = engine_;
    static_cast<ModelFigures&>(*this) = static_cast<const ModelFigures&>(e);
    static_cast<PrinterID&>(*this) = static_cast<const PrinterID&>(e);
    static_cast<Properties&>(*this) = static_cast<const Properties&>(e);
    static_cast<Status&>(*this) = static_cast<const Status&>(e);
}

template <class M>
bool VirtualPrinter<M>::WriteRaw(const void* data, int length) {
    if (length < 0 || (data == nullptr && length > 0)) return false;
    if (length > 0) GetEngine().Interpret(static_cast<const uint8_t*>(data), unsigned(length));
    return true;
}

template <class M>
BarCodeCheck VirtualPrinter<M>::CheckBarcode(int system, const char* data, int length) {
    // What PrintBarcode sends: GS k with a length byte (none otherwise), the
    // data as the engine reads it.
    if (!data || length < 1 || length > 255) return BarCodeCheck::kRefused;
    const std::string symbol =
        Engine::ParseCode128Escapes(system, std::string(data, static_cast<std::size_t>(length)));
    return GetEngine().CheckBarcode(system, symbol.data(), static_cast<int>(symbol.size()));
}

template <class M>
void VirtualPrinter<M>::RecoverFromError() {
    GetEngine().RecoverFromError();
}

template <class M>
bool VirtualPrinter<M>::WaitUntilPrinted(int timeoutMs) {
    return GetEngine().WaitUntilPrinted(timeoutMs);
}

template <class M>
void VirtualPrinter<M>::SelectFont(int font) {
    currentFont = font;
    // result dropped: a command that answers nothing, to the software printer's interpreter.
    (void)WriteString(std::string{'\x1B', 'M', static_cast<char>(font & 0xFF)});
}

template <class M>
void VirtualPrinter<M>::SelectHRIFont(int font) {
    // result dropped: a command that answers nothing, to the software printer's interpreter.
    (void)WriteString(std::string{'\x1D', 'f', static_cast<char>(font & 0xFF)});
}

template <class M>
void VirtualPrinter<M>::PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                                            const std::uint8_t* columns) {
    GetEngine().PrintColumnGraphics(x0, y0, x1, y1, columns);
}

template <class M>
bool VirtualPrinter<M>::OpenPort(int portNumber) {
    return GetEngine().OpenPort(portNumber);
}

template <class M>
void VirtualPrinter<M>::ClosePort() {
    GetEngine().ClosePort();
}

template <class M>
void VirtualPrinter<M>::Activate() {
    GetEngine().Activate();
}

template <class M>
void VirtualPrinter<M>::Deactivate() {
    GetEngine().Deactivate();
}

template <class M>
void VirtualPrinter<M>::ResumePort() {
    GetEngine().ResumePort();
}

template <class M>
bool VirtualPrinter<M>::PollStatus() {
    bool ok = GetEngine().PollStatus();
    // result dropped: the status record takes what the poll brought; the poll's answer is
    // this call's.
    (void)UpdateStatus();
    return ok;
}

template <class M>
bool VirtualPrinter<M>::Identify() {
    bool ok = GetEngine().Identify();
    static_cast<PrinterID&>(*this) = static_cast<const PrinterID&>(GetEngine());
    return ok;
}

template <class M>
bool VirtualPrinter<M>::QueryPrinterID(PrinterID& out) {
    bool ok = Identify();
    out = static_cast<const PrinterID&>(*this);
    return ok;
}

template <class M>
bool VirtualPrinter<M>::ReadStatus(Status& out) {
    bool ok = UpdateStatus();
    out = static_cast<const Status&>(*this);
    return ok;
}

// The engine reads the device's status; a read that fails leaves the
// off-line status there, never the last good one.
template <class M>
bool VirtualPrinter<M>::UpdateStatus() {
    return GetEngine().ReadStatus(static_cast<Status&>(*this));
}

template <class M>
bool VirtualPrinter<M>::SetPaperWidth(int dots) {
    bool ok = GetEngine().SetPaperWidth(dots);
    // The width the engine now renders on is what the layouts may fill.
    dotsPerLine = static_cast<int>(GetEngine().BandWidth());
    return ok;
}

template <class M>
bool VirtualPrinter<M>::BeginBitmapFile(const char* path) {
    GetEngine().Activate();
    return GetEngine().BeginBitmapFile(path);
}

template <class M>
bool VirtualPrinter<M>::BeginBitmapStream(std::ostream& stream) {
    return GetEngine().BeginBitmapStream(stream);
}

template <class M>
void VirtualPrinter<M>::EndBitmapFile() {
    GetEngine().EndBitmapFile();
}

template <class M>
bool VirtualPrinter<M>::ConfigurePort(int a, int b, int c) {
    return GetEngine().ConfigurePort(a, b, c);
}

template <class M>
bool VirtualPrinter<M>::SelectPort(UART::Base* newPort) {
    bool ok = GetEngine().SelectPort(newPort);
    port = GetDevice().port;
    return ok;
}

template <class M>
void VirtualPrinter<M>::RestorePort() {
    GetEngine().RestorePort();
    port = GetDevice().port;
}

template <class M>
void VirtualPrinter<M>::ClearPrinterID() {
    GetEngine().ClearPrinterID();
    PrinterID::Clear();
}

template <class M>
int VirtualPrinter<M>::GetPortNumber() const {
    return GetEngine().GetPortNumber();
}

template <class M>
std::string VirtualPrinter<M>::GetPortDescription() const {
    return GetEngine().GetPortDescription();
}

template <class M>
const char* VirtualPrinter<M>::GetModelName() const {
    return GetEngine().GetModelName();
}

template <class M>
int VirtualPrinter<M>::GetPortType() const {
    return GetDevice().GetPortType();
}

template <class M>
FontMetrics VirtualPrinter<M>::GetFontMetrics(int font) const {
    return Driver::GetFontMetrics(font);
}

template class VirtualPrinter<VX462>;
template class VirtualPrinter<VX478>;
template class VirtualPrinter<VX693>;
template VirtualPrinter<VX693>::VirtualPrinter(TickThread*, EnderecoRede, Clock*);

}  // namespace Palvo::Printer
