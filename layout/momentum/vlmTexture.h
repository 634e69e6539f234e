#pragma once
// The texture animation members: a timeline of timed frames naming a texture of the leaf's list
// (255), also its surface (250), also a cell of a grid laid over it (251); and a run of grid cells
// of one texture at a fixed rate (254). A texture leaf (kind 8) shows the texture, surface and
// rectangle they set; on a model leaf the frames are only checked and the pattern moves the
// instance's surface 0 offset. Bit 27 of the state word marks a run that ended (kept through a
// restart). Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

class OvTexture;

// The leaf's textures: list 0 of a texture leaf, list 3 (the model's textures) of a model leaf.
class VlmTextureBase : public VlmMotionBase
{
public:
    static constexpr uint32_t kFINISHED = 0x08000000u;
    using VlmMotionBase::VlmMotionBase;

    bool finished() const { return (_state & kFINISHED) != 0; }
    bool quadLeaf() const;
    bool modelLeaf() const;
    // Textures in the leaf's list (0 for other leaves), and entry `index` of it.
    uint32_t textureCount() const;
    OvTexture* texture(int32_t index) const;
    static bool hasSurface(const OvTexture* texture, int32_t surface);
    // The rectangle of a cell of a grid of columns x rows (rows 0: as many as columns).
    static void cellRect(int32_t columns, int32_t rows, int64_t cell, float rect[4]);
    void showRect(const float rect[4]) const;
};

// 255, 250, 251: [-> frames][loop][random start]; a frame is [duration][texture][surface]
// [columns][rows][cell].
class VlmTextureTimeline : public VlmTextureBase
{
public:
    enum Kind { kLIST, kSURFACE, kPATTERN };
    static constexpr uint32_t kFRAME_WORDS[] = {2, 3, 6};
    VlmTextureTimeline(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l, Kind kind);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    Kind _kind;
    VlmList _frames;
    uint32_t _index = 0;
    float _remaining = 0.0f, _pending = 0.0f, _duration = 0.0f;
    float _rect[4] = {0, 0, 1, 1};

private:
    // Makes frame _index current; false when its texture, surface or grid does not check.
    bool setUpFrame();
};

#define VLM_TIMELINE_CLASS(Class, Kind, Id, Words)                                                 \
    class Class final : public VlmTextureTimeline                                                  \
    {                                                                                              \
    public:                                                                                        \
        static constexpr uint32_t kPARAM_WORDS = Words;                                            \
        static uint32_t GetId() { return Id; }                                                     \
        static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)      \
        {                                                                                          \
            return VlkMomCreate<Class>(t, b, l);                                                   \
        }                                                                                          \
        Class(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)                          \
            : VlmTextureTimeline(t, b, l, Kind)                                                    \
        {}                                                                                         \
    };

VLM_TIMELINE_CLASS(_vlmTextureSurfaceAnimation, VlmTextureTimeline::kSURFACE, 250, 3)
VLM_TIMELINE_CLASS(_vlmTexturePatternAnimation, VlmTextureTimeline::kPATTERN, 251, 3)
VLM_TIMELINE_CLASS(_vlmTextureListAnimation, VlmTextureTimeline::kLIST, 255, 2)

// 254: [time per cell][columns][rows][texture][surface][first][last][loop][direction][random].
class _vlmTexturePatternAnimationEasy final : public VlmTextureBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 10;
    static uint32_t GetId() { return 254; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmTexturePatternAnimationEasy>(t, b, l);
    }
    _vlmTexturePatternAnimationEasy(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    OvTexture* _texture = nullptr;
    int32_t _cell = 0, _first = 0, _last = 0, _columns = 0, _rows = 0, _surface = 0;
    int64_t _cells = 0;
    int32_t _mode = 4; // 0 up, 1 up wrapping, 2 down wrapping, 3 down, 4 still
    float _period = 0.0f, _remaining = 0.0f;
    float _rect[4] = {0, 0, 1, 1};

private:
    // One cell on; false at the end of the run.
    bool stepCell();
    int64_t runLength() const;
    void show();
};

// 253: [time per surface][first texture][first surface][last texture][last surface][loop]
// [random start]: every surface of the textures from the first to the last, one after another.
class _vlmTextureSurfaceAnimationEasy final : public VlmTextureBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 7;
    // Surfaces passed in one step at most; a longer step drops the rest of its time.
    static constexpr uint32_t kMAX_STEPS = 65536;
    static uint32_t GetId() { return 253; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmTextureSurfaceAnimationEasy>(t, b, l);
    }
    _vlmTextureSurfaceAnimationEasy(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;

    OvTexture* _texture = nullptr;
    int32_t _index = 0, _surface = 0, _surfaces = 0;
    float _period = 0.0f, _remaining = 0.0f;

private:
    // Loads the current texture; false when it is missing.
    bool loadTexture();
};
