#pragma once
// A fresh temporary folder made the current one for the life of the
// object, as a host program's folder: the library reads "CONVERSOR.ini"
// and writes "log.txt" there. The previous folder is restored and the
// folder removed at the end.

#include <filesystem>
#include <string>

namespace kx_bench {

class BenchFolder {
public:
    explicit BenchFolder(const std::string& name);
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder();

    const std::filesystem::path& Path() const { return path_; }
    // Writes a file of the folder whole.
    void Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace kx_bench
