// Every place of the printer layer that opens a file named from outside
// (an image read, the engine's image output, the dump file), over each kind
// of thing the name may stand for: only a regular file is opened, a FIFO is
// never opened (inotify would report it; the test holds the FIFO open both
// ways, so that an open could not block the test either), and a file the
// place keeps open is close-on-exec.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "korax/printer/image/Bitmap.hpp"
#include "tests/korax/printer/EngineRig.hpp"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A two-by-one 24-bit BMP.
std::string SmallBmp() {
    std::string f = engine_test::B("BM\x3E\0\0\0\0\0\0\0\x36\0\0\0"
                                   "\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x08\0\0\0"
                                   "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0");
    return f + engine_test::B("\xFF\xFF\xFF\0\0\0\0\0");
}

// True when a descriptor of this process names `p` and is close-on-exec;
// false when one names it without the flag, or none does.
bool HeldCloseOnExec(const fs::path& p) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) != fs::canonical(p)) continue;
        const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) == 0) return false;
        found = true;
    }
    return found;
}

// One place: what it does with the path, and whether that worked.
struct Place {
    const char* label;
    // Run with the current folder the test's own; `path` is the name the
    // place takes (a fixed name is made there by the test).
    std::function<bool(const fs::path& path)> run;
    bool fixedName;  // the place always opens "data.bin" in the current folder
};

const Place kPlaces[] = {
    {"image read", [](const fs::path& p) { Bitmap image; return image.Load(p.c_str()); }, false},
    {"engine's image output",
     [](const fs::path& p) {
         engine_test::Rig rig(engine_test::Metrics(192));
         if (!rig.engine->BeginBitmapFile(p.c_str())) return false;
         const bool held = HeldCloseOnExec(p);
         rig.Feed("\x1bM4Hi\n");
         rig.engine->EndBitmapFile();
         EXPECT_TRUE(held) << "the image is written through a descriptor a started program inherits";
         return held && !engine_test::DecodeBmp(Contents(p)).rows.empty();
     },
     false},
    {"dump file",
     [](const fs::path& p) {
         engine_test::Rig rig;
         rig.engine->AppendToDumpFile("dump");
         return fs::is_regular_file(p) && Contents(p).find("dump") != std::string::npos;
     },
     true},
};

class FileOpening : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/kx-opening-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    fs::path PathFor(const Place& place, const char* name) const {
        return folder_ / (place.fixedName ? "data.bin" : name);
    }
    fs::path folder_, previous_;
};

TEST_F(FileOpening, OnlyARegularFileIsOpened) {
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.label);
        {
            SCOPED_TRACE("regular file");
            const fs::path p = PathFor(place, "image.bmp");
            std::ofstream(p, std::ios::binary) << SmallBmp();
            EXPECT_TRUE(place.run(p));
            fs::remove(p);
        }
        {
            SCOPED_TRACE("FIFO");
            const fs::path p = PathFor(place, "fifo.bmp");
            ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            const int held = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(held, 0);
            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, p.c_str(), IN_OPEN), 0);
            EXPECT_FALSE(place.run(p));
            char events[4096];
            EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";
            ::close(watch);
            ::close(held);
            fs::remove(p);
        }
        for (const char* device : {"/dev/null", "/dev/zero"}) {
            SCOPED_TRACE(device);
            const fs::path p = PathFor(place, "device.bmp");
            fs::create_symlink(device, p);
            EXPECT_FALSE(place.run(p));
            fs::remove(p);
        }
        {
            SCOPED_TRACE("folder");
            const fs::path p = PathFor(place, "folder.bmp");
            fs::create_directory(p);
            EXPECT_FALSE(place.run(p));
            EXPECT_TRUE(fs::is_empty(p));
            fs::remove(p);
        }
    }
}

}  // namespace
