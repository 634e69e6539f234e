#pragma once
// _vlmCopyDraw (2036): the leaf's textured rectangle drawn many times, each copy one transform
// step further: in one triangle list (batch, with the shadows of the leaf's shadow module) or,
// with a sort group step, one primitive per copy (division). The program may rewrite the copy
// count (word 0) or switch to division with initCopyDraw. Division draws at most as many copies
// as it has helpers, and makes at most kMAX_COPIES.
#include <vector>

#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;
class _sPrimitive;
class _vlmShadowDraw;

class _vlmCopyDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 13;
    static constexpr uint32_t kMAX_COPIES = 1024;
    static uint32_t GetId() { return 2036; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t {
        kCOUNT = 0, kSTEP_MODE = 1, kORDER = 2, kTRANSLATE = 3, kSCALE = 6, kROTATE = 9,
        kSORT_STEP = 12,
    };

    _vlmCopyDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmCopyDraw() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // Drops the copy helpers, makes count new ones and draws in division mode from now on.
    void initCopyDraw(long count);
    // The six vertices of one copy from firstVertex on.
    void addPrimitive(_sPrimitive* primitive, long firstVertex, const _sSerial::_sMatrix34& m);
    void drawBatchPrimitive(ZrMatrix* matrix);
    void drawDivisionPrimitive(ZrMatrix* matrix);
    // m := m x one step of the record, its parts in the record's order.
    void applyStep(ZrMatrix* m) const;

    cMomPrimitive* batchPrimitive;
    std::vector<cMomPrimitive*> copyPrimitives;
    _vlmShadowDraw* shadow;
    uint8_t batchMode = 1;

private:
    void appendCopies(int64_t count);
    void releaseCopies();
    void setAttribute(_sPrimitive* primitive, uint32_t sortGroup) const;
};
