// A scripted USB printer class and a recording console for the tool's tests.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kx_mopra/Console.hpp"
#include "platform/usbprint/UsbPrint.hpp"

namespace kx_mopra::testing {

struct FakeClass final : platform::usbprint::Backend {
  struct Reply {
    long result;        // count to deliver, 0 for none, -1 for a device error
    std::string bytes;  // the bytes delivered
  };

  std::vector<platform::usbprint::Device> devices;
  platform::usbprint::ListResult listResult = platform::usbprint::ListResult::Ok;
  bool openFails = false;
  long writeLimit = -2;  // -2: write everything; -1: device error; n: write n bytes
  std::deque<Reply> replies;

  // What happened, in order: "open NODE", "close", "write BYTES", "read".
  std::vector<std::string> events;

  static platform::usbprint::Device Board(const std::string& vendor, const std::string& node) {
    return {platform::usbprint::InterfacePath(vendor, "0c30", "SN1"), node};
  }

  platform::usbprint::ListResult List(std::vector<platform::usbprint::Device>& out) override {
    out = devices;
    return listResult;
  }

  std::unique_ptr<platform::usbprint::Channel> Open(const std::string& node) override;
};

struct RecordingConsole final : Console {
  std::string output;      // printed text, with markers for screen operations
  std::string messageBox;  // "caption|text" of the last message box
  int keyAfter = 0;        // KeyPressed answers true after this many calls
  int keyCalls = 0;

  void Print(std::string_view text) override { output += text; }
  void ClearScreen() override { output += "<clear>"; }
  void GotoXY(int column, int row) override {
    output += "<goto " + std::to_string(column) + "," + std::to_string(row) + ">";
  }
  bool KeyPressed() override { return keyCalls++ >= keyAfter; }
  void MessageBox(std::string_view text, std::string_view caption) override {
    messageBox = std::string(caption) + "|" + std::string(text);
  }
};

}  // namespace kx_mopra::testing
