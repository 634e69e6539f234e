/*
 * Keeps the layout runtime's process-wide state and builds its two basic object kinds. The heap
 * given at initialisation reaches objects through the static _pHeap, which each _vlkBase
 * construction copies again from _gpVlkHeap. An object built before initialisation therefore finds
 * a null heap there.
 */
#include "layout/VlkBase.h"

#include "core/nuvoset/Platform.h"

uint32_t _gpVlkInit = 0;
ZrHeap* _gpVlkHeap = nullptr;
uint32_t _gVlkRuntimeMode = 0;
OvTextureSurface* _gpVlkStencilBuf = nullptr;

ZrHeap* _vlkBase::_pHeap = nullptr;

void VlkInitVelotraSystem(ZrHeap* heap)
{
    // A second initialisation without an exit keeps the first heap.
    if (_gpVlkInit)
        return;
    _gpVlkHeap = heap;
    _gpVlkInit = 1;
    _gVlkRuntimeMode = 0;
    _gpVlkStencilBuf = nullptr;
}

void VlkExitVelotraSystem()
{
    if (!_gpVlkInit)
        return;
    _gpVlkHeap = nullptr;
    _gpVlkInit = 0;
}

void VlkSetRuntimeMode(uint32_t mode)
{
    _gVlkRuntimeMode = mode;
}

uint32_t VlkGetRuntimeMode()
{
    return _gVlkRuntimeMode;
}

void VlkSetStencilBuffer(OvTextureSurface* surface)
{
    _gpVlkStencilBuf = surface;
}

OvTextureSurface* _vlkGetStencilBuffer()
{
    return _gpVlkStencilBuf;
}

void* _vlkSystemHeapAlloc(uint32_t size, uint32_t)
{
    return nuvo::Platform::raw_malloc(size);
}

void _vlkSystemHeapFree(void* block)
{
    if (block)
        nuvo::Platform::raw_free(block);
}

void _vlkPrintHeapLog() {}

_vlkBase::_vlkBase()
{
    // An exit does not touch this static: it keeps the old pointer until the next object is built.
    _pHeap = _gpVlkHeap;
}

_vlkBase::~_vlkBase() = default;

_vlkSprite::_vlkSprite(OvSprite* sprite, OvTexture* texture, int32_t value)
    : _pSprite(sprite), _value(value), _word0(1), _color{1.0f, 1.0f, 1.0f, 1.0f}, _word1(0)
{
    if (sprite)
        sprite->texture = texture;
}

_vlkSprite::~_vlkSprite() = default;

void _vlkSprite::Draw() {}

void _vlkSprite::SetSprite(OvSprite*, int32_t) {}

void _vlkSprite::SetColor(const OvColorReal* color)
{
    // Without a record or a colour, the constructor's white or the last colour copied stays.
    if (_pSprite && color)
        _color = *color;
}

bool _vlkSprite::GetNodeMatrix(ZrMatrix* matrix, int32_t)
{
    return _pSprite && matrix;
}
