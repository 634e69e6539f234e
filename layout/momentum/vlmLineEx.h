#pragma once
// Module 102: moving lines from an emitter volume. Each line is a trail of a fixed number of
// points: its head flies with a random start velocity (scaled by 1 + rate x age) and a constant
// acceleration, and every frame each other point takes the place the point ahead of it had, so
// the line shows the head's path over the last frames. Colours follow colour keys over the
// line's age; a line lives a fixed time. All lines go to the adaptor as one primitive: a line
// list, or camera-facing ribbons of a given width textured with the leaf's texture.
//
// Parameter block (words): 0 polygon mode (0 lines, 1 ribbons), 1 points a line, 2 emitter
// shape, 3 to 5 its centre, 6 camera relative, 7 radius, 8 to 10 box, 11 ribbon width, 12
// surface, 13 blend mode, 14 emission end, 15 interval, 16 line life, 17 lines an emission,
// 18 velocity type (0 ranges, 1 radial), 19 to 24 the velocity ranges, 25 and 26 the speed
// range, 27 to 32 acceleration, 33 speed rate, 34 speed clamp, 35 colour keys, 36 colour loop.
//
// Bounds: the vertex buffer holds (trunc(life / interval) + 1) x lines-an-emission slots and is
// refused (error bit) above kMAX_VERTICES; lines beyond it are neither written nor drawn. A
// polygon mode other than 0 and 1 or an empty colour list sets the error bit. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/momentum/VlmList.h"

class _vlmLineEx : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 37;
    static constexpr int64_t kMAX_VERTICES = 65536;
    static uint32_t GetId() { return 102; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    struct _line
    {
        _line* newer = nullptr;
        _line* older = nullptr;
        uint32_t finished = 0;
        std::unique_ptr<TzVector[]> points;
        uint32_t pointNum = 2;
        TzVector acceleration{};
        TzVector velocity{};
        float age = 0.0f;
        float life = 0.0f;
    };

    _vlmLineEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmLineEx() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    int _create();
    void _deleteCheck();
    uint32_t _getLineColor(float age) const;
    // One frame of a line; slot null: moved but not written. eye: the view direction in the
    // leaf's space (ribbons).
    void _main(_line& line, OvTextureVertex* slot, float step, const TzVector& eye);
    TzVector _viewDirection(const ZrMatrix* matrix) const;
    uint32_t pointNum() const; // the raised points a line
    uint32_t slotSize() const { return polygonMode == 1 ? 2 * pointNum() : pointNum(); }
    uint32_t count() const; // living lines

    OvTexture* texture = nullptr;
    std::unique_ptr<OvTextureVertex[]> vertices;
    uint32_t capacity = 0; // line slots of the vertex buffer
    _line* lines = nullptr;
    float emitTimer = 0.0f;
    uint32_t lineCount = 0; // lines written in the last update
    int32_t surfaceIndex = 0;
    uint32_t blendMode = 3;
    uint32_t polygonMode = 0;
    float colorCycle = 0.0f;
    std::vector<const float*> colourKeys; // time, red, green, blue, alpha each

private:
    void freeLines();
};
