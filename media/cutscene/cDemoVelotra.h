#pragma once
// A cut's layout-effect track: glares (kinds 0 and 1) fire the rival pack's glare flash at a 3D
// place and, two to four frames after the last firing, wash the picture between the letterbox
// bars white at alpha 128, 64 and 32, added to what is there; concentration lines (kind 2) overlay
// their picture between the bars on frames 0, 2 and 4 of every 8. Both go into the screen scene
// manager's sort group 0, under the balloons. Frames are clamped into the track; the frame count
// itself holds the last record.
#include <cstdint>
#include <memory>
#include <vector>

#include "media/cutscene/cDemoResource.h"
#include "engine/scene/math/sMatrix34.h"

class _sSceneManager;

class cDemoVelotraObject
{
public:
    const uint8_t* header = nullptr; // kind, then the records
    int32_t kind = -1;

    virtual ~cDemoVelotraObject() = default;
    void initialize(const uint8_t* objectHeader, int32_t objectKind, int32_t frames);
    void terminate();
    virtual void setup() = 0;
    virtual void cleanup() = 0;
    virtual void update(int32_t frame) = 0;
    // The overlay's alpha this frame, 0 when none shows.
    virtual int32_t draw() = 0;

protected:
    int32_t frameCount = 0;
    const uint8_t* recordOf(int32_t frame, size_t recordBytes) const;
};

class cDemoVelotraGlare : public cDemoVelotraObject
{
public:
    static constexpr size_t kRECORD_BYTES = 44;
    static constexpr float kSCALE = 0.066f;
    static const uint8_t alphaTbl[3];
    // The rival pack's glare flash, set while a cut scene runs: false when there is no rival
    // pack, and then nothing fires (a white wash already started still finishes).
    static bool (*flash)(const _sSerial::_sMatrix34& where);

    const uint8_t* first = nullptr;
    const uint8_t* current = nullptr;
    int32_t frame = 0;
    int32_t previousFrame = -10000;
    int32_t flashFrame = -10000;

    void setup() override;
    void cleanup() override;
    void update(int32_t f) override;
    int32_t draw() override;
    // The flash's place of the current record, mirrored in x for kind 0.
    void flashMatrix(_sSerial::_sMatrix34& out) const;
};

class cDemoVelotraShuchu : public cDemoVelotraObject
{
public:
    static constexpr size_t kRECORD_BYTES = 4;
    static constexpr int32_t kALPHA = 254;
    static const int32_t triggerTbl[8];

    const uint8_t* first = nullptr;
    const uint8_t* current = nullptr;
    int32_t frame = 0;

    void setup() override;
    void cleanup() override;
    void update(int32_t f) override;
    int32_t draw() override;
};

class cDemoVelotra : public cDemoVelotraResource
{
public:
    std::vector<std::unique_ptr<cDemoVelotraObject>> objects; // null where the kind is unknown

    ~cDemoVelotra() override;
    bool load(const uint8_t* bytes, size_t length);
    bool load(const char* path);
    void update(int32_t frame);
    // Every object draws into the screen scene manager, in object order.
    void draw(_sSceneManager* screen);
    // What every object shows this frame, without drawing: each white wash's alpha in object
    // order, and whether the lines show. Shares the glares' firing with draw.
    void draw(std::vector<int32_t>* washes, bool* lines);
    // The overlays, over the picture between the letterbox bars (depth 1, sort group 0): the
    // white wash, additive, and the lines picture, alpha blended at alpha 254.
    static void drawWash(_sSceneManager* screen, int32_t alpha);
    static void drawLines(_sSceneManager* screen);
    void unload();

private:
    void createObjects();
};
