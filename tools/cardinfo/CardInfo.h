#pragma once
// What a card file of the card unit's folder holds (platform/cardunit/CardFileRecord.h, the
// image as player/cPlayerDataManager.h maps it), and a new player's card to put there: the
// scripted runs print a card before and after a visit, and start from a card of their own.
//
// The print is one "key: value" line per field, in a fixed order, so that scripts can pick
// lines out of it:
//     file, card id, writes left, generation, kind, name, user id, class, points, play count,
//     race counter, cars, story rounds, conquered courses, rival results, rival level, battle
//     counters, avatar points, avatar parts, best times, then one "best time ..." line per record.
#include <cstddef>
#include <cstdint>
#include <string>

namespace card_info {

// The new player's card: a licence card issued offline, version 0x4109, one car in the
// garage, no records but the story's progress given here (none by default), so that a run can
// start where a player stands late in the story.
constexpr int kRIVAL_WORDS = 12; // the card's course slots of rival results
struct NewCard
{
    std::string name = "PLAYER"; // ASCII, at most 13 bytes as the card keeps it
    uint16_t carId = 0x0000;     // maker in the high byte; 0x0000 is the first car of every set
    uint32_t cardId = 0;         // 0: one is drawn (31 bits, never 0)
    uint16_t avatarPoints = 0;   // 0 to 9: the online result's gauge towards the next part
    uint8_t driverClass = 0;     // 0 to the top class (16), with no class points
    // Per course slot the rivals' 4-bit results (position p in bits 4p to 4p+3), the conquered
    // courses' mask and the completed story rounds (at most 99).
    uint32_t rivalWords[kRIVAL_WORDS] = {};
    uint16_t conquered = 0;
    uint16_t storyRounds = 0;
};

// Writes `card` as a card file at `path`, replacing any file of that name whole; anything but
// WRITTEN comes with the reason.
enum WriteResult { WRITTEN, BAD_CARD, NOT_WRITTEN };
WriteResult writeNewCard(const char* path, const NewCard& card, std::string* error);

// The record of a card file's `size` bytes as the lines above; false with the reason when the
// bytes are not a card file (size, version, a block whose check sum fails).
bool describe(const uint8_t* bytes, size_t size, const std::string& name, std::string* text,
              std::string* error);
// The same for the file at `path`, which is read only when it has a card file's size.
bool describeFile(const char* path, std::string* text, std::string* error);

// A race time as m'ss"mmm with the milliseconds beside it.
std::string timeText(uint32_t ms);

} // namespace card_info
