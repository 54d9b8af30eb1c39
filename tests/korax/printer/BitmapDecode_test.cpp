// The BMP reader against fixtures made by tests/fixtures/bmp/make_fixtures.py,
// which also wrote the pixels each one must give.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "korax/printer/image/Bitmap.hpp"

namespace BitmapDecode_test {

// Folder of the fixtures, taken from the KX_FIXTURES_DIR macro, with a trailing slash so that a
// fixture name can be appended directly.
const std::string kFolder = std::string(KX_FIXTURES_DIR) + "/bmp/";

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string, which the
// bad-header test asserts against.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds bytes to Bitmap::Read through an in-memory stream, so the decoder sees the file's content
// without a path and FileName stays empty.
bool ReadBytes(Bitmap& image, const std::string& bytes) {
    std::istringstream in(bytes);
    return image.Read(in);
}

struct Expected {
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // top row first
};

// Parses a NAME.pixels file: width, height, then one hex word per pixel. Each word is split into
// four bytes, highest first, and packed with Bitmap::PixelOf, so the expected values use the
// decoder's own packing. stoul throws on a word that is not hex.
Expected ReadPixels(const std::string& path) {
    std::ifstream in(path);
    Expected e;
    in >> e.width >> e.height;
    for (std::string hex; in >> hex;) {
        const auto v = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
        e.pixels.push_back(Bitmap::PixelOf(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)));
    }
    return e;
}

// The state every refused Load or Read must leave: no pixels, zero sizes and bit count, and no
// file name.
void ExpectCleared(const Bitmap& image) {
    EXPECT_EQ(image.PixelCount(), 0u);
    EXPECT_EQ(image.Width(), 0u);
    EXPECT_EQ(image.Height(), 0u);
    EXPECT_EQ(image.BitCount(), 0u);
    EXPECT_EQ(image.FileName(), "");
}

// Fixtures the reader accepts, each with its NAME.pixels.
const char* const kAccepted[] = {
    "1bit_black_white", "1bit_white_black", "4bit_odd_width", "4bit_partial_palette",
    "8bit_full_palette", "8bit_top_down", "16bit_555", "24bit_bottom_up", "24bit_top_down",
    "24bit_negative_width", "32bit", "bitfields_16_555", "bitfields_16_565", "bitfields_32_v4", "rle8",
};

// Parameterised over kAccepted; each parameter is a fixture name without extension.
class BitmapFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BitmapFixtureTest, PixelsMatchPixelByPixel) {
    const std::string name = GetParam();
    const Expected want = ReadPixels(kFolder + name + ".pixels");
    // Guards against a short .pixels file, which would make the indexing below run past the
    // vector.
    ASSERT_EQ(want.pixels.size(), std::size_t{want.width} * want.height);

    Bitmap image;
    const std::string path = kFolder + name + ".bmp";
    ASSERT_TRUE(image.Load(path.c_str()));
    EXPECT_EQ(image.FileName(), path);
    ASSERT_EQ(image.Width(), want.width);
    ASSERT_EQ(image.Height(), want.height);
    ASSERT_EQ(image.PixelCount(), want.pixels.size());
    // Compares every pixel, row by row from the top, and reports the row and column of each
    // mismatch.
    for (unsigned r = 0; r < want.height; ++r)
        for (unsigned c = 0; c < want.width; ++c)
            EXPECT_EQ(image.Pixel(r, c), want.pixels[r * want.width + c]) << "row " << r << " column " << c;

    // The same bytes from a stream give the same image, with no file name.
    Bitmap fromStream;
    ASSERT_TRUE(ReadBytes(fromStream, ReadFile(path)));
    EXPECT_EQ(fromStream.FileName(), "");
    // The four-iterator std::equal also fails when the two lengths differ.
    EXPECT_TRUE(std::equal(fromStream.Pixels().begin(), fromStream.Pixels().end(), image.Pixels().begin(),
                           image.Pixels().end()));
}

// gtest needs test names that are identifiers, and several fixture names start with a digit, so
// each is prefixed with "f".
INSTANTIATE_TEST_SUITE_P(Fixtures, BitmapFixtureTest, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return "f" + std::string(info.param); });

TEST(BitmapRead, HeaderFieldsKeepTheirFileValues) {
    Bitmap image;
    ASSERT_TRUE(image.Load((kFolder + "24bit_negative_width.bmp").c_str()));
    // The header keeps the stored negative width, while Width() reports 5 for the same file, as
    // the fixture test checks.
    EXPECT_EQ(image.Info().width, -5);
    EXPECT_EQ(image.Info().height, 3);
    EXPECT_EQ(image.BitCount(), 24u);
    EXPECT_EQ(image.File().dataOffset, 54u);
    ASSERT_TRUE(image.Load((kFolder + "8bit_full_palette.bmp").c_str()));
    EXPECT_EQ(image.Info().coloursUsed, 256u);  // set from the palette room
}

TEST(BitmapRead, BottomUpAndTopDownAreTheSameImage) {
    Bitmap up, down;
    ASSERT_TRUE(up.Load((kFolder + "24bit_bottom_up.bmp").c_str()));
    ASSERT_TRUE(down.Load((kFolder + "24bit_top_down.bmp").c_str()));
    EXPECT_TRUE(std::equal(up.Pixels().begin(), up.Pixels().end(), down.Pixels().begin(), down.Pixels().end()));
}

TEST(BitmapRead, FilesThatCannotBeRead) {
    Bitmap image;
    // A successful load comes first, so the failures below prove that a refused Load clears an
    // earlier image rather than merely leaving an empty one.
    ASSERT_TRUE(image.Load((kFolder + "32bit.bmp").c_str()));
    EXPECT_FALSE(image.Load((kFolder + "missing.bmp").c_str()));
    ExpectCleared(image);
    EXPECT_FALSE(image.Load(nullptr));
    // The folder path is a directory, not a regular file, and must be refused the same way as a
    // missing file.
    EXPECT_FALSE(image.Load(kFolder.c_str()));  // a folder
    ExpectCleared(image);

    std::istringstream bad(ReadFile(kFolder + "32bit.bmp"));
    // A stream already in a failed state must be refused even though its bytes are a valid image.
    bad.setstate(std::ios::failbit);
    EXPECT_FALSE(image.Read(bad));
}

// A FIFO or a device is refused without being opened: opening a FIFO that
// has no writer would block for good. inotify reports every open of the
// FIFO; the test holds it open for reading and writing itself, so that an
// open by Load could not block either.
TEST(BitmapRead, OnlyRegularFilesAreOpened) {
    // mkdtemp rewrites the Xs in place, so the template must be a writable array.
    char folder[] = "/tmp/kx-bitmap-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/image.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening read-write with O_NONBLOCK gives the FIFO both a reader and a writer without
    // blocking. This open happens before the watch is added, so it is not reported.
    const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    // Non-blocking, so the read below returns at once with an error when no open was recorded
    // instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    Bitmap image;
    EXPECT_FALSE(image.Load(fifo.c_str()));
    ExpectCleared(image);
    // /dev/null is a character device, refused like the FIFO.
    EXPECT_FALSE(image.Load("/dev/null"));
    char events[4096];
    // A negative result means the queue is empty, that is, Load never opened the FIFO.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";

    ::close(watch);
    ::close(held);
    ::unlink(fifo.c_str());
    ::rmdir(folder);
}

TEST(BitmapRead, RunLengthFourIsRefused) {
    Bitmap image;
    // The rle4 fixture is refused outright, even though its headers may be well formed.
    EXPECT_FALSE(image.Load((kFolder + "rle4.bmp").c_str()));
    ExpectCleared(image);
}

// ------------------------------------------------------------- bad headers

void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    // Little-endian, as every BMP header field is stored.
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Byte offsets of header fields in the standard BMP layout: a 14-byte file header, then the info
// header, whose size field sits at offset 14.
constexpr std::size_t kWidth = 18, kHeight = 22, kBitCount = 28, kCompression = 30, kInfoSize = 14,
                      kDataOffset = 10;

// One refusal case: a label for the trace, the fixture to start from, and the damage done to its
// bytes.
struct BadHeader {
    const char* name;
    const char* fixture;
    std::function<void(std::string&)> patch;
};

TEST(BitmapRead, BadHeadersAreRefused) {
    // Each case damages exactly one aspect of a fixture that otherwise reads, covering signature,
    // header size, bit count, compression, a compression and bit count that do not go together,
    // size limits, and offsets past the end.
    const BadHeader cases[] = {
        {"not_bm", "24bit_bottom_up", [](std::string& b) { b[1] = 'A'; }},
        {"core_header_12", "24bit_bottom_up", [](std::string& b) { Put32(b, kInfoSize, 12); }},
        {"header_size_39", "24bit_bottom_up", [](std::string& b) { Put32(b, kInfoSize, 39); }},
        {"header_size_0", "24bit_bottom_up", [](std::string& b) { Put32(b, kInfoSize, 0); }},
        {"bit_count_0", "24bit_bottom_up", [](std::string& b) { Put16(b, kBitCount, 0); }},
        {"bit_count_2", "24bit_bottom_up", [](std::string& b) { Put16(b, kBitCount, 2); }},
        {"bit_count_64", "24bit_bottom_up", [](std::string& b) { Put16(b, kBitCount, 64); }},
        {"bit_count_65535", "24bit_bottom_up", [](std::string& b) { Put16(b, kBitCount, 0xFFFF); }},
        {"compression_rle4", "4bit_odd_width", [](std::string& b) { Put32(b, kCompression, 2); }},
        {"compression_jpeg", "24bit_bottom_up", [](std::string& b) { Put32(b, kCompression, 4); }},
        {"compression_png", "24bit_bottom_up", [](std::string& b) { Put32(b, kCompression, 5); }},
        {"compression_huge", "24bit_bottom_up", [](std::string& b) { Put32(b, kCompression, 0xFFFFFFFF); }},
        {"rle8_with_4_bits", "rle8", [](std::string& b) { Put16(b, kBitCount, 4); }},
        {"bit_fields_with_24_bits", "bitfields_32_v4", [](std::string& b) { Put16(b, kBitCount, 24); }},
        {"width_int_min", "24bit_bottom_up", [](std::string& b) { Put32(b, kWidth, 0x80000000u); }},
        {"height_int_min", "24bit_bottom_up", [](std::string& b) { Put32(b, kHeight, 0x80000000u); }},
        {"width_too_large", "rle8", [](std::string& b) { Put32(b, kWidth, Bitmap::kMaxSide + 1); }},
        {"height_too_large", "rle8", [](std::string& b) { Put32(b, kHeight, Bitmap::kMaxSide + 1); }},
        {"too_many_pixels", "rle8", [](std::string& b) {
             Put32(b, kWidth, Bitmap::kMaxSide);
             // Width at the side limit and height one above kMaxPixels / kMaxSide make the product
             // exceed kMaxPixels, for example 10 x (100 / 10 + 1) = 110 > 100.
             Put32(b, kHeight, static_cast<std::uint32_t>(Bitmap::kMaxPixels / Bitmap::kMaxSide + 1));
         }},
        // Dimensions that the data in the file cannot hold.
        {"rows_beyond_the_file", "24bit_bottom_up", [](std::string& b) { Put32(b, kHeight, 30000); }},
        {"data_offset_beyond_the_file", "32bit", [](std::string& b) { Put32(b, kDataOffset, 0xFFFFFFF0u); }},
        {"rle8_data_offset_beyond_the_file", "rle8", [](std::string& b) { Put32(b, kDataOffset, 0xFFFFFFF0u); }},
        {"palette_beyond_the_file", "8bit_top_down", [](std::string& b) { Put32(b, kInfoSize, 0x7FFFFFF0u); }},
    };
    for (const BadHeader& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = ReadFile(kFolder + c.fixture + ".bmp");
        ASSERT_FALSE(bytes.empty());
        Bitmap image;
        // Checks the unpatched fixture reads, so a later refusal is due to the patch; it also
        // leaves an image loaded for ExpectCleared to see removed.
        ASSERT_TRUE(ReadBytes(image, bytes));  // the fixture itself reads
        c.patch(bytes);
        EXPECT_FALSE(ReadBytes(image, bytes));
        ExpectCleared(image);
    }
}

// Two bytes of run-length data code at most 255 pixels: a file whose
// headers announce more than its data can code is refused before the pixel
// array is made (a 1 KB file announcing 1544 x 18176 pixels made every
// conversion work through 28 million of them).
TEST(BitmapRead, RunLengthImageLargerThanItsDataCanCodeIsRefused) {
    const std::string fixture = ReadFile(kFolder + "rle8.bmp");
    // Number of two-byte pairs after the 1078-byte offset where the run-length data starts. For
    // example, a 1100-byte file has 11 pairs, which can code at most 11 x 255 = 2805 pixels.
    const std::uint32_t pairs = static_cast<std::uint32_t>((fixture.size() - 1078) / 2);
    // Each case sets width and height on a copy of the fixture and states whether the size fits
    // what the pairs can code.
    const struct {
        std::uint32_t width, height;
        bool accepted;
    } cases[] = {
        {8, 6, true},                    // the fixture itself
        {255 * pairs, 1, true},          // every pair a run of 255
        {255 * pairs + 1, 1, false},
        {255, pairs, true},
        {255, pairs + 1, false},
        {1544, 18176, false},            // what the fuzzer found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string bytes = fixture;
        Put32(bytes, kWidth, c.width);
        Put32(bytes, kHeight, c.height);
        Bitmap image;
        EXPECT_EQ(ReadBytes(image, bytes), c.accepted);
        // A refused image must have no pixels; an accepted one holds exactly width x height.
        EXPECT_EQ(image.PixelCount(), c.accepted ? std::size_t{c.width} * c.height : 0u);
    }
}

// A file cut anywhere before the end of its pixel data is refused.
TEST(BitmapRead, ShortReadsAreRefused) {
    // Every accepted fixture is cut at every length from zero up to one byte short of the whole
    // file.
    for (const char* name : kAccepted) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(kFolder + name + ".bmp");
        const bool runLength = std::string(name) == "rle8";
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            Bitmap image;
            const bool ok = ReadBytes(image, bytes.substr(0, n));
            // A run-length image may end at any pair; only a cut pair fails.
            if (!runLength || n < 1078 + 2) {
                ASSERT_FALSE(ok) << "cut at " << n;
            }
            // Whenever a cut is refused, the image must also be left empty.
            if (!ok) ExpectCleared(image);
        }
    }
}

TEST(BitmapRead, RunLengthCutInsideAPairIsRefused) {
    const std::string bytes = ReadFile(kFolder + "rle8.bmp");
    // Offset where the rle8 fixture's pixel data starts; the cut positions below are counted from
    // it.
    const std::size_t data = 1078;
    struct Cut {
        std::size_t at;
        bool ok;
    } const cuts[] = {
        {data + 1, false},   // half a pair
        {data + 2, true},    // after the first run
        {data + 5, false},   // inside the absolute run
        {data + 15, false},  // inside a move
    };
    for (const Cut& c : cuts) {
        Bitmap image;
        EXPECT_EQ(ReadBytes(image, bytes.substr(0, c.at)), c.ok) << c.at;
    }
}

// Random bytes, and fixtures with random bytes changed, must give a clean
// true or false: no crash, and a consistent image either way.
TEST(BitmapRead, FuzzedInputIsHandled) {
    // A fixed seed makes every round repeat exactly, so a failing round number can be replayed.
    std::mt19937 random(2124);
    std::vector<std::string> seeds;
    for (const char* name : kAccepted) seeds.push_back(ReadFile(kFolder + name + ".bmp"));
    seeds.push_back(ReadFile(kFolder + "rle4.bmp"));
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // One round in four is pure random bytes, up to 299 of them. Half of those rounds get the
        // BM signature so that they get past the first check.
        if (round % 4 == 0) {
            bytes.resize(random() % 300);
            for (char& c : bytes) c = static_cast<char>(random());
            if (bytes.size() >= 2 && round % 8 == 0) bytes[0] = 'B', bytes[1] = 'M';
        } else {
            // The other rounds take a valid fixture, or the refused rle4 file, and change one to
            // six random bytes.
            bytes = seeds[random() % seeds.size()];
            const int changes = 1 + static_cast<int>(random() % 6);
            for (int k = 0; k < changes; ++k) {
                // Mostly the headers, where the damage matters.
                const std::size_t limit = random() % 2 ? std::min<std::size_t>(bytes.size(), 70) : bytes.size();
                bytes[random() % limit] = static_cast<char>(random());
            }
            // About one round in five also cuts the damaged file to a random shorter length.
            if (random() % 5 == 0) bytes.resize(random() % bytes.size());
        }
        Bitmap image;
        if (ReadBytes(image, bytes)) {
            ++accepted;
            // Whatever was accepted, the pixel count must agree with the reported size.
            ASSERT_EQ(image.PixelCount(), std::size_t{image.Width()} * image.Height()) << round;
        } else {
            ASSERT_EQ(image.PixelCount(), 0u) << round;
        }
    }
    // At least one damaged input must be accepted, so that the success path is also exercised and
    // not only refusals.
    EXPECT_GT(accepted, 0);
}

}  // namespace BitmapDecode_test
