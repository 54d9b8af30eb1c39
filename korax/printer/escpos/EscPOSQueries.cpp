// EscPOS requests with replies (status, identification, the wait for the
// printer) and its port handling.

#include <algorithm>
#include <vector>

#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/image/Bitmap.hpp"

namespace EscPOSPrinter {
namespace {

using namespace Palvo::Printer::StatusFlag;

constexpr unsigned kMaxReply = 255;
// The most stale input read away before a request: far more than any reply,
// and a bound against a device that never stops sending.
constexpr std::size_t kMaxStaleBytes = 65536;
constexpr unsigned kPrimeBytes = 4096;
// DLE EOT 1 to 4 in one command.
constexpr char kStatusRequest[] = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04";

bool Bit(std::uint8_t byte, int bit) { return (byte >> bit) & 1; }

// The header byte a printer puts before its answer to GS I n; -1: none.
int IdentificationHeader(int n) {
    switch (n) {
        case 49: return 0x20;
        case 50: return 0x02;
        case 51: return 0x01;
        case 65: case 66: case 67: case 68: return '_';
        default: return -1;
    }
}

}  // namespace

Status DecodeRealTimeStatus(const std::uint8_t reply[4]) {
    const std::uint8_t printer = reply[0], offline = reply[1], error = reply[2], paper = reply[3];
    int flags = 0;
    if (Bit(printer, 2)) flags |= kDrawerPin3High;
    if (Bit(printer, 3)) flags |= kOffline;
    if (Bit(offline, 2)) flags |= kCoverOpen;
    if (Bit(offline, 3)) flags |= kFeedButton;
    if (Bit(offline, 5)) flags |= kStoppedByPaperEnd;
    if (Bit(offline, 6)) flags |= kError;
    if (Bit(error, 3)) flags |= kCutterError;
    if (Bit(error, 5)) flags |= kUnrecoverableError;
    if (Bit(error, 6)) flags |= kAutoRecoverableError;
    if (Bit(paper, 2) || Bit(paper, 3)) flags |= kPaperNearEnd;
    if (Bit(paper, 5) || Bit(paper, 6)) flags |= kPaperEnd;
    return Status{flags, 0};
}

EscPOS::~EscPOS() {
    if (ownPort) ownPort->Close();
}

bool EscPOS::Transact(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                      unsigned maxReply) {
    return Exchange(command, reply, timeoutMs, maxReply, ReplyEnd::kFirstPause);
}

bool EscPOS::TransactExact(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                           unsigned length) {
    return Exchange(command, reply, timeoutMs, length, ReplyEnd::kLimit);
}

bool EscPOS::Exchange(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                      unsigned maxReply, ReplyEnd end) {
    UART::Base* device = port;
    if (!device) return false;
    const unsigned limit = std::min(maxReply, kMaxReply);

    char buffer[kMaxReply];
    // Stale input is thrown away, all of it: the rest of a long answer to an
    // earlier request would be read as the answer to this one.
    const bool wasOpen = device->IsOpen();
    for (std::size_t stale = 0; stale < kMaxStaleBytes;) {
        const unsigned n = device->Read(buffer, kMaxReply);
        if (n == 0) break;
        stale += n;
    }
    // A connection that the read found dropped is made again, so that this
    // request is the one that reconnects and is answered.
    if (wasOpen && device->IsClosed() && !device->Open()) return false;

    if (device->Write(command.data(), static_cast<unsigned>(command.size())) < command.size()) return false;
    device->Flush();

    // Each step waits at most one slice, and the time-out bounds them all:
    // a step of a 1 ms slice takes about 2 ms on a millisecond clock.
    const std::int64_t slice = readSlice > 0 ? readSlice : 1;
    const std::int64_t rounds = timeoutMs / slice;
    const std::int64_t start = Time().Now();
    unsigned received = 0;
    for (std::int64_t step = 0; step <= rounds && received < limit; ++step) {
        const unsigned n = device->ReadAll(buffer + received, limit - received, slice);
        received += n;
        // A reply of unknown length has ended at the first quiet slice.
        if (end == ReplyEnd::kFirstPause && received > 0 && n == 0) break;
        if (Time().Now() - start >= timeoutMs) break;
    }
    reply.assign(buffer, received);
    return true;
}

bool EscPOS::ReadStatus(Status& out) {
    // No static object: the raster thread of a library being unloaded may
    // still ask after function-local statics are gone.
    const std::string request(kStatusRequest, sizeof kStatusRequest - 1);
    std::string reply;
    // Four replies of one byte each, which a printer may send apart (a
    // network printer's Nagle delay puts tens of milliseconds between them).
    if (!TransactExact(request, reply, statusTimeout, 4) || reply.size() != 4) return false;
    std::uint8_t bytes[4];
    std::copy(reply.begin(), reply.end(), bytes);
    out = DecodeRealTimeStatus(bytes);
    return true;
}

bool EscPOS::TransmitPrinterID(int n, std::string& out) {
    out.clear();
    std::string reply;
    const std::string command{'\x1D', 'I', static_cast<char>(n & 0xFF)};
    if (!Transact(command, reply, identificationTimeout, kMaxReply)) return false;
    const int header = IdentificationHeader(n);
    if (!reply.empty() && header >= 0 && static_cast<unsigned char>(reply[0]) == header) reply.erase(0, 1);
    out = std::move(reply);
    return true;
}

bool EscPOS::QueryPrinterID(PrinterID& out) {
    PrinterID fresh;
    struct Query {
        int n;
        std::string PrinterID::*text;
    };
    static constexpr Query kSeries[] = {
        {67, &PrinterID::modelName},       {51, &PrinterID::version},
        {65, &PrinterID::firmwareVersion}, {49, &PrinterID::modelIdentifier},
        {50, &PrinterID::typeIdentifier},  {66, &PrinterID::maker},
    };
    bool all = true;
    for (const Query& q : kSeries) {
        if (!TransmitPrinterID(q.n, fresh.*q.text)) {
            all = false;
            break;
        }
    }
    if (all && !fresh.modelName.empty() && !fresh.maker.empty()) {
        out = fresh;
        return true;
    }
    if (all && fresh.modelName.empty()) return false;
    if (!fresh.modelName.empty() && out.modelName.empty()) out.modelName = fresh.modelName;
    return false;
}

bool EscPOS::WriteRaw(const void* data, int length) {
    if (!port || length < 0) return false;
    if (length == 0) return true;
    return port->Write(data, static_cast<unsigned>(length)) == static_cast<unsigned>(length);
}

Palvo::Printer::FontMetrics EscPOS::GetFontMetrics(int font) const { return fonts[font < 3 ? 1 : 0]; }

bool EscPOS::OpenPort(int portNumber) {
    if (!ownPort) return false;
    ownPort->portNumber = portNumber;
    return ownPort->Open();
}

void EscPOS::ClosePort() {
    if (ownPort) ownPort->Close();
}

bool EscPOS::SelectPort(UART::Base* newPort) {
    if (port) port->Close();
    // A caller's port may outlive this driver: it goes back to the system clock.
    if (port && port != ownPort.get()) port->SetClock(Palvo::Printer::EngineClock::System());
    port = newPort ? newPort : ownPort.get();
    if (port) port->SetClock(Time());
    return true;
}

void EscPOS::SelectExternalPort(UART::Base* newPort) { (void)SelectPort(newPort); }  // always taken

void EscPOS::RealTimeRequest(int n) { Send(std::string{'\x10', '\x05', static_cast<char>(n & 0xFF)}); }

void EscPOS::PrimePort(const char* name) {
    if (!port || !port->OpenByName(name)) return;
    // Never destroyed: a print another thread of the host is still in at exit
    // may prime a port after the exit handlers have begun.
    static constexpr char kZeros[kPrimeBytes] = {};
    (void)port->Write(kZeros, kPrimeBytes);  // priming: bytes that do not go change nothing
    port->Close();
}

void EscPOS::DownloadNVImage(int n, const Bitmap& image, int options) {
    StoreNVImage(n, ImageToRaster(image, options | Palvo::Printer::RasterOption::kColumnOrder, 128));
}

}  // namespace EscPOSPrinter
