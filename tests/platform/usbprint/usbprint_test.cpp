// The usblp class listing over a sysfs tree made in a temporary folder.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/usbprint/UsbPrint.hpp"

namespace fs = std::filesystem;
using platform::usbprint::Device;
using platform::usbprint::ListResult;
using platform::usbprint::SystemBackend;

namespace {

// Builds a fake sysfs in which class/lpN is a symlink to a usbmisc entry. That entry lies under an
// interface folder of a USB device folder that holds idVendor, idProduct and serial.
struct SysTree : ::testing::Test {
  fs::path root;
  void SetUp() override {
    root = fs::temp_directory_path() / ("usbprint_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "class");
  }
  void TearDown() override { fs::remove_all(root); }

  // A USB device with one printer interface whose usbmisc entry is lpN.
  void AddPrinter(int n, const char* vendor, const char* product, bool withIds = true) {
    const fs::path device = root / "devices" / ("1-" + std::to_string(n));
    // The entry is devices/1-n/n:1.0/usbmisc/lpN, so the device's id files are three folders above
    // the entry.
    const fs::path entry = device / (std::to_string(n) + ":1.0") / "usbmisc" / ("lp" + std::to_string(n));
    fs::create_directories(entry);
    if (withIds) {
      std::ofstream(device / "idVendor") << vendor << "\n";
      std::ofstream(device / "idProduct") << product << "\n";
      std::ofstream(device / "serial") << "SN" << n << "\n";
    }
    fs::create_directory_symlink(entry, root / "class" / ("lp" + std::to_string(n)));
  }
  // The backend lists the class folder and names each node under /dev/usb.
  SystemBackend Backend() { return SystemBackend((root / "class").string(), "/dev/usb"); }
};

// lp10 is made before lp2, yet lp2 comes first: the list is sorted by number, whereas name order
// would put lp10 first. The hiddev0 folder is skipped.
TEST_F(SysTree, ListsInNumberOrderWithTheVendorAtCharacters13To16) {
  AddPrinter(10, "04b8", "0202");
  AddPrinter(2, "1781", "0c30");
  fs::create_directory(root / "class" / "hiddev0");  // not a printer entry
  std::vector<Device> devices;
  auto backend = Backend();
  ASSERT_EQ(backend.List(devices), ListResult::Ok);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].interfacePath, "\\\\?\\usb#vid_1781&pid_0c30#SN2#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
  EXPECT_EQ(devices[0].interfacePath.substr(12, 4), "1781");
  EXPECT_EQ(devices[0].node, "/dev/usb/lp2");
  EXPECT_EQ(devices[1].node, "/dev/usb/lp10");
  EXPECT_EQ(devices[1].interfacePath.substr(12, 4), "04b8");
}

// A class folder that does not exist lists as Ok with no devices.
TEST_F(SysTree, MissingClassIsAnEmptyListAndMissingIdsAFailedDetail) {
  std::vector<Device> devices;
  SystemBackend none((root / "nothing").string(), "/dev/usb");
  EXPECT_EQ(none.List(devices), ListResult::Ok);
  EXPECT_TRUE(devices.empty());

  AddPrinter(0, "1781", "0c30");
  AddPrinter(1, "", "", /*withIds=*/false);
  auto backend = Backend();
  // lp1 has no id files, so listing reports DetailFailed. lp0, listed before it, stays in the
  // result.
  EXPECT_EQ(backend.List(devices), ListResult::DetailFailed);
  ASSERT_EQ(devices.size(), 1u);  // the devices before the failing one are kept
}

// Open returns null for a regular file and for a missing path, but opens /dev/null and writes all
// three bytes to it.
TEST_F(SysTree, OpensDevicesOnly) {
  auto backend = Backend();
  std::ofstream(root / "plain") << "x";
  EXPECT_EQ(backend.Open((root / "plain").string()), nullptr);
  EXPECT_EQ(backend.Open((root / "absent").string()), nullptr);
  auto channel = backend.Open("/dev/null");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->Write("abc", 3), 3);
}

}  // namespace
