// What answers an identification is a printer only when it names a model:
// a proxy's or web server's reply, an echo of the query, a name padded or
// broken by control bytes, on every path that identifies (the network
// printer's connection, the serial search by device path, and the later
// queries of a printer whose device was swapped).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "korax/printer/models/ModelNames.hpp"
#include "korax/printer/models/VX462.hpp"
#include "korax/printer/models/VX693.hpp"
#include "korax/printer/ports/Socket.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/PatientQueries.hpp"

namespace model_name_answers_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::kPatientQueries;
using fake_printer::Replies;
using namespace Palvo::Printer;
using namespace std::string_literals;

const std::string kProxyAnswer =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 4620\r\nConnection: close\r\n\r\n<html>VX693</html>";

// The answer to the model-name query, header byte included, and the model
// name the identification keeps ("": the device is no printer of ours).
struct Case {
    const char* what;
    std::string answer;
    std::string kept;
};
const Case kLongNames[] = {
    {"the model's name", "_VX693", "VX693"},
    {"a near name holding the line's fragment", "_VX6930", "VX6930"},
    {"lower case", "_vx693", "vx693"},
    {"padded with blanks and zeros", "_VX693  \0\0"s, "VX693"},
    {"a proxy's answer, a fragment in its text", kProxyAnswer, ""},
    {"a zero byte inside the name", "_VX\0" "693"s, ""},
    {"ended by a line break", "_VX693\r\n", "VX693"},
    {"a control sequence after the name", "_VX693\x1b[2J", "VX693\x1b[2J"},
    {"a line break before the fragment", "_PRINTER\r\nVX693", ""},
    {"text of no model", "_PRINTER", ""},
    {"status bytes", "\x12\x12\x12\x12", ""},
    {"the query echoed", "\x1dIC", ""},
};

Replies WithModelAnswer(const std::string& answer) {
    Replies replies = Replies::VX693();
    replies.identification[67] = answer;
    return replies;
}

std::string Shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
    return out;
}

TEST(ModelNameAnswers, TheNetworkPrinterIsAPrinterOnlyWhenItNamesAModel) {
    for (const Case& c : kLongNames) {
        SCOPED_TRACE(c.what);
        auto peer = FakePrinter::OnLoopback(WithModelAnswer(c.answer));
        VX693 model(EnderecoRede{"127.0.0.1", std::to_string(peer->Port())});
        EXPECT_EQ(Shown(model.modelName), Shown(c.kept));
        auto* socket = dynamic_cast<Socket*>(model.OwnPort());
        ASSERT_NE(socket, nullptr);
        // Not identified: suspended, as when nobody answered.
        EXPECT_EQ(socket->IsSuspended(), c.kept.empty());
        if (c.kept.empty()) {
            EXPECT_EQ(model.serialNumber, "");
        }
    }
}

TEST(ModelNameAnswers, AnEchoingPeerOnTheNetworkIsNoPrinter) {
    Behaviour echo;
    echo.echo = true;
    auto peer = FakePrinter::OnLoopback(Replies::VX693(), echo);
    VX693 model(EnderecoRede{"127.0.0.1", std::to_string(peer->Port())});
    EXPECT_EQ(Shown(model.modelName), "");
    auto* socket = dynamic_cast<Socket*>(model.OwnPort());
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(socket->IsSuspended());
}

struct NamesOnTerminal : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/korax-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// A printer found and named, whose device is then swapped for another that
// answers the same queries otherwise: the later query (the model export's,
// a switch's) keeps no name that is not a model's, and leaves the record
// as it was.
TEST_F(NamesOnTerminal, AQueryOfASwappedDeviceKeepsOnlyAModelsName) {
    const std::string path = dir + "/impressora usb";
    for (const Case& c : kLongNames) {
        SCOPED_TRACE(c.what);
        auto printer = FakePrinter::OnPseudoTerminalAt(path, Replies::VX693());
        VX693 model(path.c_str(), true, kPatientQueries);
        ASSERT_EQ(model.modelName, "VX693");
        printer->SetReplies(WithModelAnswer(c.answer));
        PrinterID id;
        EXPECT_EQ(model.QueryPrinterID(id), !c.kept.empty());
        EXPECT_EQ(Shown(id.modelName), Shown(c.kept));
        // The same query is the wait for the printer to have printed.
        EXPECT_EQ(model.WaitUntilPrinted(1000), !c.kept.empty());
    }
}

TEST_F(NamesOnTerminal, TheSearchByDevicePathPassesOverANameOfNoModel) {
    const std::string path = dir + "/ttyUSB0";
    for (const Case& c : kLongNames) {
        SCOPED_TRACE(c.what);
        auto printer = FakePrinter::OnPseudoTerminalAt(path, WithModelAnswer(c.answer));
        VX693 model(path.c_str(), true, kPatientQueries);
        EXPECT_EQ(Shown(model.modelName), Shown(c.kept));
    }
}

// The short identification takes five bytes of its answer: an echo of its
// three-byte query, a proxy's first bytes, or status bytes name nothing,
// and tell nothing of what the printer printed either.
TEST_F(NamesOnTerminal, TheShortIdentificationKeepsOnlyAModelsName) {
    const std::string path = dir + "/ttyS9";
    const Case cases[] = {
        {"the model's name", "VX462", "VX462"},
        {"a proxy's first bytes", kProxyAnswer, ""},
        {"the query echoed", "\x1dI\x10"s, ""},
        {"status bytes", "\x12\x12\x12\x12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = FakePrinter::OnPseudoTerminalAt(path, Replies::VX462());
        VX462 model(path.c_str(), true, kPatientQueries);
        ASSERT_EQ(model.modelName, "VX462");
        Replies replies;
        replies.identification = {{16, c.answer}};
        printer->SetReplies(replies);
        PrinterID id;
        EXPECT_EQ(model.QueryPrinterID(id), !c.kept.empty());
        EXPECT_EQ(Shown(id.modelName), Shown(c.kept));
        // The same query is the wait for the printer to have printed.
        EXPECT_EQ(model.WaitUntilPrinted(1000), !c.kept.empty());
    }
}

}  // namespace model_name_answers_test
