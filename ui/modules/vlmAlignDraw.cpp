/*
 * Lays out n cells of the leaf texture in a line and draws them through one cMomPrimitive, with a
 * second helper for the shadow if the leaf has one. ExecCalling1st creates the helper and copies
 * the record into it; DrawCallingNow begins it, computes an offset for each cell, and ends it.
 * Nothing is drawn until ExecCalling1st has made the helper.
 */
#include "ui/modules/vlmAlignDraw.h"

#include "engine/scene/scene/sPrimitive.h"
#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmShadowDraw.h"

_vlkMomBase* _vlmAlignDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                  _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmAlignDraw>(trunk, branch, leaf);
}

_vlmAlignDraw::_vlmAlignDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                             _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), shadow(VlmTakeLeafShadow(leaf))
{}

_vlmAlignDraw::~_vlmAlignDraw()
{
    if (primitive)
        primitive->destroy();
}

void _vlmAlignDraw::ExecCalling1st(ZrMatrix*, float)
{
    if (isDisabled())
        return;
    const VlkMomParamView& p = param();
    if (!primitive) {
        primitive = new cMomPrimitive;
        primitive->initialize(branchShader());
    }
    // A zero size must be written again here, because the begin overwrites it with the texture's
    // size.
    primitive->cellWidth = p.s32(kCELL_WIDTH);
    primitive->cellHeight = p.s32(kCELL_HEIGHT);
    primitive->quadCount = p.s32(kCOUNT);
    primitive->columnOrder = p.s32(kCOLUMN_ORDER);
    primitive->pivot = p.s32(kPIVOT);
    primitive->textureIndex = 0;
    primitive->blendMode = 0;
    setActive(true);
}

void _vlmAlignDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !primitive || !matrix)
        return;
    const VlkMomParamView& p = param();
    const uint16_t env = envSortGroup();
    primitive->sortGroup = uint32_t(leafSortGroupOr(env));
    primitive->beginPrimitive(leafTexture());
    const int32_t n = primitive->quadCount;
    // The cell size as begun: a zero size of the record is the texture's.
    const bool noCellStep = p.s32(kNO_CELL_STEP) != 0;
    // 64-bit values keep the products with n and the gap from overflowing 32 bits.
    const int64_t W = noCellStep ? 0 : primitive->cellWidth;
    const int64_t H = noCellStep ? 0 : primitive->cellHeight;
    const int64_t g = p.s32(kGAP);
    cMomPrimitive* second = shadow ? shadow->second() : nullptr;
    if (second) {
        second->blendMode = 0;
        second->sortGroup = env > 0 ? env - 1u : 0u;
        second->quadCount = n;
        // Copied after the main begin, which has already replaced zero sizes, so the shadow cells
        // match the drawn ones.
        second->cellWidth = primitive->cellWidth;
        second->cellHeight = primitive->cellHeight;
        second->textureIndex = 0;
        second->beginPrimitive(leafTexture());
    }
    // A refused reservation (a count the frame cannot hold) draws nothing this frame.
    if (n > 0 && primitive->reserved()) {
        const bool vertical = p.s32(kDIRECTION) == 1;
        // Length of the whole run, gaps included: 3 cells of 20 with gap 5 take 70. Alignment 1
        // then moves a row left by 35, so the cells start at -35, -10 and 15.
        const int64_t TW = vertical ? W : W * n + g * (n - 1);
        const int64_t TH = vertical ? H * n + g * (n - 1) : H;
        const bool aligned = p.s32(kALIGNED) != 0;
        const int32_t alignment = p.s32(kALIGNMENT);
        const _sSerial::_sMatrix34 m = to34(matrix);
        for (int32_t i = 0; i < n; ++i) {
            float ox = 0.0f, oy = 0.0f;
            if (vertical) {
                oy = -float(int64_t(i) * (H + g));
            } else if (aligned) {
                ox = float(int64_t(i) * (W + g));
            } else if (n > 1) {
                // Spread over the length g; one cell has nothing to spread.
                ox = float(int64_t(i) * (W + (g - W * n) / (n - 1)));
            }
            // Alignment 1 centres along the run; 2 moves left by the full width and 3 up by the
            // full height, whatever the direction. In the spread above, 4 cells of 20 over a
            // length of 110 leave 30, or 10 per gap, so they start at 0, 30, 60 and 90; the
            // integer division drops a remainder.
            if (aligned) {
                if (alignment == 1) {
                    if (vertical)
                        oy += float(TH) / 2.0f;
                    else
                        ox -= float(TW) / 2.0f;
                } else if (alignment == 2) {
                    ox -= float(TW);
                } else if (alignment == 3) {
                    oy += float(TH);
                }
            }
            // The offset goes through the matrix's x and y axes, so the line turns and scales with
            // the leaf. The shadow's offset is added to the finished translation instead and does
            // not turn with it.
            _sSerial::_sMatrix34 at = m;
            for (int r = 0; r < 3; ++r)
                at.m[r][3] += m.m[r][0] * ox + m.m[r][1] * oy;
            primitive->addPrimitive(6 * long(i), _sSerial::_sColor8::white, i, at);
            if (second) {
                _sSerial::_sMatrix34 s = at;
                s.m[0][3] += shadow->offsetX();
                s.m[1][3] += shadow->offsetY();
                second->addPrimitive(6 * long(i), shadow->shadowColor(), i, s);
            }
        }
    }
    primitive->endPrimitive(envScene());
    if (second)
        second->endPrimitive(envScene());
}
