// The three printer models against the fake printer, on pseudo-terminals
// reached as COMn and on a loopback TCP port, and the serial search order.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>
#include <unistd.h>

#include "korax/printer/image/Bitmap.hpp"
#include "korax/printer/models/ModelTables.hpp"
#include "korax/printer/models/SerialModels.hpp"
#include "korax/printer/models/VX462.hpp"
#include "korax/printer/models/VX693.hpp"
#include "korax/printer/ports/Socket.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/VirtualClock.hpp"
#include "tools/fake_printer/PatientQueries.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"

namespace printer_models_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::kPatientQueries;
using fake_printer::Replies;
using namespace Palvo::Printer;
using test_support::ScriptedPort;

// KORAX_COM_DIR points at a fresh folder for the test.
struct ComDir : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/korax-models-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KORAX_COM_DIR");
        std::filesystem::remove_all(dir);
    }
};

TEST_F(ComDir, SerialVX693ProbesIdentifiesAndKeepsThePortOpen) {
    auto printer = FakePrinter::OnPseudoTerminal(dir, 5, Replies::VX693());
    VX693 model("COM3", true, kPatientQueries);  // nothing at COM3: the search goes on to COM5
    EXPECT_EQ(model.modelName, "VX693");
    EXPECT_EQ(model.maker, "Palvo");
    EXPECT_EQ(model.serialNumber, "000123456789");
    EXPECT_EQ(model.firmwareVersion, "03.00.11");
    ASSERT_NE(model.OwnPort(), nullptr);
    EXPECT_EQ(model.OwnPort()->portNumber, 5);
    EXPECT_TRUE(model.OwnPort()->IsOpen());
    EXPECT_EQ(model.OwnPort()->flowControl, UART::kFlowNone);
    EXPECT_EQ(model.OwnPort()->GetTimeouts(), UART::Timeouts{});  // put back after the start-up
    // The printer saw the search's real-time request and status query, then
    // the identification series with the serial number last.
    const std::string received = printer->Received();
    EXPECT_NE(received.find(std::string("\x10\x05\x02\x10\x04\x01", 6)), std::string::npos);
    EXPECT_NE(received.find("\x1D" "I" "\x44"), std::string::npos);
    EXPECT_EQ(model.dotsPerLine, 512);
    EXPECT_EQ(model.cutFeed2, 208);
}

TEST_F(ComDir, VX693WithoutAMakerStillCountsAsIdentifiedByItsName) {
    Replies replies = Replies::VX693();
    replies.identification.erase(66);  // the maker query goes unanswered
    auto printer = FakePrinter::OnPseudoTerminal(dir, 3, replies);
    VX693 model("COM3", true, kPatientQueries);
    EXPECT_EQ(model.modelName, "VX693");
    EXPECT_EQ(model.maker, "");
    EXPECT_EQ(model.version, "");  // only the name came through; the rest stays empty
    EXPECT_EQ(model.serialNumber, "");  // never asked: the full query failed
}

TEST_F(ComDir, WithoutTheSearchTheClosedPortIdentifiesNothing) {
    auto printer = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693());
    VX693 model("COM3", false);
    EXPECT_EQ(model.modelName, "");
    EXPECT_FALSE(model.OwnPort()->IsOpen());
    // Priming reached the printer: 4096 zero bytes.
    ASSERT_TRUE(printer->WaitForReceived(4096, 2000));
    EXPECT_EQ(printer->Received().substr(0, 4096), std::string(4096, '\0'));
}

TEST_F(ComDir, VX478TakesFiveBytesOfItsNameAndKeepsFlowControl) {
    Replies replies;
    replies.identification = {{16, "VX478-LONG"}};
    auto printer = FakePrinter::OnPseudoTerminal(dir, 4, replies);
    VX478 model("COM4", true, kPatientQueries);
    EXPECT_EQ(model.modelName, "VX478");
    EXPECT_EQ(model.maker, "");
    EXPECT_EQ(model.OwnPort()->flowControl, UART::kFlowRtsCts);
    EXPECT_EQ(model.OwnPort()->GetTimeouts(), kVX478Timeouts);
}

TEST_F(ComDir, VX462AndItsWaitForThePrinter) {
    auto printer = FakePrinter::OnPseudoTerminal(dir, 2, Replies::VX462());
    VX462 model("COM2", true, kPatientQueries);
    EXPECT_EQ(model.modelName, "VX462");
    EXPECT_EQ(std::string(model.commandSetText), "Esc/POS for VX462");
    EXPECT_EQ(model.cutFeed1, 44);
    EXPECT_TRUE(model.WaitUntilPrinted(5000));
    Behaviour silent;
    silent.silent = true;
    printer->SetBehaviour(silent);
    EXPECT_FALSE(model.WaitUntilPrinted(50));
}

// A printer that sends each of the four status bytes in a write of its own,
// tens of milliseconds apart (a network printer's Nagle delay does this),
// reads as the status it sent on both transports, and not as off line.
TEST_F(ComDir, StatusBytesSentApartAreOneStatus) {
    Behaviour apart;
    apart.answersApartMs = 30;
    Replies replies = Replies::VX693();
    replies.status = {"\x16", "\x16", "\x12", "\x1e"};  // flags 0x205
    struct Case {
        const char* name;
        std::unique_ptr<FakePrinter> printer;
        std::unique_ptr<VX693> model;
    } cases[2];
    cases[0].name = "serial";
    cases[0].printer = FakePrinter::OnPseudoTerminal(dir, 3, replies, apart);
    cases[0].model = std::make_unique<VX693>("COM3", true, kPatientQueries);
    cases[1].name = "network";
    cases[1].printer = FakePrinter::OnLoopback(replies, apart);
    cases[1].model = std::make_unique<VX693>(
        EnderecoRede{"127.0.0.1", std::to_string(cases[1].printer->Port())});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.model->modelName, "VX693");
        for (int round = 0; round < 3; ++round) {
            Status status;
            EXPECT_TRUE(c.model->GetStatus(status)) << round;
            EXPECT_EQ(status, (Status{0x205, 0})) << round;
        }
    }
}

struct ProbeDriver final : EscPOSPrinter::EscPOS {
    explicit ProbeDriver(UART::Base* p) : EscPOS(ModelFiguresOf(Model::VX693), [p] {
        Properties props = ModelProperties(Model::VX693);
        props.port = p;
        return props;
    }()) {}
    const char* GetModelName() const override { return "probe"; }
};

// The search over ports that each hold a device (or nothing) answering the
// status query as `status`, and identifying itself as `names` says (the
// model's identification, as the probe is given it). A port is kept when it
// names a model's line, or shows a printer that cannot print; an echo,
// garbage or a silent identification is passed over for the next port.
TEST(ProbeSerialPorts, TriesTheGivenPortThenBasePlusZeroToEighteenAndKeepsAModelsPrinter) {
    const std::string ready = "\x12\x12\x12\x12", paperEnd = "\x12\x12\x12\x72";
    struct Device {
        std::string status;  // the answer to every status query
        std::string name;    // what its identification gives ("": none)
    };
    struct Case {
        const char* name;
        const char* portName;
        std::map<int, Device> devices;
        std::vector<int> tried;
        bool found;
        int keptAt;
        std::string modelName;
    } cases[] = {
        {"nothing anywhere", "COM3", {},
         {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 3}, false, 3, ""},
        {"nothing from COM25", "COM25", {},
         {25, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 25}, false, 25, ""},
        {"a printer at COM2", "COM3", {{2, {ready, "VX693"}}}, {3, 0, 1, 2}, true, 2, "VX693"},
        {"a printer at the given port", "COM3", {{3, {ready, "VX462"}}}, {3}, true, 3, "VX462"},
        {"another prefix", "259", {{0x105, {ready, "VX478"}}}, {0x103, 0x100, 0x101, 0x102, 0x104, 0x105}, true,
         0x105, "VX478"},
        {"an echo and garbage are passed over", "COM3",
         {{3, {ready, "\x1dIC"}}, {0, {ready, "\xff\xfe\xfd\xfc\xfb"}}, {1, {ready, ""}}, {2, {ready, "Palvo VX4780"}}},
         {3, 0, 1, 2}, true, 2, "Palvo VX4780"},
        {"a device that answers no status is passed over", "COM3",
         {{3, {"\x10\x04\x01\x10", "VX693"}}, {0, {"\xff\xfe\xfd\xfc", "VX693"}}, {1, {ready, "VX693"}}},
         {3, 0, 1}, true, 1, "VX693"},
        {"there but at paper end, unnamed", "COM3", {{4, {paperEnd, ""}}}, {3, 0, 1, 2, 4}, true, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port;
        port.open = false;
        // The device at the port opened answers its status queries.
        port.deviceAt = [&](int number) {
            const auto it = c.devices.find(number);
            port.answer = it != c.devices.end() ? it->second.status : std::string();
            return it != c.devices.end();
        };
        ProbeDriver driver(&port);
        const auto device = [&]() -> const Device& { return c.devices.at(port.portNumber); };
        auto identify = [&] {
            driver.modelName = device().name;
            return !driver.modelName.empty();
        };
        EXPECT_EQ(ProbeSerialPorts(port, c.portName, driver, identify), c.found);
        EXPECT_EQ(port.openedAt, c.tried);
        EXPECT_EQ(port.portNumber, c.keptAt);
        EXPECT_EQ(driver.modelName, c.modelName);
    }
}

TEST(NetworkVX693, IdentifiesAndPrimesTheConnection) {
    auto printer = FakePrinter::OnLoopback(Replies::VX693());
    VX693 model(EnderecoRede{"127.0.0.1", std::to_string(printer->Port())});
    EXPECT_EQ(model.modelName, "VX693");
    EXPECT_EQ(model.serialNumber, "000123456789");
    EXPECT_EQ(model.Host(), "127.0.0.1");
    EXPECT_EQ(model.OwnPort()->GetType(), UART::kTypeNetwork);
    ASSERT_TRUE(printer->WaitForReceived(8192, 3000));
    const std::string received = printer->Received();
    EXPECT_EQ(received.substr(received.size() - 8192), std::string(8192, '\0'));
}

TEST(NetworkVX693, NobodyListeningLeavesASuspendedSocket) {
    // A port that was just free: the connection is refused at once.
    int freePort;
    {
        auto probe = FakePrinter::OnLoopback();
        freePort = probe->Port();
    }
    const auto start = std::chrono::steady_clock::now();
    VX693 model(EnderecoRede{"127.0.0.1", std::to_string(freePort)});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(model.modelName, "");
    auto* socket = dynamic_cast<Socket*>(model.OwnPort());
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(socket->IsSuspended());
    model.ResumePort();
    EXPECT_FALSE(socket->IsSuspended());
}

// On the test's clock: the identification's time-outs cost no real time.
TEST(NetworkVX693, SilentPrinterIsSuspendedAfterItsTimeOuts) {
    fake_printer::VirtualClock clock;
    Behaviour silent;
    silent.silent = true;
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), silent, 0, &clock);
    VX693 model(EnderecoRede{"127.0.0.1", std::to_string(printer->Port())}, &clock);
    EXPECT_EQ(model.modelName, "");
    auto* socket = dynamic_cast<Socket*>(model.OwnPort());
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(socket->IsSuspended());
}

// The system clock, but its pauses are only recorded.
struct PauseRecorder final : Palvo::Printer::Clock {
    std::vector<std::int64_t> pauses;
    std::int64_t Now() override { return Palvo::Printer::Clock::System().Now(); }
    void Sleep(std::int64_t ms) override { pauses.push_back(ms); }
    bool AwaitDevice(std::string_view line, bool input, std::int64_t ms, DeviceWait wait) override {
        return Palvo::Printer::Clock::System().AwaitDevice(line, input, ms, wait);
    }
    bool WaitFor(Palvo::Printer::ClockCondition& condition, std::unique_lock<std::mutex>& lock, std::int64_t ms,
                 Palvo::Printer::FunctionRef<bool()> done) override {
        return Palvo::Printer::Clock::System().WaitFor(condition, lock, ms, done);
    }
};

TEST(VX693Images, DownloadWaitsThenPausesSixSeconds) {
    auto printer = FakePrinter::OnLoopback(Replies::VX693());
    PauseRecorder clock;
    VX693 model(EnderecoRede{"127.0.0.1", std::to_string(printer->Port())}, &clock);
    Bitmap empty;
    model.DownloadNVImage(1, empty, 0);
    EXPECT_EQ(clock.pauses, std::vector<std::int64_t>{6000});
}

}  // namespace printer_models_test
