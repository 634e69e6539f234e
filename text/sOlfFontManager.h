#pragma once
// The single owner of what outline-font texts share: a fixed number of font slots, each with up
// to four outline fonts, the glyph cache that renders them into texture pages, a per-frame
// buffer of text quads and a list of draw items; a table of gaiji (names standing for glyph
// codes) and a table of embedded sprites (names standing for a texture rectangle). Text objects
// (_sOlfFont) look names up here while they parse their markup, write their quads into a slot's
// buffer and register draw items; draw turns the items into immediate primitives. Main thread
// only, no locks.
//
//     _sOlfFontManager* manager = _sOlfFontManager::create(sceneManager, 4);
//     manager->setupSlotFromFile(0, 1024, "main.olf", "vertical.olf", nullptr, nullptr, 0);
//     manager->setTransformMatrixMode(true);          // 3D: y up, camera projection
//     // every frame:
//     manager->clear();                               // rewind the quads
//     manager->update();                              // upload changed glyph pages
//     ... text puts (_sOlfFont) ...
//     manager->draw();                                // queue one primitive per draw item
//     // at the end:
//     _sOlfFontManager::destroy();
//
// Slot numbers and the quads registered per frame are checked: an out-of-range slot is ignored
// and a slot's buffer never takes more than its capacity (quadsLeft tells the room).

#include "app/base/tSingletonSupport.h"
#include "engine/scene/math/sVector4d.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class _sOlfFontCache;
class _sSceneManager;

namespace _sSerial {
class _sTexture;
struct _sVertexPCT;
} // namespace _sSerial

namespace sarith {
namespace olf {
class Font;
} // namespace olf
} // namespace sarith

class _sOlfFontManager : public tSingletonSupport<_sOlfFontManager>
{
public:
    enum : uint32_t {
        FONTS_PER_SLOT = 4,
        QUAD_VERTICES = 6, // two triangles of a triangle list
        NAME_SIZE = 64,    // a sprite table's names, terminator included
    };
    enum : uint8_t { SLOT_SETUP = 0x1 };
    // Render-attribute matrix modes of the primitives.
    enum : int32_t { MATRIX_3D = 0, MATRIX_2D = 1 };

    // One draw record: ulQuadNum quads from pVertices, one primitive at draw.
    struct DrawItem
    {
        uint32_t ulQuadNum = 0;
        _sSceneManager* pSceneManager = nullptr; // null: the manager's default
        _sSerial::_sTexture* pTexture = nullptr; // null: glyph page ulPage of the slot's cache
        uint32_t ulPage = 0;
        uint16_t usSortGroup = 0;
        _sSerial::_sVertexPCT* pVertices = nullptr;
    };

    struct EmbeddedSprite
    {
        _sSerial::_sTexture* pTexture = nullptr;
        uint16_t usWidth = 0; // pixels at scale 1
        uint16_t usHeight = 0;
        _sSerial::_sVector4d uv{0.0f, 0.0f, 0.0f, 0.0f}; // u, v, width, height
        uint16_t usSlot = 0; // written by the text object that puts the sprite
    };

    // One entry of a table given to setEmbeddedSpritesByTable; entries follow without gaps.
    struct SpriteTable
    {
        char szName[NAME_SIZE]; // zero-ended
        _sSerial::_sTexture* pTexture;
        uint16_t usWidth;
        uint16_t usHeight;
        _sSerial::_sVector4d uv;
    };

    struct OutlineFontSlot
    {
        uint8_t ucState = 0; // SLOT_SETUP
        // Main, vertical forms, fallback of the main font, fallback of the vertical forms.
        sarith::olf::Font* apFont[FONTS_PER_SLOT] = {};
        _sOlfFontCache* pCache = nullptr;
        std::vector<DrawItem> drawItems; // registered this frame
        uint32_t ulQuadCapacity = 0;     // 2 x the capacity given at set-up
        uint32_t ulQuadUsed = 0;
        _sSerial::_sVertexPCT* pVertexBuffer = nullptr; // ulQuadCapacity quads
        _sSerial::_sVertexPCT* pVertexCur = nullptr;
    };

    uint16_t usSlotNum = 0;
    OutlineFontSlot* pSlots = nullptr;
    int32_t lMatrixMode = MATRIX_2D;
    // Names compare as byte strings (unsigned bytes, shorter first on a common prefix).
    std::map<std::string, uint16_t> mapGaiji;
    std::map<std::string, EmbeddedSprite> mapSprite; // records keep their address until removed
    _sSceneManager* pSceneManager = nullptr;

    // The manager, made when none exists; an existing one is returned unchanged and the
    // arguments are ignored. Null only when the heap is exhausted.
    static _sOlfFontManager* create(_sSceneManager* sceneManager, unsigned short slotNum);
    // Deletes the manager, if any: every slot reset, both tables emptied.
    static void destroy();

    // Slots. A slot that is already set up is reset first. The fonts are loaded and opened; the
    // cache gets them with a glyph size of 32 x 32 points and flags 1; the buffer holds
    // 2 x capacity quads. False when the slot is out of range, the main font does not load,
    // the cache or the buffer cannot be made (the slot is then left not set up), or when one of
    // the further fonts does not load (that font is left out; the slot is set up without it).
    // The last argument is not used.
    bool setupSlotFromFile(unsigned short slot, unsigned long capacity, const char* main,
                           const char* second, const char* third, const char* fourth,
                           unsigned long);
    // The same from images the caller keeps alive while the slot is set up.
    bool setupSlotFromMemory(unsigned short slot, unsigned long capacity, void* main,
                             unsigned long mainSize, void* second, unsigned long secondSize,
                             void* third, unsigned long thirdSize, void* fourth,
                             unsigned long fourthSize, unsigned long);
    // Releases cache, fonts and buffer of a set-up slot; others are left alone.
    void resetSlot(unsigned short slot);
    // Empties the slot's glyph cache and drops the quads registered this frame, which point at
    // texels that will hold other glyphs.
    void clearCache(unsigned short slot);
    void clearCacheAll();
    void debugOut(unsigned short slot);

    // The slot's glyph cache, null for a slot out of range or not set up.
    _sOlfFontCache* getCache(unsigned short slot) const;
    bool isSlotSetup(unsigned short slot) const;

    // Draw list. getVertices gives the slot's next free vertex (null for a slot out of range or
    // not set up; the item is not used); quadsLeft the quads that still fit this frame.
    // addToDraw appends a copy of the item and moves the next free vertex on by its quads; an
    // item that does not fit is refused (false), nothing is taken.
    _sSerial::_sVertexPCT* getVertices(unsigned short slot, DrawItem& item);
    uint32_t quadsLeft(unsigned short slot) const;
    bool addToDraw(unsigned short slot, DrawItem& item);

    virtual void update(); // the caches' page uploads
    // Uploads the pages of each slot that has items (glyphs rendered by this frame's puts show
    // at once), queues one primitive per item, rewinds the slot.
    virtual void draw();
    virtual void clear(); // rewinds every set-up slot
    void setTransformMatrixMode(bool threeD);

    // Gaiji. A name registered twice keeps its first code. Null names are ignored.
    bool setGaiji(const char* name, unsigned short code);
    unsigned short getGaijiByName(const char* name) const; // 0 when not registered
    void removeGaiji(const char* name);
    void clearGaiji();

    // Embedded sprites. A name registered twice keeps its first record.
    bool setEmbeddedSprite(const char* name, _sSerial::_sTexture* texture, unsigned short width,
                           unsigned short height, _sSerial::_sVector4d uv);
    bool setEmbeddedSpritesByTable(const SpriteTable* table, unsigned long count);
    EmbeddedSprite* getEmbeddedSprite(const char* name); // null when not registered
    void removeEmbeddedSprite(const char* name);
    void clearEmbeddedSprite();

    // The markup parser's name look-ups over a manager (the context).
    static uint16_t lookupGaiji(void* manager, const char* name);
    static void* lookupEmbeddedSprite(void* manager, const char* name);

protected:
    _sOlfFontManager(_sSceneManager* sceneManager, unsigned short slotNum);
    virtual ~_sOlfFontManager();
    _sOlfFontManager(const _sOlfFontManager&) = delete;
    _sOlfFontManager& operator=(const _sOlfFontManager&) = delete;

private:
    OutlineFontSlot* slotAt(unsigned short slot) const;
    bool finishSetup(OutlineFontSlot& s, unsigned long capacity, bool allLoaded);
    static void rewind(OutlineFontSlot& s);
};
