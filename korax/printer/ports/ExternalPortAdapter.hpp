#pragma once

#include "korax/printer/ports/UartBase.hpp"

namespace PALVO_KORAX {

// A caller-supplied port: a user-data pointer and six callbacks (C calling
// convention), in this order.
struct ExternalPortInterface {
    void* user;
    bool (*open)(void* user, const char* name);
    void (*close)(void* user);
    int (*write)(void* user, const void* data, unsigned length);
    int (*read)(void* user, void* buffer, unsigned length);
    bool (*isClosed)(void* user);
    void (*modemStatus)(void* user, void* out, unsigned size);
};

// A port that hands every operation to an ExternalPortInterface. Without a
// table (or with a missing callback) an operation that needs one throws
// std::runtime_error("Interface não definida!"). Nothing in the library
// installs a table or selects this port for a printer.
class ExternalCommunicationPortAdapter : public UART::Base {
public:
    // `table` is borrowed and must outlive the adapter; null for none.
    explicit ExternalCommunicationPortAdapter(const ExternalPortInterface* table = nullptr);

    void SetInterface(const ExternalPortInterface* table);

    [[nodiscard]] bool OpenByName(const char* name) override;
    [[nodiscard]] bool Open() override;
    [[nodiscard]] bool Close() override;
    // A negative count from the callback is a failure (0); a count above
    // the length asked is cut to the length.
    [[nodiscard]] unsigned Write(const void* data, unsigned length) override;
    [[nodiscard]] unsigned Read(void* buffer, unsigned length) override;
    [[nodiscard]] bool IsClosed() override;
    [[nodiscard]] UART::ModemStatus& GetModemStatus(UART::ModemStatus& out) override;

private:
    [[nodiscard]] const ExternalPortInterface& Table() const;

    const ExternalPortInterface* table_;
};

}  // namespace PALVO_KORAX
