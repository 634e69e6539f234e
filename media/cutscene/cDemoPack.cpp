/*
 * Finds, reads and checks the files of one rival's pack and hands out its cuts as cDemoCutPack
 * objects. Attaching copies the pack file into packData and builds scenes, whose names and cut
 * numbers point into those bytes; setCurrentBox then picks the box on which file paths and cut
 * loads depend. A cut comes at once from loadCut, or in steps: beginCutLoad, continueCutLoad until
 * it returns true, then endCutLoad. A cut keeps a pointer to its pack for the captions and the
 * balloon path, so the pack must outlive it.
 */
#include "media/cutscene/cDemoPack.h"

#include <cstdio>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/FileManager.h"
#include "media/cutscene/cDemoDatabase.h"

namespace {

constexpr uint32_t kCUT_PRIORITY = 50;
constexpr size_t kSCENE_NAME_BYTES = 128;
constexpr size_t kPRELOAD_NAME_BYTES = 128;

struct PackRow
{
    const char* pack;
    const char* key;
};

const PackRow kRIVAL_PACKS[] = {
#define DEMO_RIVAL(pack, key, stage) {pack, key},
#include "media/cutscene/DemoNames.def"
};

// Rounds up to whole sectors: 1 gives 2048, 2048 stays 2048, 2049 gives 4096, and 0 stays 0.
size_t roundToSectors(size_t bytes)
{
    const size_t sector = cDemoPack::kSECTOR_BYTES;
    return (bytes + sector - 1) / sector * sector;
}

// Whether the state of a cut file read means the read is over (closed, loaded, streamed; a
// failed read ends it too, without data).
bool readOver(uint32_t state)
{
    return state == ostrel::File::STATE_CLOSED || state == ostrel::File::STATE_LOADED
           || state == ostrel::File::STATE_POOLED || state == ostrel::File::STATE_FAILED
           || state == ostrel::File::STATE_STOPPED;
}

} // namespace

// Expanded from the same list as kRIVAL_PACKS, so both tables share one order. More than
// kPACK_ROWS rows in the list do not compile; fewer leave null names at the end, which a walk over
// the table has to expect.
const char* const cDemoPack::packNameTbl[kPACK_ROWS] = {
#define DEMO_RIVAL(pack, key, stage) pack,
#include "media/cutscene/DemoNames.def"
};

// A path goes through the file manager only when one exists and the path has a colon; other paths
// are read from the host. On failure, or for a file larger than limit, the result is false and
// bytes is empty, because it is cleared first.
bool DEMO::readFile(const char* path, size_t limit, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    if (path == nullptr)
        return false;
    if (ostrel::FileManager::_pInstance != nullptr && std::strchr(path, ':') != nullptr) {
        ostrel::File file;
        if (!file.loadAuto(path))
            return false;
        const long size = file.getRealSize();
        const bool ok = file.getDestination() != nullptr && size >= 0 && size_t(size) <= limit;
        if (ok) {
            const auto* data = static_cast<const uint8_t*>(file.getDestination());
            bytes->assign(data, data + size);
        }
        // The data was copied out above, so the file's own buffer can go on both the good and the
        // refused path.
        file.freeAutoBuffer();
        return ok;
    }
    // Without a file manager a volume path is read from the host under the same name.
    const char* host = std::strncmp(path, "DEMO:", 5) == 0 ? path + 5 : path;
    std::string text;
    if (cFileUtil::readFile(host, limit, &text) != cFileUtil::READ_OK)
        return false;
    bytes->assign(text.begin(), text.end());
    return true;
}

// The count is the word at byte 8 and the offsets follow from byte 12, so index 2 reads its offset
// at byte 20. Only the start of the record is checked to lie inside the file; whoever reads the
// record must check its length.
const uint8_t* DEMO::getBalloon(const DemoBlob& file, uint32_t index)
{
    uint32_t count = 0;
    uint32_t offset = 0;
    if (!file.u32(8, &count) || index >= count || !file.u32(12 + uint64_t(index) * 4, &offset))
        return nullptr;
    return offset < file.size ? file.data + offset : nullptr;
}

// Returns 0 past the end, which a caller can't tell from a stored 0, so compare the index with
// cutCount where that matters.
uint32_t cDemoPack::BOX::cutNumber(uint32_t i) const
{
    return i < cutCount ? nuvo::loadLE<uint32_t>(cutNumbers + 4 * size_t(i)) : 0;
}

cDemoPack::~cDemoPack()
{
    stopCutLoad();
}

const char* cDemoPack::findPackName(const char* rivalKey)
{
    for (const PackRow& row : kRIVAL_PACKS) {
        if (rivalKey != nullptr && std::strcmp(row.key, rivalKey) == 0)
            return row.pack;
    }
    return nullptr;
}

void cDemoPack::initialize()
{
    packData.clear();
    scenes.clear();
    currentScene = nullptr;
    currentBox = nullptr;
}

bool cDemoPack::attachRival(const char* rivalKey)
{
    const char* name = findPackName(rivalKey);
    return name != nullptr && attach(name);
}

// A failed read still goes on to attachData with no bytes: the earlier pack is dropped, the new
// name is recorded and the result is false. The captions are loaded whether or not the pack
// passed.
bool cDemoPack::attach(const char* name)
{
    if (name == nullptr)
        return false;
    char path[256];
    std::snprintf(path, sizeof(path), "DEMO:DEMO/%s/%s.dph", name, name);
    std::vector<uint8_t> bytes;
    if (!DEMO::readFile(path, kMAX_FILE_BYTES, &bytes))
        nuvo::Platform::printf("[cDemoPack] %s not read\n", path);
    const bool ok = attachData(name, bytes.data(), bytes.size());
    loadCaption(name);
    return ok;
}

// The old records are dropped before packData changes, since scenes, currentScene and currentBox
// all lead into it. The padding is added before the check for the same reason: a resize afterwards
// could move the bytes the new records point to.
bool cDemoPack::attachData(const char* name, const void* data, size_t size)
{
    packData.clear();
    scenes.clear();
    currentScene = nullptr;
    currentBox = nullptr;
    std::snprintf(packName, sizeof(packName), "%s", name != nullptr ? name : "");
    if (data != nullptr && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        packData.assign(bytes, bytes + size);
        packData.resize(roundToSectors(size), 0);
    }
    if (packData.empty())
        return false;
    // The records are checked against the file's own bytes, not the sector padding after them.
    if (!checkPack(size)) {
        nuvo::Platform::printf("[cDemoPack] pack %s is damaged: no boxes\n", packName);
        packData.clear();
        scenes.clear();
        return false;
    }
    return true;
}

// Walks the scene count at byte 4 and the scene offsets from byte 8. A scene is a 128-byte name, a
// box count and its boxes back to back; a box is an 8-byte name, a cut count and 8 bytes per cut.
// Each count is checked against the file before it is used to reserve or loop, so a wild count
// can't cause a huge allocation. On false, scenes may be partly filled and the caller clears it.
bool cDemoPack::checkPack(size_t fileBytes)
{
    const DemoBlob blob(packData.data(), fileBytes);
    uint32_t sceneCount = 0;
    if (!blob.u32(4, &sceneCount) || !blob.holds(8, sceneCount, 4))
        return false;
    scenes.reserve(sceneCount);
    for (uint32_t s = 0; s < sceneCount; ++s) {
        uint32_t offset = 0;
        uint32_t boxCount = 0;
        // The result can be ignored: the whole offset table was checked above.
        blob.u32(8 + uint64_t(s) * 4, &offset);
        SCENE scene;
        scene.name = blob.name(offset, kSCENE_NAME_BYTES);
        if (scene.name == nullptr || !blob.u32(uint64_t(offset) + kSCENE_NAME_BYTES, &boxCount))
            return false;
        uint64_t at = uint64_t(offset) + kSCENE_NAME_BYTES + 4;
        // Each box takes at least 12 bytes: a count past that is no pack.
        if (!blob.holds(at, boxCount, 12))
            return false;
        scene.boxes.reserve(boxCount);
        for (uint32_t b = 0; b < boxCount; ++b) {
            BOX box;
            box.name = blob.name(at, kBOX_NAME_BYTES);
            if (box.name == nullptr || !blob.u32(at + kBOX_NAME_BYTES, &box.cutCount))
                return false;
            if (!blob.holds(at + 12, box.cutCount, 8))
                return false;
            box.cutNumbers = blob.data + at + 12;
            scene.boxes.push_back(box);
            // A box with 3 cuts takes 12 + 24 = 36 bytes. The cut numbers are the first 4 bytes
            // per cut, 12 in this case; the other 12 are stepped over.
            at += 12 + uint64_t(box.cutCount) * 8;
        }
        scenes.push_back(std::move(scene));
    }
    return true;
}

void cDemoPack::detach()
{
    stopCutLoad();
    packData.clear();
    scenes.clear();
    currentScene = nullptr;
    currentBox = nullptr;
    captionResource.clear();
}

// Unlike detach, this leaves captionResource as it is.
void cDemoPack::terminate()
{
    stopCutLoad();
    packData.clear();
    scenes.clear();
    currentScene = nullptr;
    currentBox = nullptr;
}

void cDemoPack::loadCaption(const char* name)
{
    if (!cDemoDatabase::isEnglish() || name == nullptr)
        return;
    // Cleared before the path is built and read, so a pack without a caption file doesn't keep the
    // captions of the one before.
    captionResource.clear();
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    char file[cDemoDatabase::kPATH_BYTES];
    std::snprintf(file, sizeof(file), "%s.eng", name);
    const char* parts[] = {cDemoDatabase::demoPath, name, file};
    if (!cDemoDatabase::joinPath(path, sizeof(path), parts, 3))
        return;
    std::vector<uint8_t> bytes;
    if (DEMO::readFile(path, kMAX_FILE_BYTES, &bytes))
        captionResource.assign(bytes.begin(), bytes.end());
}

// The scene is what stands between the first and the last underscore, the box what follows the
// last: "a_b_c_d" selects scene "b_c" and box "d". With fewer than two underscores, or an unknown
// scene or box, currentBox stays null and cut paths can't be built. currentBoxName keeps the full
// name, since the cut files are named after it.
void cDemoPack::setCurrentBox(const char* fullName)
{
    currentScene = nullptr;
    currentBox = nullptr;
    if (packData.empty() || fullName == nullptr)
        return;
    std::snprintf(currentBoxName, sizeof(currentBoxName), "%s", fullName);
    const char* first = std::strchr(currentBoxName, '_');
    const char* last = std::strrchr(currentBoxName, '_');
    if (first == nullptr || last == first)
        return;
    const std::string scenePart(first + 1, last);
    currentScene = findScene(scenePart.c_str());
    currentBox = findBox(currentScene, last + 1);
}

const cDemoPack::SCENE* cDemoPack::getScene(uint32_t index) const
{
    return index < scenes.size() ? &scenes[index] : nullptr;
}

const cDemoPack::SCENE* cDemoPack::findScene(const char* name) const
{
    for (const SCENE& scene : scenes) {
        if (name != nullptr && std::strcmp(scene.name, name) == 0)
            return &scene;
    }
    return nullptr;
}

const cDemoPack::BOX* cDemoPack::findBox(const SCENE* scene, const char* name)
{
    if (scene == nullptr || name == nullptr)
        return nullptr;
    for (const BOX& box : scene->boxes) {
        if (std::strcmp(box.name, name) == 0)
            return &box;
    }
    return nullptr;
}

// Gives the position of the first match, or -1 when the number is not in the box or box is null.
// Cut numbers name files, while the load methods take this position.
int32_t cDemoPack::getBoxCutIndex(const BOX* box, uint32_t cutNumber)
{
    for (uint32_t i = 0; box != nullptr && i < box->cutCount; ++i) {
        if (box->cutNumber(i) == cutNumber)
            return int32_t(i);
    }
    return -1;
}

// Cut number 7 of box "a_b_c" in pack "p" gives "DEMO:DEMO/p/a_b_c___007.dpc" for extension "dpc".
// A path that doesn't fit is refused, as a truncated one would name another file.
bool cDemoPack::cutFilePath(uint32_t index, const char* extension, char* out,
                            size_t outBytes) const
{
    if (currentBox == nullptr || index >= currentBox->cutCount)
        return false;
    const int written = std::snprintf(out, outBytes, "DEMO:DEMO/%s/%s___%03ld.%s", packName,
                                      currentBoxName, long(currentBox->cutNumber(index)),
                                      extension);
    return written > 0 && size_t(written) < outBytes;
}

bool cDemoPack::initPreloadCharacter(PRELOADCHARACTER& list, uint32_t index) const
{
    list = PRELOADCHARACTER();
    char path[512];
    if (!cutFilePath(index, "dcc", path, sizeof(path)))
        return false;
    std::vector<uint8_t> bytes;
    if (!DEMO::readFile(path, kMAX_FILE_BYTES, &bytes))
        return false;
    return initPreloadCharacterData(list, bytes.data(), bytes.size());
}

bool cDemoPack::initPreloadCharacterData(PRELOADCHARACTER& list, const void* data, size_t size)
{
    list = PRELOADCHARACTER();
    const DemoBlob blob(data, size);
    uint32_t count = 0;
    if (!blob.u32(0, &count))
        return false;
    // Names past the end of the list are not there: the count is cut to what the file holds.
    const uint64_t held = (size - 4) / kPRELOAD_NAME_BYTES;
    if (count > held) {
        nuvo::Platform::printf("[cDemoPack] preload list names %u characters, holds %u\n",
                               unsigned(count), unsigned(held));
        count = uint32_t(held);
    }
    list.count = int32_t(count);
    const auto* bytes = static_cast<const uint8_t*>(data);
    list.buffer.assign(bytes, bytes + size);
    return true;
}

// Each call moves past one or more entries and copies out the next usable name. A name that
// doesn't fit in out is skipped like an unterminated one, so fewer names than list.count may come
// back.
bool cDemoPack::getPreloadCharacterName(PRELOADCHARACTER& list, char* out, size_t outBytes)
{
    while (list.read < list.count) {
        const DemoBlob blob(list.buffer.data(), list.buffer.size());
        const char* name = blob.name(list.position, kPRELOAD_NAME_BYTES);
        list.position += kPRELOAD_NAME_BYTES;
        ++list.read;
        if (name == nullptr || std::strlen(name) >= outBytes)
            continue; // an unterminated name names no character
        std::memcpy(out, name, std::strlen(name) + 1);
        return true;
    }
    // At the end the buffer's memory is released; read stays equal to count, so further calls just
    // return false again.
    list.buffer.clear();
    list.buffer.shrink_to_fit();
    return false;
}

// The result is never null: without a box or a valid index it is a cut with no data and number -1,
// and after a failed read it has its name and number but no data. The pack keeps no pointer to it,
// so the caller owns it.
cDemoCutPack* cDemoPack::loadCut(uint32_t index)
{
    auto* cut = new cDemoCutPack;
    cut->owner = this;
    char path[512];
    if (!cutFilePath(index, "dpc", path, sizeof(path)))
        return cut;
    std::snprintf(cut->boxName, sizeof(cut->boxName), "%s", currentBoxName);
    cut->cutNumber = int32_t(currentBox->cutNumber(index));
    if (!DEMO::readFile(path, kMAX_FILE_BYTES, &cut->buffer))
        nuvo::Platform::printf("[cDemoPack] %s not read\n", path);
    return cut;
}

// Any load still under way is stopped first, since there is one loadFile and one loadBuffer. Where
// it fails, loadFile ends up null, so continueCutLoad reports the end and endCutLoad returns a cut
// without data.
void cDemoPack::beginCutLoad(uint32_t index)
{
    stopCutLoad();
    loadIndex = int32_t(index);
    char path[512];
    if (!cutFilePath(index, "dpc", path, sizeof(path))) {
        loadSize = kNO_BOX_SIZE;
        std::snprintf(loadBoxName, sizeof(loadBoxName), "no_box");
        return;
    }
    std::snprintf(loadBoxName, sizeof(loadBoxName), "%s", currentBoxName);
    if (ostrel::FileManager::_pInstance == nullptr) {
        // No file manager, no queue: the cut is read at once.
        DEMO::readFile(path, kMAX_FILE_BYTES, &loadBuffer);
        loadSize = int32_t(loadBuffer.size());
        return;
    }
    loadFile = ostrel::File::create();
    if (loadFile == nullptr || !loadFile->open(path, true)) {
        nuvo::Platform::printf("[cDemoPack] %s not opened\n", path);
        if (loadFile != nullptr)
            ostrel::File::destroy(loadFile);
        loadFile = nullptr;
        return;
    }
    const size_t size = size_t(loadFile->getRealSize());
    if (size > kMAX_FILE_BYTES) {
        stopCutLoad();
        return;
    }
    // The buffer takes whole sectors, while loadSize keeps the real length for the trim in
    // endCutLoad. With a real size of 5000 and a getSize of 5200 the buffer gets 6144 bytes and
    // the cut 5000.
    loadBuffer.assign(roundToSectors(loadFile->getSize() > size ? loadFile->getSize() : size), 0);
    loadSize = int32_t(size);
    if (!loadFile->loadRequest(loadBuffer.data(), nullptr, nullptr, kCUT_PRIORITY))
        stopCutLoad();
}

// Returns true when there is nothing left to wait for, including when no load was started or no
// box is selected; false means the read is still going on.
bool cDemoPack::continueCutLoad() const
{
    return currentBox == nullptr || loadFile == nullptr || readOver(loadFile->getState());
}

// Call it once continueCutLoad returns true, because the buffer the file reads into is given away
// here. Keep the same box selected since beginCutLoad: the name was saved then, but the cut number
// is looked up in currentBox now.
cDemoCutPack* cDemoPack::endCutLoad()
{
    auto* cut = new cDemoCutPack;
    cut->owner = this;
    if (currentBox != nullptr && loadIndex >= 0 && uint32_t(loadIndex) < currentBox->cutCount) {
        const bool failed = loadFile != nullptr
                            && loadFile->getState() == ostrel::File::STATE_FAILED;
        // loadSize can be positive with an empty buffer, as after kNO_BOX_SIZE or a stopped load;
        // the comparison with the buffer's size keeps such a load from being passed off as zero
        // bytes of data.
        if (!failed && loadSize > 0 && size_t(loadSize) <= loadBuffer.size()) {
            loadBuffer.resize(size_t(loadSize));
            cut->buffer.swap(loadBuffer);
        }
        std::snprintf(cut->boxName, sizeof(cut->boxName), "%s", loadBoxName);
        cut->cutNumber = int32_t(currentBox->cutNumber(uint32_t(loadIndex)));
    }
    if (loadFile != nullptr) {
        loadFile->close();
        ostrel::File::destroy(loadFile);
        loadFile = nullptr;
    }
    loadBuffer.clear();
    loadSize = 0;
    loadBoxName[0] = '\0';
    loadIndex = -1;
    return cut;
}

// The buffer is cleared last because the read writes into it until the file is stopped. loadIndex,
// loadSize and loadBoxName are left for endCutLoad to reset.
void cDemoPack::stopCutLoad()
{
    if (loadFile != nullptr) {
        loadFile->stop();
        loadFile->close();
        ostrel::File::destroy(loadFile);
        loadFile = nullptr;
    }
    loadBuffer.clear();
}

const std::string* cDemoCutPack::getCaptionResource() const
{
    return owner != nullptr ? &owner->captionResource : nullptr;
}

// The pack name is read from the owner at the time of the call, so the path is only right while
// the cut's own pack is still attached.
bool cDemoCutPack::createBalloonFileName(char* out, size_t outBytes) const
{
    if (owner == nullptr || outBytes == 0)
        return false;
    const int written = std::snprintf(out, outBytes, "%s/%s/%s___%03ld.bln",
                                      cDemoDatabase::demoPath, owner->packName, boxName,
                                      long(cutNumber));
    if (written > 0 && size_t(written) < outBytes)
        return true;
    out[0] = '\0';
    return false;
}

uint32_t cDemoCutPack::word(size_t at) const
{
    uint32_t value = 0;
    return blob().u32(at, &value) ? value : 0;
}

uint32_t cDemoCutPack::characterCount() const
{
    return word(8);
}

uint32_t cDemoCutPack::extraModelCount() const
{
    return word(12);
}

uint32_t cDemoCutPack::layoutCount() const
{
    return word(16);
}

// Each step relies on the one before: the header gives the counts, the counts place the entries,
// and the entries give the offsets. Only the start of each track is checked, not its contents.
bool cDemoCutPack::check() const
{
    const DemoBlob b = blob();
    if (!b.holds(0, 1, kHEADER_BYTES))
        return false;
    // Summed in 64 bits so that two large counts can't wrap to a small one. With 2 characters and
    // 1 extra model the layout offsets start at 168 + 3 * 136 = 576.
    const uint64_t entries = uint64_t(characterCount()) + uint64_t(extraModelCount());
    if (!b.holds(kHEADER_BYTES, entries, kENTRY_BYTES))
        return false;
    const uint64_t layoutAt = kHEADER_BYTES + entries * kENTRY_BYTES;
    if (!b.holds(layoutAt, layoutCount(), 4))
        return false;
    const auto inside = [&](uint32_t offset, bool required) {
        return offset == 0 ? !required : offset < b.size;
    };
    for (size_t at : {kCAMERA_AT, kLIGHT_AT, kCAR_AT, kVOICE_AT, kSOUND_AT}) {
        if (!inside(word(at), false))
            return false;
    }
    for (uint32_t i = 0; i < characterCount(); ++i) {
        uint32_t anim = 0, shape = 0;
        if (characterEntry(i, &anim, &shape) == nullptr || !inside(anim, true)
            || !inside(shape, true))
            return false;
    }
    for (uint32_t i = 0; i < extraModelCount(); ++i) {
        uint32_t anim = 0, material = 0;
        if (extraModelEntry(i, &anim, &material) == nullptr || !inside(anim, true)
            || !inside(material, false))
            return false;
    }
    for (uint32_t i = 0; i < layoutCount(); ++i) {
        if (!inside(layoutTrack(i), true))
            return false;
    }
    return true;
}

// An entry is a 128-byte name followed by two offsets, at 128 and 132. A null result means that i
// is past the count, the entry is outside the file, or the name has no end.
const char* cDemoCutPack::characterEntry(uint32_t i, uint32_t* anim, uint32_t* shape) const
{
    const DemoBlob b = blob();
    const uint64_t at = kHEADER_BYTES + uint64_t(i) * kENTRY_BYTES;
    if (i >= characterCount() || !b.u32(at + 128, anim) || !b.u32(at + 132, shape))
        return nullptr;
    return b.name(at, 128);
}

// Extra models follow the characters in one array, so with 2 characters extra model 0 starts at
// 168 + 2 * 136 = 440.
const char* cDemoCutPack::extraModelEntry(uint32_t i, uint32_t* anim, uint32_t* material) const
{
    const DemoBlob b = blob();
    const uint64_t at = kHEADER_BYTES + (uint64_t(characterCount()) + i) * kENTRY_BYTES;
    if (i >= extraModelCount() || !b.u32(at + 128, anim) || !b.u32(at + 132, material))
        return nullptr;
    return b.name(at, 128);
}

uint32_t cDemoCutPack::layoutTrack(uint32_t i) const
{
    const uint64_t at = kHEADER_BYTES
                        + (uint64_t(characterCount()) + extraModelCount()) * kENTRY_BYTES
                        + uint64_t(i) * 4;
    uint32_t offset = 0;
    return i < layoutCount() && blob().u32(at, &offset) ? offset : 0;
}

// The blob is a view into buffer and holds no copy, so it is valid only while the cut exists and
// its buffer is unchanged.
DemoBlob cDemoCutPack::track(uint32_t offset) const
{
    if (offset == 0 || offset >= buffer.size())
        return DemoBlob();
    return DemoBlob(buffer.data() + offset, buffer.size() - offset);
}
