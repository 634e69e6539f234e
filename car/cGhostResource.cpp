#include "car/cGhostResource.h"

#include <cstring>
#include <ctime>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "player/database/cCourseDB.h"

cGhostResource* cGhostResource::pApplication = nullptr;

cGhostResource::cGhostResource()
{
    ghostfile::initHeader(&header);
    teamSticker[0].init();
    teamSticker[1].init();
}

cGhostResource::~cGhostResource()
{
    destroyAvatarTexture();
}

void cGhostResource::destroyAvatarTexture()
{
    for (_sSerial::_sTexture*& texture : avatarTexture) {
        if (texture == nullptr)
            continue;
        _sScene::destroyTexture(texture);
        texture->unlink();
        texture = nullptr;
    }
}

void cGhostResource::clear()
{
    frames.clear();
    frames.shrink_to_fit();
    frameCount = 0;
    carsPerFrame = 0;
    highestFrame = 0;
    searchStart = 0;
    previousPos[0] = _sSerial::_sVector3d(0.0f, 0.0f, 0.0f);
    previousPos[1] = _sSerial::_sVector3d(0.0f, 0.0f, 0.0f);
    destroyAvatarTexture();
    state = STATE_EMPTY;
}

const RECORD* cGhostResource::record(int32_t frame, int32_t slot) const
{
    if (slot < 0 || slot >= carsPerFrame || frame < 0 || frame >= frameCount)
        return nullptr;
    const size_t at = size_t(frame) * size_t(carsPerFrame) + size_t(slot);
    return at < frames.size() ? &frames[at] : nullptr;
}

bool cGhostResource::load(const char* path)
{
    std::string bytes;
    const cFileUtil::ReadResult read = cFileUtil::readFile(path, ghostfile::kMAX_FILE_SIZE, &bytes);
    if (read != cFileUtil::READ_OK) {
        nuvo::Platform::printf("cGhostResource: %s %s, no ghost\n", path ? path : "(null)",
                               cFileUtil::describe(read));
        clear();
        return false;
    }
    std::vector<RECORD> loaded;
    const ghostfile::Load result = ghostfile::decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                     bytes.size(), &header, &loaded);
    if (result != ghostfile::Load::OK) {
        nuvo::Platform::printf("cGhostResource: %s %s, no ghost\n", path, ghostfile::describe(result));
        ghostfile::initHeader(&header);
        clear();
        return false;
    }
    clear();
    frames = std::move(loaded);
    frameCount = header.frameCount;
    carsPerFrame = header.carsPerFrame;
    highestFrame = frameCount - 1;
    searchStart = 0;
    teamSticker[0] = header.sticker[0];
    teamSticker[1] = header.sticker[1];
    state = STATE_COMPLETE;
    return true;
}

std::string cGhostResource::defaultName(uint32_t courseCode)
{
    const cCourseDB* db = cCourseDB::_pInstance;
    const cCourseData* course = db ? db->get(int32_t(courseCode & 0xFF)) : nullptr;
    return ghostfile::defaultName(course ? course->name : "", courseCode, int64_t(std::time(nullptr)));
}

bool cGhostResource::writeFile(const std::string& path, const sGhostHeader& h, int32_t count) const
{
    const size_t records = size_t(count) * size_t(carsPerFrame);
    std::vector<uint8_t> bytes(ghostfile::kHEADER_SIZE + records * ghostfile::kRECORD_SIZE);
    ghostfile::encodeHeader(h, bytes.data());
    for (size_t i = 0; i < records; ++i)
        ghostfile::encodeRecord(frames[i], bytes.data() + ghostfile::kHEADER_SIZE + i * ghostfile::kRECORD_SIZE);
    const nuvo::HostFile::Result result = nuvo::HostFile::replace(path.c_str(), bytes.data(), bytes.size(), true);
    if (result != nuvo::HostFile::RESULT_OK) {
        nuvo::Platform::printf("cGhostResource: %s could not be written (%d)\n", path.c_str(), int(result));
        return false;
    }
    return true;
}

bool cGhostResource::save(const char* path, uint32_t courseCode, const cCarSpec* spec0,
                          const cCarSpec* spec1, std::string* outPath)
{
    const std::string name = path ? std::string(path) : defaultName(courseCode);
    if (outPath)
        *outPath = name;
    // Only what was recorded is written: a ghost without records has nothing to save.
    const int32_t count = highestFrame + 1;
    if (carsPerFrame < 1 || carsPerFrame > ghostfile::kMAX_CARS || count < 1 || count > frameCount
        || frames.size() < size_t(count) * size_t(carsPerFrame)) {
        nuvo::Platform::printf("cGhostResource: no recording to write to %s\n", name.c_str());
        return false;
    }
    sGhostHeader h;
    ghostfile::initHeader(&h);
    h.version = ghostfile::kVERSION;
    h.courseCode = courseCode;
    h.frameCount = count;
    h.carsPerFrame = carsPerFrame;
    if (spec0)
        h.spec[0] = *spec0;
    if (spec1 && carsPerFrame > 1)
        h.spec[1] = *spec1;
    return writeFile(name, h, count);
}

bool cGhostResource::rewrite(const char* path) const
{
    if (path == nullptr || state != STATE_COMPLETE || carsPerFrame < 1 || frameCount < 1
        || frames.size() < size_t(frameCount) * size_t(carsPerFrame))
        return false;
    sGhostHeader h = header;
    h.frameCount = frameCount;
    h.carsPerFrame = carsPerFrame;
    return writeFile(path, h, frameCount);
}
