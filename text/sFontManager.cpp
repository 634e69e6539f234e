/*
 * Holds one frame's glyph quads in a fixed buffer and queues draw items that point into it, slot
 * by slot. Text code takes quads with getVerticesPtr, fills them, passes them to registerVertices,
 * and draw later turns the queue into primitives. Since the items keep raw pointers, the quad
 * buffer must not be freed or rewound while items are still queued.
 */
#include "text/sFontManager.h"

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "core/nuvoset/Allocate.h"
#include "text/sFontDatabase.h"

#include <cmath>

namespace {

// Triangle list (the scene's primitive type 3) of positions, colours and one texture pair.
constexpr uint32_t kPRIMITIVE_TRIANGLES = 3;
constexpr uint32_t kQUAD_FORMAT =
    _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR | _sPrimitive::kFORMAT_TEXCOORD0;

// Adds 0.5 and truncates toward zero: 1.5 gives 2, -1.7 gives -1, -2.5 gives -2.
float snap(float value)
{
    return std::trunc(value + 0.5f);
}

} // namespace

_sFontManager::~_sFontManager()
{
    terminate();
}

void _sFontManager::initialize(unsigned long slotNum, unsigned long bufferLength)
{
    terminate();
    // The counts are 32-bit; beyond that nothing sensible can be allocated.
    if (slotNum > 0xFFFFul || bufferLength > 0xFFFFFFul) {
        // Zero counts still go through the allocation below: the manager ends up with one-element
        // buffers and no slots, so slot calls are ignored.
        slotNum = 0;
        bufferLength = 0;
    }
    ulSlotNum = static_cast<uint32_t>(slotNum);
    ulBufferLength = static_cast<uint32_t>(bufferLength);
    pStringBuffer = nuvo::createZeroedArray<uint16_t>(ulBufferLength + 1);
    pSlots = ulSlotNum ? nuvo::createArray<FontSlot>(ulSlotNum) : nullptr;
    // Two quads per character leave room for a shadow under each glyph. With a bufferLength of 512
    // this makes 1025 quads, of which 1024 are handed out; the extra one keeps the array non-empty
    // at length 0.
    pVertexBuffer = nuvo::createArray<Quad>(2 * size_t(ulBufferLength) + 1);
    if (!pStringBuffer || (ulSlotNum && !pSlots) || !pVertexBuffer) {
        terminate();
        return;
    }
    // Room for one item per quad, so lists of single-quad items do not reallocate during a frame;
    // clear keeps this capacity.
    for (uint32_t i = 0; i < ulSlotNum; ++i)
        pSlots[i].drawItems.reserve(2 * size_t(ulBufferLength));
    pStringCur = pStringBuffer;
    pStringEnd = pStringBuffer + ulBufferLength;
    ulStringUsed = 0;
    pVertexEnd = pVertexBuffer + 2 * size_t(ulBufferLength);
    pVertexCur = pVertexBuffer;
}

void _sFontManager::terminate()
{
    // ulSlotNum is left as it was, so the slot methods must test pSlots as well as the range.
    nuvo::destroyArray(pStringBuffer);
    nuvo::destroyArray(pSlots);
    nuvo::destroyArray(pVertexBuffer);
    pStringBuffer = nullptr;
    pStringCur = nullptr;
    pStringEnd = nullptr;
    pSlots = nullptr;
    pVertexBuffer = nullptr;
    pVertexEnd = nullptr;
    pVertexCur = nullptr;
}

void _sFontManager::setDatabase(unsigned long slot, _sFontDatabase* font,
                                _sSceneManager* sceneManager)
{
    if (!pSlots || slot >= ulSlotNum)
        return;
    FontSlot& s = pSlots[slot];
    s.bUse = true;
    s.pFontDatabase = font;
    s.pSceneManager = sceneManager;
    s.ulBlendMode = 0;
    // Items store a page number, not a texture, and drawFonts looks it up in the slot's current
    // font; items queued for the previous font would pick up wrong pages.
    s.drawItems.clear();
}

void _sFontManager::unsetDatabase(unsigned long slot)
{
    if (!pSlots || slot >= ulSlotNum)
        return;
    pSlots[slot].bUse = false;
    pSlots[slot].drawItems.clear();
}

_sFontManager::Quad* _sFontManager::getVerticesPtr(unsigned long, unsigned long quadNum)
{
    // Compares with the quads left rather than moving the cursor first: with 3 left, a request for
    // 4 returns null and a later request for 2 still succeeds.
    if (!pVertexCur || quadNum > static_cast<unsigned long>(pVertexEnd - pVertexCur))
        return nullptr;
    Quad* quads = pVertexCur;
    pVertexCur += quadNum;
    return quads;
}

void _sFontManager::registerVertices(const DrawItem& item, unsigned long slot)
{
    if (!pSlots || slot >= ulSlotNum || !item.pVertices)
        return;
    // Writes through the item's pointer, so the vertices in the frame buffer themselves change.
    for (int i = 0; i < 6; ++i) {
        item.pVertices[i].position.x = snap(item.pVertices[i].position.x);
        item.pVertices[i].position.y = snap(item.pVertices[i].position.y);
    }
    pSlots[slot].drawItems.push_back(item);
}

void _sFontManager::draw()
{
    // The gate is the character count, not the queues: items registered without raising
    // ulStringUsed stay queued until a draw that finds it non-zero.
    if (!pSlots || !pStringBuffer || ulStringUsed == 0)
        return;
    drawFonts();
    ulStringUsed = 0;
    pStringCur = pStringBuffer;
}

void _sFontManager::drawFonts()
{
    // Static, so the address given to the primitives stays valid after this call returns.
    static const _sSerial::_sMatrix34 mtxTrans = _sSerial::_sMatrix34::unit;
    for (uint32_t s = 0; pSlots && s < ulSlotNum; ++s) {
        FontSlot& slot = pSlots[s];
        if (!slot.bUse || slot.drawItems.empty())
            continue;
        const _sSerial::_sSceneDatabase* pages =
            slot.pFontDatabase ? slot.pFontDatabase->pTextureDatabase : nullptr;
        for (const DrawItem& item : slot.drawItems) {
            _sSceneManager* target = item.pSceneManager ? item.pSceneManager : slot.pSceneManager;
            if (!target)
                continue;
            _sPrimitive primitive(kPRIMITIVE_TRIANGLES, kQUAD_FORMAT, item.ulQuadNum * 6,
                                  item.pVertices, &mtxTrans);
            _sAttribute& attribute = primitive.attribute;
            // A page number outside the page scene gives a null texture, but the primitive is
            // still queued.
            attribute.pTexture = pages && item.ulPage < uint32_t(pages->texture.getSize())
                                     ? pages->texture[int(item.ulPage)]
                                     : nullptr;
            attribute.ulMatrixMode = static_cast<uint32_t>(lMatrixMode);
            attribute.isAlphaBlend = true;
            attribute.BlendMode = static_cast<_sAttribute::BlendModeType>(item.ulBlendMode);
            attribute.usSortGroup =
                static_cast<uint16_t>(item.lSortGroup == -1 ? usDefaultSortGroup : item.lSortGroup);
            target->addPrimitive(&primitive);
        }
        slot.drawItems.clear();
    }
    // Rewinds only after the loop has emptied the lists, because their items pointed into these
    // quads, which the next frame overwrites.
    pVertexCur = pVertexBuffer;
}
