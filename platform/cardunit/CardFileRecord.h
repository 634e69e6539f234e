#pragma once
// A card file: one card of the card unit kept as a file, shared by the file card interface and
// the card unit daemon's stand-in.
//
// Little-endian, 1828 bytes: the 20-byte header below, then the 1808-byte image.
//   0 u32 card id (random, 31 bits)      4 u32 update stamp
//   8 u16 writes left (0xFFFF never written with a counted write; a counted write turns it into
//         0xFFF0 and lowers any other non-zero value by one); the unit's counter 3
//  10 u16 interim marker (non-zero: interim card)   12 u16 void marker (non-zero: void card)
//  14 u16 generation                                 16 u32 flag word
// A file of any other size is the older form: a 16-byte header without the flag word (read as
// 0), the image at offset 16. Every write produces the 1828-byte form.
#include <cstdint>

struct sCardFileHeader
{
    static constexpr uint32_t kIMAGE_SIZE = 1808;
    static constexpr uint32_t kSIZE = 20;
    static constexpr uint32_t kOLD_SIZE = 16;
    static constexpr uint32_t kFILE_SIZE = kSIZE + kIMAGE_SIZE;         // 1828
    static constexpr uint32_t kOLD_FILE_SIZE = kOLD_SIZE + kIMAGE_SIZE; // 1824
    static constexpr uint16_t kNEVER_WRITTEN = 0xFFFF;
    static constexpr uint16_t kCOUNTED = 0xFFF0;

    uint32_t cardId = 0;
    uint32_t updateStamp = 0;
    uint16_t writesLeft = 0;
    uint16_t interimMarker = 0;
    uint16_t voidMarker = 0;
    uint16_t generation = 0;
    uint32_t flagWord = 0;

    void store(uint8_t out[kSIZE]) const;
    // From `size` bytes of a file of `fileSize` bytes: false when the bytes are short of the
    // file's header. *imageOffset gets where the image starts (20, or 16 in the older form).
    bool load(const uint8_t* bytes, uint64_t size, uint64_t fileSize, uint32_t* imageOffset);
    // One counted write against the writes left.
    void countWrite();
};
