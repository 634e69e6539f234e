#pragma once
// Module 121: a belt travelling along a fixed chain of nodes of the branch's coordinate model.
// Its head moves from node to node at a fixed number of frames per segment; the belt is the
// head's last positions (segment, fraction), one a frame, newest first, each turned every frame
// into a world point between its two nodes with a width interpolated between theirs, facing the
// camera and optionally pulled toward it, all in the colour interpolated at the head. At the
// last node the head waits while the tail catches up, then starts again at the first node.
//
// Parameter block (words): 0 frames (belt length), 1 frames a segment, 2 camera approach, 3
// preroll steps, 4 blend mode, 5 the node list (node, width, offset x, y, z, alpha, red, green,
// blue each).
//
// Bounds: frames below 1 or above kVLM_TAIL_MAX_COUNT, fewer than 2 nodes or frames a segment
// below 1 set the failed bit; the preroll takes at most kMAX_PREROLL steps; a node the model
// does not have lies at the origin. Main thread only.
#include <cstdint>
#include <memory>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/momentum/VlmTail.h"

class _vlmNodeBelt : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static constexpr int32_t kMAX_PREROLL = 4096;
    static uint32_t GetId() { return 121; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    struct Node
    {
        int32_t node;
        TzVector offset;
        float halfWidth;
        float colour[4]; // red, green, blue, alpha
    };
    struct Frame
    {
        int32_t segment;
        float fraction;
    };

    _vlmNodeBelt(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmNodeBelt() override = default;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    void _init();
    void _addFrame(float dt);
    void _execPolygonMode(const ZrMatrix* matrix);

    OvTexture* texture = nullptr;
    std::unique_ptr<OvTextureVertex[]> vertices;
    std::unique_ptr<Node[]> nodes;
    std::unique_ptr<Frame[]> frames;
    int32_t segment = 0;
    int32_t nodeNum = 0;
    int32_t segmentFrames = 0;
    int32_t frameCounter = 0;
    int32_t frameNum = 0;
    float cameraApproach = 0.0f;
    uint32_t blendMode = 3;
    uint32_t ending = 0;
    int32_t endCount = 0;
};
