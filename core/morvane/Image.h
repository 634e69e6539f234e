#pragma once
// The object system's byte blob: a size and the bytes, owned by the image.
#include <cstddef>

namespace morvane {

class Image
{
public:
    Image() : _size(0), _pData(nullptr) {}
    Image(const Image& other);
    ~Image();
    Image& operator=(const Image& other);

    unsigned getSize() const { return _size; }
    unsigned char* getData() { return _pData; }
    const unsigned char* getData() const { return _pData; }

    // Replaces the bytes with a copy of size bytes from data.
    void set(const void* data, unsigned size);
    // Takes ownership of a block from the platform allocator, freeing the old one.
    void adopt(void* block, unsigned size);
    // Frees the bytes; the image is empty afterwards.
    void clear();

private:
    unsigned _size;
    unsigned char* _pData;
};

} // namespace morvane
