// The archive volume: opening in both byte orders with sub-volume files, path lookups, the
// entry that stands for its directory, the current directory, the file list and size totals,
// and the refusal of every malformed archive.
#include "FileSystemFixture.h"

#include <cstring>
#include <filesystem>

namespace ostrel_test {
namespace {

using ostrel::File;
using ostrel::VolumeXAF;
using xafgen::ByteOrder;

// The whole suite runs twice, once per byte order, because GetParam() picks the order in which
// SetUp builds the image. Every test starts from a freshly written STD.xaf, so a test may alter or
// replace its files without touching the next one.
class VolumeXAFTest : public FileSystemTest, public ::testing::WithParamInterface<ByteOrder>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before folder is used below.
        FileSystemTest::SetUp();
        image = buildImage(xafgen::standardSpec(GetParam()));
        path = folder.writeArchive("STD.xaf", image);
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on with an
        // archive that was never written.
        ASSERT_FALSE(path.empty());
    }

    // Kept beside the file as the source of expected values: tests compare the opened volume with
    // its counts and records, or copy it and spoil the copy.
    xafgen::Image image;
    std::string path;
};

TEST_P(VolumeXAFTest, OpensWithHeaderCountsAndSubVolumes)
{
    VolumeXAF volume;
    ASSERT_TRUE(volume.open(path.c_str(), kSector));
    EXPECT_EQ(volume.isBigEndian(), GetParam() == ByteOrder::Big);
    EXPECT_EQ(volume.getRecordCount(), image.records.size());
    EXPECT_EQ(volume.getDirectoryCount(), image.directoryCount);
    EXPECT_EQ(volume.getFileCount(), image.fileCount);
    // The count includes the main archive: STD.xaf, STDb.xaf and STDc.xaf make 3, so the highest
    // sub-volume index is 2.
    EXPECT_EQ(volume.getVolumeCount(), 3u);
    // Fatal, because the pointers are dereferenced just below.
    ASSERT_NE(volume.getSubVolume(2), nullptr);
    EXPECT_EQ(std::string(volume.getSubVolume(1)->getPath()), folder.at("STDb.xaf"));
    EXPECT_EQ(std::string(volume.getSubVolume(2)->getPath()), folder.at("STDc.xaf"));
    // Names are never swapped.
    EXPECT_STREQ(volume.getRecord(0)->name, "DEMO");

    File::ATTR_INFO info{};
    ASSERT_TRUE(volume.getFileAttribute("COURSE/c01/path.dat", &info));
    EXPECT_EQ(info.volume, volume.getSubVolume(2)) << "sub-volume 2 is the third file, \"c\"";
    // The generator's own record gives the expected sector, so the check holds for either byte
    // order without a fixed number.
    EXPECT_EQ(info.startSector, image.find("COURSE/c01/path.dat")->firstSector);
    EXPECT_EQ(info.size, 4096u);
    ASSERT_TRUE(volume.getFileAttribute("DEMO/intro/voice.lzw", &info));
    EXPECT_EQ(info.compressionKind, 1u);
    EXPECT_EQ(info.size, 10000u);
    EXPECT_EQ(info.realSize, 10000u);
    // The stored size depends on how well the data packs, so it is held to a bound and not to a
    // value: it must stay below 10000 + 5000 = 15000 bytes.
    EXPECT_LT(info.storedSize, 10000u + 10000u / 2);
    // A file kept in the main archive reports the opened volume itself, not a sub-volume object.
    EXPECT_EQ(info.volume, &volume);
    volume.close();
    EXPECT_FALSE(volume.isOpened());
}

TEST_P(VolumeXAFTest, PathLookups)
{
    VolumeXAF volume;
    ASSERT_TRUE(volume.open(path.c_str(), kSector));
    // The plain spelling is resolved first, and its record then serves as the expected result for
    // the other spellings.
    VolumeXAF::XAF_RECORD* const scene = volume.searchRecordByPath("DEMO/intro/scene.dph");
    ASSERT_NE(scene, nullptr);
    VolumeXAF::XAF_RECORD* const self = volume.searchRecordByPath("DEMO/stage/self.bin");
    ASSERT_NE(self, nullptr);

    // The expected value is a record pointer, so a row passes when the lookup lands on that very
    // record; null means the lookup must fail.
    struct Row
    {
        const char* path;
        VolumeXAF::XAF_RECORD* expected;
    };
    // An empty component fails while "." is skipped, so "DEMO//intro" and "DEMO/./intro" differ.
    // "DEMO/stage/../intro/scene.dph" goes into stage, back to DEMO and on to intro: a directory
    // that stands for its first child when it ends a path can still be walked through.
    const Row rows[] = {
        {"DEMO/intro/scene.dph", scene},
        {"/DEMO/intro/scene.dph", scene},
        {"\\DEMO\\intro\\scene.dph", scene},
        {"DEMO/./intro/scene.dph", scene},
        {"../DEMO/intro/scene.dph", scene}, // ".." at the top stays at the root
        {"DEMO/stage/../intro/scene.dph", scene},
        {"DEMO//intro/scene.dph", nullptr},
        {"DEMO/intro/", nullptr},
        {"DEMO/intro/scene.dph/x", nullptr}, // a file used as a directory
        {"demo/intro/scene.dph", nullptr},   // case matters
        {"DEMO/intro/missing", nullptr},
        {"", nullptr},
        {"DEMO/stage", self}, // a directory whose first child stands for it
        {"DEMO/stage/extra.dat", volume.searchRecordByPath("/DEMO/stage/extra.dat")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(volume.searchRecordByPath(row.path), row.expected);
    }
    // A component of 66 characters must end as a plain miss, with a null result.
    std::string const longComponent(66, 'a');
    EXPECT_EQ(volume.searchRecordByPath(longComponent.c_str()), nullptr);

    File::ATTR_INFO info{};
    EXPECT_FALSE(volume.getFileAttribute("DEMO/intro", &info)) << "a directory opened as a file";
    // The attributes are those of the first child, self.bin, hence its 700 bytes. DEMO/intro has
    // no such child and is refused above.
    ASSERT_TRUE(volume.getFileAttribute("DEMO/stage", &info));
    EXPECT_EQ(info.size, 700u);
}

TEST_P(VolumeXAFTest, CurrentDirectory)
{
    VolumeXAF volume;
    ASSERT_TRUE(volume.open(path.c_str(), kSector));
    char buffer[64];
    // A newly opened volume starts at the root, which is written as a lone slash.
    EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/");
    ASSERT_TRUE(volume.setCurrentDirectory("DEMO/intro"));
    EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/DEMO/intro");
    EXPECT_NE(volume.searchRecordByPath("scene.dph"), nullptr)
        << "relative to the current directory";
    // From /DEMO/intro the ".." leads to DEMO, and the path then goes down into stage.
    EXPECT_NE(volume.searchRecordByPath("../stage/extra.dat"), nullptr);
    // A refused change must leave the current directory where it was. The ".." further down proves
    // it: it reaches /DEMO, which works only from /DEMO/intro.
    EXPECT_FALSE(volume.setCurrentDirectory("/DEMO/stage")) << "stands for its file";
    EXPECT_FALSE(volume.setCurrentDirectory("scene.dph"));
    // "/DEMO/intro" needs 12 bytes with its terminator and "/DEMO" needs 6. With 8 bytes the
    // second name is dropped whole, not cut to "/DEMO/i".
    char small[8];
    EXPECT_STREQ(volume.getCurrentDirectory(small, sizeof(small)), "/DEMO")
        << "names that do not fit are left out";
    EXPECT_EQ(volume.getCurrentDirectory(nullptr, 10), nullptr);
    ASSERT_TRUE(volume.setCurrentDirectory(".."));
    EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/DEMO");
}

TEST_P(VolumeXAFTest, FileListAndSizeTotals)
{
    VolumeXAF volume;
    // The list is built from the records, so it can't be made before an archive is open.
    EXPECT_FALSE(volume.createFileList()) << "no archive";
    ASSERT_TRUE(volume.open(path.c_str(), kSector));
    ASSERT_TRUE(volume.createFileList());
    // An existing list is not rebuilt; destroyFileList has to come first.
    EXPECT_FALSE(volume.createFileList()) << "a list exists";
    // The names are copied into strings so that the whole list can be compared at once, order
    // included.
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < volume.getFileCount(); ++i)
        listed.emplace_back(volume.getFileList()[i]);
    EXPECT_EQ(listed, (std::vector<std::string>{"DEMO/intro/scene.dph", "DEMO/intro/voice.lzw",
                                                "DEMO/intro/clip.adx", "DEMO/stage/self.bin",
                                                "DEMO/stage/extra.dat", "COURSE/c01/track.bin",
                                                "COURSE/c01/path.dat", "readme.txt", "empty.bin"}));
    volume.destroyFileList();
    EXPECT_EQ(volume.getFileList(), nullptr);

    // (3000 + 10000 + 5000 + 700 + 100 + 20000 + 4096 + 1000 + 0) bytes in whole kilobytes each.
    EXPECT_EQ(volume.calculateTotalFileSizeInKB(nullptr), 3u + 10 + 5 + 1 + 1 + 20 + 4 + 1 + 0);
    // Extensions are given without the dot, and the null pointer ends the array.
    const char* noText[] = {"txt", "dat", nullptr};
    // Files with a listed extension are left out: extra.dat (1), path.dat (4) and readme.txt (1)
    // take the total from 45 down to 39. Rounding up happens per file; the 43896 bytes rounded
    // once would give 43, not 45.
    EXPECT_EQ(volume.calculateTotalFileSizeInKB(noText), 3u + 10 + 5 + 1 + 20 + 0);
}

TEST_P(VolumeXAFTest, MalformedArchivesAreRefused)
{
    // Every variant is tried from memory and from disk, since both ways of opening must refuse it.
    for (const xafgen::Variant& variant : xafgen::malformedVariants(GetParam())) {
        SCOPED_TRACE(variant.name);
        VolumeXAF fromMemory;
        EXPECT_FALSE(fromMemory.openImage(variant.image.archive.data(),
                                          variant.image.archive.size(), kSector));
        // A failed open must not leave the volume half open.
        EXPECT_FALSE(fromMemory.isOpened());
        std::string const file = folder.writeArchive(variant.name + ".xaf", variant.image);
        VolumeXAF fromFile;
        EXPECT_FALSE(fromFile.open(file.c_str(), kSector));
        EXPECT_FALSE(fromFile.isOpened());
        // Lookups on a volume whose open failed must return null and not walk a partly read tree.
        EXPECT_EQ(fromFile.searchRecordByPath("DEMO"), nullptr);
    }
    // The control case: the unchanged image is accepted by the same call, so the refusals above
    // come from what the variants changed.
    VolumeXAF good;
    EXPECT_TRUE(good.openImage(image.archive.data(), image.archive.size(), kSector));
}

TEST_P(VolumeXAFTest, VersionsFromOneTwoAreAccepted)
{
    // Both ends are tried: 1.2, whose minor number matters, and 2.0, where a higher major number
    // makes up for a minor number of 0.
    for (auto version : {std::pair<uint16_t, uint16_t>{1, 2}, {2, 0}}) {
        xafgen::Spec spec = xafgen::standardSpec(GetParam());
        spec.major = version.first;
        spec.minor = version.second;
        xafgen::Image const versioned = buildImage(spec);
        VolumeXAF volume;
        EXPECT_TRUE(volume.openImage(versioned.archive.data(), versioned.archive.size(), kSector))
            << version.first << "." << version.second;
    }
}

// The rows spoil the sub-volume files and leave the main archive intact, so it is the check of
// those files that has to make open fail.
TEST_P(VolumeXAFTest, SubVolumeFilesAreChecked)
{
    // The change edits a copy of the image before it is written; removeC deletes the third file
    // after writing, as a missing file can't be expressed in the image.
    struct Row
    {
        const char* name;
        std::function<void(xafgen::Image&)> change;
        bool removeC;
    };
    // subVolumes[0] is file "b", whose index at offset 4 must be 1. That index is little-endian in
    // archives of either order: a 1 written big-endian reads back as 0x01000000 and is refused,
    // also when the suite runs big-endian.
    const Row rows[] = {
        {"wrong index in b",
         [](xafgen::Image& i) { xafgen::put32(i.subVolumes[0], 4, 2, ByteOrder::Little); }, false},
        {"bad magic in c", [](xafgen::Image& i) { i.subVolumes[1][0] = 'y'; }, false},
        {"index read big-endian",
         [](xafgen::Image& i) { xafgen::put32(i.subVolumes[0], 4, 1, ByteOrder::Big); }, false},
        {"c missing", [](xafgen::Image&) {}, true},
        {"c shorter than its entry", [](xafgen::Image& i) { i.subVolumes[1].resize(kSector); },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        xafgen::Image changed = image;
        row.change(changed);
        // All rows share the name SUB.xaf. Writing the files anew each round also brings back the
        // "c" file that an earlier row removed.
        std::string const file = folder.writeArchive(std::string("SUB") + ".xaf", changed);
        if (row.removeC)
            std::filesystem::remove(folder.at("SUBc.xaf"));
        VolumeXAF volume;
        EXPECT_FALSE(volume.open(file.c_str(), kSector));
    }
}

TEST_P(VolumeXAFTest, ReopenAfterAReadErrorKeepsTheSharedAccessors)
{
    VolumeXAF volume;
    ASSERT_TRUE(volume.open(path.c_str(), kSector));
    // Code that holds this pointer must still be able to use it after a reopen, so the same object
    // has to be opened again rather than replaced.
    ostrel::FileAccessorADX* const shared = volume.getDataAccessor();
    ASSERT_TRUE(volume.reopenOnReadError());
    EXPECT_EQ(volume.getDataAccessor(), shared);
    EXPECT_TRUE(shared->isOpened());
    // A file replaced by one of another length is not the archive whose records were read.
    xafgen::Spec spec = xafgen::standardSpec(GetParam());
    spec.entries.pop_back();
    spec.entries.back().data.resize(9000);
    // The new archive goes to the path the volume was opened from, while the volume still holds
    // the records of the first one.
    folder.writeArchive("STD.xaf", buildImage(spec));
    EXPECT_FALSE(volume.reopenOnReadError());
}

// The letter goes before the extension, and index 1 gives "b". A dot counts as an extension only
// after the last slash, so "./da.ta/COURSE" gets its letter at the end.
TEST(VolumeXAFPaths, SubVolumeFileNames)
{
    char buffer[ostrel::Volume::kPATH_SIZE];
    struct Row
    {
        const char* archive;
        unsigned long index;
        const char* expected;
    };
    for (const Row& row :
         {Row{"./data/COURSE.xaf", 1, "./data/COURSEb.xaf"},
          Row{"./data/COURSE.xaf", 2, "./data/COURSEc.xaf"},
          Row{"./da.ta/COURSE", 1, "./da.ta/COURSEb"}, Row{"ARCHIVE", 3, "ARCHIVEd"}}) {
        SCOPED_TRACE(row.archive);
        ASSERT_TRUE(VolumeXAF::createSubVolumeFilePath(buffer, row.archive, row.index));
        EXPECT_STREQ(buffer, row.expected);
        // The generator must form the same names as the class, or the archive tests would write
        // sub-volumes where open does not look for them.
        EXPECT_EQ(xafgen::subVolumePath(row.archive, static_cast<uint32_t>(row.index)),
                  row.expected);
    }
    // Index 25 would be "z", so 26 is the first index without a letter.
    EXPECT_FALSE(VolumeXAF::createSubVolumeFilePath(buffer, "A.xaf", 26)) << "no letter beyond z";
    // kPATH_SIZE - 1 characters and the terminator fill the buffer exactly; the added letter no
    // longer fits and the call must fail.
    std::string const full(ostrel::Volume::kPATH_SIZE - 1, 'p');
    EXPECT_FALSE(VolumeXAF::createSubVolumeFilePath(buffer, full.c_str(), 1));
}

TEST(VolumeXAFLinks, DeepTreesAndUnterminatedFileListsStayBounded)
{
    // A chain of 3000 nested directories: walks do not recurse, paths are cut to 255 characters.
    xafgen::Spec spec;
    // 3000 times "d/" gives 6000 characters, so the path of leaf.bin has 6008 and is far beyond
    // the 255 that the list keeps.
    std::string deep;
    for (int i = 0; i < 3000; ++i)
        deep += "d/";
    spec.entries.push_back({deep + "leaf.bin", pattern(10), 0, 0, 0, false});
    spec.entries.push_back({"top.bin", pattern(10), 0, 0, 0, false});
    xafgen::Image const image = buildImage(spec);
    VolumeXAF volume;
    ASSERT_TRUE(volume.openImage(image.archive.data(), image.archive.size(), kSector));
    ASSERT_TRUE(volume.createFileList());
    EXPECT_EQ(std::strlen(volume.getFileList()[0]), 255u);
    EXPECT_STREQ(volume.getFileList()[1], "top.bin");
    // Two files of 10 bytes are rounded up to one kilobyte each.
    EXPECT_EQ(volume.calculateTotalFileSizeInKB(nullptr), 2u);
    // The last slash is cut off because a path ending in a slash is not found, as "DEMO/intro/"
    // shows in PathLookups.
    ASSERT_TRUE(volume.setCurrentDirectory((deep.substr(0, deep.size() - 1)).c_str()));
    char buffer[32];
    // Fifteen times "/d" takes 30 characters plus the terminator, 31 of 32 bytes. A sixteenth
    // would need 33.
    EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)),
                 "/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d");
}

TEST(VolumeXAFLinks, FileListHoldsNoMoreThanTheFileCount)
{
    // The header claims fewer files than the tree holds: the list stops at the count.
    xafgen::Image image = buildImage(xafgen::standardSpec(ByteOrder::Little));
    const uint32_t records = static_cast<uint32_t>(image.records.size());
    // The two counts written here still add up to the number of records, (records - 2) + 2, and
    // the archive opens with them.
    xafgen::put32(image.archive, 16, records - 2, ByteOrder::Little);
    xafgen::put32(image.archive, 20, 2, ByteOrder::Little);
    VolumeXAF volume;
    ASSERT_TRUE(volume.openImage(image.archive.data(), image.archive.size(), kSector));
    ASSERT_TRUE(volume.createFileList());
    // The tree holds more files than 2, so a walk that ignored the count would write past the
    // list.
    EXPECT_EQ(volume.getFileListCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, VolumeXAFTest,
                         ::testing::Values(ByteOrder::Little, ByteOrder::Big),
                         [](const ::testing::TestParamInfo<ByteOrder>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ. They replace the plain index in the
                             // test names.
                             return param.param == ByteOrder::Big ? "BigEndian" : "LittleEndian";
                         });

} // namespace
} // namespace ostrel_test
