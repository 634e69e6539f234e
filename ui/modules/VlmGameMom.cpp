/*
 * Gives the layout modules their common ground: filing in a registry for as long as they live,
 * null-tolerant reads of the leaf, branch and environment, checked writes into the layout data,
 * and colour and matrix arithmetic. The readers fall back to neutral values such as white, 0 or
 * null, so a drawer can use them without testing its status pointers first.
 */
#include "ui/modules/VlmGameMom.h"

#include <cmath>

#include "layout/VlkDataInst.h"
#include "layout/VlkStatus.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvTexture.h"
#include "app/TextHelpers.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/layout/cVeloGlobalSpace.h"

cVlmGameMom::cVlmGameMom(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                         uint32_t frame)
    : _vlkMomBase(trunk, branch, leaf), _found((frame & kFOUND) != 0)
{
    // _found remembers the choice, so the destructor erases exactly those modules that were
    // inserted.
    if (_found)
        cVeloGlobalSpace::Insert(trunk, this);
    if (frame & kDRAWS)
        setDraws();
}

cVlmGameMom::~cVlmGameMom()
{
    if (_found)
        cVeloGlobalSpace::Erase(_pTrunkStatus, this);
}

void cVlmGameMom::replayPackets()
{
    cVeloGlobalSpace::callbackMakeMomentum(_pTrunkStatus, this);
}

void cVlmGameMom::leafRect(float& x0, float& y0, float& x1, float& y1) const
{
    if (!_pLeafControl) {
        x0 = y0 = x1 = y1 = 0.0f;
        return;
    }
    x0 = _pLeafControl->quad[0];
    y0 = _pLeafControl->quad[1];
    x1 = _pLeafControl->quad[2];
    y1 = _pLeafControl->quad[3];
}

const OvColorReal& cVlmGameMom::leafColor() const
{
    // Static because a reference is returned; as a factor, white leaves the digit or vertex
    // colours unchanged.
    static const OvColorReal kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
    return _pLeafStatus ? _pLeafStatus->color : kWhite;
}

OvTexture* cVlmGameMom::leafTexture() const
{
    return _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
}

uint32_t cVlmGameMom::leafResourceCount() const
{
    return _pLeafControl ? _pLeafControl->list[VLD_RESOURCE_LIST_A].num : 0;
}

OvContainer* cVlmGameMom::leafResource(int32_t index, uint32_t kind) const
{
    // The negative test comes before the unsigned comparison. The entry then leads to a slot in
    // the data's resource table, which is range-checked in the same way.
    if (!_pLeafControl || !_pDataInst || index < 0 || uint32_t(index) >= leafResourceCount())
        return nullptr;
    const _vldResourceList& list = _pLeafControl->list[VLD_RESOURCE_LIST_A];
    const _vldResourceRef* ref =
        _pDataInst->NativeTableEntry<_vldResourceRef>(list.table, list.num, uint32_t(index));
    if (!ref || ref->index < 0 || uint32_t(ref->index) >= _pDataInst->GetResourceNum())
        return nullptr;
    const uint32_t slot = uint32_t(ref->index);
    // The casts in leafResourceTexture and leafResourceModel rely on this test, since they do not
    // check the kind themselves.
    if (_pDataInst->GetResourceKind(slot) != kind)
        return nullptr;
    return static_cast<OvContainer*>(_pDataInst->GetResourcePtr(slot));
}

OvTexture* cVlmGameMom::leafResourceTexture(int32_t index) const
{
    return static_cast<OvTexture*>(leafResource(index, VlkDataInst::kKIND_OTXR));
}

OvModel* cVlmGameMom::leafResourceModel(int32_t index) const
{
    return static_cast<OvModel*>(leafResource(index, VlkDataInst::kKIND_OMDL));
}

uint16_t cVlmGameMom::envSortGroup()
{
    return g_pEnv ? g_pEnv->GetSortGroup() : 0;
}

_sSceneManager* cVlmGameMom::envScene()
{
    return g_pEnv ? g_pEnv->GetSceneManager() : nullptr;
}

long cVlmGameMom::branchShader() const
{
    return cVeloGlobalSpace::getPrimitiveShader(_pBranchStatus);
}

int32_t cVlmGameMom::leafSortGroupOr(int32_t fallback) const
{
    // An enabled parameter whose value is 0 still yields the fallback.
    const sDrawParam p = cVeloGlobalSpace::getDrawParam(_pLeafStatus);
    return p.flag != 0 && p.value != 0 ? p.value : fallback;
}

_sSerial::_sMatrix34 cVlmGameMom::to34(const ZrMatrix* matrix)
{
    // Starting from the unit matrix makes a null argument mean no transformation.
    _sSerial::_sMatrix34 out = _sSerial::_sMatrix34::unit;
    if (matrix)
        CopyMatrix44ToMatrix34(&out, matrix);
    return out;
}

uint8_t cVlmGameMom::unitByte(float value)
{
    return uint8_t(_vlkUnitToByte(value));
}

_sSerial::_sColor8 cVlmGameMom::unitColor(float r, float g, float b, float a)
{
    return _sSerial::_sColor8(unitByte(r), unitByte(g), unitByte(b), unitByte(a));
}

uint8_t cVlmGameMom::scaleByte(uint8_t channel, float factor)
{
    const int32_t v = _vlkTruncS32(float(channel) * factor);
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint8_t cVlmGameMom::wrapByte(float value)
{
    // Wraps where unitByte saturates: 1.5 gives 382 and so 126, and -0.1 gives -25 and so 231.
    return uint8_t(uint32_t(_vlkTruncS32(value * 255.0f)) & 0xFFu);
}

bool cVlmGameMom::writeWord(uint32_t index, uint32_t value) const
{
    return param().setU32(index, value);
}

bool cVlmGameMom::writeRecordWord(const VlmRef& record, uint32_t index, uint32_t value) const
{
    // Offset 0 means no record. The division keeps offset + index * 4 from wrapping: at offset
    // 0xFFFFFFF0 index 3 passes, while index 4 would wrap to 0 and is refused.
    if (record.offset() == 0 || index > (UINT32_MAX - record.offset()) / 4u)
        return false;
    uint32_t* word = param().recordAt<uint32_t>(record.offset() + index * 4u);
    if (!word)
        return false;
    *word = value;
    return true;
}

void cVlmGameMom::mulRotate(ZrMatrix* m, int axis, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    // Columns a and b of m mix: (a, b) := (c a + s b, -s a + c b) for the right-handed turn.
    const int a = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    // The pairs run cyclically, (1, 2), (2, 0), (0, 1), which keeps the turn right-handed about
    // each axis. Any axis other than 0 or 1 is taken as 2.
    const int b = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    for (int r = 0; r < 4; ++r) {
        // Both old values are read before either is overwritten, as each result needs the two of
        // them. A quarter turn makes (a, b) into (b, -a).
        const float ma = m->m[r][a], mb = m->m[r][b];
        m->m[r][a] = ma * c + mb * s;
        m->m[r][b] = mb * c - ma * s;
    }
}

void cVlmGameMom::mulScale(ZrMatrix* m, float sx, float sy, float sz)
{
    // Column 3 is left out, so the matrix's position stays put and just its axes stretch.
    for (int r = 0; r < 4; ++r) {
        m->m[r][0] *= sx;
        m->m[r][1] *= sy;
        m->m[r][2] *= sz;
    }
}

void cVlmGameMom::mulTranslate(ZrMatrix* m, float x, float y, float z)
{
    // The offset goes through the matrix's present axes, so the order of calls matters: after
    // mulScale by 2 in x on a unit matrix, a translation of 5 moves it by 10.
    for (int r = 0; r < 4; ++r)
        m->m[r][3] += m->m[r][0] * x + m->m[r][1] * y + m->m[r][2] * z;
}
