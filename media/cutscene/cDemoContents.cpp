/*
 * Takes a contents file into memory, checks its whole layout once, and then hands out names by
 * computed offset. Both ways in, from bytes or from a path, end in initialize, which fills the
 * counts after every check has passed. The name getters rely on those counts, and path joins a
 * name to the stored folder.
 */
#include "media/cutscene/cDemoContents.h"

#include <cstdio>
#include <cstring>

#include "core/nuvoset/Platform.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoPack.h"

void cDemoContents::clear()
{
    file.clear();
    folder[0] = '\0';
    characterCount = extraCount = layoutCount = 0;
}

bool cDemoContents::initialize(std::vector<uint8_t> bytes, const char* folderPath)
{
    clear();
    const DemoBlob b(bytes.data(), bytes.size());
    uint32_t k = 0, e = 0, v = 0;
    // The three counts are the first words of the file. Each later check runs only while ok holds,
    // so a short file is never read past its end.
    bool ok = b.holds(0, 1, kHEADER_BYTES) && b.u32(0, &k) && b.u32(4, &e) && b.u32(8, &v);
    ok = ok && b.holds(kHEADER_BYTES, k, kCHARACTER_BYTES);
    // Offsets are built in 64 bits so that huge counts cannot wrap. With 2 characters and 1 extra,
    // extras start at 784 + 2 * 388 = 1560 and layouts at 1560 + 384 = 1944.
    const uint64_t extrasAt = kHEADER_BYTES + uint64_t(k) * kCHARACTER_BYTES;
    ok = ok && b.holds(extrasAt, e, kEXTRA_BYTES);
    const uint64_t layoutsAt = extrasAt + uint64_t(e) * kEXTRA_BYTES;
    ok = ok && b.holds(layoutsAt, v, kNAME_BYTES);
    for (size_t at : {kCAMERA_AT, kLIGHT_AT, kCAR_AT, kVOICE_AT, kMUSIC_AT})
        ok = ok && b.name(at, kNAME_BYTES) != nullptr;
    for (uint32_t i = 0; ok && i < k; ++i) {
        // A character record has 4 bytes before its three names (4 + 3 * 128 = 388); an extra
        // record has none (3 * 128 = 384).
        const uint64_t at = kHEADER_BYTES + uint64_t(i) * kCHARACTER_BYTES + 4;
        for (uint64_t n = 0; ok && n < 3; ++n)
            ok = b.name(at + n * kNAME_BYTES, kNAME_BYTES) != nullptr;
    }
    for (uint32_t i = 0; ok && i < e; ++i) {
        for (uint64_t n = 0; ok && n < 3; ++n)
            ok = b.name(extrasAt + uint64_t(i) * kEXTRA_BYTES + n * kNAME_BYTES, kNAME_BYTES)
                 != nullptr;
    }
    for (uint32_t i = 0; ok && i < v; ++i)
        ok = b.name(layoutsAt + uint64_t(i) * kNAME_BYTES, kNAME_BYTES) != nullptr;
    const int written =
        std::snprintf(folder, sizeof folder, "%s", folderPath != nullptr ? folderPath : "");
    // snprintf returns the length it wanted to write, so 256 or more means the folder was cut
    // short and the file is refused.
    ok = ok && written >= 0 && size_t(written) < sizeof folder;
    if (!ok) {
        nuvo::Platform::printf("[cDemoContents] contents file of %zu bytes is damaged: not played\n",
                               bytes.size());
        clear();
        return false;
    }
    file = std::move(bytes);
    characterCount = k;
    extraCount = e;
    layoutCount = v;
    return true;
}

bool cDemoContents::read(const char* filePath)
{
    clear();
    std::vector<uint8_t> bytes;
    if (filePath == nullptr || !DEMO::readFile(filePath, kMAX_FILE_BYTES, &bytes)) {
        nuvo::Platform::printf("[cDemoContents] %s not read\n", filePath != nullptr ? filePath : "?");
        return false;
    }
    char dir[kFOLDER_BYTES];
    const char* slash = std::strrchr(filePath, '/');
    // For "data/cut/a.bin" the slash is at 8, giving the folder "data/cut"; a bare file name gives
    // ".".
    const size_t length = slash != nullptr ? size_t(slash - filePath) : 0;
    if (length >= sizeof dir)
        return false;
    std::memcpy(dir, filePath, length);
    dir[length] = '\0';
    return initialize(std::move(bytes), length > 0 ? dir : ".");
}

const char* cDemoContents::name(size_t at) const
{
    // The text lies in the file's own bytes, so use the pointer only until the next clear, read or
    // initialize.
    return file.empty() ? nullptr : DemoBlob(file.data(), file.size()).name(at, kNAME_BYTES);
}

const char* cDemoContents::characterName(uint32_t i) const
{
    // For character 1 the name is at 784 + 388 + 4 = 1176, its node track at 1304 and its face
    // track at 1432.
    return i < characterCount ? name(characterAt(i) + 4) : nullptr;
}
const char* cDemoContents::characterAnim(uint32_t i) const
{
    return i < characterCount ? name(characterAt(i) + 4 + kNAME_BYTES) : nullptr;
}
const char* cDemoContents::characterShape(uint32_t i) const
{
    return i < characterCount ? name(characterAt(i) + 4 + 2 * kNAME_BYTES) : nullptr;
}
const char* cDemoContents::extraModel(uint32_t i) const
{
    return i < extraCount ? name(extraAt(i)) : nullptr;
}
const char* cDemoContents::extraAnim(uint32_t i) const
{
    return i < extraCount ? name(extraAt(i) + kNAME_BYTES) : nullptr;
}
const char* cDemoContents::extraMaterial(uint32_t i) const
{
    return i < extraCount ? name(extraAt(i) + 2 * kNAME_BYTES) : nullptr;
}
const char* cDemoContents::layoutName(uint32_t i) const
{
    return i < layoutCount ? name(layoutAt(i)) : nullptr;
}

bool cDemoContents::path(const char* fileName, char* out, size_t outBytes) const
{
    // Emptied before any check, so a refused name leaves no old path in the buffer.
    if (outBytes > 0)
        out[0] = '\0';
    if (!cDemoCut::isFolderFileName(fileName))
        return false;
    const char* parts[] = {folder, fileName};
    return cDemoDatabase::joinPath(out, outBytes, parts, 2);
}
