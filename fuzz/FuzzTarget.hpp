#pragma once
// What every fuzz target shares: the entry points that libFuzzer (or the
// replay driver of the normal trees) calls, the check that turns a broken
// invariant into a crash, the reader that takes a target's parameters from
// the front of its input, a temporary folder and silenced streams.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

// One input; always returns 0. Every target defines it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Run once before the first input; targets that need no set-up leave it out.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// An invariant that must hold for every input: when it does not, the text
// goes to the standard error stream and the process aborts, which both
// libFuzzer and the replay test report as a failure with the input kept.
inline void Require(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: invariant broken: %s\n", invariant);
    std::abort();
}

// The input as a cursor: parameters are taken from its front, the data is
// what is left. Past the end every value reads as zero, so a short input is
// a valid one.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::uint32_t DoubleWord() { return Word() | static_cast<std::uint32_t>(Word()) << 16; }
    bool Bit() { return (Byte() & 1) != 0; }

    // One of the n entries of a table, chosen by the next byte.
    template <class T, std::size_t N>
    const T& Pick(const T (&table)[N]) {
        return table[Byte() % N];
    }

    // Everything not yet taken.
    std::string_view Rest() {
        const std::size_t from = at_ < size_ ? at_ : size_;
        at_ = size_;
        return {reinterpret_cast<const char*>(data_) + from, size_ - from};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A new folder, named from prefix, removed with all it holds when the
// process exits: after every exit handler registered later has run, so a
// target that works inside it can leave it first. It lies in $TMPDIR when
// that is set, else in memory (/dev/shm) where there is such a folder: a
// target writes its files for every input, and on a disk's file system each
// rewrite of a file waits for the disk.
inline std::filesystem::path TemporaryFolder(const char* prefix) {
    static std::filesystem::path folder;
    std::filesystem::path parent = std::filesystem::temp_directory_path();
    if (std::getenv("TMPDIR") == nullptr && ::access("/dev/shm", W_OK | X_OK) == 0) parent = "/dev/shm";
    std::string pattern = (parent / prefix).string() + "-XXXXXX";
    Require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    });
    return folder;
}

// The file holds exactly the bytes afterwards.
inline void WriteFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "the target's file can be written");
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        Require(n > 0, "the target's file can be written");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Drops what is written to the stream (the standard output or error) for
// the rest of the run: the library's messages there (refused tags, the
// PDF417 segment trace) would otherwise flood the fuzzer's output with a
// line per input. The stream gets its own buffer back when the process
// exits, before the standard streams are flushed for the last time.
inline void Silence(std::ostream& stream) {
    class Discard : public std::streambuf {
    protected:
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    struct Saved {
        std::ostream* stream;
        std::streambuf* buffer;
    };
    static Discard nothing;
    static Saved saved[4];
    static int count = 0;
    Require(count < 4, "at most four streams are silenced");
    saved[count++] = {&stream, stream.rdbuf(&nothing)};
    if (count == 1)
        std::atexit([] {
            while (count > 0) {
                --count;
                saved[count].stream->rdbuf(saved[count].buffer);
            }
        });
}

}  // namespace fuzz
