#pragma once
// Shared helpers of the backup, EEPROM and credit tests: a state folder of the test's own, whole
// file reads and writes, and a way to make every later write of the library fail (the tests may
// run as root, for whom a read-only folder is no obstacle).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace backup_test {

using Bytes = std::vector<uint8_t>;

// A temporary folder, removed with everything in it.
class StateFolder
{
public:
    StateFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cabinet_state_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            _path = pattern;
    }
    ~StateFolder()
    {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    bool ok() const { return !_path.empty(); }
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

    // Puts a regular file where the folder was: every create, rename or flush in it fails, even
    // for root. restore() brings the folder back, empty.
    void breakFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
        std::ofstream(_path) << "not a folder";
    }
    void restore()
    {
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
        std::filesystem::create_directory(_path, ignored);
    }

private:
    std::string _path;
};

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Data of `size` bytes that differ from one seed to the next in every byte.
inline Bytes patternData(size_t size, uint32_t seed)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 13 + seed * 101 + 7);
    return data;
}

} // namespace backup_test
