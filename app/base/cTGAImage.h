#pragma once
// A TGA image read as stored: the 18-byte header, the image id, the colour map and the pixel
// bytes. The image type is not examined and run-length-encoded kinds are not expanded, so only
// the uncompressed kinds yield usable pixels. The destructor frees nothing: owners call destroy.
#include <cstdint>

class cTGAImage
{
public:
    struct FileHeader
    {
        uint8_t idLength;
        uint8_t colorMapType;
        uint8_t imageType;
        uint16_t colorMapFirstEntry;
        uint16_t colorMapLength;
        uint8_t colorMapEntrySize; // bits
        uint16_t xOrigin;
        uint16_t yOrigin;
        uint16_t width;
        uint16_t height;
        uint8_t pixelDepth; // bits
        uint8_t imageDescriptor;
    };
    static constexpr uint32_t kHEADER_BYTES = 18;

    // False when the file cannot be opened or holds fewer bytes than its header declares; the
    // image is then empty.
    bool initialize(const char* path);
    bool initialize(const unsigned char* data, unsigned long size);
    void destroy();

    const FileHeader& getFileHeader() const { return header; }
    uint8_t* getImageDataBuffer() const { return imageData; }
    int32_t getImageDataBufferBytes() const { return imageDataBytes; }
    uint8_t* getImageIDBuffer() const { return imageID; }
    uint8_t* getColorMapDataBuffer() const { return colorMapData; }
    int32_t getColorMapDataBufferBytes() const { return colorMapDataBytes; }

private:
    FileHeader header{};
    uint8_t* imageID = nullptr;
    uint8_t* colorMapData = nullptr;
    int32_t colorMapDataBytes = 0;
    uint8_t* imageData = nullptr;
    int32_t imageDataBytes = 0;
};
