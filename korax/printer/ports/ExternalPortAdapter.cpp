/*
 * Forwards each port operation of UART::Base to a caller-supplied table of C callbacks, passing
 * the table's user pointer as the first argument. Table() checks that a table is installed, and
 * Need() checks that the chosen callback is set; either one missing throws std::runtime_error with
 * kNoInterface. Write and Read clamp the callback's int result through Count.
 */
#include "korax/printer/ports/ExternalPortAdapter.hpp"

#include <stdexcept>

namespace PALVO_KORAX {

namespace {

// UTF-8: "Interface não definida!"
constexpr const char* kNoInterface = "Interface n\xC3\xA3o definida!";

// Returns the callback unchanged, so the check and the call fit in one expression.
template <typename F>
[[nodiscard]] F Need(F callback)
{
    if (callback == nullptr)
        throw std::runtime_error(kNoInterface);
    return callback;
}

// Clamps a callback count to the range 0 to length: -1 gives 0, and 70 for a length of 64 gives
// 64.
[[nodiscard]] unsigned Count(int result, unsigned length)
{
    if (result <= 0)
        return 0;
    return static_cast<unsigned>(result) > length ? length : static_cast<unsigned>(result);
}

}  // namespace

ExternalCommunicationPortAdapter::ExternalCommunicationPortAdapter(const ExternalPortInterface* table)
    : table_(table)
{
}

void ExternalCommunicationPortAdapter::SetInterface(const ExternalPortInterface* table)
{
    table_ = table;
}

const ExternalPortInterface& ExternalCommunicationPortAdapter::Table() const
{
    if (table_ == nullptr)
        throw std::runtime_error(kNoInterface);
    return *table_;
}

bool ExternalCommunicationPortAdapter::OpenByName(const char* name)
{
    // The called function is evaluated before its arguments, so Table() throws before table_->user
    // is ever read from a null table.
    return Need(Table().open)(table_->user, name);
}

bool ExternalCommunicationPortAdapter::Open()
{
    return Need(Table().open)(table_->user, nullptr);
}

bool ExternalCommunicationPortAdapter::Close()
{
    Need(Table().close)(table_->user);
    // The close callback returns nothing, so Close answers true whenever it returns at all.
    return true;
}

unsigned ExternalCommunicationPortAdapter::Write(const void* data, unsigned length)
{
    return Count(Need(Table().write)(table_->user, data, length), length);
}

unsigned ExternalCommunicationPortAdapter::Read(void* buffer, unsigned length)
{
    return Count(Need(Table().read)(table_->user, buffer, length), length);
}

bool ExternalCommunicationPortAdapter::IsClosed()
{
    return Need(Table().isClosed)(table_->user);
}

UART::ModemStatus& ExternalCommunicationPortAdapter::GetModemStatus(UART::ModemStatus& out)
{
    // Cleared first so that fields the callback leaves unwritten read as zero.
    out = UART::ModemStatus{};
    Need(Table().modemStatus)(table_->user, &out, sizeof out);
    return out;
}

}  // namespace PALVO_KORAX
