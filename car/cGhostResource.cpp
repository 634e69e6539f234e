/*
 * Records the poses of a race's cars, writes them as ghost files and plays them back into car
 * states. One flat array holds the records frame by frame, with the cars of a frame side by side.
 * A recording runs through prepareRecording, set and closeRecording, while load fills the same
 * array from a file; both ways end in STATE_COMPLETE, which get requires. get picks the two
 * records around a race time and interpolate blends them, using previousPos to derive speed and
 * tyre motion from one call to the next.
 */
#include "car/cGhostResource.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/base/cFileUtil.h"
#include "car/cActor.h"
#include "car/cCarProgram.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "player/cDriverClass.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPrefNameDB.h"
#include "player/database/cCourseDB.h"

cGhostResource* cGhostResource::pApplication = nullptr;

cGhostResource::cGhostResource()
{
    previousPos[0] = _sSerial::_sVector3d(0.0f, 0.0f, 0.0f);
    previousPos[1] = _sSerial::_sVector3d(0.0f, 0.0f, 0.0f);
    ghostfile::initHeader(&header);
    teamSticker[0].init();
    teamSticker[1].init();
}

cGhostResource::~cGhostResource()
{
    destroyAvatarTexture();
}

// Each pointer is nulled once released, so the destructor, clear and closeRecording can all call
// this without releasing a texture twice. unlink comes last because destroyTexture still needs the
// object.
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

// Builds a separate texture with the source's size, format, sampling and pixels, so the ghost
// keeps its picture independently of the player's. The result is null for a null source, a format
// other than the four below, or a failed lock or create; a copy that cannot be locked is released
// first.
_sSerial::_sTexture* cGhostResource::copyTexture(const _sSerial::_sTexture* source)
{
    if (source == nullptr)
        return nullptr;
    size_t pixelBytes = 0;
    switch (source->format) {
    case _sScene::kTEXFORMAT_ARGB8:
        pixelBytes = 4;
        break;
    case _sScene::kTEXFORMAT_RGB565:
    case _sScene::kTEXFORMAT_ARGB4:
    case _sScene::kTEXFORMAT_ARGB1555:
        pixelBytes = 2;
        break;
    default:
        return nullptr;
    }
    const void* from = source->lockImage(nullptr, 0);
    if (from == nullptr)
        return nullptr;
    _sSerial::_sTexture* copy = _sSerial::_sTexture::_create();
    if (copy == nullptr)
        return nullptr;
    _sScene::createTexture(copy, source->width, source->height, source->format);
    void* to = copy->lockImage(nullptr, 0);
    if (to == nullptr) {
        _sScene::destroyTexture(copy);
        copy->unlink();
        return nullptr;
    }
    copy->wrapU = source->wrapU;
    copy->wrapV = source->wrapV;
    copy->minFilter = source->minFilter;
    copy->magFilter = source->magFilter;
    copy->mipFilter = source->mipFilter;
    copy->useMipmap = source->useMipmap;
    copy->maxMipmapLevel = source->maxMipmapLevel;
    copy->anisoNumber = source->anisoNumber;
    copy->lodBias = source->lodBias;
    copy->alphaRef = source->alphaRef;
    copy->alphaMode = source->alphaMode;
    copy->resetParameter = 1; // the sampling is applied again at the next bind
    const size_t count = size_t(source->width) * size_t(source->height);
    std::memcpy(to, from, count * pixelBytes);
    if (source->format == _sScene::kTEXFORMAT_RGB565) {
        // Uploading turns 5:6:5 pixels' red and blue round in the buffer itself: the source's
        // buffer holds them as uploaded, so they are turned back first and the upload gives the
        // copy the source's image and buffer.
        uint16_t* pixels = static_cast<uint16_t*>(to);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            // Red and blue swap ends while green, 0x07E0, stays in place, and the last mask drops
            // what the left shift pushes past bit 15. 0xF800 becomes 0x001F, and a second pass
            // would turn it back.
            pixels[i] = uint16_t(((p << 11) | (p & 0x07E0u) | (p >> 11)) & 0xFFFFu);
        }
    }
    copy->unlockImage(0);
    return copy;
}

// Gives a new texture that the ghost has to release through destroyAvatarTexture, or null when the
// driver is missing, is not a player or has no picture that can be copied.
_sSerial::_sTexture* cGhostResource::extractAvatarTexture(const cActor* actor)
{
    const cCharacter* driver = actor != nullptr ? actor->character : nullptr;
    const cPlayer* player = driver != nullptr && driver->kind == cCharacter::KIND_PLAYER ? dynamic_cast<const cPlayer*>(driver) : nullptr;
    return player != nullptr ? copyTexture(player->data.avatarTexture) : nullptr;
}

// Leaves header and teamSticker as they are. load depends on this, since it has already decoded
// the new header when it calls clear.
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

// The index is frame * carsPerFrame + slot: with two cars, slot 1 of frame 3 is record 7. The
// array's real size is checked besides the counts, and anything out of range gives null.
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
    // The records go to a local vector but the header straight into the member, so a file that
    // fails to decode needs the header reset as well as clear. On success clear has to run before
    // the new counts are stored, because it zeroes them.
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
    // Only the low byte of the course code selects the course, so 0x0103 looks up course 3; the
    // full code still goes into the name along with the current time.
    const cCourseDB* db = cCourseDB::_pInstance;
    const cCourseData* course = db ? db->get(int32_t(courseCode & 0xFF)) : nullptr;
    return ghostfile::defaultName(course ? course->name : "", courseCode, int64_t(std::time(nullptr)));
}

// Builds the whole file in memory, header first and then the records in array order, and hands it
// over in a single replace. It relies on the caller having checked that frames holds count *
// carsPerFrame records, as saveHeader and rewrite do.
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

// Fills h for the frames up to highestFrame, so the unused tail of a running recording stays out
// of the file: a last frame of 599 gives 600 frames. After clear highestFrame is 0 and count is
// still 1; it is the car count of 0 that makes this refuse. A null spec leaves the initial one in
// place.
bool cGhostResource::saveHeader(uint32_t courseCode, const cCarSpec* spec0, const cCarSpec* spec1,
                                sGhostHeader* h) const
{
    // Only what was recorded is written: a ghost without records has nothing to save.
    const int32_t count = highestFrame + 1;
    if (carsPerFrame < 1 || carsPerFrame > ghostfile::kMAX_CARS || count < 1 || count > frameCount
        || frames.size() < size_t(count) * size_t(carsPerFrame))
        return false;
    ghostfile::initHeader(h);
    h->version = ghostfile::kVERSION;
    h->courseCode = courseCode;
    h->frameCount = count;
    h->carsPerFrame = carsPerFrame;
    if (spec0)
        h->spec[0] = *spec0;
    if (spec1 && carsPerFrame > 1)
        h->spec[1] = *spec1;
    return true;
}

bool cGhostResource::save(const char* path, uint32_t courseCode, const cCarSpec* spec0,
                          const cCarSpec* spec1, std::string* outPath)
{
    const std::string name = path ? std::string(path) : defaultName(courseCode);
    // Set before any check, so the caller learns the chosen name even when saving fails.
    if (outPath)
        *outPath = name;
    sGhostHeader h;
    if (!saveHeader(courseCode, spec0, spec1, &h)) {
        nuvo::Platform::printf("cGhostResource: no recording to write to %s\n", name.c_str());
        return false;
    }
    return writeFile(name, h, h.frameCount);
}

bool cGhostResource::save(const char* path, uint32_t courseCode, const cActor* actor0,
                          const cActor* actor1, std::string* outPath)
{
    const std::string name = path ? std::string(path) : defaultName(courseCode);
    if (outPath)
        *outPath = name;
    auto specOf = [](const cActor* actor) -> const cCarSpec* {
        return actor && actor->carProgram ? actor->carProgram->carSpec : nullptr;
    };
    sGhostHeader h;
    if (!saveHeader(courseCode, specOf(actor0), specOf(actor1), &h)) {
        nuvo::Platform::printf("cGhostResource: no recording to write to %s\n", name.c_str());
        return false;
    }
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t mode = session ? int32_t(session->getMode()) : 0;
    // A one-car recording drops the second actor here, which leaves its player info zeroed, just
    // as saveHeader drops the second spec.
    const cActor* actors[2] = {actor0, carsPerFrame > 1 ? actor1 : nullptr};
    for (int i = 0; i < 2; ++i)
        fillPlayerInfo(actors[i], mode, &h.info[i], &h.sticker[i]);
    return writeFile(name, h, h.frameCount);
}

// Writes a complete ghost back with its own header, so the player info and specs stay those of the
// recording rather than of whoever is driving now. The counts are taken from the members, because
// those are what the size check and writeFile use.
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

// ---------------------------------------------------------------------------------------------
// Recording

namespace {

constexpr int32_t kRACE_STATE_RACING = 4;

} // namespace

// Allocates the full kMAX_FRAMES up front so that set can write by index without growing the array
// in mid-race. clear runs before the car count is checked, so a bad count also discards the
// earlier ghost and leaves the object empty.
void cGhostResource::prepareRecording(int32_t cars)
{
    clear();
    if (cars < 1 || cars > ghostfile::kMAX_CARS)
        return;
    ghostfile::initHeader(&header);
    frames.assign(size_t(ghostfile::kMAX_FRAMES) * size_t(cars), RECORD{});
    frameCount = ghostfile::kMAX_FRAMES;
    carsPerFrame = cars;
    highestFrame = 0;
    searchStart = 0;
    state = STATE_RECORDING;
}

// Stores one car's pose for one frame. Frames may arrive in any order and a repeated one
// overwrites the earlier record; a frame that is skipped keeps its default record. It returns
// false without writing when no recording is open or an index is out of range.
bool cGhostResource::set(int32_t slot, int32_t frame, int32_t raceTime, int32_t raceState,
                         const cCarState& carState)
{
    if (state != STATE_RECORDING || slot < 0 || slot >= carsPerFrame || frame < 0 || frame >= frameCount)
        return false;
    RECORD& r = frames[size_t(frame) * size_t(carsPerFrame) + size_t(slot)];
    r.time = raceTime;
    const _sSerial::_sVector3d at = carState.bodyMatrix.getTranslation();
    r.pos[0] = at.x;
    r.pos[1] = at.y;
    r.pos[2] = at.z;
    matrixToQuaternion(carState.bodyMatrix, r.rot);
    r.steer = carState.steerAngle;
    r.brake = carState.brake;
    // Of the car's own flags only the lights bit is kept; the racing bit is worked out from
    // raceState instead.
    r.flags = (carState.flags & RECORD::kFLAG_LIGHTS) | (raceState == kRACE_STATE_RACING ? RECORD::kFLAG_RACING : 0u);
    highestFrame = std::max(highestFrame, frame);
    return true;
}

// Turns the running recording into a playable ghost in place, without going through a file.
// Outside STATE_RECORDING it does nothing, so a second call cannot replace the header of a
// finished ghost. Either actor may be null or lack a controller; its spec then stays as initHeader
// left it.
void cGhostResource::closeRecording(uint32_t courseCode, cActor* actor0, cActor* actor1)
{
    if (state != STATE_RECORDING)
        return;
    ghostfile::initHeader(&header);
    header.version = ghostfile::kVERSION;
    header.courseCode = courseCode;
    header.frameCount = highestFrame + 1;
    header.carsPerFrame = carsPerFrame;
    cActor* actors[2] = {actor0, actor1};
    for (int i = 0; i < 2; ++i) {
        const cActor* actor = actors[i];
        if (actor != nullptr && actor->carProgram != nullptr && actor->carProgram->carSpec != nullptr)
            header.spec[i] = *actor->carProgram->carSpec;
    }
    destroyAvatarTexture();
    for (int i = 0; i < 2; ++i)
        avatarTexture[i] = extractAvatarTexture(actors[i]);
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t mode = session ? int32_t(session->getMode()) : 0;
    for (int i = 0; i < 2; ++i)
        fillPlayerInfo(actors[i], mode, &header.info[i], &header.sticker[i]);
    teamSticker[0] = header.sticker[0];
    teamSticker[1] = header.sticker[1];
    // Only the recorded frames are kept.
    frameCount = header.frameCount;
    // Records are ordered by frame, so cutting the end of the array keeps every car of the frames
    // that remain.
    frames.resize(size_t(frameCount) * size_t(carsPerFrame));
    frames.shrink_to_fit();
    searchStart = 0;
    state = STATE_COMPLETE;
}

namespace {

// Zero-terminated, cut so that the field's last two bytes stay zero.
template <size_t N>
void putName(char (&field)[N], const char* text)
{
    // Clearing the whole field first leaves no old bytes behind a shorter text. A 16-byte field
    // then takes at most 14 bytes of text.
    std::memset(field, 0, N);
    if (text == nullptr)
        return;
    const size_t length = strnlen(text, N - 2);
    std::memcpy(field, text, length);
}

constexpr const char kTWO_DASHES[] = "\x81\x7c\x81\x7c"; // "－－" in Shift-JIS
constexpr const char kNO_DATA[] = "no data";

} // namespace

// Fills one car's plate in one of three ways: a story rival gets fixed texts around its own driver
// and team names, a player gets the stored profile, and any other driver, or none, gets the "no
// data" texts with the class name left blank. A null actor zeroes info but does not touch the
// sticker, so the caller has to have initialised that.
void cGhostResource::fillPlayerInfo(const cActor* actor, int32_t sessionMode, PLAYERINFO* info,
                                    cUserTeamStickerData* sticker)
{
    std::memset(info, 0, sizeof *info);
    if (actor == nullptr)
        return;
    sticker->init();
    sticker->texture = nullptr;
    info->version = PLAYERINFO::kVERSION;
    info->flags = 0;
    cCharacter* driver = actor->character;
    if (driver != nullptr && driver->kind == cCharacter::KIND_RIVAL) {
        info->winCount = -1;
        info->flags = PLAYERINFO::kFLAG_STORY_RIVAL;
        putName(info->homeArea, kTWO_DASHES);
        putName(info->storeName, "Torvane");
        putName(info->driverName, driver->getName());
        putName(info->teamName, driver->getTeamName());
        putName(info->className, "??");
        return;
    }
    const cPlayer* player = driver != nullptr && driver->kind == cCharacter::KIND_PLAYER ? dynamic_cast<const cPlayer*>(driver) : nullptr;
    if (player != nullptr) {
        const cPlayerData& d = player->data;
        const bool online = sessionMode == cGameSession::SESSION_MODE_ONLINE_BATTLE
                            || sessionMode == cGameSession::SESSION_MODE_7 || sessionMode == cGameSession::SESSION_MODE_9;
        if (online)
            info->flags |= PLAYERINFO::kFLAG_ONLINE_MODE;
        // The plate shows the run of wins of the kind of battle the ghost was recorded in.
        const uint32_t streak = d.battleCounters[online ? cPlayerData::kONLINE_WIN_STREAK : cPlayerData::kSTORE_WIN_STREAK];
        // The counter is unsigned; capping it keeps a huge value from turning negative, where it
        // could be mistaken for the rival's -1.
        info->winCount = int32_t(std::min<uint32_t>(streak, INT32_MAX));
        char area[32];
        cPrefNameDB::getName(d.homeArea, area, sizeof area);
        putName(info->homeArea, area);
        putName(info->storeName, d.shopName);
        putName(info->driverName, d.name);
        putName(info->teamName, d.teamName);
        // A class number outside the table falls back to class 0 before it is used to look up the
        // letter.
        const int32_t classNo = d.driverClass.classNo >= cDriverClass::kNUM_CLASSES ? 0 : d.driverClass.classNo;
        putName(info->className, cDriverClass::static_getClassLetter(classNo));
        putName(info->battleComment, d.teamText);
        // Only the design bytes are copied, and the texture pointer is nulled afterwards so that
        // the ghost's sticker does not share the player's texture.
        std::memcpy(static_cast<void*>(sticker), &d.teamSticker, cUserTeamStickerData::kDESIGN_SIZE);
        sticker->texture = nullptr;
        return;
    }
    putName(info->homeArea, kNO_DATA);
    putName(info->storeName, kNO_DATA);
    putName(info->driverName, kNO_DATA);
    putName(info->teamName, kNO_DATA);
    putName(info->battleComment, kNO_DATA);
}

// ---------------------------------------------------------------------------------------------
// Rotations

void cGhostResource::matrixToQuaternion(const _sSerial::_sMatrix34& mat, float* q)
{
    // Writes q in the order x, y, z, w. The branch is chosen by the trace and the largest diagonal
    // element, which for a rotation matrix keeps s at 1 or more, so the divisions stay well
    // conditioned. A half turn about z has the diagonal -1, -1, 1 and a trace of -1: the second
    // branch gives s = 2, z = 1 and 0 for the rest.
    const auto& m = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    float x, y, z, w;
    if (trace >= 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        w = s * 0.5f;
        x = (m[2][1] - m[1][2]) / (2.0f * s);
        y = (m[0][2] - m[2][0]) / (2.0f * s);
        z = (m[1][0] - m[0][1]) / (2.0f * s);
    } else if (m[2][2] > std::max(m[0][0], m[1][1])) {
        const float s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
        z = s * 0.5f;
        x = (m[2][0] + m[0][2]) / (2.0f * s);
        y = (m[2][1] + m[1][2]) / (2.0f * s);
        w = (m[1][0] - m[0][1]) / (2.0f * s);
    } else if (m[0][0] < m[1][1]) {
        const float s = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f);
        y = s * 0.5f;
        x = (m[0][1] + m[1][0]) / (2.0f * s);
        z = (m[2][1] + m[1][2]) / (2.0f * s);
        w = (m[0][2] - m[2][0]) / (2.0f * s);
    } else {
        const float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
        x = s * 0.5f;
        y = (m[0][1] + m[1][0]) / (2.0f * s);
        z = (m[2][0] + m[0][2]) / (2.0f * s);
        w = (m[2][1] - m[1][2]) / (2.0f * s);
    }
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}

void cGhostResource::quaternionToMatrix(const float* q, const _sSerial::_sVector3d& p, _sSerial::_sMatrix34* mat)
{
    // Expects a quaternion of unit length and does not normalise it; any other length would scale
    // or skew the axes. The position goes into the fourth column, and 0, 0, 0, 1 gives the unit
    // rotation.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    auto& m = mat->m;
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y - z * w);
    m[0][2] = 2.0f * (x * z + y * w);
    m[1][0] = 2.0f * (x * y + z * w);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z - x * w);
    m[2][0] = 2.0f * (x * z - y * w);
    m[2][1] = 2.0f * (y * z + x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    m[0][3] = p.x;
    m[1][3] = p.y;
    m[2][3] = p.z;
}

// ---------------------------------------------------------------------------------------------
// Playback

void cGhostResource::createState(int32_t frame, int32_t slot, cCarState& carState) const
{
    // Shows a recorded pose exactly, without blending. Speed, steering, brake and lights are not
    // set here, and a frame or slot out of range leaves the car state as it was.
    const RECORD* r = record(frame, slot);
    if (r == nullptr)
        return;
    carState.position = _sSerial::_sVector3d(r->pos[0], r->pos[1], r->pos[2]);
    quaternionToMatrix(r->rot, carState.position, &carState.bodyMatrix);
    carState.updateTireMatrix();
}

namespace {

// Between two finite floats, in double so that their difference cannot overflow; the result lies
// between them.
float lerp(float a, float b, float t)
{
    return float(double(a) + double(t) * (double(b) - double(a)));
}

} // namespace

// Writes the pose at fraction t between a and b, then derives what the records do not hold: speed,
// tyre motion, skid and brake glow. Those build on the state left by the previous call, so it
// expects one call per slot and frame; a second call in the same frame would measure a shorter
// move and step the glow twice.
void cGhostResource::interpolate(int32_t slot, const RECORD& a, const RECORD& b, float t, cCarState& cs)
{
    // Rotation along the shorter arc; nearly equal rotations blend linearly, where the sine
    // of the angle would divide by almost nothing.
    float bq[4] = {b.rot[0], b.rot[1], b.rot[2], b.rot[3]};
    float dot = a.rot[0] * bq[0] + a.rot[1] * bq[1] + a.rot[2] * bq[2] + a.rot[3] * bq[3];
    // A quaternion and its negative describe the same rotation, so b can be flipped freely. A dot
    // of -0.9 becomes 0.9, and the angle to cover drops from about 154 to 26 degrees.
    if (dot < 0.0f) {
        dot = -dot;
        for (float& v : bq)
            v = -v;
    }
    // Linear weights are the default, replaced once the two differ by at least a float epsilon.
    // For a dot of 0.7071 theta is 45 degrees, and at t = 0.5 both weights are 0.541 instead of
    // 0.5, which keeps q at the unit length quaternionToMatrix needs.
    float wa = 1.0f - t, wb = t;
    if (1.0f - dot >= 1.1920929e-7f) {
        const float theta = std::acos(std::min(dot, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    float q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = wa * a.rot[i] + wb * bq[i];
    cs.position = _sSerial::_sVector3d(lerp(a.pos[0], b.pos[0], t), lerp(a.pos[1], b.pos[1], t), lerp(a.pos[2], b.pos[2], t));
    quaternionToMatrix(q, cs.position, &cs.bodyMatrix);

    _sSerial::_sVector3d& previous = previousPos[slot];
    if (&b == frames.data() + 1) {
        // Between the first two records there is no earlier pose to measure a move from.
        cs.speed = 0.0f;
        for (int i = 0; i < cCarState::kTIRES; ++i)
            cs.skidSmoke[i] = cs.skidDust[i] = cs.tireTravel[i] = 0.0f;
    } else {
        // In double: a file may hold any finite positions, whose differences overflow a float.
        const auto& m = cs.bodyMatrix.m;
        const double dx = double(cs.position.x) - previous.x, dy = double(cs.position.y) - previous.y,
                     dz = double(cs.position.z) - previous.z;
        // Projects the move onto the body's third column, its forward axis, so reversing gives a
        // negative speed and pure sideways sliding gives none. A forward move of 0.25 m in a frame
        // comes out as 54 km/h.
        const double forwardMove = dx * m[0][2] + dy * m[1][2] + dz * m[2][2];
        // Metres per frame at 60 frames per second, in km/h.
        cs.speed = float(std::clamp(forwardMove * 216.0, -double(FLT_MAX), double(FLT_MAX)));
        const float forward = float(std::clamp(forwardMove, -double(FLT_MAX), double(FLT_MAX)));
        // A larger move is a jump of the clock (a seek or a restart), not driving.
        if (forward > -2.0f && forward < 2.0f) {
            const double side = std::fabs(dx * m[0][0] + dy * m[1][0] + dz * m[2][0]);
            // Sideways movement up to 0.1 m per frame counts as no slip, and the cap of 0.4 is
            // reached at 0.3 m. A move of 0.2 m gives 0.2, of which the first two tyres get 0.16.
            const float slip = float(std::clamp((side - 0.1) * 2.0, 0.0, 0.4));
            for (int i = 0; i < cCarState::kTIRES; ++i) {
                cs.tireSpin[i] += forward / 0.31f;
                cs.tireTravel[i] = forward;
                cs.skidSmoke[i] = cs.skidDust[i] = i < 2 ? 0.8f * slip : slip;
            }
        }
        // Also stored after a jump, so the next call measures from the new place. For the jump
        // itself the tyre spin, travel and skid keep their earlier values, while the speed is
        // still set from it.
        previous = cs.position;
    }
    cs.updateTireMatrix();
    cs.steerAngle = lerp(a.steer, b.steer, t);
    cs.brake = lerp(a.brake, b.brake, t);

    // Brake glow rises with braking at speed and fades otherwise.
    float glow = cs.brakeHeat[0];
    // With brake at 1, p passes 0 at 0.0926 m per frame, which is 20 km/h, and reaches 1 at 0.2778
    // m, which is 60 km/h. From there 30 calls take the glow from 0 to 1; cooling all the way down
    // takes 67. In reverse the product is negative, so the glow fades even under braking.
    const float p = (cs.tireTravel[0] * cs.brake - 0.09259259f) / 0.18518518f;
    if (p > 1.0f)
        glow += 1.0f / 30.0f;
    else if (p > 0.0f)
        glow += p / 30.0f;
    else
        glow -= 0.015f;
    glow = std::clamp(glow, 0.0f, 1.0f);
    for (float& heat : cs.brakeHeat)
        heat = glow;
    // Replaces the lights bit alone and leaves the car's other flags. It comes from b without
    // blending, so the lights switch as soon as playback moves past a.
    cs.flags = (cs.flags & ~RECORD::kFLAG_LIGHTS) | (b.flags & RECORD::kFLAG_LIGHTS);
}

// Returns true when raceTime lies within the recording. Outside it the result is false, yet the
// nearest end pose is still written, so a caller that ignores the result sees the car wait at the
// start or stop at the end. The car state stays untouched when the checks at the top fail.
bool cGhostResource::get(int32_t slot, int32_t raceTime, cCarState& carState)
{
    if (state != STATE_COMPLETE || slot < 0 || slot >= carsPerFrame || frameCount < 1
        || frames.size() < size_t(frameCount) * size_t(carsPerFrame))
        return false;
    const size_t cars = size_t(carsPerFrame);
    auto at = [&](int32_t f) -> const RECORD& { return frames[size_t(f) * cars + size_t(slot)]; };
    const int32_t n = frameCount;
    if (n == 1) {
        // One frame: its pose, at any time.
        interpolate(slot, at(0), at(0), 0.0f, carState);
        return raceTime == at(0).time;
    }
    if (raceTime < at(0).time) {
        interpolate(slot, at(0), at(1), 0.0f, carState);
        return false;
    }
    if (raceTime > at(n - 1).time) {
        // Holding t at 1 repeats the last pose, so the following calls measure no move and the
        // speed drops to 0.
        interpolate(slot, at(n - 2), at(n - 1), 1.0f, carState);
        return false;
    }
    // The frames' times are those of slot 0's records.
    for (int32_t f = 1; f < n; ++f) {
        const int32_t time = frames[size_t(f) * cars].time;
        // The first frame at or after raceTime becomes the upper end. Starting at 1 means there is
        // a frame before it, even when raceTime equals the first frame's time and t comes out as
        // 0.
        if (time < raceTime)
            continue;
        const int32_t before = frames[size_t(f - 1) * cars].time;
        // Subtracting in 64 bits keeps times that lie far apart from overflowing. Times 100 and
        // 117 with raceTime 108 give 8 / 17, about 0.47; two frames with the same time give a span
        // of 0, and t is then 0 instead of a division by zero.
        const float span = float(int64_t(time) - int64_t(before));
        float t = span > 1e-6f ? float(int64_t(raceTime) - int64_t(before)) / span : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        interpolate(slot, at(f - 1), at(f), t, carState);
        return true;
    }
    return false;
}
