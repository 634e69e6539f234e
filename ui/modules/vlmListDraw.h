#pragma once
// _vlmListDraw (2029): a row or column of elements, each a quad showing one cell ("pattern") of
// a texture cut into equal cells, with its own offset, scale and colour and an optional drop
// shadow, anchored as a whole to the leaf. The program writes each element's pattern and colour
// into the record, may change the texture number, or replace the texture by one of another
// scene database or by a texture of its own.
//
// A list whose texture is missing or whose grid has no column or no row is disabled.
#include <vector>

#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;
class _sSceneManager;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class _vlmListDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 18;
    static uint32_t GetId() { return 2029; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t {
        kRESOURCE = 0,
        kTEXTURE_NO = 1,
        kBLEND_MODE = 2,
        kCELL_WIDTH = 3,
        kCELL_HEIGHT = 4,
        kSPACING_X = 5,
        kSPACING_Y = 6,
        kCOLUMN_ORDER = 7,
        kDIRECTION = 8,
        kSHADOW = 9,
        kSHADOW_X = 10,
        kSHADOW_Y = 11,
        kSHADOW_RED = 12,
        kSHADOW_GREEN = 13,
        kSHADOW_BLUE = 14,
        kSHADOW_ALPHA = 15,
        kALIGN = 16,
        kELEMENT_LIST = 17,
    };
    enum : uint32_t {
        kE_OFFSET_X = 0,
        kE_OFFSET_Y = 1,
        kE_SCALE_X = 2,
        kE_SCALE_Y = 3,
        kE_RED = 4,
        kE_GREEN = 5,
        kE_BLUE = 6,
        kE_ALPHA = 7,
        kE_PATTERN = 8,
        kELEMENT_WORDS = 9,
    };

    _vlmListDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmListDraw() override;

    void _swapCallback(uint32_t swapped) override;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    void setSceneDatabaseTex(_sSerial::_sSceneDatabase* database);
    void setUserTexture(_sSerial::_sTexture* texture);
    void calcUV(long cell);
    void PrimitiveDraw(long index, const uint32_t* element, const _sSerial::_sMatrix34* matrix);
    // The texture drawn with: the user texture, else texture textureNo of the override
    // database, else of the layout resource.
    _sSerial::_sTexture* currentTexture() const;

    int32_t columns = 0, rows = 0, currentCell = 0, cellCount = 0;
    float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    OvTexture* textureResource = nullptr;
    int32_t textureNo = 0;
    _sSerial::_sSceneDatabase* sceneDatabaseOverride = nullptr;
    _sSerial::_sTexture* userTexture = nullptr;
    std::vector<cMomPrimitive*> elementQuads;
    std::vector<cMomPrimitive*> shadowQuads;
    // The element records found at construction, one per helper pair (null for a reference
    // outside the chunk).
    std::vector<const uint32_t*> elements;

private:
    // What every element of one frame shares: looked up once a frame, not per element.
    struct FrameValues
    {
        _sSerial::_sTexture* texture;
        _sSceneManager* scene;
        uint32_t baseGroup;
        uint32_t group;
        int32_t columnOrder;
    };
    FrameValues frameValues() const;
    void calcUV(long cell, const FrameValues& frame);
    void PrimitiveDraw(long index, const uint32_t* element, const _sSerial::_sMatrix34* matrix,
                       const FrameValues& frame);
    void deriveGrid(const _sSerial::_sTexture* texture);
    uint32_t liveCount() const;

    // What an element's last cell coordinates came from and were: a frame that shows the same
    // cell there again takes them back instead of dividing anew (equal inputs, equal bits).
    struct UvMemo
    {
        bool valid = false;
        long cell = 0;
        const _sSerial::_sTexture* texture = nullptr;
        uint32_t textureWidth = 0, textureHeight = 0;
        int32_t columns = 0, rows = 0, columnOrder = 0;
        uint32_t cellWidth = 0, cellHeight = 0; // bits
        float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
    };
    // calcUV(cell, frame) for element `index`, through its memo.
    void calcUVAt(size_t index, long cell, const FrameValues& frame);
    std::vector<UvMemo> uvMemos;
};
