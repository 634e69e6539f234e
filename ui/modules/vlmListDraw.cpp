/*
 * Draws a row or column of quads cut from one grid texture. The constructor makes an element
 * helper and a shadow helper per list entry, and deriveGrid sizes the grid or disables the list.
 * Each draw first measures the whole list, turns the alignment into an offset, and then runs
 * calcUVAt and PrimitiveDraw for each element, in this order, because the coordinates pass between
 * them in u0, u1, v0 and v1. What the elements share is gathered once per draw in FrameValues.
 */
#include "ui/modules/vlmListDraw.h"

#include <bit>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/modules/VlmQuadWriter.h"
#include "ui/modules/cMomPrimitive.h"

namespace {

// More elements than any list of a screen; bounds what a damaged list makes.
constexpr uint32_t kMAX_ELEMENTS = 256;

} // namespace

_vlkMomBase* _vlmListDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmListDraw>(trunk, branch, leaf);
}

_vlmListDraw::_vlmListDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS)
{
    const VlkMomParamView& p = param();
    cellWidth = p.f32(kCELL_WIDTH);
    cellHeight = p.f32(kCELL_HEIGHT);
    textureResource = leafResourceTexture(p.s32(kRESOURCE));
    textureNo = p.s32(kTEXTURE_NO);
    deriveGrid(textureResource ? textureResource->GetSurface(textureNo) : nullptr);
    uint32_t n = VlmList::at(p, kELEMENT_LIST).count();
    if (n > kMAX_ELEMENTS)
        n = kMAX_ELEMENTS;
    const long shader = branchShader();
    // The list walk checks every reference against the chunk, once: the layout data neither
    // moves nor changes its lists while the module lives (the screens write patterns and
    // colours into the records, never the references).
    const VlmList list = VlmList::at(p, kELEMENT_LIST);
    // An entry is pushed to all three vectors even when its reference is null, so one index fits
    // the helpers and the element alike.
    for (uint32_t i = 0; i < n; ++i) {
        elementQuads.push_back(new cMomPrimitive);
        elementQuads.back()->initialize(shader);
        shadowQuads.push_back(new cMomPrimitive);
        shadowQuads.back()->initialize(shader);
        elements.push_back(list.item<uint32_t>(i, kELEMENT_WORDS));
    }
}

// The list owns its helpers and gives them up through destroy, not delete.
_vlmListDraw::~_vlmListDraw()
{
    for (cMomPrimitive* q : elementQuads)
        q->destroy();
    for (cMomPrimitive* q : shadowQuads)
        q->destroy();
}

// Only whole cells count: a 256 by 128 texture with cells of 100 by 32 gives 2 columns and 4 rows,
// and the 56 texels left over at the side are not used. The size tests also keep the divisions
// away from zero.
void _vlmListDraw::deriveGrid(const _sSerial::_sTexture* texture)
{
    columns = rows = 0;
    if (texture && cellWidth > kVLM_EPSILON && cellHeight > kVLM_EPSILON) {
        columns = _vlkTruncS32(float(texture->width) / cellWidth);
        rows = _vlkTruncS32(float(texture->height) / cellHeight);
    }
    // No texture to size the grid by, or no whole cell in it: nothing can be cut.
    if (columns <= 0 || rows <= 0) {
        columns = rows = 0;
        setDisabled();
    } else {
        // A usable texture set later brings back a list that was disabled for want of one.
        _state &= ~kMOM_FLAG_DISABLED;
    }
    // The product is tested in 64 bits, and the 32-bit product is formed only when it fits.
    cellCount = int32_t(int64_t(columns) * rows > INT32_MAX ? INT32_MAX : columns * rows);
}

void _vlmListDraw::setSceneDatabaseTex(_sSerial::_sSceneDatabase* database)
{
    sceneDatabaseOverride = database;
    deriveGrid(database ? database->getTexture(textureNo) : nullptr);
}

void _vlmListDraw::setUserTexture(_sSerial::_sTexture* texture)
{
    userTexture = texture;
    deriveGrid(texture);
}

_sSerial::_sTexture* _vlmListDraw::currentTexture() const
{
    if (userTexture)
        return userTexture;
    if (sceneDatabaseOverride)
        return sceneDatabaseOverride->getTexture(textureNo);
    return textureResource ? textureResource->GetSurface(textureNo) : nullptr;
}

uint32_t _vlmListDraw::liveCount() const
{
    return uint32_t(elements.size());
}

void _vlmListDraw::_swapCallback(uint32_t)
{
    replayPackets();
}

void _vlmListDraw::ExecCalling1st(ZrMatrix*, float) {}

void _vlmListDraw::ExecCallingNow(ZrMatrix*, float)
{
    // The record's number is taken over at each update, so the program can switch textures.
    // Columns and rows stay as deriveGrid last left them.
    textureNo = param().s32(kTEXTURE_NO);
}

void _vlmListDraw::ExecCallingAfter(ZrMatrix*, float) {}

_vlmListDraw::FrameValues _vlmListDraw::frameValues() const
{
    // The elements' group lies one above the leaf's value, which leaves a group below them for
    // their shadows: a value of 10 puts elements in 11 and shadows in 10.
    const uint32_t base = envSortGroup();
    return {currentTexture(), envScene(), base, uint32_t(leafSortGroupOr(int32_t(base))) + 1u,
            param().s32(kCOLUMN_ORDER)};
}

void _vlmListDraw::calcUV(long cell)
{
    calcUV(cell, frameValues());
}

void _vlmListDraw::calcUV(long cell, const FrameValues& frame)
{
    currentCell = int32_t(cell);
    const _sSerial::_sTexture* texture = frame.texture;
    if (!texture || columns <= 0 || rows <= 0 || texture->width == 0 || texture->height == 0) {
        u0 = u1 = v0 = v1 = 0.0f;
        return;
    }
    const float tw = float(texture->width), th = float(texture->height);
    long column, row;
    if (frame.columnOrder == 0) {
        column = cell % columns;
        row = cell / columns;
    } else {
        column = cell / rows;
        row = cell % rows;
    }
    // The share of the texture that whole cells cover: two columns of 100 in 256 texels give
    // 0.78125, so the unused rest does not stretch the cells.
    const float fu = cellWidth * float(columns) / tw, fv = cellHeight * float(rows) / th;
    u0 = float(column) / float(columns) * fu;
    u1 = float(column + 1) / float(columns) * fu;
    v0 = float(row) / float(rows) * fv;
    v1 = float(row + 1) / float(rows) * fv;
}

void _vlmListDraw::calcUVAt(size_t index, long cell, const FrameValues& frame)
{
    if (uvMemos.size() <= index)
        uvMemos.resize(index + 1);
    UvMemo& m = uvMemos[index];
    const _sSerial::_sTexture* texture = frame.texture;
    const uint32_t tw = texture ? texture->width : 0u, th = texture ? texture->height : 0u;
    const uint32_t cwBits = std::bit_cast<uint32_t>(cellWidth);
    const uint32_t chBits = std::bit_cast<uint32_t>(cellHeight);
    // The key must hold every input calcUV reads; one added there but not here would bring back
    // stale coordinates. Texture sizes are compared besides the pointer, so a texture resized in
    // place is noticed.
    if (m.valid && m.cell == cell && m.texture == texture && m.textureWidth == tw
        && m.textureHeight == th && m.columns == columns && m.rows == rows
        && m.columnOrder == frame.columnOrder && m.cellWidth == cwBits && m.cellHeight == chBits) {
        // calcUV sets currentCell as well, so the shortcut has to keep it up to date.
        currentCell = int32_t(cell);
        u0 = m.u0;
        u1 = m.u1;
        v0 = m.v0;
        v1 = m.v1;
        return;
    }
    calcUV(cell, frame);
    m = {true,   cell,   texture, tw, th, columns, rows, frame.columnOrder,
         cwBits, chBits, u0,      u1, v0, v1};
}

// Draws with whatever u0 to v1 hold, so calcUV must have run for the wanted cell before.
void _vlmListDraw::PrimitiveDraw(long index, const uint32_t* e, const _sSerial::_sMatrix34* matrix)
{
    PrimitiveDraw(index, e, matrix, frameValues());
}

void _vlmListDraw::PrimitiveDraw(long index, const uint32_t* e, const _sSerial::_sMatrix34* matrix,
                                 const FrameValues& frame)
{
    const VlkMomParamView& p = param();
    const OvColorReal& leaf = leafColor();
    const uint8_t bytes[4] = {
        unitByte(leaf.r * VlmWordFloat(e, kE_RED)), unitByte(leaf.g * VlmWordFloat(e, kE_GREEN)),
        unitByte(leaf.b * VlmWordFloat(e, kE_BLUE)), unitByte(leaf.a * VlmWordFloat(e, kE_ALPHA))};
    const float qw = cellWidth * VlmWordFloat(e, kE_SCALE_X);
    const float qh = cellHeight * VlmWordFloat(e, kE_SCALE_Y);
    // Corners in strip order: upper left, lower left, upper right, lower right, with y pointing up
    // and the origin at the lower left. v0 therefore belongs to the edge at height qh.
    const float cx[4] = {0.0f, 0.0f, qw, qw};
    const float cy[4] = {qh, 0.0f, qh, 0.0f};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v0, v1, v0, v1};
    _sSerial::_sTexture* texture = frame.texture;
    _sSceneManager* scene = frame.scene;
    auto quad = [&](cMomPrimitive* helper, const _sSerial::_sMatrix34& at,
                    _sSerial::_sColor8 colour, uint32_t group, uint32_t blend, bool front) {
        // The corners (cx, cy) four lanes at a time, in the operations of transformPoint.
        __m128 corner[4];
        vlmquad::corners(vlmquad::columns(at), cx[0], cx[2], cy[0], cy[1], 0.0f, colour.color,
                         corner);
        float q[3][4];
        for (int k = 0; k < 3; ++k)
            _mm_storeu_ps(q[k], corner[k]);
        // Twice the signed area of the triangle from the first three corners, in x and y. An
        // upright 32 by 32 quad gives -1024; one mirrored on a single axis turns positive and is
        // dropped. The element must be clearly negative, while the shadow may also be exactly
        // flat.
        const float c =
            (q[0][0] - q[1][0]) * (q[2][1] - q[1][1]) - (q[0][1] - q[1][1]) * (q[2][0] - q[1][0]);
        if (front ? !(c < -0.001f) : !(c <= 0.0f))
            return false;
        // A failed setup still returns true: false is kept for a quad dropped by its facing, which
        // changes the shadow's group below.
        _sPrimitive* prim = helper->primitive;
        if (!prim
            || !prim->setupUncleared(cMomPrimitive::kTYPE_TRIANGLE_STRIP,
                                     cMomPrimitive::kFORMAT_PCT, 4))
            return true;
        auto* v = static_cast<vlmquad::VertexPCT*>(prim->pVertexList);
        for (int k = 0; k < 4; ++k)
            vlmquad::store(v[k], corner[k], us[k], vs[k]);
        prim->attribute.pTexture = texture;
        prim->attribute.isAlphaBlend = true;
        prim->attribute.BlendMode = _sAttribute::BlendModeType(blend);
        prim->attribute.usSortGroup = uint16_t(group);
        if (scene)
            scene->addPrimitive(prim);
        prim->terminate();
        return true;
    };
    const uint32_t base = frame.baseGroup;
    const uint32_t g = frame.group;
    const bool drawn = quad(elementQuads[size_t(index)], *matrix,
                            _sSerial::_sColor8(bytes[0], bytes[1], bytes[2], bytes[3]), g,
                            uint32_t(p.s32(kBLEND_MODE)), true);
    if (p.s32(kSHADOW) == 0)
        return;
    // The shift is added to the translation of a copy, so the shadow falls in the same direction
    // however the leaf is turned.
    _sSerial::_sMatrix34 s = *matrix;
    s.m[0][3] += p.f32(kSHADOW_X);
    s.m[1][3] += p.f32(kSHADOW_Y);
    const _sSerial::_sColor8 dark(
        scaleByte(bytes[0], p.f32(kSHADOW_RED)), scaleByte(bytes[1], p.f32(kSHADOW_GREEN)),
        scaleByte(bytes[2], p.f32(kSHADOW_BLUE)), scaleByte(bytes[3], p.f32(kSHADOW_ALPHA)));
    // A shadow whose element was dropped goes to the base group; otherwise it sits one below the
    // element. It uses blend mode 0 whatever the list's own mode is.
    quad(shadowQuads[size_t(index)], s, dark, drawn ? g - 1u : base, 0, false);
}

void _vlmListDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !matrix)
        return;
    const VlkMomParamView& p = param();
    const uint32_t n = liveCount();
    // The last element is read below, so an empty list has to leave here.
    if (n == 0)
        return;
    const int32_t direction = p.s32(kDIRECTION);
    const bool horizontal = direction == 0 || direction == 1;
    const bool vertical = direction == 2 || direction == 3;
    const float cw = cellWidth, ch = cellHeight;
    float W = 0.0f, H = 0.0f;
    const uint32_t* last = elements[n - 1];
    // First pass: adds up the length along the list's direction, with scale, offset and spacing.
    // Null elements take no room. Across the direction, the last element alone decides the size.
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t* e = elements[j];
        if (!e)
            continue;
        if (horizontal)
            W +=
                cw * VlmWordFloat(e, kE_SCALE_X) + VlmWordFloat(e, kE_OFFSET_X) + p.f32(kSPACING_X);
        else if (vertical)
            H +=
                ch * VlmWordFloat(e, kE_SCALE_Y) + VlmWordFloat(e, kE_OFFSET_Y) + p.f32(kSPACING_Y);
    }
    if (horizontal)
        H = last ? ch * VlmWordFloat(last, kE_SCALE_Y) : 0.0f;
    else if (vertical)
        W = last ? cw * VlmWordFloat(last, kE_SCALE_X) : 0.0f;
    // The anchor table by code and direction (column 4 for any other direction).
    float dx = 0.0f, dy = 0.0f;
    const int32_t align = p.s32(kALIGN);
    // The code splits into thirds: align 5 is hz 1, vt 2. The offsets make opposite directions
    // cover the same span. With three unscaled cells of width 100, no spacing and hz 0, direction
    // 1 places them at 0, 100, 200, and direction 0, with dx = 200, at 200, 100, 0. Any other code
    // leaves the offset at 0.
    if (align >= 0 && align <= 8) {
        const int32_t hz = align / 3, vt = align % 3;
        if (direction == 0)
            dx = hz == 0 ? W - cw : hz == 1 ? W / 2.0f - cw : -cw;
        else
            dx = hz == 0 ? 0.0f : hz == 1 ? -W / 2.0f : -W;
        if (direction == 2)
            dy = vt == 0 ? ch - H : vt == 1 ? ch - H / 2.0f : ch;
        else if (direction == 3)
            dy = vt == 0 ? 0.0f : vt == 1 ? H / 2.0f : H;
        else // the horizontal directions and any other: a cell's height on the sides
            dy = vt == 0 ? 0.0f : vt == 1 ? (hz == 1 ? H / 2.0f : ch / 2.0f) : (hz == 0 ? ch : H);
    }
    // ry starts at one cell height because a quad's origin is its lower edge: at first oy is -ch,
    // so the first cell's top lies on the leaf's origin when dy is 0.
    float rx = 0.0f, ry = ch;
    const _sSerial::_sMatrix34 m = to34(matrix);
    const FrameValues frame = frameValues();
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t* e = elements[j];
        if (!e)
            continue;
        calcUVAt(j, int32_t(e[kE_PATTERN]), frame);
        // The offset stays in the running position, so it moves this element and those after it.
        if (horizontal)
            rx += VlmWordFloat(e, kE_OFFSET_X);
        else if (vertical)
            ry += VlmWordFloat(e, kE_OFFSET_Y);
        _sSerial::_sMatrix34 at = m;
        const float ox = rx + dx, oy = -ry + dy;
        // Moves along the matrix's own x and y axes, so the list follows the leaf's rotation and
        // scale. Each element starts again from m, so no error builds up.
        for (int r = 0; r < 3; ++r)
            at.m[r][3] += ox * m.m[r][0] + oy * m.m[r][1];
        PrimitiveDraw(long(j), e, &at, frame);
        if (direction == 1)
            rx += p.f32(kSPACING_X) + cw;
        else if (direction == 3)
            ry += p.f32(kSPACING_Y) + ch;
        else if (direction == 0)
            rx -= cw + p.f32(kSPACING_X);
        else if (direction == 2)
            ry -= ch + p.f32(kSPACING_Y);
    }
}
