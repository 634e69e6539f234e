#pragma once
// Module 611: one textured quadrilateral with the leaf's texture. Each corner moves linearly
// between two positions and fades linearly between two colours, each over its own window of
// module time; the texture can scroll in u and v with wrap-around. The quad is pinned to the
// screen at the projected leaf position (anchor mode 1), drawn in screen space without offset
// (other positive modes), or drawn in the leaf's frame (0 and below).
//
// Parameter block (words): 0 anchor mode, 1 sort group offset, 2 blend mode, 3 half flag,
// 4 state code (0, 1, 2), 5 u scroll, 6 v scroll, 7 scroll start, 8 scroll end (-1: scroll
// inside the window too), 9 depth, 10 to 13 texture rectangle left, top, right, bottom,
// 14 to 17 key lists of the corners 0 to 3 (the first item's 16-word key block: x0, y0, x1, y1,
// move start, move end, start colour a r g b, end colour a r g b (0..255), fade start, fade
// end), 18 use the leaf's subColor for every corner.
//
// A leaf without a texture or a corner without its key block sets the error bit: the module
// stays inert. A state code outside 0 to 2 counts as 0. Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvPrimitive.h"

class OvTexture;

class _vlmTexScreen : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 19;
    static uint32_t GetId() { return 611; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    // One linear track of up to four values over [start, end] of module time.
    struct Track
    {
        uint32_t active;
        float start[4];
        float target[4];
        float current[4];
        float delta[4];
        int32_t startTime;
        int32_t endTime;
        int32_t duration;
        float remaining;
        float previousStep;
    };

    _vlmTexScreen(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmTexScreen() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // Builds the vertex positions and colours from the tracks and, when scrolling, moves the
    // texture coordinates by one step. ExecCallingNow skips it when nothing it reads changed: no
    // track moving, no scroll, no projected anchor or leaf colour, the same aspect.
    void _refreshPolygon(bool scrolling, const ZrMatrix* matrix);

    // Steps a track to module time t with this frame's step.
    static void UpdateTrack(Track& track, int32_t t, float step);
    // Whether the texture scrolls at module time t for that window.
    static bool IsScrolling(int32_t t, int32_t start, int32_t end);

    OvTexture* _pTexture = nullptr;
    OvTextureVertex* _pVertices = nullptr; // 4
    Track* _pPositionTracks = nullptr;     // 4
    Track* _pColorTracks = nullptr;        // 4

    int32_t _anchorMode = 0;
    int32_t _sortGroupOffset = 0;
    uint32_t _blendMode = 0;
    uint32_t _half = 0;
    uint8_t _stateValue = 0;
    float _uStep = 0.0f; // the scroll steps, negated
    float _vStep = 0.0f;
    int32_t _scrollStart = 0;
    int32_t _scrollEnd = 0;
    float _depth = 0.0f;
    uint32_t _useLeafColor = 0;
    // The screen aspect the corners were last built with; 0 before the first build.
    float _builtAspect[2] = {0.0f, 0.0f};

private:
    void release();
    bool failed() const { return (_state & kSTATE_FAILED) != 0; }
};
