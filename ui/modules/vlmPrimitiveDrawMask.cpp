/*
 * Turns a leaf's quad into the shared mask record that _vlmPrimitiveDraw2 reads later. The quad
 * goes through the usual primitive path only to have its corners and UVs worked out; they are
 * copied to s_maskInfo and the primitive is dropped.
 */
#include "ui/modules/vlmPrimitiveDrawMask.h"

#include <cstring>

#include "engine/scene/scene/sPrimitive.h"
#include "ui/modules/cMomPrimitive.h"

VlmMaskInfo _vlmPrimitiveDrawMask::s_maskInfo;

_vlkMomBase* _vlmPrimitiveDrawMask::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                          _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmPrimitiveDrawMask>(trunk, branch, leaf);
}

_vlmPrimitiveDrawMask::_vlmPrimitiveDrawMask(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                             _vlkLeafStatus* leaf)
    : _vlmPrimitiveDraw(trunk, branch, leaf, kMASK_PIVOT)
{
    VlmRegisterMaskShader();
}

void _vlmPrimitiveDrawMask::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (!matrix)
        return;
    prepareQuad(false);
    const _sSerial::_sColor8 white(0xFFFFFFFFu);
    primitive->addPrimitive(0, white, -1, to34(matrix));
    _sPrimitive* p = primitive->primitive;
    // On failure the record is left as it was, so a mask set earlier stays in force.
    if (!primitive->reserved() || p->ulVertexNumber < 4) {
        if (p)
            p->terminate();
        return;
    }
    VlmMaskInfo& mask = s_maskInfo;
    mask.wrapU = uint8_t(param().u32(kWRAP_U));
    mask.wrapV = uint8_t(param().u32(kWRAP_V));
    mask.maskSet = 1;
    mask.texture = p->attribute.pTexture;
    const auto* v = static_cast<const uint32_t*>(p->pVertexList);
    // A source vertex has six words: three of position, one skipped here in favour of white, then
    // u and v. A mask corner has eight, with the UV pair stored twice.
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t* w = v + 6 * k;
        uint32_t* c = mask.corner[k];
        std::memcpy(c, w, 3 * sizeof(uint32_t));
        c[3] = white.color;
        c[4] = c[6] = w[4];
        c[5] = c[7] = w[5];
    }
    // The mask's quad is not queued.
    p->terminate();
}
