/*
 * Tests an adapter that forwards port operations to a host's table of callbacks, which carries a
 * user pointer. Host records each call it gets, and kTable's lambdas append to that record, so one
 * string comparison checks both the order of calls and their arguments. The tests check three
 * things: that every operation reaches the table, that byte counts from the host are clamped to
 * the requested length, and that an adapter without a table throws on each callback operation
 * while timeouts still work.
 */
#include "korax/printer/ports/ExternalPortAdapter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace external_port_adapter_test {

// The host's side of the table: records the calls it gets.
struct Host {
    std::string calls;
    // Returned unchanged by the write callback, so a test can feed counts the adapter must clamp.
    int writeResult = 0;
    // Starts true so a fresh adapter reports closed; the open callback clears it and the close
    // callback sets it.
    bool closed = true;
};

// Valid only when the table's user pointer points to a Host, as each test sets it.
Host& Of(void* user)
{
    return *static_cast<Host*>(user);
}

// Positional: the user pointer, null here and set on a copy, then open, close, write, read,
// closed-query and modem callbacks.
const PALVO_KORAX::ExternalPortInterface kTable{
    nullptr,
    [](void* u, const char* name) {
        Of(u).calls += std::string("open(") + (name ? name : "null") + ")";
        Of(u).closed = false;
        return true;
    },
    [](void* u) {
        Of(u).calls += "close";
        Of(u).closed = true;
    },
    [](void* u, const void*, unsigned length) {
        Of(u).calls += "write(" + std::to_string(length) + ")";
        return Of(u).writeResult;
    },
    [](void* u, void* buffer, unsigned length) {
        Of(u).calls += "read(" + std::to_string(length) + ")";
        std::memset(buffer, 'r', length);
        return static_cast<int>(length);
    },
    [](void* u) { return Of(u).closed; },
    [](void* u, void* out, unsigned size) {
        Of(u).calls += "modem(" + std::to_string(size) + ")";
        // Byte 1 of the status buffer comes back as cts.
        static_cast<unsigned char*>(out)[1] = 1;
    },
};

TEST(ExternalCommunicationPortAdapter, HandsEveryOperationToTheTable)
{
    Host host;
    PALVO_KORAX::ExternalPortInterface table = kTable;
    table.user = &host;
    PALVO_KORAX::ExternalCommunicationPortAdapter port(&table);

    EXPECT_TRUE(port.IsClosed());
    EXPECT_TRUE(port.OpenByName("COM9"));
    EXPECT_TRUE(port.IsOpen());
    // Open without a name hands the host a null name, recorded as "open(null)".
    EXPECT_TRUE(port.Open());
    host.writeResult = 3;
    EXPECT_EQ(port.Write("abc", 3), 3u);
    char buffer[2];
    EXPECT_EQ(port.Read(buffer, 2), 2u);
    UART::ModemStatus status;
    status.dsr = 9;
    status = port.GetModemStatus(status);
    EXPECT_EQ(status.dsr, 0);  // zeroed before the callback
    EXPECT_EQ(status.cts, 1);
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(host.calls, "open(COM9)open(null)write(3)read(2)modem(4)close");
    EXPECT_EQ(port.GetType(), UART::kTypeSerial);
}

TEST(ExternalCommunicationPortAdapter, BadCountsFromTheHostMoveNothingExtra)
{
    Host host;
    PALVO_KORAX::ExternalPortInterface table = kTable;
    table.user = &host;
    PALVO_KORAX::ExternalCommunicationPortAdapter port(&table);
    // Negative counts give 0, and 50 is cut to the 3 bytes asked for.
    for (auto [result, expected] : {std::pair{-1, 0u}, {-100, 0u}, {50, 3u}, {2, 2u}}) {
        host.writeResult = result;
        EXPECT_EQ(port.Write("abc", 3), expected) << result;
    }
    host.writeResult = -1;
    EXPECT_EQ(port.WriteAll("abc", 3, 5), 0u);  // ends by its budget, not by a wrapped count
}

TEST(ExternalCommunicationPortAdapter, WithoutATableEveryCallbackOperationThrows)
{
    PALVO_KORAX::ExternalCommunicationPortAdapter port;
    char buffer[1];
    UART::ModemStatus status;
    // Each raises before it answers.
    const std::function<void()> operations[] = {
        [&] { (void)port.OpenByName("x"); }, [&] { (void)port.Open(); },
        [&] { (void)port.Close(); },               [&] { (void)port.Write("a", 1); },
        [&] { (void)port.Read(buffer, 1); }, [&] { (void)port.IsClosed(); },
        [&] { (void)port.GetModemStatus(status); },
    };
    // Each operation must throw; returning normally is a failure.
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Interface n\xC3\xA3o definida!");
        }
    }
    // The base operations need no table.
    EXPECT_EQ(port.GetTimeouts(), UART::Timeouts{});
    EXPECT_TRUE(port.SetTimeouts({}));
}

}  // namespace external_port_adapter_test
