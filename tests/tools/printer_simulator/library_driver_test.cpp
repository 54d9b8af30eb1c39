// The library's own VX693 network driver prints to the simulator: what it
// sends decodes into the page it meant.
#include "korax/printer/models/VX693.hpp"
#include "tests/tools/printer_simulator/PageText.hpp"
#include "tools/printer_simulator/Simulator.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace printer_sim_test {
namespace {

TEST(PrinterSimulator, TheLibrarysVx693DriverPrintsToIt)
{
    const std::string dir = ::testing::TempDir() + "printer-sim-driver-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    printer_sim::SimulatorSettings settings;
    settings.outputPattern = dir + "/receipt-%d.bmp";
    settings.paperWidth = 16;
    printer_sim::Simulator simulator(settings);
    {
        Palvo::Printer::VX693 model(Palvo::Printer::EnderecoRede{"127.0.0.1", std::to_string(simulator.Port())});
        EXPECT_EQ(model.modelName, "VX693");
        EXPECT_EQ(model.serialNumber, "000123456789");
        // 12 dots a row: 2 bytes, the last 4 bits unused.
        const std::uint8_t rows[] = {0x80, 0x10, 0xFF, 0xF0};
        model.PrintRasterImage(0, 12, 2, rows);
        model.Cut(1 + 2 + 4);  // feeds 208 and 50 dots, then the full cut
        ASSERT_TRUE(simulator.WaitForPages(1, 5000));
    }
    simulator.Finish();
    ASSERT_EQ(simulator.Files(), std::vector<std::string>{dir + "/receipt-1.bmp"});
    const auto page = ReadBmp(dir + "/receipt-1.bmp");
    ASSERT_TRUE(page);
    Rows expected{"#..........#....", "############...."};
    expected.resize(2 + 208 + 50, std::string(16, '.'));
    EXPECT_EQ(Text(*page), expected);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace printer_sim_test
