/*
 * Lays out the leaf texture's cells as rows and columns of quads, batched into one primitive, with
 * a second batch for the shadow when the leaf has one. The first execution step makes the
 * primitive and sets its cell size, pivot and quad count; the other execution steps do nothing.
 * Each draw then works out the grid's extent and alignment from the record and adds one quad per
 * cell. A draw before that first step returns early, as there is no primitive yet.
 */
#include "ui/modules/vlmPlaceDrawSoft.h"

#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmShadowDraw.h"

_vlkMomBase* _vlmPlaceDrawSoft::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                      _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmPlaceDrawSoft>(trunk, branch, leaf);
}

_vlmPlaceDrawSoft::_vlmPlaceDrawSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), shadow(VlmTakeLeafShadow(leaf))
{}

_vlmPlaceDrawSoft::~_vlmPlaceDrawSoft()
{
    // Null when the module goes away before its first execution step, since the primitive is made
    // there and not in the constructor.
    if (primitive)
        primitive->destroy();
}

void _vlmPlaceDrawSoft::ExecCalling1st(ZrMatrix*, float)
{
    const VlkMomParamView& p = param();
    // Made once; a repeated first step keeps the primitive and only refreshes its fields.
    if (!primitive) {
        primitive = new cMomPrimitive;
        primitive->initialize(branchShader());
    }
    primitive->blendMode = 0;
    primitive->cellWidth = p.s32(kCELL_WIDTH);
    primitive->cellHeight = p.s32(kCELL_HEIGHT);
    primitive->pivot = p.s32(kPIVOT);
    // Multiplied in 64 bits so that the clamp sees the true product: 70000 x 70000 is 4900000000
    // and becomes INT32_MAX, while -1 x 5 becomes 0.
    const int64_t quads = int64_t(p.s32(kCOLUMNS)) * p.s32(kROWS);
    primitive->quadCount = quads < 0 ? 0 : quads > INT32_MAX ? INT32_MAX : int32_t(quads);
    primitive->textureIndex = 0;
    primitive->columnOrder = p.s32(kCOLUMN_ORDER);
}

void _vlmPlaceDrawSoft::ExecCallingNow(ZrMatrix*, float) {}
void _vlmPlaceDrawSoft::ExecCallingAfter(ZrMatrix*, float) {}
void _vlmPlaceDrawSoft::Exec(ZrMatrix*, float) {}

void _vlmPlaceDrawSoft::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (!primitive || !matrix)
        return;
    const VlkMomParamView& p = param();
    const int64_t columns = p.s32(kCOLUMNS), rows = p.s32(kROWS);
    const int64_t cw = p.s32(kCELL_WIDTH), ch = p.s32(kCELL_HEIGHT);
    const int64_t gx = p.s32(kGAP_X), gy = p.s32(kGAP_Y);
    // Gaps lie only between cells: 3 columns of 10 with a gap of 2 span 3 x 10 + 2 x 2 = 34, while
    // the step from cell to cell is 12.
    const float W = float(columns * cw + (columns - 1) * gx);
    const float H = float(rows * ch + (rows - 1) * gy);
    const float sx = float(cw + gx), sy = float(ch + gy);
    const uint16_t env = envSortGroup();
    cMomPrimitive* second = shadow ? shadow->second() : nullptr;
    if (second) {
        second->blendMode = 0;
        // The group is unsigned, so group 0 stays at 0 instead of wrapping to the highest value.
        second->sortGroup = env > 0 ? env - 1u : 0u;
        second->quadCount = primitive->quadCount;
        second->cellWidth = primitive->cellWidth;
        second->cellHeight = primitive->cellHeight;
        second->columnOrder = primitive->columnOrder;
        second->pivot = primitive->pivot;
        second->textureIndex = 0;
        second->beginPrimitive(leafTexture());
    }
    primitive->sortGroup = env;
    primitive->beginPrimitive(leafTexture());
    const int32_t n = primitive->quadCount;
    // No column to place a cell in, or no room this frame: nothing is placed.
    if (columns > 0 && primitive->reserved()) {
        const int32_t alignment = p.s32(kALIGNMENT);
        // Thirds pick the horizontal anchor and remainders the vertical one; values outside 0 to 8
        // count as 0. With 4, 4 / 3 = 1 and 4 % 3 = 1, so the grid starts at (-W / 2, H / 2) and
        // is centred on the origin.
        const int32_t a = alignment >= 0 && alignment <= 8 ? alignment : 0;
        const float baseX = a / 3 == 0 ? 0.0f : a / 3 == 1 ? -W / 2.0f : -W;
        const float baseY = a % 3 == 0 ? 0.0f : a % 3 == 1 ? H / 2.0f : H;
        const _sSerial::_sMatrix34 m = to34(matrix);
        for (int32_t i = 0; i < n; ++i) {
            // Cells fill row by row, and rows run towards negative y: with 3 columns, cell 7 is
            // row 2, column 1.
            const int64_t r = i / columns, c = i % columns;
            const float x = float(c) * sx + baseX, y = baseY - float(r) * sy;
            _sSerial::_sMatrix34 at = m;
            // The offset goes through the matrix's x and y axes, so the grid turns and scales with
            // the leaf.
            for (int k = 0; k < 3; ++k)
                at.m[k][3] += m.m[k][0] * x + m.m[k][1] * y;
            if (second) {
                // The shadow's offset is added to the finished translation, so it does not turn or
                // scale with the leaf.
                _sSerial::_sMatrix34 s = at;
                s.m[0][3] += shadow->offsetX();
                s.m[1][3] += shadow->offsetY();
                second->addPrimitive(6 * long(i), shadow->shadowColor(), i, s);
            }
            primitive->addPrimitive(6 * long(i), _sSerial::_sColor8::white, i, at);
        }
    }
    // Reached even when no cell was placed, so that every beginPrimitive has its endPrimitive.
    primitive->endPrimitive(envScene());
    if (second)
        second->endPrimitive(envScene());
}
