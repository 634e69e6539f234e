#pragma once
// The player's game options: four bytes of bit fields. Bytes 0 to 2 are stored on the card; the
// fourth is not and reads back as 0.
//   byte 0 bits 0-3  handling level 0-10 (11 and above count as 10), added to the operator's
//          bits 4-7  first argument of the volume profile
//   byte 1 bits 0-3  second argument of the volume profile
//          bits 4-7  computer-rival level 0-10
//   byte 2 bits 0-1  display mode (1: the characters stand at the race start)
//          bit  2    (kept as set)
//          bit  3    in-race camera view
//          bit  4    race option read by the story and time-attack races
//   byte 3           (kept as set)
// Fields are kept in explicit bytes, not C++ bit fields, so that the stored layout is fixed.
#include <cstdint>

class cGameConfig
{
public:
    static constexpr uint32_t kSIZE = 4;
    static constexpr uint32_t kSTORED_SIZE = 3; // bytes on the card

    uint8_t bytes[kSIZE] = {};

    // The initial options; the view copies the operator's default view (bit 0 of the machine's
    // setting, the driver's view when there is no machine service).
    void init();
    // From the card's three bytes; the fourth becomes 0.
    void setStored(const uint8_t stored[kSTORED_SIZE]);
    void getStored(uint8_t stored[kSTORED_SIZE]) const;

    uint32_t getHandlingLevel() const; // limited to 10
    uint32_t getVolumeProfileA() const { return bytes[0] >> 4; }
    uint32_t getVolumeProfileB() const { return bytes[1] & 0xFu; }
    uint32_t getRivalLevel() const { return bytes[1] >> 4; }
    uint32_t getDisplayMode() const { return bytes[2] & 0x3u; }
    uint32_t getView() const { return (bytes[2] >> 3) & 1u; }
    bool getRaceOption() const { return (bytes[2] & 0x10u) != 0; }

    // Values are cut to their field.
    void setHandlingLevel(uint32_t level) { setField(0, 0, 0xF, level); }
    void setVolumeProfile(uint32_t a, uint32_t b);
    void setRivalLevel(uint32_t level) { setField(1, 4, 0xF, level); }
    void setDisplayMode(uint32_t mode) { setField(2, 0, 0x3, mode); }
    void setView(uint32_t view) { setField(2, 3, 0x1, view); }
    void setRaceOption(bool on) { setField(2, 4, 0x1, on ? 1u : 0u); }

private:
    void setField(uint32_t byte, uint32_t shift, uint32_t mask, uint32_t value)
    {
        bytes[byte] = uint8_t((bytes[byte] & ~(mask << shift)) | ((value & mask) << shift));
    }
};
static_assert(sizeof(cGameConfig) == cGameConfig::kSIZE);
