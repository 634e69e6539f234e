// The quads of outline-font texts: put commands grouped by texture, clipped against the object's
// clip rectangle, drop shadows added, six vertices per quad written into the slot's buffer and
// one draw record per texture (shadows first, so that the text lies over them). The 2D rule
// keeps the text space's downward y; the 3D rule turns it upwards.
#include "text/sOlfFont.h"

#include "engine/database/opengl/sTexture.h"
#include "engine/vertex/sVertex.h"
#include "text/CodeUtils.h"
#include "text/sOlfFontQuads.h"

namespace {

using OlfQuad = _sSerial::_sVertexPCT;

const _sSerial::_sVector4d zero_uv{0.0f, 0.0f, 0.0f, 0.0f};

// Depth of a shadow quad relative to its text: behind it in either rule.
constexpr float kOLF_SHADOW_DEPTH_2D = 0.01f;
constexpr float kOLF_SHADOW_DEPTH_3D = -1.0f;

// Corner of each of the six vertices: right-top, left-top, left-bottom, right-bottom,
// right-top, left-bottom; colour index = corner.
constexpr int kOLF_CORNER[6] = {1, 0, 2, 3, 1, 2};

struct OlfPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// The top-left corner of a command's quad before the matrix. A glyph's quad is its bitmap with
// a one-pixel border on every side, hence the 2.
OlfPoint olfQuadOrigin(const _sOlfFont::PutCmd& cmd, bool vertical)
{
    if (!cmd.pGlyph)
        return {cmd.fX, cmd.fY};
    const olfquads::Offset offset = olfquads::glyphOffset(*cmd.pGlyph, vertical);
    return {cmd.fX + float(offset.x) - 2.0f, cmd.fY + float(offset.y) - 2.0f};
}

// Texture units per quad pixel, for the clip's texture shift.
OlfPoint olfUnitsPerPixel(const _sOlfFont::PutCmd& cmd)
{
    if (cmd.pGlyph)
        return {cmd.pGlyph->fTexel / cmd.fScaleX, cmd.pGlyph->fTexel / cmd.fScaleY};
    const _sSerial::_sTexture* texture = cmd.pSprite ? cmd.pSprite->pTexture : nullptr;
    if (!texture || texture->width == 0 || texture->height == 0)
        return {0.0f, 0.0f};
    return {1.0f / float(texture->width) / cmd.fScaleX,
            1.0f / float(texture->height) / cmd.fScaleY};
}

// Clips cmd at origin against rect (left, top, right, bottom, inclusive) moved by the matrix
// translation; the texture rectangle to draw it with. An outside quad keeps its size and
// samples nothing but texel (0, 0).
_sSerial::_sVector4d clipOlfCommand(_sOlfFont::PutCmd& cmd, OlfPoint origin, const int32_t rect[4],
                                    const _sSerial::_sMatrix34& matrix)
{
    const int64_t ix = olfquads::truncateToInt(origin.x + matrix.m[0][3]);
    const int64_t iy = olfquads::truncateToInt(origin.y + matrix.m[1][3]);
    const int64_t iw = olfquads::truncateToInt(cmd.fW);
    const int64_t ih = olfquads::truncateToInt(cmd.fH);
    const int64_t left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    if (ix > right || ix + iw < left || iy > bottom || iy + ih < top)
        return zero_uv;
    const OlfPoint s = olfUnitsPerPixel(cmd);
    const int64_t cl = left - ix, ct = top - iy, cr = ix + iw - right, cb = iy + ih - bottom;
    if (cl > 0) {
        cmd.fClipL = float(cl);
        cmd.uv.x += s.x * float(cl);
        cmd.uv.z -= s.x * float(cl);
    }
    if (ct > 0) {
        cmd.fClipT = float(ct);
        cmd.uv.y += s.y * float(ct);
        cmd.uv.w -= s.y * float(ct);
    }
    if (cr > 0) {
        cmd.fClipR = float(cr);
        cmd.uv.z -= s.x * float(cr);
    }
    if (cb > 0) {
        cmd.fClipB = float(cb);
        cmd.uv.w -= s.y * float(cb);
    }
    return cmd.uv;
}

// The six vertices of one quad: local corners around the quad's centre, moved by
// matrix x translation(centre, z). The 3D rule negates y.
void makeOlfVertices(const _sOlfFont::PutCmd* cmd, OlfQuad* vertices, float x, float y, float z,
                     const _sSerial::_sMatrix34& matrix, const _sSerial::_sVector4d* uv,
                     bool threeD)
{
    const float hw = cmd->fW * 0.5f, hh = cmd->fH * 0.5f;
    const float left = cmd->fClipL - hw, right = hw - cmd->fClipR;
    const float top = threeD ? hh - cmd->fClipT : cmd->fClipT - hh;
    const float bottom = threeD ? cmd->fClipB - hh : hh - cmd->fClipB;
    _sSerial::_sMatrix34 translation = _sSerial::_sMatrix34::unit;
    translation.setTranslation({x + hw, threeD ? -y - hh : y + hh, z});
    _sSerial::_sMatrix34 world;
    world.setMul(matrix, translation);

    const float u = uv->x, v = uv->y, du = uv->z, dv = uv->w;
    const float px[4] = {left, right, left, right}; // by corner: lt, rt, lb, rb
    const float py[4] = {top, top, bottom, bottom};
    const float pu[4] = {u, u + du, u, u + du};
    const float pv[4] = {v, v, v + dv, v + dv};
    for (int i = 0; i < 6; ++i) {
        const int c = kOLF_CORNER[i];
        const _sSerial::_sVector3d p = world.transformPoint({px[c], py[c], 0.0f});
        vertices[i].position = {p.x, p.y, p.z};
        vertices[i].color = cmd->aColor[c].color;
        vertices[i].texCoord0 = {pu[c], pv[c]};
    }
}

void makeGlyphVertices2D(_sOlfFont::PutCmd* cmd, OlfQuad* vertices, float x, float y, float z,
                         const _sSerial::_sMatrix34& matrix, const _sSerial::_sVector4d* uv)
{
    makeOlfVertices(cmd, vertices, x, y, z, matrix, uv, false);
}

void makeGlyphVertices3D(_sOlfFont::PutCmd* cmd, OlfQuad* vertices, float x, float y, float z,
                         const _sSerial::_sMatrix34& matrix, _sSerial::_sVector4d* uv)
{
    makeOlfVertices(cmd, vertices, x, y, z, matrix, uv, true);
}

void makeOlfRuleVertices(bool threeD, _sOlfFont::PutCmd* cmd, OlfQuad* vertices, OlfPoint origin,
                         float z, const _sSerial::_sMatrix34& matrix, _sSerial::_sVector4d uv)
{
    if (threeD)
        makeGlyphVertices3D(cmd, vertices, origin.x, origin.y, z, matrix, &uv);
    else
        makeGlyphVertices2D(cmd, vertices, origin.x, origin.y, z, matrix, &uv);
}

// One command's quad and, with FLAG_SHADOW, its shadow's: the shadow is the command as put
// (before its own clip), moved by the shadow offset and clipped on its own.
void writeOlfCommand(const _sOlfFont& font, _sOlfFont::PutCmd& cmd, OlfQuad* quad, OlfQuad* shadow,
                     bool threeD)
{
    const OlfPoint origin = olfQuadOrigin(cmd, font.bVertical);
    _sOlfFont::PutCmd copy = cmd;
    const _sSerial::_sVector4d uv =
        font.bClip ? clipOlfCommand(cmd, origin, font.clipRect, font.mtxTransform) : cmd.uv;
    makeOlfRuleVertices(threeD, &cmd, quad, origin, font.fZ, font.mtxTransform, uv);
    if (!shadow)
        return;
    const OlfPoint at{origin.x + font.fShadowX, origin.y + font.fShadowY};
    for (int i = 0; i < 4; ++i) {
        copy.aColor[i] = font.aShadowColor[i];
        copy.aColor[i].setA(cmd.aColor[i].getA());
    }
    const _sSerial::_sVector4d shadowUv =
        font.bClip ? clipOlfCommand(copy, at, font.clipRect, font.mtxTransform) : copy.uv;
    makeOlfRuleVertices(threeD, &copy, shadow, at,
                        font.fZ + (threeD ? kOLF_SHADOW_DEPTH_3D : kOLF_SHADOW_DEPTH_2D),
                        font.mtxTransform, shadowUv);
}

} // namespace

void _sOlfFont::registerDrawCommandList2D()
{
    registerDrawCommandList(false);
}

void _sOlfFont::registerDrawCommandList3D()
{
    registerDrawCommandList(true);
}

void _sOlfFont::registerDrawCommandList(bool threeD)
{
    _sOlfFontManager* m = manager();
    if (!m)
        return;
    for (const auto& [key, counts] : drawCountMap) {
        const auto range = putCmdMap.equal_range(key);
        if (range.first == range.second)
            continue;
        const PutCmd& first = *range.first->second;
        _sOlfFontManager::DrawItem record;
        record.pTexture = first.pSprite ? first.pSprite->pTexture : nullptr;
        record.ulPage = uint32_t(key >> 16) & 0xFFFF;
        record.usSortGroup = first.usSortGroup;
        record.pSceneManager = drawItem.pSceneManager ? drawItem.pSceneManager : m->pSceneManager;
        const uint16_t slot = first.pSprite ? first.pSprite->usSlot : uint16_t(key & 0xFFFF);
        if (first.pSprite)
            record.ulPage = 0;

        const uint32_t c = counts.ulCount, s = counts.ulShadowCount;
        // A texture whose quads do not all fit this frame is left out whole rather than
        // written past the slot's buffer.
        OlfQuad* base = m->getVertices(slot, record);
        if (!base || c + s == 0 || uint64_t(c) + s > m->quadsLeft(slot))
            continue;
        OlfQuad* nextShadow = base + size_t(c) * _sOlfFontManager::QUAD_VERTICES;
        OlfQuad* nextQuad = base;
        for (auto it = range.first; it != range.second; ++it) {
            PutCmd& cmd = *it->second;
            OlfQuad* shadow = nullptr;
            if (cmd.ulFlags & FLAG_SHADOW) {
                shadow = nextShadow;
                nextShadow += _sOlfFontManager::QUAD_VERTICES;
            }
            writeOlfCommand(*this, cmd, nextQuad, shadow, threeD);
            nextQuad += _sOlfFontManager::QUAD_VERTICES;
        }
        if (s > 0) {
            record.ulQuadNum = s;
            record.pVertices = base + size_t(c) * _sOlfFontManager::QUAD_VERTICES;
            m->addToDraw(slot, record);
        }
        record.ulQuadNum = c;
        record.pVertices = base;
        m->addToDraw(slot, record);
    }
}

int _sOlfFont::registerCharacter(unsigned short code, GlyphInfo* info, bool threeD)
{
    _sOlfFontManager* m = manager();
    _sOlfFontCache* cache = cacheOf(usSlot);
    _sOlfFontCache::GlyphItem* g =
        cache ? cache->getGlyph(code, ulWidth, ulHeight, ulFlags & FLAG_GLYPH_BITS, lBold, ulEdge,
                                edgeColor, true)
              : nullptr;
    if (!g)
        return 0;
    const int advance = bVertical ? g->lAdvanceY : g->lAdvanceX;
    if (g->lBitmapW == 0)
        return advance;

    PutCmd cmd;
    cmd.ullKey = uint64_t(usSlot) | uint64_t(g->usPage) << 16;
    cmd.usSortGroup = drawItem.usSortGroup;
    cmd.pGlyph = g;
    cmd.ulFlags = ulFlags;
    cmd.fX = float(lOffsetX) + fX;
    cmd.fY = float(lOffsetY) + fY;
    cmd.fW = float(g->lBitmapW + 2);
    cmd.fH = float(g->lBitmapH + 2);
    cmd.uv.set(g->fU, g->fV, g->fDU, g->fDV);
    for (int i = 0; i < 4; ++i)
        cmd.aColor[i] = aColor[i];

    drawItem.ulPage = g->usPage;
    drawItem.ulQuadNum = 1;
    if (!drawItem.pSceneManager)
        drawItem.pSceneManager = m->pSceneManager;
    const bool shadow = (ulFlags & FLAG_SHADOW) != 0;
    if (m->quadsLeft(usSlot) < (shadow ? 2u : 1u))
        return advance;
    // Glyph quads always sample their page, whatever texture the template names.
    _sOlfFontManager::DrawItem record = drawItem;
    record.pTexture = nullptr;
    OlfQuad* shadowQuad = nullptr;
    if (shadow) {
        shadowQuad = drawItem.pVertices = record.pVertices = m->getVertices(usSlot, record);
        m->addToDraw(usSlot, record);
    }
    OlfQuad* quad = drawItem.pVertices = record.pVertices = m->getVertices(usSlot, record);
    m->addToDraw(usSlot, record);
    writeOlfCommand(*this, cmd, quad, shadowQuad, threeD);

    if (info) {
        info->ulCode = g->usCode;
        info->ulFlags = g->ulFlags;
        info->ulWidth = g->ulWidth;
        info->ulHeight = g->ulHeight;
        info->lBitmapW = g->lBitmapW;
        info->lBitmapH = g->lBitmapH;
        info->lOffsetX = g->lOffsetX;
        info->lOffsetY = g->lOffsetY;
        info->lAscent = g->lAscent;
        info->lAdvance = advance;
    }
    return advance;
}

int _sOlfFont::registerCharacter2D(unsigned short code, GlyphInfo* info)
{
    return registerCharacter(code, info, false);
}

int _sOlfFont::registerCharacter3D(unsigned short code, GlyphInfo* info)
{
    return registerCharacter(code, info, true);
}

int _sOlfFont::putByUCS2(unsigned short code, GlyphInfo* info)
{
    const _sOlfFontManager* m = manager();
    if (!m)
        return 0;
    return m->lMatrixMode == _sOlfFontManager::MATRIX_2D ? registerCharacter2D(code, info)
                                                         : registerCharacter3D(code, info);
}

int _sOlfFont::putBySJIS(unsigned short code, GlyphInfo* info)
{
    return putByUCS2(sarith::CodeUtils::convertCharSJIStoUCS2(code), info);
}
