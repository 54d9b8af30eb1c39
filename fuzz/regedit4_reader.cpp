// The REGEDIT4 reader: the input is a registry file. It is read, or refused
// with the registry layer's error; a hive it reads is written and read
// again, and must come back the same (the file form loses nothing).
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "platform/registry/RegFile.hpp"
#include "platform/registry/RegistryError.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::registry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Hive hive;
    try {
        hive = ParseRegFile(text);
    } catch (const RegistryError&) {
        return 0;
    }
    const std::string written = FormatRegFile(hive);
    Hive again;
    try {
        again = ParseRegFile(written);
    } catch (const RegistryError&) {
        fuzz::Require(false, "a written hive reads back");
    }
    fuzz::Require(again == hive, "a written hive reads back the same");
    return 0;
}
