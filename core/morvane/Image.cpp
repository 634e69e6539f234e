#include "core/morvane/Image.h"

#include "core/nuvoset/Platform.h"

#include <cstdlib>

namespace morvane {

Image::Image(const Image& other) : _size(0), _pData(nullptr)
{
    set(other._pData, other._size);
}

Image::~Image()
{
    clear();
}

Image& Image::operator=(const Image& other)
{
    if (this != &other)
        set(other._pData, other._size);
    return *this;
}

void Image::set(const void* data, unsigned size)
{
    if (!data || size == 0) {
        clear();
        return;
    }
    void* block = nuvo::Platform::raw_malloc(size);
    if (!block) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL, "out of memory: image of %u bytes.\n", size);
        std::abort();
    }
    nuvo::Platform::fastMemCopy(block, data, size);
    adopt(block, size);
}

void Image::adopt(void* block, unsigned size)
{
    if (block == _pData) {
        _size = block ? size : 0;
        return;
    }
    nuvo::Platform::raw_free(_pData);
    _pData = static_cast<unsigned char*>(block);
    _size = block ? size : 0;
}

void Image::clear()
{
    nuvo::Platform::raw_free(_pData);
    _pData = nullptr;
    _size = 0;
}

} // namespace morvane
