/*
 * Writes a fixture as raw bytes, replacing any file of the same name, and hands back its path;
 * text goes through the same binary write, so line ends stay as given.
 */
#pragma once
// Fixture files of the attract tests, in the test run's temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace attracttest {

inline std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // Failures here are non-fatal, so the caller gets the path even then.
    if (f == nullptr) {
        ADD_FAILURE() << path << " cannot be written";
        return path;
    }
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size()) << path;
    EXPECT_EQ(std::fclose(f), 0) << path;
    return path;
}

inline std::string writeText(const std::string& name, const std::string& text)
{
    return writeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace attracttest
