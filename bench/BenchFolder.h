#pragma once
// A fresh folder under the system's temporary folder for a benchmark's files, removed with
// everything in it when the benchmark ends; an empty path when it could not be made.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchstats {

class BenchFolder
{
public:
    // stem names the folder ("<stem>_XXXXXX").
    explicit BenchFolder(const char* stem)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            _path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

} // namespace benchstats
