#pragma once
// _vlmTorvDraw (2015): draws its leaf's first model resource through a model wrapper on a scene
// manager of its record's choice, placed by the leaf's matrix, with the car colour parameter
// ("nuvoSA_color") of its states set once at the start from the layout or the leaf colour. Not
// filed; draws from its start. Model kinds 1 and 2 name model object slots that nothing fills:
// they draw nothing.
#include "ui/modules/VlmGameMom.h"

class cModelObject;
class cMomModel;
class cShaderConfig;
class cTorvModel;
namespace _sSerial {
class _sSceneDatabase;
}

class _vlmTorvDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static uint32_t GetId() { return 2015; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kDRAW_SWITCH = 0, kCOLOUR_SOURCE = 1, kTARGET = 2, kMODEL_KIND = 3 };

    _vlmTorvDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmTorvDraw() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // The renderer's scene manager for a target word: 1 gives 13, 2 gives 8, 3 gives 18, any
    // other value 12.
    static uint32_t targetSceneManager(int32_t word);
    // The car colour of a unit colour: red, green and blue x 255, alpha x 230, truncated, then
    // 255 above 254 and 0 below 1.
    static _sSerial::_sColor8 carColour(float r, float g, float b, float a);

    cShaderConfig* shaderConfig = nullptr;
    cMomModel* model = nullptr;
    cModelObject* modelObjects[4] = {nullptr, nullptr, nullptr, nullptr};
    cTorvModel* holder = nullptr;
    uint32_t target = 12;
    _sSerial::_sSceneDatabase* database = nullptr;
};
