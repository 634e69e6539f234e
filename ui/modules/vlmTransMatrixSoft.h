#pragma once
// _vlmTransMatrixSoft (2038): a grid cursor. The program writes a target column and row (words
// 0 and 1); the cursor steps cell by cell towards them, sliding along a curve or fading out and
// in, and may blink while it rests.
#include "ui/modules/VlmGameMom.h"

class _vlmTransMatrixSoft : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 16;
    static uint32_t GetId() { return 2038; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t {
        kTARGET_COLUMN = 0, kTARGET_ROW = 1, kCOLUMN_PITCH = 2, kROW_PITCH = 3,
        kCOLUMN_GROUP = 4, kROW_GROUP = 5, kCOLUMN_GAP = 6, kROW_GAP = 7, kCOLUMNS = 8,
        kROWS = 9, kTRANSITION = 11, kSLIDE_CURVE = 12, kFADE = 13, kBLINK = 14,
        kBLINK_PERIOD = 15,
    };

    _vlmTransMatrixSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingFinished(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    // The position of a cell along one axis.
    static int32_t cellPosition(int32_t cell, int32_t pitch, int32_t group, int32_t gap);

    int32_t column = 0, row = 0, previousColumn = 0, previousRow = 0;
    uint8_t columnAtRest = 1, rowAtRest = 1;
    float saved[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float blinkClock = 0.0f, transitionClock = 0.0f, columnClock = 0.0f, rowClock = 0.0f;
    float offset[3] = {};

private:
    // One axis of the step rule: moves current towards target when resting.
    bool stepAxis(int32_t& current, int32_t& previous, uint8_t& atRest, float& axisClock,
                  int32_t target, int32_t last);
};
