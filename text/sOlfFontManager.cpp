#include "text/sOlfFontManager.h"

#include "core/nuvoset/Allocate.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/vertex/sVertex.h"
#include "text/OlfFont.h"
#include "text/sOlfFontCache.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Triangle list (the scene's primitive type 3) of positions, colours and one texture pair.
constexpr uint32_t kOLF_TRIANGLE_LIST = 3;
constexpr uint32_t kOLF_QUAD_FORMAT =
    _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR | _sPrimitive::kFORMAT_TEXCOORD0;

// The glyph size and flags every slot's cache starts with (points; anti-aliased).
constexpr uint32_t kOLF_SETUP_GLYPH_SIZE = 32;
constexpr uint32_t kOLF_SETUP_FLAGS = 1;

// Quads per slot: twice a capacity that keeps the vertex count within 32 bits.
constexpr unsigned long kOLF_MAX_CAPACITY = 0x1000000ul;

// The second argument of each font's load: the caller's mark, by font position.
constexpr bool kOLF_FILE_MARK[_sOlfFontManager::FONTS_PER_SLOT] = {false, true, true, true};
constexpr bool kOLF_MEMORY_MARK[_sOlfFontManager::FONTS_PER_SLOT] = {false, true, false, true};

void releaseOlfFont(sarith::olf::Font*& font)
{
    if (!font)
        return;
    font->close();
    font->destroy();
    nuvo::destroy(font);
    font = nullptr;
}

} // namespace

_sOlfFontManager::_sOlfFontManager(_sSceneManager* sceneManager, unsigned short slotNum)
    : pSceneManager(sceneManager)
{
    pSlots = slotNum ? nuvo::createArray<OutlineFontSlot>(slotNum) : nullptr;
    usSlotNum = pSlots ? slotNum : 0;
}

_sOlfFontManager::~_sOlfFontManager()
{
    for (unsigned short i = 0; i < usSlotNum; ++i)
        resetSlot(i);
    nuvo::destroyArray(pSlots);
    pSlots = nullptr;
    usSlotNum = 0;
    mapGaiji.clear();
    mapSprite.clear();
}

_sOlfFontManager* _sOlfFontManager::create(_sSceneManager* sceneManager, unsigned short slotNum)
{
    if (!_pInstance)
        _pInstance = new (std::nothrow) _sOlfFontManager(sceneManager, slotNum);
    return _pInstance;
}

void _sOlfFontManager::destroy()
{
    delete _pInstance;
    _pInstance = nullptr;
}

_sOlfFontManager::OutlineFontSlot* _sOlfFontManager::slotAt(unsigned short slot) const
{
    return pSlots && slot < usSlotNum ? &pSlots[slot] : nullptr;
}

bool _sOlfFontManager::isSlotSetup(unsigned short slot) const
{
    const OutlineFontSlot* s = slotAt(slot);
    return s && (s->ucState & SLOT_SETUP);
}

_sOlfFontCache* _sOlfFontManager::getCache(unsigned short slot) const
{
    return isSlotSetup(slot) ? pSlots[slot].pCache : nullptr;
}

bool _sOlfFontManager::setupSlotFromFile(unsigned short slot, unsigned long capacity,
                                         const char* main, const char* second, const char* third,
                                         const char* fourth, unsigned long)
{
    OutlineFontSlot* s = slotAt(slot);
    if (!s)
        return false;
    resetSlot(slot);
    const char* paths[FONTS_PER_SLOT] = {main, second, third, fourth};
    bool allLoaded = true;
    for (uint32_t i = 0; i < FONTS_PER_SLOT; ++i) {
        if (!paths[i])
            continue;
        sarith::olf::Font* font = nuvo::create<sarith::olf::Font>();
        if (!font || !font->loadFromFile(paths[i], kOLF_FILE_MARK[i]) || !font->open()) {
            if (font)
                font->destroy();
            nuvo::destroy(font);
            allLoaded = false;
            continue;
        }
        s->apFont[i] = font;
    }
    return finishSetup(*s, capacity, allLoaded);
}

bool _sOlfFontManager::setupSlotFromMemory(unsigned short slot, unsigned long capacity, void* main,
                                           unsigned long mainSize, void* second,
                                           unsigned long secondSize, void* third,
                                           unsigned long thirdSize, void* fourth,
                                           unsigned long fourthSize, unsigned long)
{
    OutlineFontSlot* s = slotAt(slot);
    if (!s)
        return false;
    resetSlot(slot);
    void* images[FONTS_PER_SLOT] = {main, second, third, fourth};
    const unsigned long sizes[FONTS_PER_SLOT] = {mainSize, secondSize, thirdSize, fourthSize};
    bool allLoaded = true;
    for (uint32_t i = 0; i < FONTS_PER_SLOT; ++i) {
        if (!images[i])
            continue;
        sarith::olf::Font* font =
            sizes[i] <= UINT_MAX ? nuvo::create<sarith::olf::Font>() : nullptr;
        if (!font || !font->loadFromMemory(images[i], unsigned(sizes[i]), kOLF_MEMORY_MARK[i])
            || !font->open()) {
            if (font)
                font->destroy();
            nuvo::destroy(font);
            allLoaded = false;
            continue;
        }
        s->apFont[i] = font;
    }
    return finishSetup(*s, capacity, allLoaded);
}

// Without a main font, a cache or a buffer the slot could only ever draw nothing: everything
// made so far is released again and the slot stays not set up.
bool _sOlfFontManager::finishSetup(OutlineFontSlot& s, unsigned long capacity, bool allLoaded)
{
    const unsigned long quads = capacity <= kOLF_MAX_CAPACITY ? 2 * capacity : 0;
    _sOlfFontCache* cache = s.apFont[0] ? nuvo::create<_sOlfFontCache>() : nullptr;
    _sSerial::_sVertexPCT* buffer =
        cache && quads ? nuvo::createArray<_sSerial::_sVertexPCT>(quads * QUAD_VERTICES) : nullptr;
    if (!cache || !buffer || !cache->create()) {
        if (cache)
            cache->destroy();
        nuvo::destroy(cache);
        nuvo::destroyArray(buffer);
        for (sarith::olf::Font*& font : s.apFont)
            releaseOlfFont(font);
        return false;
    }
    cache->setFont(s.apFont[0], s.apFont[1], s.apFont[2], s.apFont[3], kOLF_SETUP_GLYPH_SIZE,
                   kOLF_SETUP_GLYPH_SIZE, kOLF_SETUP_FLAGS);
    s.pCache = cache;
    s.ulQuadCapacity = uint32_t(quads);
    s.pVertexBuffer = buffer;
    rewind(s);
    s.ucState |= SLOT_SETUP;
    return allLoaded;
}

void _sOlfFontManager::resetSlot(unsigned short slot)
{
    OutlineFontSlot* s = slotAt(slot);
    if (!s || !(s->ucState & SLOT_SETUP))
        return;
    // The cache's rasterizers hold the fonts: they go before the fonts do.
    if (s->pCache)
        s->pCache->destroy();
    nuvo::destroy(s->pCache);
    s->pCache = nullptr;
    for (sarith::olf::Font*& font : s->apFont)
        releaseOlfFont(font);
    nuvo::destroyArray(s->pVertexBuffer);
    s->pVertexBuffer = nullptr;
    s->pVertexCur = nullptr;
    s->ulQuadCapacity = 0;
    s->ulQuadUsed = 0;
    s->drawItems.clear();
    s->ucState = 0;
}

void _sOlfFontManager::clearCache(unsigned short slot)
{
    _sOlfFontCache* cache = getCache(slot);
    if (!cache)
        return;
    cache->clear();
    // Quads registered this frame point at texels that no longer hold their glyphs and will
    // hold others: they are dropped rather than drawn from reused places.
    rewind(pSlots[slot]);
}

void _sOlfFontManager::clearCacheAll()
{
    for (unsigned short i = 0; i < usSlotNum; ++i)
        clearCache(i);
}

void _sOlfFontManager::debugOut(unsigned short slot)
{
    _sOlfFontCache* cache = getCache(slot);
    if (!cache)
        return;
    char stem[32];
    std::snprintf(stem, sizeof stem, "cache_%d", int(slot));
    cache->debugOut(stem);
}

_sSerial::_sVertexPCT* _sOlfFontManager::getVertices(unsigned short slot, DrawItem&)
{
    return isSlotSetup(slot) ? pSlots[slot].pVertexCur : nullptr;
}

uint32_t _sOlfFontManager::quadsLeft(unsigned short slot) const
{
    if (!isSlotSetup(slot))
        return 0;
    const OutlineFontSlot& s = pSlots[slot];
    return s.ulQuadCapacity - s.ulQuadUsed;
}

bool _sOlfFontManager::addToDraw(unsigned short slot, DrawItem& item)
{
    if (!isSlotSetup(slot) || item.ulQuadNum > quadsLeft(slot))
        return false;
    OutlineFontSlot& s = pSlots[slot];
    // The primitive copies ulQuadNum quads from pVertices at draw: they must lie in this
    // slot's buffer.
    const _sSerial::_sVertexPCT* end = s.pVertexBuffer + size_t(s.ulQuadCapacity) * QUAD_VERTICES;
    if (!item.pVertices || item.pVertices < s.pVertexBuffer || item.pVertices > end
        || size_t(end - item.pVertices) < size_t(item.ulQuadNum) * QUAD_VERTICES)
        return false;
    s.drawItems.push_back(item);
    s.ulQuadUsed += item.ulQuadNum;
    s.pVertexCur += size_t(item.ulQuadNum) * QUAD_VERTICES;
    return true;
}

void _sOlfFontManager::rewind(OutlineFontSlot& s)
{
    s.ulQuadUsed = 0;
    s.pVertexCur = s.pVertexBuffer;
    s.drawItems.clear();
}

void _sOlfFontManager::update()
{
    for (unsigned short i = 0; i < usSlotNum; ++i)
        if (_sOlfFontCache* cache = getCache(i))
            cache->update();
}

void _sOlfFontManager::draw()
{
    static const _sSerial::_sMatrix34 mtxTrans = _sSerial::_sMatrix34::unit;
    for (unsigned short i = 0; i < usSlotNum; ++i) {
        OutlineFontSlot& s = pSlots[i];
        if (!(s.ucState & SLOT_SETUP) || s.drawItems.empty())
            continue;
        // Glyphs rendered by this frame's puts are uploaded before their primitives are
        // queued: a page made since the last update has no image yet and would draw black.
        if (s.pCache)
            s.pCache->update();
        for (const DrawItem& item : s.drawItems) {
            _sSceneManager* target = item.pSceneManager ? item.pSceneManager : pSceneManager;
            _sSerial::_sTexture* texture = item.pTexture;
            // A page the cache no longer has (cleared since the put) must not be drawn from:
            // its texels now belong to other glyphs or to none.
            if (!texture && s.pCache && item.ulPage < s.pCache->vecPage.size())
                texture = s.pCache->vecPage[item.ulPage].pTexture;
            if (!target || !texture || item.ulQuadNum == 0)
                continue;
            _sPrimitive primitive(kOLF_TRIANGLE_LIST, kOLF_QUAD_FORMAT,
                                  item.ulQuadNum * QUAD_VERTICES, item.pVertices, &mtxTrans);
            _sAttribute& attribute = primitive.attribute;
            attribute.pTexture = texture;
            attribute.isAlphaBlend = true;
            attribute.ulMatrixMode = uint32_t(lMatrixMode);
            attribute.usSortGroup = item.usSortGroup;
            target->addPrimitive(&primitive);
        }
        rewind(s);
    }
}

void _sOlfFontManager::clear()
{
    for (unsigned short i = 0; i < usSlotNum; ++i)
        if (pSlots[i].ucState & SLOT_SETUP)
            rewind(pSlots[i]);
}

void _sOlfFontManager::setTransformMatrixMode(bool threeD)
{
    lMatrixMode = threeD ? MATRIX_3D : MATRIX_2D;
}

bool _sOlfFontManager::setGaiji(const char* name, unsigned short code)
{
    if (name)
        mapGaiji.emplace(name, code);
    return true;
}

unsigned short _sOlfFontManager::getGaijiByName(const char* name) const
{
    if (!name)
        return 0;
    const auto it = mapGaiji.find(name);
    return it == mapGaiji.end() ? 0 : it->second;
}

void _sOlfFontManager::removeGaiji(const char* name)
{
    if (name)
        mapGaiji.erase(name);
}

void _sOlfFontManager::clearGaiji()
{
    mapGaiji.clear();
}

bool _sOlfFontManager::setEmbeddedSprite(const char* name, _sSerial::_sTexture* texture,
                                         unsigned short width, unsigned short height,
                                         _sSerial::_sVector4d uv)
{
    if (!name)
        return true;
    EmbeddedSprite sprite;
    sprite.pTexture = texture;
    sprite.usWidth = width;
    sprite.usHeight = height;
    sprite.uv = uv;
    mapSprite.emplace(name, sprite);
    return true;
}

bool _sOlfFontManager::setEmbeddedSpritesByTable(const SpriteTable* table, unsigned long count)
{
    bool all = true;
    for (unsigned long i = 0; table && i < count; ++i) {
        const SpriteTable& entry = table[i];
        // A name without its terminator is taken up to the end of its field.
        const std::string name(entry.szName, strnlen(entry.szName, NAME_SIZE));
        all =
            setEmbeddedSprite(name.c_str(), entry.pTexture, entry.usWidth, entry.usHeight, entry.uv)
            && all;
    }
    return all;
}

_sOlfFontManager::EmbeddedSprite* _sOlfFontManager::getEmbeddedSprite(const char* name)
{
    if (!name)
        return nullptr;
    const auto it = mapSprite.find(name);
    return it == mapSprite.end() ? nullptr : &it->second;
}

void _sOlfFontManager::removeEmbeddedSprite(const char* name)
{
    if (name)
        mapSprite.erase(name);
}

void _sOlfFontManager::clearEmbeddedSprite()
{
    mapSprite.clear();
}

uint16_t _sOlfFontManager::lookupGaiji(void* manager, const char* name)
{
    return manager ? static_cast<_sOlfFontManager*>(manager)->getGaijiByName(name) : 0;
}

void* _sOlfFontManager::lookupEmbeddedSprite(void* manager, const char* name)
{
    return manager ? static_cast<_sOlfFontManager*>(manager)->getEmbeddedSprite(name) : nullptr;
}
