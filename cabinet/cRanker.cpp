// One ranking entry.
#include "cabinet/cRanker.h"

#include <cstring>

namespace {

// The title in full-width katakana, Shift-JIS (12 bytes).
constexpr char kRankerDefaultName[] = "\x83\x67\x83\x8B\x83\x94\x83\x46\x83\x43\x83\x93";
static_assert(sizeof(kRankerDefaultName) - 1 == 12);

} // namespace

void cRanker::set(const char* newName, uint16_t car, uint8_t newClass, uint8_t newFlags,
                  uint32_t player, uint32_t newDate, uint32_t time1, uint32_t time2, uint32_t time3,
                  uint32_t total)
{
    std::memset(name, 0, sizeof name);
    if (newName) {
        // The terminator stays in byte 19 at the latest, whatever the caller's text holds.
        std::memcpy(name, newName, nameLength(newName));
    }
    carId = car;
    driverClass = newClass;
    flags = newFlags;
    playerId = player;
    date = newDate;
    sectionTime[0] = time1;
    sectionTime[1] = time2;
    sectionTime[2] = time3;
    totalTime = total;
}

void cRanker::setDefaultData()
{
    std::memset(this, 0, sizeof *this);
    std::memcpy(name, kRankerDefaultName, sizeof kRankerDefaultName - 1);
    driverClass = kDEFAULT_CLASS;
    date = kDEFAULT_DATE;
    for (uint32_t& time : sectionTime)
        time = kDEFAULT_SECTION_MS;
}

size_t cRanker::nameLength(const char* text)
{
    if (text == nullptr)
        return 0;
    size_t length = 0;
    while (length < kNAME_LENGTH_MAX && text[length] != '\0') {
        const uint8_t lead = uint8_t(text[length]);
        const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (!doubleByte) {
            ++length;
            continue;
        }
        // A lead byte without its trail byte (cut text, or the last byte that fits) ends the name.
        if (length + 2 > kNAME_LENGTH_MAX || text[length + 1] == '\0')
            break;
        length += 2;
    }
    return length;
}
