#pragma once
// Collects what bitmap-font texts put during one frame and turns it into immediate primitives on
// scene managers when it is drawn. Three per-frame stores, all allocated by initialize: a UCS-2
// string buffer that texts are converted into, a buffer of glyph quads, and per slot a list of
// draw items. A slot binds a bitmap font to a scene manager. Main thread only.
//
//     _sFontManager manager;
//     manager.initialize(16, 512);                 // 16 slots, 512 characters a frame
//     manager.setDatabase(1, &font, sceneManager);
//     ... texts put (_sFont) ...
//     manager.draw();                              // queues the primitives, rewinds the buffers

#include "engine/vertex/sVertex.h"

#include <cstdint>
#include <vector>

class _sFontDatabase;
class _sSceneManager;

class _sFontManager
{
public:
    // One glyph quad: two triangles of a triangle list.
    struct Quad
    {
        _sSerial::_sVertexPCT v[6];
    };

    struct DrawItem
    {
        uint32_t ulQuadNum = 0;
        _sSceneManager* pSceneManager = nullptr; // null: the slot's
        uint32_t ulPage = 0;                     // texture of the slot font's page scene
        int32_t lSortGroup = -1;                 // -1: usDefaultSortGroup
        uint32_t ulBlendMode = 0;
        _sSerial::_sVertexPCT* pVertices = nullptr; // first vertex, in this frame's quads
    };

    struct FontSlot
    {
        bool bUse = false;
        _sFontDatabase* pFontDatabase = nullptr;
        _sSceneManager* pSceneManager = nullptr;
        uint32_t ulBlendMode = 0;
        std::vector<DrawItem> drawItems;
    };

    uint32_t ulSlotNum = 0;
    uint32_t ulBufferLength = 0;       // characters; the quad buffer holds twice as many quads
    uint16_t* pStringBuffer = nullptr; // ulBufferLength + 1 characters
    uint32_t ulStringUsed = 0;         // characters taken since the last draw
    uint16_t* pStringCur = nullptr;
    uint16_t* pStringEnd = nullptr; // pStringBuffer + ulBufferLength
    uint16_t usDefaultSortGroup = 1;
    FontSlot* pSlots = nullptr;
    Quad* pVertexBuffer = nullptr;
    Quad* pVertexEnd = nullptr;
    Quad* pVertexCur = nullptr;
    // Render-attribute matrix mode of every primitive: 1 the 2D screen (texts lay out with y
    // down), 0 the camera (y up).
    int32_t lMatrixMode = 1;

    _sFontManager() = default;
    virtual ~_sFontManager();
    _sFontManager(const _sFontManager&) = delete;
    _sFontManager& operator=(const _sFontManager&) = delete;

    // Discards everything held, then allocates the stores; lMatrixMode and usDefaultSortGroup
    // keep their values.
    void initialize(unsigned long slotNum, unsigned long bufferLength);
    // Frees the stores; the counts keep their values.
    void terminate();
    // Out-of-range slots are ignored.
    void setDatabase(unsigned long slot, _sFontDatabase* font, _sSceneManager* sceneManager);
    void unsetDatabase(unsigned long slot);
    // quadNum quads of this frame's buffer, or null when they do not fit (nothing is taken).
    Quad* getVerticesPtr(unsigned long slot, unsigned long quadNum);
    // Snaps x and y of the item's first quad to whole units and queues a copy of the item.
    void registerVertices(const DrawItem& item, unsigned long slot);
    // drawFonts and a rewind of the string buffer, when this frame counted anything.
    void draw();
    // Queues a primitive per draw item on its scene manager and empties the lists.
    virtual void drawFonts();
};
