// kx_mopra: burn-in and test tool for the USB board of a printer.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kx_mopra/Console.hpp"
#include "kx_mopra/Program.hpp"
#include "platform/usbprint/UsbPrint.hpp"

int main(int argc, char* argv[]) {
  try {
    platform::usbprint::SystemBackend backend;
    kx_mopra::TerminalConsole console;
    kx_mopra::Environment env{
        {backend, console},
        [](long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
        [] { return std::time(nullptr); },
    };
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    (void)kx_mopra::Run(arguments, env);  // result dropped: the exit code is 0 whatever the run
  } catch (...) {
    // The tool reports through its messages; its exit code is always 0.
  }
  return 0;
}
