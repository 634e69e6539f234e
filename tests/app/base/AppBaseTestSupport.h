/*
 * Each object makes its own uniquely named folder under /tmp and asks for its removal, contents
 * included, when it goes out of scope. Paths built from it are therefore only useful while the
 * object lives. Writing and reading both use binary mode, so bytes come back exactly as given.
 */
#pragma once
// Shared helpers of the application base's tests: a temporary folder of files written by the
// tests themselves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace app_base_test {

class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/app_base_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "";
    }
    ~TempFolder()
    {
        // With an error_code argument, a failed removal does not throw a filesystem error out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string at(const std::string& name) const { return root + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = at(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    // A file that cannot be opened gives an empty string, just as an empty file does.
    static std::string read(const std::string& path)
    {
        std::string bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return bytes;
        char block[4096];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
            bytes.append(block, got);
        std::fclose(file);
        return bytes;
    }

private:
    std::string root;
};

} // namespace app_base_test
