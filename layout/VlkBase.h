#pragma once
// The layout runtime's process-wide entry points and settings, its allocation entry points, the
// root class of every runtime object and the sprite object. Main thread only.
#include <cstdint>

#include "layout/adaptor/OvAttribute.h"

class OvTexture;
class OvTextureSurface;
class ZrHeap;
struct TzVector;
namespace _sSerial {
struct _sMatrix44;
}
typedef _sSerial::_sMatrix44 ZrMatrix;

// Runtime state, one set per process.
extern uint32_t _gpVlkInit;                // 1 once initialised
extern ZrHeap* _gpVlkHeap;                 // the heap handed to VlkInitVelotraSystem
extern uint32_t _gVlkRuntimeMode;          // stored only; nothing changes by its value
extern OvTextureSurface* _gpVlkStencilBuf; // registered stencil-buffer surface

// The first call keeps the heap, marks the runtime initialised, sets the runtime mode to 0 and
// clears the stencil buffer; later calls before an exit do nothing.
void VlkInitVelotraSystem(ZrHeap* heap);
// Forgets the heap and clears the mark; the runtime mode and the stencil buffer stay.
void VlkExitVelotraSystem();
void VlkSetRuntimeMode(uint32_t mode);
uint32_t VlkGetRuntimeMode();
void VlkSetStencilBuffer(OvTextureSurface* surface);
OvTextureSurface* _vlkGetStencilBuffer();

// A block from the platform allocator, null when it is exhausted; the flags are not used.
void* _vlkSystemHeapAlloc(uint32_t size, uint32_t flags);
// Null is ignored.
void _vlkSystemHeapFree(void* block);
// A hook for a heap report; prints nothing.
void _vlkPrintHeapLog();

// Root of the runtime's objects: one 32-bit state word, 0 after construction, whose bits are
// shared vocabulary of the derived classes.
class _vlkBase
{
public:
    enum : uint32_t {
        kSTATE_SLEEPING = 0x04000000,
        kSTATE_ENDED = 0x08000000,   // a branch ended, a leaf finished
        kSTATE_RUNNING = 0x10000000, // a branch's start reached, a trunk started
        kSTATE_FAILED = 0x40000000,  // an allocation in a constructor or a module creation
        kSTATE_DELAYED = 0x80000000, // a trunk's own start delay has passed
    };

    // Clears the state word and refreshes _pHeap from _gpVlkHeap.
    _vlkBase();
    virtual ~_vlkBase();

    // Copy of _gpVlkHeap as of the latest construction.
    static ZrHeap* _pHeap;

    uint32_t _state = 0;
};

// A sprite record: its first field is its texture.
struct OvSprite
{
    OvTexture* texture;
};

// A sprite object: a coordinate source that a trunk, a branch or a leaf can hold. It draws
// nothing; its node matrix is whatever the caller's matrix already held.
class _vlkSprite : public _vlkBase
{
public:
    // Keeps the record and sets its texture; a null record is kept as null.
    _vlkSprite(OvSprite* sprite, OvTexture* texture, int32_t value);
    ~_vlkSprite() override;

    void Draw();
    void SetSprite(OvSprite* sprite, int32_t value); // no effect
    // Copies the colour when the object has a sprite record.
    void SetColor(const OvColorReal* color);
    // True when the object has a sprite record and matrix is not null; matrix is left as it was.
    bool GetNodeMatrix(ZrMatrix* matrix, int32_t node);

    OvSprite* _pSprite;
    int32_t _value;  // stored only
    uint32_t _word0; // 1, stored only
    OvColorReal _color;
    uint32_t _word1; // 0, stored only
};
