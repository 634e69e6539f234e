/*
 * Sets the starting options and copies them to and from the card's three bytes, leaving the bit
 * positions to setField.
 */
#include "player/cGameConfig.h"

#include "cabinet/cSystem.h"

void cGameConfig::init()
{
    // Cleared first because setField keeps the bits outside its field.
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    setHandlingLevel(4);
    setVolumeProfile(1, 1);
    setRivalLevel(0);
    setDisplayMode(1);
    setField(2, 2, 0x1, 1);
    const cSystem* machine = cSystem::_pInstance;
    setView(machine != nullptr ? machine->getDefaultView() : 1u);
    setRaceOption(false);
}

void cGameConfig::setStored(const uint8_t stored[kSTORED_SIZE])
{
    bytes[0] = stored[0];
    bytes[1] = stored[1];
    bytes[2] = stored[2];
    bytes[3] = 0;
}

void cGameConfig::getStored(uint8_t stored[kSTORED_SIZE]) const
{
    stored[0] = bytes[0];
    stored[1] = bytes[1];
    stored[2] = bytes[2];
}

uint32_t cGameConfig::getHandlingLevel() const
{
    // A stored 13 reads as 10, while the byte itself and getStored keep 13.
    const uint32_t level = bytes[0] & 0xFu;
    return level > 10 ? 10 : level;
}

void cGameConfig::setVolumeProfile(uint32_t a, uint32_t b)
{
    setField(0, 4, 0xF, a);
    setField(1, 0, 0xF, b);
}
