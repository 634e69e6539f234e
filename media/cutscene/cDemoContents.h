#pragma once
// A scene contents file of the cut-scene folders: the track files of one cut by name (camera,
// light, car, voice and effect clips, people with their node and face tracks, extra objects with
// their model, node and material files, layout-effect tracks), relative to the file's folder.
// The file is checked whole when it is taken: its counts and every name field lie inside it and
// every name ends in its field; a file that fails holds nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/cutscene/DemoBlob.h"

class cDemoContents
{
public:
    static constexpr size_t kNAME_BYTES = 128;
    static constexpr size_t kHEADER_BYTES = 784;
    static constexpr size_t kCHARACTER_BYTES = 388;
    static constexpr size_t kEXTRA_BYTES = 384;
    static constexpr size_t kFOLDER_BYTES = 256;
    static constexpr size_t kMAX_FILE_BYTES = size_t(1) << 20;
    // Offsets of the header's names.
    static constexpr size_t kCAMERA_AT = 16, kLIGHT_AT = 144, kCAR_AT = 272, kVOICE_AT = 528,
                            kMUSIC_AT = 656;

    std::vector<uint8_t> file;
    char folder[kFOLDER_BYTES] = {};
    uint32_t characterCount = 0;
    uint32_t extraCount = 0;
    uint32_t layoutCount = 0;

    // The file's bytes and the folder its names are relative to; false (empty) when it fails.
    bool initialize(std::vector<uint8_t> bytes, const char* folderPath);
    // The file at path, its folder the path's; false (empty) when unreadable or damaged.
    bool read(const char* path);
    void clear();
    bool hasData() const { return !file.empty(); }

    // Names in the file (empty when none), null past the counts.
    const char* name(size_t at) const;
    const char* characterName(uint32_t i) const;
    const char* characterAnim(uint32_t i) const;
    const char* characterShape(uint32_t i) const;
    const char* extraModel(uint32_t i) const;
    const char* extraAnim(uint32_t i) const;
    const char* extraMaterial(uint32_t i) const;
    const char* layoutName(uint32_t i) const;
    // folder + "/" + name: false, out empty, for an empty name, one that leaves the folder (an
    // absolute path or a ".." step) or a path that does not fit.
    bool path(const char* fileName, char* out, size_t outBytes) const;

private:
    size_t characterAt(uint32_t i) const { return kHEADER_BYTES + size_t(i) * kCHARACTER_BYTES; }
    size_t extraAt(uint32_t i) const
    {
        return kHEADER_BYTES + size_t(characterCount) * kCHARACTER_BYTES + size_t(i) * kEXTRA_BYTES;
    }
    size_t layoutAt(uint32_t i) const
    {
        return kHEADER_BYTES + size_t(characterCount) * kCHARACTER_BYTES
               + size_t(extraCount) * kEXTRA_BYTES + size_t(i) * kNAME_BYTES;
    }
};
