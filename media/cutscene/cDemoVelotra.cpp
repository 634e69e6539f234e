/*
 * Plays the screen effects of a cutscene track that holds per-frame records for each object. load
 * builds an object for each supported kind, update moves them to a frame, and draw asks each for
 * an alpha and turns it into white washes or the line picture. The objects read straight from the
 * track's bytes, so they are dropped before the track is. Drawing a glare also changes state: it
 * fires the flash hook and remembers the frame its wash is timed from.
 */
#include "media/cutscene/cDemoVelotra.h"

#include <algorithm>

#include <cstring>

#include "app/cPrimitive.h"
#include "core/nuvoset/ByteOrder.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoDatabase.h"

namespace {

float velotraFloat(const uint8_t* at)
{
    const uint32_t bits = nuvo::loadLE<uint32_t>(at);
    float value = 0.0f;
    // The bits are copied because a pointer cast would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// ---- objects ----

void cDemoVelotraObject::initialize(const uint8_t* objectHeader, int32_t objectKind,
                                    int32_t frames)
{
    header = objectHeader;
    kind = objectKind;
    frameCount = frames;
    // The setup overrides read header, so the fields have to be assigned first.
    setup();
}

void cDemoVelotraObject::terminate()
{
    cleanup();
    header = nullptr;
}

const uint8_t* cDemoVelotraObject::recordOf(int32_t f, size_t recordBytes) const
{
    // The track holds frameCount records: later frames hold the last one.
    const int32_t clamped = std::clamp(f, 0, std::max(frameCount - 1, 0));
    // With 10 records, frame 12 reads record 9 and a negative frame reads record 0. The inner max
    // keeps the clamp range valid when frameCount is 0. Records start 4 bytes after header.
    return header + 4 + size_t(clamped) * recordBytes;
}

const uint8_t cDemoVelotraGlare::alphaTbl[3] = {128, 64, 32};
// Called with the flash's matrix; its result says whether the flash counts as fired. While it is
// unset, flashFrame does not move and no wash appears.
bool (*cDemoVelotraGlare::flash)(const _sSerial::_sMatrix34&) = nullptr;

void cDemoVelotraGlare::setup()
{
    first = current = header + 4;
    frame = 0;
    // Far enough below real frames that the age computed in draw falls outside the wash window
    // until a flash fires.
    previousFrame = flashFrame = -10000;
}

void cDemoVelotraGlare::cleanup()
{
    first = current = nullptr;
    frame = 0;
    previousFrame = flashFrame = -10000;
}

void cDemoVelotraGlare::update(int32_t f)
{
    current = recordOf(f, kRECORD_BYTES);
    // Saved before frame is overwritten, so that draw can tell a repeated update to the same
    // frame.
    previousFrame = frame;
    frame = f;
}

void cDemoVelotraGlare::flashMatrix(_sSerial::_sMatrix34& out) const
{
    float tq[7], scale[3];
    // A record starts with seven floats, followed by three scales from byte 28 and the trigger
    // word at byte 40.
    for (int i = 0; i < 7; ++i)
        tq[i] = velotraFloat(current + 4 * size_t(i));
    for (int i = 0; i < 3; ++i)
        scale[i] = kSCALE * velotraFloat(current + 28 + 4 * size_t(i));
    demoTransformMatrix(tq, scale, out);
    // Kinds 0 and 1 share the record layout and differ in the sign of the matrix's first column.
    if (kind == 0) {
        for (int row = 0; row < 3; ++row)
            out.m[row][0] = -out.m[row][0];
    }
}

int32_t cDemoVelotraGlare::draw()
{
    if (current == nullptr)
        return 0;
    int64_t a = int64_t(frame) - flashFrame;
    const int32_t trigger = int32_t(nuvo::loadLE<uint32_t>(current + 40));
    // A frame fires once, however often it is updated or drawn.
    if (flash != nullptr && trigger != 0 && frame != previousFrame && frame != flashFrame) {
        _sSerial::_sMatrix34 where;
        flashMatrix(where);
        // flashFrame moves only when the hook accepts, so after a refusal another draw of the same
        // frame tries again. A flash at frame 20 gives washes of 128, 64 and 32 at frames 22, 23
        // and 24.
        if (flash(where)) {
            flashFrame = frame;
            a = 0;
        }
    }
    // The white wash follows the flash two frames late and fades over three.
    return a >= 2 && a <= 4 ? alphaTbl[a - 2] : 0;
}

const int32_t cDemoVelotraShuchu::triggerTbl[8] = {1, 0, 1, 0, 1, 0, 0, 0};

void cDemoVelotraShuchu::setup()
{
    first = current = header + 4;
    frame = 0;
}

void cDemoVelotraShuchu::cleanup()
{
    first = current = nullptr;
    frame = 0;
}

void cDemoVelotraShuchu::update(int32_t f)
{
    current = recordOf(f, kRECORD_BYTES);
    frame = f;
}

int32_t cDemoVelotraShuchu::draw()
{
    // The first word of the record switches the lines on for that frame.
    if (current == nullptr || nuvo::loadLE<uint32_t>(current) == 0)
        return 0;
    // The second remainder brings negative frames into 0..7: -3 becomes 5. Frame 12 maps to slot 4
    // and shows the lines, frame 13 maps to slot 5 and does not.
    return triggerTbl[((frame % 8) + 8) % 8] == 1 ? kALPHA : 0;
}

// ---- track ----

cDemoVelotra::~cDemoVelotra()
{
    objects.clear();
}

void cDemoVelotra::createObjects()
{
    objects.clear();
    // Slots keep the track's object numbering; an unsupported kind leaves its slot null, hence the
    // null tests in the loops over objects.
    objects.resize(size_t(objectCount));
    for (int32_t o = 0; o < objectCount; ++o) {
        const uint8_t* records = nullptr;
        const int32_t k = getObject(o, &records);
        std::unique_ptr<cDemoVelotraObject> object;
        if (k == 0 || k == 1)
            object = std::make_unique<cDemoVelotraGlare>();
        else if (k == 2)
            object = std::make_unique<cDemoVelotraShuchu>();
        else
            continue;
        // getObject yields the first record, while recordOf adds 4 to header, so the pointer is
        // moved back by 4 here.
        object->initialize(records - 4, k, frameCount);
        objects[size_t(o)] = std::move(object);
    }
}

bool cDemoVelotra::load(const uint8_t* bytes, size_t length)
{
    unload();
    if (!initialize(bytes, length))
        return false;
    createObjects();
    return true;
}

bool cDemoVelotra::load(const char* path)
{
    unload();
    if (!initialize(path))
        return false;
    createObjects();
    return true;
}

void cDemoVelotra::update(int32_t f)
{
    if (!isValid())
        return;
    // frameCount itself is allowed: with 100 records, frame 150 becomes 100, which still reads
    // record 99.
    const int32_t clamped = std::clamp(f, 0, frameCount);
    for (auto& object : objects) {
        if (object != nullptr)
            object->update(clamped);
    }
}

void cDemoVelotra::draw(std::vector<int32_t>* washes, bool* lines)
{
    // Both outputs are reset before the validity test, so an unloaded track reports no effects
    // instead of stale ones.
    washes->clear();
    *lines = false;
    if (!isValid())
        return;
    for (auto& object : objects) {
        if (object == nullptr)
            continue;
        const int32_t alpha = object->draw();
        if (object->kind == 2)
            *lines = *lines || alpha != 0;
        else if (alpha != 0)
            washes->push_back(alpha);
    }
}

void cDemoVelotra::draw(_sSceneManager* screen)
{
    if (!isValid())
        return;
    for (auto& object : objects) {
        if (object == nullptr)
            continue;
        // Called before the screen is checked, so flashes fire even when nothing can be drawn.
        const int32_t alpha = object->draw();
        if (alpha == 0)
            continue;
        if (object->kind == 2)
            drawLines(screen);
        else
            drawWash(screen, alpha);
    }
}

namespace {

// One alpha-blended quad over the picture between the letterbox bars, on sort group 0: added to
// what is below when `added`, textured over the texture's whole extent when there is one.
void drawPictureBand(_sSceneManager* screen, _sSerial::_sTexture* texture, _sSerial::_sColor8 color,
                     bool added)
{
    const float w = float(_sSystem::ulWindowSizeX);
    const float top = cDemoDatabase::trimLineWidth;
    const float bottom = float(_sSystem::ulWindowSizeY) - cDemoDatabase::trimLineWidth;
    cPrimitive::begin(texture != nullptr ? cPrimitive::kPRIMITIVE_TEXTURED_2D
                                         : cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(0);
    cPrimitive::enableAlphaBlend(true);
    if (added)
        cPrimitive::setBlendMode(_sAttribute::kBLEND_ADD);
    if (texture != nullptr)
        cPrimitive::setTexture(texture);
    cPrimitive::setColor(color);
    // Corners in strip order, each with its texture coordinate.
    static constexpr float kCORNERS[4][2] = {
        {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& c : kCORNERS) {
        // The y coordinate selects a letterbox edge rather than scaling: a height of 720 with bars
        // of 60 spans 60 to 660.
        const float x = c[0] * w, y = c[1] == 0.0f ? top : bottom;
        if (texture != nullptr)
            cPrimitive::setVertex(x, y, 1.0f, c[0], c[1]);
        else
            cPrimitive::setVertex(x, y, 1.0f);
    }
    cPrimitive::end(screen);
}

} // namespace

void cDemoVelotra::drawWash(_sSceneManager* screen, int32_t alpha)
{
    // Also covers the primitive drawer not existing yet, since the band is drawn through it.
    if (screen == nullptr || cPrimitive::pInstance == nullptr)
        return;
    // Added, so that the flash brightens a bright picture too and several glares add up.
    drawPictureBand(screen, nullptr,
                    _sSerial::_sColor8(255, 255, 255, uint8_t(std::clamp(alpha, 0, 255))), true);
}

void cDemoVelotra::drawLines(_sSceneManager* screen)
{
    // The texture test matters because drawPictureBand treats a null texture as a request for a
    // plain quad, which would cover the picture in white.
    if (screen == nullptr || cPrimitive::pInstance == nullptr || cDemoDatabase::pTexShuchu == nullptr)
        return;
    drawPictureBand(screen, cDemoDatabase::pTexShuchu,
                    _sSerial::_sColor8(255, 255, 255, cDemoVelotraShuchu::kALPHA), false);
}

void cDemoVelotra::unload()
{
    // Objects let go of their record pointers before terminate() ends the track they point into.
    for (auto& object : objects) {
        if (object != nullptr)
            object->terminate();
    }
    objects.clear();
    terminate();
}
