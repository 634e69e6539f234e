// The file manager: creation, the table of volumes, path parsing and the opening of files by
// "volume:path".
#include "FileSystemFixture.h"

#include <cstdio>
#include <cstring>

#include "filesystem/ostrel/VolumeISO.h"

namespace ostrel_test {
namespace {

using ostrel::File;
using ostrel::FileManager;

// Checks how the file manager is created, keeps its named volumes and turns "volume:path" strings
// into opened files. Tests of creation use plain TEST, because there is one shared instance and
// the fixture would already have made it; path splitting is static and needs no manager. The other
// tests use the fixture's manager, which outlives their local volumes, so they unregister what
// they registered before returning. Volumes stay owned by the caller throughout.
class FileManagerTest : public FileSystemTest
{};

TEST(FileManagerCreation, NeedsAPoolOrWorkers)
{
    // Creation tests rely on no instance being left over from an earlier test, since create()
    // hands back an existing one.
    ASSERT_EQ(FileManager::_pInstance, nullptr);
    // With neither a pool nor a worker count above zero there is nothing to run work on, so
    // creation fails and leaves the instance pointer null.
    EXPECT_EQ(FileManager::create(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(FileManager::_pInstance, nullptr);
}

TEST(FileManagerCreation, StartsWithIsoAsDefaultAndReturnsTheExistingInstance)
{
    FileManager* manager = FileManager::create(nullptr, 2, nullptr);
    ASSERT_NE(manager, nullptr);
    // The second call's arguments are ignored: the worker count checked below stays 2, not 5.
    EXPECT_EQ(FileManager::create(nullptr, 5, nullptr), manager);
    EXPECT_EQ(manager->getVolumeCount(), 1u);
    ASSERT_NE(manager->getDefaultSlot(), nullptr);
    EXPECT_STREQ(manager->getDefaultSlot()->name, "ISO");
    EXPECT_EQ(manager->getThreadPool()->getWorkerCount(), 2);
    FileManager::destroy();
    EXPECT_EQ(FileManager::_pInstance, nullptr);
}

TEST(FileManagerCreation, UsesAGivenPoolWithoutOwningIt)
{
    dravik::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    FileManager* manager = FileManager::create(&pool, 0, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getThreadPool(), &pool);
    FileManager::destroy();
    // The pool is a local of the caller and still has its worker after the manager is gone, so the
    // caller remains responsible for it.
    EXPECT_EQ(pool.getWorkerCount(), 1) << "the caller's pool was torn down";
}

// "V<i>", without string concatenation (which g++ 12 warns about falsely at -O3).
std::string volumeName(int i)
{
    // Room for "V15", the longest name used here, and its terminator; snprintf would cut a longer
    // one.
    char name[8];
    std::snprintf(name, sizeof(name), "V%d", i);
    return name;
}

TEST_F(FileManagerTest, RegisterVolumeChecksNamesAndTheTable)
{
    // Declared in the test, so these objects die before the fixture destroys the manager; that is
    // why the end of the test takes them out of the table.
    ostrel::VolumeISO volumes[17];
    EXPECT_FALSE(manager->registerVolume(nullptr, "NULL"));
    EXPECT_FALSE(manager->registerVolume(&volumes[0], ""));
    // The limit is 15 characters, which with the terminator makes 16 bytes. The next call
    // registers the same volume under a name one shorter.
    EXPECT_FALSE(manager->registerVolume(&volumes[0], "ABCDEFGHIJKLMNOP")) << "16 characters";
    EXPECT_TRUE(manager->registerVolume(&volumes[0], "ABCDEFGHIJKLMNO")) << "15 characters";
    EXPECT_FALSE(manager->registerVolume(&volumes[1], "ABCDEFGHIJKLMNO")) << "a duplicate";
    EXPECT_FALSE(manager->registerVolume(&volumes[1], "ISO"));
    // 14 more fill the table of 16 with "ISO"; the seventeenth volume is refused.
    for (int i = 1; i <= 14; ++i)
        EXPECT_TRUE(manager->registerVolume(&volumes[i], volumeName(i).c_str()));
    // "ISO", the 15-character name and V1 to V14 make 16.
    EXPECT_EQ(manager->getVolumeCount(), 16u);
    // The name is new and valid, so only the full table can cause this refusal; the same call
    // succeeds once V3 has been removed.
    EXPECT_FALSE(manager->registerVolume(&volumes[15], "V15"));

    // Unregistering returns the pointer that was registered, handing the volume back to its owner;
    // an unknown name gives null.
    EXPECT_EQ(manager->unregisterVolume("V3"), &volumes[3]);
    EXPECT_EQ(manager->unregisterVolume("V3"), nullptr);
    EXPECT_TRUE(manager->registerVolume(&volumes[15], "V15")) << "a freed slot is used again";
    // V3 is already gone, which is harmless: unregistering an unknown name just returns null.
    for (int i = 1; i <= 15; ++i)
        manager->unregisterVolume(volumeName(i).c_str());
    manager->unregisterVolume("ABCDEFGHIJKLMNO");
}

TEST_F(FileManagerTest, IsoCannotBeUnregisteredAndTheDefaultStaysOnUnknownNames)
{
    ostrel::VolumeISO other;
    // Null is also the answer for an unknown name, so the search on the next line is needed to
    // show that "ISO" is still registered.
    EXPECT_EQ(manager->unregisterVolume("ISO"), nullptr);
    ASSERT_NE(manager->searchVolume("ISO"), nullptr);
    const FileManager::VolumeSlot* before = manager->getDefaultSlot();
    EXPECT_FALSE(manager->setDefaultVolume("NOPE"));
    EXPECT_EQ(manager->getDefaultSlot(), before);
    ASSERT_TRUE(manager->registerVolume(&other, "OTHER"));
    EXPECT_EQ(manager->searchVolume("other"), nullptr) << "names compare exactly";
    EXPECT_TRUE(manager->setDefaultVolume("OTHER"));
    EXPECT_STREQ(manager->getDefaultSlot()->name, "OTHER");
    // The default goes back to "ISO" before "OTHER" is removed; removing a volume that is still
    // the default leaves plain paths with nothing to open them.
    EXPECT_TRUE(manager->setDefaultVolume("ISO"));
    manager->unregisterVolume("OTHER");
}

TEST(FileManagerPaths, SplitPathCases)
{
    struct Row
    {
        const char* name;
        const char* path;
        bool named;
        const char* volume;
        const char* within;
    };
    // A single letter before the colon is taken as a drive and the path stays whole, while two
    // letters already name a volume. An empty prefix counts as named, so it is not the same as
    // having no volume.
    const Row rows[] = {
        {"volume and path", "DEMO:DEMO/a/b.dph", true, "DEMO", "DEMO/a/b.dph"},
        {"no volume", "DEMO/a/b.dph", false, "", "DEMO/a/b.dph"},
        {"drive letter", "C:/data/x.bin", false, "", "C:/data/x.bin"},
        {"leading colon names the empty volume", ":x.bin", true, "", "x.bin"},
        {"14-character prefix", "ABCDEFGHIJKLMN:x", true, "ABCDEFGHIJKLMN", "x"},
        {"15-character prefix is a path", "ABCDEFGHIJKLMNO:x", false, "", "ABCDEFGHIJKLMNO:x"},
        {"two-letter prefix", "AB:x", true, "AB", "x"},
        {"reserved prefix", "MFS:x", true, "MFS", "x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 15 bytes hold 14 characters and the terminator. A 14-character prefix therefore fits,
        // and with 15 characters the whole string is treated as a path.
        char volume[15];
        char within[255];
        EXPECT_EQ(FileManager::splitPath(row.path, volume, within, sizeof(volume), sizeof(within)),
                  row.named);
        EXPECT_STREQ(volume, row.volume);
        EXPECT_STREQ(within, row.within);
    }

    // The path within is cut to the buffer, always terminated.
    std::string const longPath = "ISO:" + std::string(400, 'p');
    char volume[15];
    char within[255];
    EXPECT_TRUE(
        FileManager::splitPath(longPath.c_str(), volume, within, sizeof(volume), sizeof(within)));
    // The 400 characters after "ISO:" are cut to 254, leaving the last of the 255 bytes for the
    // terminator.
    EXPECT_EQ(std::strlen(within), 254u);
    EXPECT_FALSE(FileManager::splitPath(nullptr, volume, within, sizeof(volume), sizeof(within)));
    // The buffer still held the 254 characters of the previous call, so an empty string shows that
    // a null path clears it.
    EXPECT_STREQ(within, "");
}

TEST_F(FileManagerTest, OpenResolvesTheVolumeOfThePath)
{
    std::string const host = folder.write("plain.bin", pattern(1000));
    ostrel::VolumeISO second;
    ASSERT_TRUE(second.open("", kSector));
    ASSERT_TRUE(manager->registerVolume(&second, "HOST2"));

    struct Row
    {
        const char* name;
        std::string path;
        bool opens;
    };
    const Row rows[] = {
        {"default volume", host, true},
        {"named ISO", "ISO:" + host, true},
        {"another registered volume", "HOST2:" + host, true},
        {"unregistered volume fails though the default knows the path", "DEMO:" + host, false},
        {"empty volume", ":" + host, false},
        {"reserved prefix", "MFS:" + host, false},
        {"missing file", folder.at("missing.bin"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One object serves both modes in turn, which also checks that a closed file can be opened
        // again.
        File file;
        for (bool async : {false, true}) {
            EXPECT_EQ(file.open(row.path.c_str(), async), row.opens);
            if (row.opens) {
                EXPECT_EQ(file.getState(), File::STATE_OPEN);
                // The path is kept as it was given, including any volume prefix, not as the part
                // within the volume.
                EXPECT_STREQ(file.getPath(), row.path.c_str());
                EXPECT_EQ(file.getSize(), kSector);
                EXPECT_EQ(file.getRealSize(), 1000);
                // An async file holds no handle between requests.
                EXPECT_EQ(file.getAccessor() == nullptr, async);
            } else {
                EXPECT_EQ(file.getState(), File::STATE_CLOSED);
                // A failed open must not leave the refused path behind.
                EXPECT_EQ(file.getPath(), nullptr);
            }
            // Runs after failed opens too, so close() has to accept a file that is already closed.
            file.close();
        }
    }
    manager->unregisterVolume("HOST2");
}

TEST_F(FileManagerTest, UnregisteredDefaultVolumeOpensNothing)
{
    std::string const host = folder.write("plain.bin", pattern(10));
    ostrel::VolumeISO other;
    ASSERT_TRUE(other.open("", kSector));
    ASSERT_TRUE(manager->registerVolume(&other, "OTHER"));
    ASSERT_TRUE(manager->setDefaultVolume("OTHER"));
    manager->unregisterVolume("OTHER");
    File file;
    // Without a prefix the path goes to the default volume, which is gone. There is no fallback to
    // "ISO", even though the next line opens the same file through it.
    EXPECT_FALSE(file.open(host.c_str(), false));
    EXPECT_TRUE(file.open(("ISO:" + host).c_str(), false));
    file.close();
}

TEST_F(FileManagerTest, VolumesRefuseSectorSizesTheKitDoesNotReadIn)
{
    // Buffers sized in 512-byte sectors would be overrun by the kit's 2048-byte sector reads.
    ostrel::VolumeISO iso;
    EXPECT_FALSE(iso.open("", 512));
    EXPECT_FALSE(iso.open("", 0));
    // The same object opens after two refusals, so a rejected sector size leaves the volume
    // usable.
    EXPECT_TRUE(iso.open("", kSector));
    ostrel::VolumeXAF archive;
    xafgen::Image const image = buildImage(xafgen::standardSpec(xafgen::ByteOrder::Little));
    std::string const path = folder.writeArchive("s.xaf", image);
    // A larger size is refused as well, though the archive itself is valid, as the next call
    // shows.
    EXPECT_FALSE(archive.open(path.c_str(), 4096));
    EXPECT_TRUE(archive.open(path.c_str(), kSector));
}

TEST_F(FileManagerTest, DestroyStopsQueuedRequests)
{
    std::string const host = folder.write("queued.bin", pattern(4 * kSector));
    // A delay far beyond the one frame run here keeps the read unfinished until the manager is
    // destroyed.
    soundkit::test::setCompletionDelay(1000000);
    File file;
    std::vector<uint8_t> buffer(4 * kSector);
    CallbackRecord record;
    ASSERT_TRUE(file.open(host.c_str(), true));
    ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
    frame();
    // Asserted because destroying the manager with nothing in flight would not test the stop.
    ASSERT_EQ(file.getState(), File::STATE_READING);
    FileManager::destroy();
    EXPECT_EQ(file.getState(), File::STATE_STOPPED);
    // Stopping a request does not report it: the callback is not called, so code waiting for it
    // has to look at the state.
    EXPECT_EQ(record.calls, 0);
    file.close();
    // The fixture's pointer refers to the destroyed manager, so a new one is made for the teardown
    // to destroy.
    manager = FileManager::create(nullptr, 1, nullptr);
}

} // namespace
} // namespace ostrel_test
