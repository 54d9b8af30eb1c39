/*
 * Checks the simulator's BMP output and its page file names. A hand-made page goes through
 * EncodeBmp, and its header fields and rows are read back at fixed byte offsets. The same page
 * then goes through WriteBmp and ReadBmp so its dots can be compared. Writing into a missing
 * folder must raise runtime_error, and OutputPattern must fill in the page number or refuse a bad
 * pattern with invalid_argument.
 */
#include "tests/tools/printer_simulator/PageText.hpp"
#include "tools/printer_simulator/BmpFile.hpp"
#include "tools/printer_simulator/OutputPattern.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace printer_sim_test {
namespace {

using printer_sim::PageImage;

// Reads four bytes at `at` as a little-endian 32-bit value, so bytes 3E 00 00 00 give 62. Each
// char goes through uint8_t so that bytes above 0x7F do not sign-extend. The top byte is widened
// to uint32_t before its shift by 24.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8
           | static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

TEST(BmpFile, EncodesABottomUpOneBitImage)
{
    PageImage page{10, 3, {0xC0, 0x7F, 0x00, 0x00, 0x80, 0x40}};  // row 0 has a stray bit past the width
    const std::string b = printer_sim::EncodeBmp(page, 180);
    // 10 dots take 2 bytes a row, padded to 4 in the file, so 3 rows add 12 bytes to the 62-byte
    // header.
    ASSERT_EQ(b.size(), 62u + 3 * 4);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 10), 62u);
    EXPECT_EQ(U32(b, 18), 10u);
    EXPECT_EQ(U32(b, 22), 3u);
    EXPECT_EQ(U32(b, 26), 1u | 1u << 16);  // 1 plane, 1 bit
    EXPECT_EQ(U32(b, 34), 12u);
    EXPECT_EQ(U32(b, 38), 7086u);  // 180 dpi
    // The palette at 54 holds two 4-byte entries, white first and black second.
    EXPECT_EQ(b.substr(54, 8), std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8));
    // The last row of the file is the top of the page.
    EXPECT_EQ(b.substr(62 + 8, 4), std::string("\xC0\x40\x00\x00", 4));
    // The first file row is page row 2, 0x80 0x40. Page row 0 kept only 0x40 of its 0x7F: the
    // stray bits past dot 9 are cleared.
    EXPECT_EQ(b.substr(62, 4), std::string("\x80\x40\x00\x00", 4));

    // The process id keeps concurrent runs from writing the same file.
    const std::string path = ::testing::TempDir() + "bmp-" + std::to_string(::getpid()) + ".bmp";
    printer_sim::WriteBmp(page, 180, path);
    const auto back = ReadBmp(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(Text(*back), (Rows{"##.......#", "..........", "#........#"}));
    // Once WriteBmp returns, no file named path plus .part is left beside the page.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    std::filesystem::remove(path);
}

TEST(BmpFile, ReportsAFileThatCannotBeWritten)
{
    // The folder in this path does not exist, so the file cannot be opened; the message carries
    // the path and the system's reason.
    const std::string path = ::testing::TempDir() + "no-such-folder-" + std::to_string(::getpid()) + "/p.bmp";
    PageImage page{8, 1, {0xFF}};
    try {
        printer_sim::WriteBmp(page, 180, path);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": No such file or directory");
    }
}

TEST(OutputPattern, NamesPagesAndRefusesBadPatterns)
{
    // %d becomes the page number and %% a single %. The extension check takes .BMP in capitals,
    // and %d may sit in a folder name.
    EXPECT_EQ(printer_sim::OutputPattern("out/receipt-%d.bmp").For(3), "out/receipt-3.bmp");
    EXPECT_EQ(printer_sim::OutputPattern("100%%-%d.BMP").For(12), "100%-12.BMP");
    EXPECT_EQ(printer_sim::OutputPattern("run-%d/page.bmp").For(2), "run-2/page.bmp");
    const struct {
        const char* pattern;
        const char* message;
    } bad[] = {
        {"receipt.bmp", "the output pattern needs a %d for the page number"},
        {"receipt-%d-%d.bmp", "the output pattern takes one %d and %% only"},
        {"receipt-%s.bmp", "the output pattern takes one %d and %% only"},
        {"receipt-%n%d.bmp", "the output pattern takes one %d and %% only"},
        {"receipt-%d.bmp%", "the output pattern takes one %d and %% only"},
        {"receipt-%d.png", "the output pattern must end in .bmp (pages are BMP files)"},
    };
    // ADD_FAILURE rather than FAIL keeps the loop going, so every bad pattern is tried even after
    // one is wrongly taken.
    for (const auto& c : bad) {
        try {
            printer_sim::OutputPattern pattern(c.pattern);
            ADD_FAILURE() << c.pattern << " taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.pattern;
        }
    }
}

}  // namespace
}  // namespace printer_sim_test
