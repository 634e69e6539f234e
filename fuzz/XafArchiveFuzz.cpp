// Opens an ".xaf" archive image from memory and walks everything a program can reach of it:
// the records by path, the file list, size totals, the current directory. Every count, index,
// link and name of the image comes from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/VolumeXAF.h"

namespace {

// Lookups that cross every kind of step: root, parent, self, both separators, too long.
const char* const kPaths[] = {
    "",
    "/",
    ".",
    "..",
    "../..",
    "a",
    "/a/b",
    "\\a\\b",
    "a/./b",
    "a//b",
    "a/",
    "DEMO/intro/scene.dph",
    "DEMO/stage",
    "DEMO/../DEMO/stage/extra.dat",
    "COURSE/c01/track.bin",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

void walk(ostrel::VolumeXAF& volume)
{
    ostrel::File::ATTR_INFO info{};
    char directory[128];
    for (const char* path : kPaths) {
        volume.searchRecordByPath(path);
        volume.getFileAttribute(path, &info);
        if (volume.setCurrentDirectory(path))
            volume.getCurrentDirectory(directory, sizeof(directory));
    }
    volume.setCurrentDirectory("/");

    if (volume.createFileList()) {
        const char* const* list = volume.getFileList();
        for (uint32_t i = 0; i < volume.getFileListCount(); ++i) {
            // Every listed path is NUL-bounded inside its 256 bytes and leads to its record.
            if (std::memchr(list[i], 0, ostrel::VolumeXAF::kFILE_LIST_ENTRY_BYTES) == nullptr)
                __builtin_trap();
            volume.getFileAttribute(list[i], &info);
            volume.searchRecordByPath(list[i]);
        }
        volume.destroyFileList();
    }
    const char* extensions[] = {"txt", "bin", nullptr};
    volume.calculateTotalFileSizeInKB(nullptr);
    volume.calculateTotalFileSizeInKB(extensions);

    // Every record's own name, as a path from the root and from its parent.
    for (uint32_t i = 0; i < volume.getRecordCount(); ++i) {
        ostrel::VolumeXAF::XAF_RECORD* record = volume.getRecord(i);
        volume.searchRecord(record, "..");
        volume.searchRecord(volume.getRoot(), record->name);
        if (record->parent != nullptr && volume.setCurrentDirectory("/")) {
            volume.getCurrentDirectory(directory, sizeof(directory));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ostrel::VolumeXAF volume;
    if (volume.openImage(data, size, ostrel::Volume::kSECTOR_SIZE))
        walk(volume);
    return 0;
}
