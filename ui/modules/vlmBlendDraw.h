#pragma once
// _vlmBlendDraw (2043): draws the first model resource of its leaf with the layout colour as its
// effect colour and an opacity, on a scene manager of its own choice, either where the leaf's
// matrix puts it or in front of that manager's camera at the distance where one unit spans one
// pixel. A parameter-sending module before it in the chain may replace the opacity (channel 0, in
// percent, summed). Without a model resource the module is disabled.
#include "ui/modules/VlmGameMom.h"

class _sStandardModel;
class _sCamera;
namespace _sSerial {
class _sSceneDatabase;
}

class _vlmBlendDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 3;
    static uint32_t GetId() { return 2043; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kTARGET = 0, kFACE_CAMERA = 1, kOPACITY = 2 };

    _vlmBlendDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmBlendDraw() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;
    void SetExternControlParam(uint32_t kind, float value) override;
    void ClearExternControlParam() override;

    // The renderer's scene manager for a target word: 1 gives 4, 2 gives 6, 3 gives 3, any other
    // value 12.
    static uint32_t targetSceneManager(int32_t word);
    // The world matrix that stands a model in front of camera c at distance d along its viewing
    // direction, its axes the camera's view axes.
    static _sSerial::_sMatrix34 facingMatrix(const _sCamera& c, float distance);

    uint32_t target;
    float sentValue = 0.0f;
    uint8_t sent = 0;
    _sSerial::_sSceneDatabase* database = nullptr;
    _sStandardModel* model = nullptr;
};
