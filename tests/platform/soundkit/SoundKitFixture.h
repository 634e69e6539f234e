#pragma once
// Shared helpers of the sound kit's tests: temporary host files with a recognisable byte
// pattern, a handle that closes itself, and bounded pumping of the kit's main server.

#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/TestHooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace soundkit_test {

// No wait of these tests may take longer; a kit that never ends a read fails instead of hanging.
constexpr uint32_t kWaitMs = 5000;

constexpr size_t kSector = static_cast<size_t>(ADXF_SECTOR_BYTES);

// Byte i of a fixture file: differs between neighbouring bytes and between sectors, so that a
// sector read from the wrong place or shifted by a byte does not compare equal.
inline uint8_t patternByte(size_t i)
{
    return static_cast<uint8_t>(i * 7 + (i / kSector) * 31 + 1);
}

inline std::vector<uint8_t> pattern(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        data[i] = patternByte(i);
    }
    return data;
}

// A folder of files written by the test, removed with it.
class TempFolder
{
public:
    TempFolder()
    {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "soundkit_test_XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        if (made != nullptr) {
            _path = made;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!_path.empty()) {
            std::filesystem::remove_all(_path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !_path.empty(); }
    const std::string& path() const { return _path; }

    // Writes a file of `bytes` pattern bytes and returns its path.
    std::string write(const std::string& name, size_t bytes)
    {
        std::string const file = _path + "/" + name;
        const std::vector<uint8_t> data = pattern(bytes);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        return file;
    }

private:
    std::string _path;
};

// Closes its handle at the end of the scope.
class Handle
{
public:
    explicit Handle(AdxfHandle handle) : _handle(handle) {}
    ~Handle() { ADXF_Close(_handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    AdxfHandle get() const { return _handle; }
    explicit operator bool() const { return _handle != nullptr; }

private:
    AdxfHandle _handle;
};

// Pumps the main server until the handle's read is no longer running, as a caller polling once
// per frame would; gives up after kWaitMs and returns the status it last saw.
inline int32_t pumpUntilSettled(AdxfHandle handle)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        ADXM_ExecMain();
        const int32_t status = ADXF_GetStat(handle);
        if (status != ADXF_STAT_READING || std::chrono::steady_clock::now() > deadline) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Whether buffer[0, sectors) holds the file's bytes from sector `firstSector` on, for a file
// of fileBytes bytes, with the part behind the file's end zero.
inline ::testing::AssertionResult holdsSectors(const std::vector<uint8_t>& buffer,
                                               size_t firstSector, size_t sectors, size_t fileBytes)
{
    for (size_t i = 0; i < sectors * kSector; ++i) {
        const size_t at = firstSector * kSector + i;
        const uint8_t expected = at < fileBytes ? patternByte(at) : 0;
        if (buffer.at(i) != expected) {
            return ::testing::AssertionFailure()
                   << "byte " << i << " of the buffer (file byte " << at << ") is "
                   << int(buffer.at(i)) << ", expected " << int(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Every test starts and ends with the hooks reset and leaves no handle open.
class SoundKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soundkit::test::reset();
        ASSERT_TRUE(folder.ok()) << "no temporary folder";
        openAtStart = soundkit::test::openHandles();
    }
    void TearDown() override
    {
        EXPECT_TRUE(soundkit::test::waitForTransfers(kWaitMs)) << "the file worker did not go idle";
        EXPECT_EQ(soundkit::test::openHandles(), openAtStart) << "a handle was left open";
        soundkit::test::reset();
    }

    TempFolder folder;
    int openAtStart = 0;
};

} // namespace soundkit_test
