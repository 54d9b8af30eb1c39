/*
 * Creates a uniquely named folder under the temporary directory, makes it the process's current
 * folder, and on destruction switches back and deletes it with its contents.
 */
#include "bench/BenchFolder.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kx_bench {

BenchFolder::BenchFolder(const std::string& name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("kx-bench-" + name + "-XXXXXX")).string();
    // mkdtemp rewrites the six X's in place, so pattern then holds the created name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder from " + pattern);
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

BenchFolder::~BenchFolder()
{
    std::error_code ignored;
    // Leaves the folder before deleting it; error codes keep the destructor from throwing.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void BenchFolder::Write(const std::string& name, const std::string& text) const
{
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush())
        throw std::runtime_error("cannot write " + (path_ / name).string());
}

}  // namespace kx_bench
