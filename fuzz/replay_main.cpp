// The replay driver: a target built without libFuzzer runs every file of
// the folders given (its seed corpus and its regression inputs) through its
// entry point once, in name order, so that a fixed finding stays fixed in
// the normal and sanitizer trees too.
//
//   fuzz_<target>_replay FOLDER...
//
// A folder that does not exist holds no inputs (git keeps no empty folder).
// Exit status 0 when every input ran and at least one did; a broken
// invariant or a sanitizer report aborts on the input, named on the
// standard error stream first.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FuzzTarget.hpp"

// Targets without set-up leave LLVMFuzzerInitialize out.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& file : InputsIn(argv[i])) {
            std::fprintf(stderr, "replay: %s\n", file.c_str());
            const std::vector<std::uint8_t> input = Contents(file);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "replay: %zu inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
