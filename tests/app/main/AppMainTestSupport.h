#pragma once
// Helpers of the application tests: a folder of their own for the files a test writes, removed
// with it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace appmaintest {

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/app_main_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    // Writes text into name; the file's path.
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string target = file(name);
        if (FILE* out = std::fopen(target.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        return target;
    }

    std::string path;
};

} // namespace appmaintest
