/*
 * Tests the port base through a ScriptedPort, whose scripted per-call counts decide how much each
 * read or write moves. WriteAll and ReadAll call the port repeatedly until the length is reached
 * or the millisecond budget from MillisecondClock runs out. The tests check the byte order, the
 * number of calls, the time spent, the zero cases, and the type and timeout defaults.
 */
#include "korax/printer/MillisecondClock.hpp"
#include "korax/printer/ports/UartBase.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace uart_base_test {

using test_support::ScriptedPort;

// What a port with bytes to read finds: more than any test reads.
const std::string kWaiting(16, 'r');

TEST(MillisecondClock, IsMonotonicAndCountsMilliseconds)
{
    const std::int64_t before = MillisecondClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::int64_t after = MillisecondClock();
    EXPECT_GE(after - before, 20);
    EXPECT_LT(after - before, 2000);
}

TEST(BaseWriteAll, GathersPartialWritesInOrder)
{
    ScriptedPort port;
    // Each write accepts the next count: 2 + 0 + 3 + 5 = 10, so a write that takes nothing does
    // not end the loop, and four writes are made.
    port.writeCounts = {2, 0, 3, 5};
    const char data[] = "abcdefghij";
    EXPECT_EQ(port.WriteAll(data, 10, 1000), 10u);
    EXPECT_EQ(port.sent, "abcdefghij");
    EXPECT_EQ(port.writes, 4);
}

TEST(BaseWriteAll, StopsWhenTheBudgetIsSpent)
{
    ScriptedPort port;
    port.room = 0;  // accepts nothing
    const std::int64_t start = MillisecondClock();
    // With no room, no write makes progress, so WriteAll returns 0 only once the 30 ms budget has
    // passed.
    EXPECT_EQ(port.WriteAll("abc", 3, 30), 0u);
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GE(spent, 30);
    EXPECT_LT(spent, 5000);  // generous: a loaded machine may be slow
}

TEST(BaseReadAll, SilentPortReturnsNothingAfterTheBudget)
{
    ScriptedPort port;
    char buffer[4];
    const std::int64_t start = MillisecondClock();
    EXPECT_EQ(port.ReadAll(buffer, 4, 100), 0u);
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GE(spent, 100);
    EXPECT_LT(spent, 5000);  // generous: a loaded machine may be slow
    EXPECT_GT(port.reads, 1);  // it kept polling
}

TEST(BaseReadAll, ReturnsOnceTheLengthArrived)
{
    ScriptedPort port;
    port.input = kWaiting;
    // After three reads 3 bytes are in; the fourth read may give up to 7 but only 1 is still
    // wanted, so ReadAll stops there.
    port.readCounts = {1, 0, 2, 7};
    char buffer[4];
    EXPECT_EQ(port.ReadAll(buffer, 4, 1000), 4u);
    EXPECT_EQ(port.reads, 4);
}

TEST(BaseReadAll, ZeroLengthOrZeroBudget)
{
    ScriptedPort port;
    char buffer[4];
    EXPECT_EQ(port.ReadAll(buffer, 0, 1000), 0u);
    EXPECT_EQ(port.WriteAll(buffer, 0, 1000), 0u);
    // A zero length returns before the port is touched at all.
    EXPECT_EQ(port.reads + port.writes, 0);
    // A budget of 0 still makes at least one attempt.
    port.input = kWaiting;
    port.readCounts = {4};
    EXPECT_EQ(port.ReadAll(buffer, 4, 0), 4u);
}

TEST(Base, DefaultsOfTheBase)
{
    ScriptedPort port;
    EXPECT_EQ(port.GetType(), UART::kTypeSerial);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetTimeouts(), (UART::Timeouts{-1, 0, 0, 2, 50}));
    const UART::Timeouts t{-1, 0, 0, 20, 1000};
    // SetTimeouts stores the struct as given, and it reads back unchanged.
    EXPECT_TRUE(port.SetTimeouts(t));
    EXPECT_EQ(port.GetTimeouts(), t);
}

}  // namespace uart_base_test
