#pragma once
// layoutgen: parameter blocks of the library's modules. A ParamBlock is words with pointer words
// to further blocks, nested as deep as the module reads; the writer (MomDesc::block) places every
// block in the chunk and lists its pointer words. The shapes the modules share:
//
//     value record   [unused word][-> data]
//     counted list   [count][-> array]; array [-> value record 0][-> value record 1]...
//
//     layoutgen::ParamBlock p;
//     p.u(3).f(0.5f).ptr(layoutgen::countedList({layoutgen::floats({1, 2}), ...}));
//     layoutgen::MomDesc m = layoutgen::paramMom(611, p);
//
// One writer per module follows, with the fields named as the module reads them.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenResource.h"

namespace layoutgen {

// ---- the modules' resources ----
// Slot 0 (virtual id 600): a texture-only database of two 4 x 4 surfaces. Surface 0's columns
// are kColumnTexels from u 0 to 1 on every row; surface 1 is kSecondSurfaceTexel throughout.
// Slot 1 (601): the text table moduleTextTable(). Slot 2 (602): the motion "slide" (60 frames,
// the node "bone0" moving along x from 0 to 6).
constexpr uint32_t kColumnTexels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
constexpr uint32_t kSecondSurfaceTexel = 0xFFFFFF00u;
enum ModuleSlot : uint32_t {
    kMODULE_SLOT_TEXTURE,
    kMODULE_SLOT_TABLE,
    kMODULE_SLOT_MOTION,
    kMODULE_SLOTS
};
// Texts in the sample font's glyphs: 0 "AB", 1 "ABCDE", 2 "A $[0]" (default int 42), 3 "",
// 4 "E$C1D" (palette entry 1 for "D").
TextTableDesc moduleTextTable();
Bytes twoSurfaceTextureStream(const std::string& name);
std::vector<ResourceDesc> moduleResources();

struct ParamBlock
{
    std::vector<uint32_t> words;
    // (word index, the block it points to); a null block leaves the word 0.
    std::vector<std::pair<uint32_t, std::shared_ptr<const ParamBlock>>> pointers;

    ParamBlock& u(uint32_t value)
    {
        words.push_back(value);
        return *this;
    }
    ParamBlock& s(int32_t value) { return u(uint32_t(value)); }
    ParamBlock& f(float value) { return u(floatWord(value)); }
    ParamBlock& ptr(ParamBlock target)
    {
        pointers.push_back({uint32_t(words.size()), std::make_shared<ParamBlock>(std::move(target))});
        return u(0);
    }
    ParamBlock& null() { return u(0); }
    uint32_t size() const { return uint32_t(words.size()); }
};

ParamBlock floats(const std::vector<float>& values);
ParamBlock ints(const std::vector<int32_t>& values);
// [0][-> data]
ParamBlock valueRecord(ParamBlock data);
// [count][-> array of pointers to value records of each item]
ParamBlock countedList(const std::vector<ParamBlock>& items);
// A module record of the block (window [start, end]).
MomDesc paramMom(uint32_t typeId, const ParamBlock& block, float start = 0.0f, float end = -1.0f,
                 uint32_t flags = 0);

// ---- 611 textured screen ----
struct TexScreenCorner
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t moveStart = 0, moveEnd = 0;
    float colourFrom[4] = {255, 255, 255, 255}; // a, r, g, b
    float colourTo[4] = {255, 255, 255, 255};
    int32_t fadeStart = 0, fadeEnd = 0;
};
struct TexScreenParams
{
    int32_t anchorMode = 2;
    int32_t sortGroupOffset = 0;
    uint32_t blendMode = 0;
    uint32_t half = 0;
    uint32_t stateCode = 0;
    float uScroll = 0, vScroll = 0;
    int32_t scrollStart = 0, scrollEnd = 0;
    float depth = 0;
    float left = 0, top = 0, right = 1, bottom = 1;
    TexScreenCorner corners[4];
    bool cornerMissing[4] = {false, false, false, false};
    uint32_t useLeafColour = 0;
};
ParamBlock texScreenBlock(const TexScreenParams& p);

// ---- colours of the text modules ----
// A colour list whose first item is red, green, blue.
ParamBlock colourList(int32_t r, int32_t g, int32_t b);

// ---- 1000 font set ----
struct FontSetParams
{
    int32_t text = 0;
    int32_t x = 0, y = 0;
    float depth = 0, opacity = 1, scaleX = 1, scaleY = 1;
    int32_t shadow = 0;
    int32_t rgb[4][3] = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
};
ParamBlock fontSetBlock(const FontSetParams& p);

// ---- 1001 text box ----
struct TextBoxParams
{
    int32_t text = 0;
    uint32_t slot = 0;
    int32_t vertical = 0;
    int32_t x = 0, y = 0, width = 200, height = 200;
    float depth = 0, opacity = 1, scaleX = 1, scaleY = 1, lineSpacing = 0, letterSpacing = 0;
    int32_t shadow = 0, alignment = 0, kinsoku = 1, blend = 0;
    // Palette entries given (16 at most): each four corners of red, green, blue.
    std::vector<std::vector<std::vector<int32_t>>> palette;
};
ParamBlock textBoxBlock(const TextBoxParams& p);

// ---- 1002 easy text box ----
struct TextBoxEasyParams
{
    int32_t text = 0;
    uint32_t slot = 0;
    int32_t vertical = 0;
    int32_t x = 0, y = 0, width = 100, height = 40;
    float depth = 0, opacity = 1, scaleX = 1, scaleY = 1, lineSpacing = 0, letterSpacing = 0;
    int32_t shadow = 0, alignment = 0, kinsoku = 1, blend = 0;
    std::vector<std::vector<int32_t>> palette; // each twelve values
    // Words of the block: 18 (older), 26 (fitting and frame) or 27 (sort group).
    uint32_t words = 27;
    int32_t fitWidth = 0, fitHeight = 0, wordWrap = 0;
    int32_t frameKind = 0;
    int32_t frame[4] = {255, 255, 255, 255}; // red, green, blue, alpha
    int32_t sortGroup = -1;
};
ParamBlock textBoxEasyBlock(const TextBoxEasyParams& p);

// ---- 100 particle billboard ----
struct WindSetting
{
    int32_t source = 2;
    uint32_t accumulate = 0;
    float x[2] = {0, 0}, y[2] = {0, 0}, z[2] = {0, 0};
    float duration[2] = {1, 1};
    int32_t curve = 0;
    float power[2] = {1, 1};
    uint32_t slowStart = 0;
};
struct Emitter
{
    float translate[3] = {0, 0, 0};
    float rotate[3] = {0, 0, 0}; // degrees
    float scale[3] = {1, 1, 1};
};
struct ParticleParams
{
    uint32_t textureIndex = 0;
    uint32_t leafColour = 0;
    uint32_t blendMode = 0;
    float timeOffset = 0;
    int32_t count = 8;
    float birthSpan = 0, endBirth = 0, life = 100, lifeRange = 0;
    uint32_t evenBirths = 0, birthEndFade = 1;
    int32_t birthType = 2;
    float radius = 0;
    float box[3] = {0, 0, 0};
    uint32_t radial = 0;
    float velocity[3] = {0, 0, 0}, velocityRange[3] = {0, 0, 0};
    float radialSpeed = 0, radialSpeedRange = 0, elevation = 0, elevationRange = 0;
    float acceleration[3] = {0, 0, 0};
    float plusV0 = 0, resistance = 0;
    uint32_t converge = 0;
    float spin = 0, spinRange = 0;
    uint32_t velocityWorld = 0, accelerationWorld = 0;
    uint32_t cellTable = 0, cells = 1;
    float cellTime = 1;
    float size = 1, sizeRange = 0, growth = 0, ratio = 1, rotationRange = 0, rotationSpeed = 0;
    int32_t rotationPattern = 0;
    float rotationStep = 0;
    float colourBirth[4] = {1, 1, 1, 1}, colourIn[4] = {1, 1, 1, 1};
    uint32_t useMiddle2 = 0;
    float colourOut[4] = {1, 1, 1, 1}, colourDeath[4] = {1, 1, 1, 1};
    float fadeIn = 0, fadeOut = 0;
    int32_t windMode = 0;
    uint32_t windLoop = 0;
    std::vector<WindSetting> winds;
    std::vector<Emitter> emitters{Emitter{}};
};
ParamBlock particleBlock(const ParticleParams& p);

// ---- 600 thunder ----
struct ThunderPoint
{
    float jitter[3] = {0, 0, 0};
    float colour[4] = {1, 1, 1, 1}; // red, green, blue, alpha
    float range[4] = {0, 0, 0, 0};
};
struct ThunderKey
{
    float time = 0;
    int32_t space = 0;
    int32_t node = 0;
    float position[3] = {0, 0, 0};
    float range[3] = {0, 0, 0};
    float shape[5] = {0, 0, 0, 0, 0}; // tension, continuity, bias, ease to, ease from
};
struct ThunderParams
{
    uint32_t segments = 10;
    float cameraOffset = 0;
    uint32_t groups = 1;
    int32_t groupRepeat = 1;
    int32_t blendMode = 0;
    int32_t colourBlend = 0;
    float width = 1, widthRange = 0;
    ThunderPoint start, middle, end;
    float positionInterval = 0, colourInterval = 0;
    uint32_t startSection = 0, endSection = 0;
    std::vector<ThunderKey> keys;
};
ParamBlock thunderBlock(const ThunderParams& p);

} // namespace layoutgen
