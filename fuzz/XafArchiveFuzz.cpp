// Opens an ".xaf" archive image from memory and walks everything a program can reach of it:
// the records by path, the file list, size totals, the current directory. Then the same image as
// an archive file, mounted in the file manager, whose listed entries (plain, LZW and LZSS) are
// read as the game reads them: a synchronous load, an automatic load, and a request served by
// the manager's frames. Every count, index, link and name of the image comes from the input.
// Checked: a load writes no byte past the size the entry gives.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"

namespace {

// Entries read per input, and the largest entry read.
constexpr uint32_t kMAX_ENTRIES = 12;
constexpr unsigned long kMAX_ENTRY_BYTES = 1ul << 20;
constexpr int kMAX_FRAMES = 2000;
constexpr uint8_t kGUARD = 0xCD;

// The archive's file in a folder of its own, where its sub-volumes' files go beside it.
const std::string& archivePath()
{
    static std::string folder = "/tmp/xaf_fuzz_XXXXXX";
    static const std::string path = [] {
        if (::mkdtemp(folder.data()) == nullptr)
            return std::string();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return folder + "/archive.xaf";
    }();
    return path;
}

bool writeFile(const std::string& path, const void* head, size_t headBytes, const uint8_t* data,
               size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = (headBytes == 0 || std::fwrite(head, 1, headBytes, out) == headBytes)
                         && (size == 0 || std::fwrite(data, 1, size, out) == size);
    std::fclose(out);
    return written;
}

ostrel::FileManager& fileManager()
{
    static ostrel::FileManager* manager = ostrel::FileManager::create(nullptr, 1, nullptr);
    return *manager;
}

void checkGuard(const std::vector<uint8_t>& buffer, size_t from)
{
    for (size_t i = from; i < buffer.size(); ++i)
        if (buffer[i] != kGUARD)
            __builtin_trap();
}

void noteDone(void*, long, void* argument)
{
    *static_cast<bool*>(argument) = true;
}

// One entry read the three ways.
void readEntry(ostrel::FileManager& manager, const std::string& path)
{
    ostrel::File file;
    if (file.open(path.c_str(), false)) {
        const unsigned long size = file.getSize();
        if (size <= kMAX_ENTRY_BYTES) {
            std::vector<uint8_t> buffer(size + 64, kGUARD);
            file.load(buffer.data());
            checkGuard(buffer, size);
        }
        file.close();
    }
    if (file.loadAuto(path.c_str()))
        file.freeAutoBuffer();
    if (!file.open(path.c_str(), true))
        return;
    const unsigned long size = file.getSize();
    if (size <= kMAX_ENTRY_BYTES) {
        std::vector<uint8_t> buffer(size + 64, kGUARD);
        bool done = false;
        if (file.loadRequest(buffer.data(), &noteDone, &done, 50)) {
            // A failed request has no callback: its state says it ended, as the game's
            // requesters read it.
            const auto ended = [&] {
                return done || file.getState() == ostrel::File::STATE_FAILED;
            };
            for (int i = 0; i < kMAX_FRAMES && !(ended() && manager.isStoppedAll()); ++i) {
                manager.execute();
                if (i > 16)
                    usleep(50);
            }
            if (!done)
                file.cancel();
            for (int i = 0; i < kMAX_FRAMES && !manager.isStoppedAll(); ++i)
                manager.execute();
        }
        checkGuard(buffer, size);
    }
    file.close();
}

// The image as an archive file in the file manager, its listed entries read.
// Each sub-volume's file is its marked first sector followed by the input's bytes, so that an
// entry the directory places in a sub-volume reads input data too.
void readEntries(const uint8_t* data, size_t size, uint32_t volumes)
{
    const std::string& path = archivePath();
    if (path.empty() || !writeFile(path, nullptr, 0, data, size))
        return;
    for (uint32_t v = 1; v < volumes && v < ostrel::VolumeXAF::kMAX_VOLUME_COUNT; ++v) {
        char sub[ostrel::VolumeXAF::kPATH_SIZE];
        if (!ostrel::VolumeXAF::createSubVolumeFilePath(sub, path.c_str(), v))
            return;
        uint8_t sector[ostrel::Volume::kSECTOR_SIZE] = {'x', 'a', 'f', 's'};
        nuvo::storeLE<uint32_t>(sector + 4, v);
        if (!writeFile(sub, sector, sizeof sector, data, size))
            return;
    }
    ostrel::FileManager& manager = fileManager();
    ostrel::VolumeXAF volume;
    if (!volume.open(path.c_str(), ostrel::Volume::kSECTOR_SIZE)
        || !manager.registerVolume(&volume, "FUZZ"))
        return;
    std::vector<std::string> names;
    if (volume.createFileList()) {
        const char* const* list = volume.getFileList();
        for (uint32_t i = 0; i < volume.getFileListCount() && names.size() < kMAX_ENTRIES; ++i)
            names.push_back(std::string("FUZZ:") + list[i]);
        volume.destroyFileList();
    }
    for (const std::string& name : names)
        readEntry(manager, name);
    manager.unregisterVolume("FUZZ");
}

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
    if (!volume.openImage(data, size, ostrel::Volume::kSECTOR_SIZE))
        return 0;
    walk(volume);
    readEntries(data, size, volume.getVolumeCount());
    return 0;
}
