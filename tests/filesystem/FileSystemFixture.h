#pragma once
// Shared helpers of the file system's tests: a temporary folder of host files and archives, a
// file manager made and destroyed per test, and bounded frame loops that pump the request queue
// and the sound kit as the game's per-frame run does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/CallbackWaitList.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/RequestQueue.h"
#include "filesystem/ostrel/Volume.h"
#include "filesystem/ostrel/FileAccessorADX.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "filesystem/ostrel/decoder/Decoder.h"
#include "platform/soundkit/TestHooks.h"
#include "tools/xafgen/XafWriter.h"

namespace ostrel_test {

constexpr uint32_t kSector = 2048;
// No loop of these tests runs longer; a request that never ends fails the test instead.
constexpr int kMaxFrames = 20000;
constexpr uint32_t kWaitMs = 5000;

inline std::vector<uint8_t> pattern(size_t bytes, uint32_t seed = 1)
{
    return xafgen::patternBytes(bytes, seed);
}

class TempFolder
{
public:
    TempFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ostrel_test_XXXXXX").string();
        if (char* made = ::mkdtemp(tmpl.data()))
            _path = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !_path.empty(); }
    const std::string& path() const { return _path; }
    std::string at(const std::string& name) const { return _path + "/" + name; }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::string const file = at(name);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    std::string writeArchive(const std::string& name, const xafgen::Image& image) const
    {
        std::string const file = at(name);
        return xafgen::writeFiles(image, file) ? file : std::string();
    }

private:
    std::string _path;
};

inline xafgen::Image buildImage(const xafgen::Spec& spec)
{
    xafgen::Image image;
    std::string error;
    EXPECT_TRUE(xafgen::build(spec, &image, &error)) << error;
    return image;
}

// A file manager with its own pool of one worker for every test, the kit's hooks reset, and a
// check at the end that no handle of the kit was left open.
class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soundkit::test::reset();
        ASSERT_TRUE(folder.ok()) << "no temporary folder";
        handlesAtStart = soundkit::test::openHandles();
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
    }

    void TearDown() override
    {
        // Files are closed by the tests; the file manager goes first, then the archives whose
        // volumes it only referred to.
        ostrel::FileManager::destroy();
        for (ostrel::VolumeXAF* volume : archives)
            delete volume;
        archives.clear();
        ostrel::Decoder::setPauseIntervalMicroseconds(ostrel::Decoder::kDEFAULT_PAUSE_INTERVAL_US);
        EXPECT_TRUE(soundkit::test::waitForTransfers(kWaitMs))
            << "the kit's file worker did not go idle";
        EXPECT_EQ(soundkit::test::openHandles(), handlesAtStart)
            << "a handle of the kit was left open";
        soundkit::test::reset();
    }

    // One frame of the game: the file manager's service, which also pumps the kit.
    void frame() { manager->execute(); }

    // Frames until the condition holds; false when the cap ran out first.
    bool runUntil(const std::function<bool()>& done, int maxFrames = kMaxFrames)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            frame();
            if (i > 16)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return done();
    }

    bool runUntilState(ostrel::File& file, uint32_t state, int maxFrames = kMaxFrames)
    {
        return runUntil([&] { return file.getState() == state; }, maxFrames);
    }

    // Frames until the queue is empty and no decode runs, then once more for the callbacks.
    bool runUntilIdle(int maxFrames = kMaxFrames)
    {
        const bool idle = runUntil([&] { return manager->isStoppedAll(); }, maxFrames);
        frame();
        return idle;
    }

    // Opens an archive written to the folder and registers it; owned by the fixture.
    ostrel::VolumeXAF* mount(const std::string& archivePath, const char* name)
    {
        auto* volume = new ostrel::VolumeXAF();
        archives.push_back(volume);
        EXPECT_TRUE(volume->open(archivePath.c_str(), kSector)) << archivePath;
        EXPECT_TRUE(manager->registerVolume(volume, name));
        return volume;
    }

    std::string isoPath(const std::string& hostPath) const { return "ISO:" + hostPath; }

    TempFolder folder;
    int handlesAtStart = 0;
    ostrel::FileManager* manager = nullptr;
    std::vector<ostrel::VolumeXAF*> archives;
};

// A completion callback that records what it received.
struct CallbackRecord
{
    int calls = 0;
    void* destination = nullptr;
    long realSize = -1;
    std::vector<int>* order = nullptr; // shared log of callback ids, in call order
    int id = 0;

    static void callback(void* destination, long realSize, void* argument)
    {
        auto* record = static_cast<CallbackRecord*>(argument);
        ++record->calls;
        record->destination = destination;
        record->realSize = realSize;
        if (record->order != nullptr)
            record->order->push_back(record->id);
    }
};

} // namespace ostrel_test
