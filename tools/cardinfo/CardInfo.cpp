/*
 * Builds the file of a new one-car player card, and prints the bytes of an existing card file as
 * `key: value` lines. Writing goes through the game's own record: writeNewCard checks the request,
 * fills a cPlayerData, has cPlayerDataManager pack it, puts the rival words into the packed image,
 * then sums and stores it. Reading skips the record: describeFile checks and loads the file,
 * describe tests header, version and check sums, and small helpers format parts of the image
 * straight from their offsets. Failures come back as a return value with a sentence in `error`.
 */
#include "tools/cardinfo/CardInfo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "platform/cardunit/CardFileRecord.h"
#include "player/cCardIF.h"
#include "player/cDriverClass.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "text/CodeUtils.h"
#include "ui/screens/TimeText.h"

using nuvo::loadLE;

namespace card_info {

namespace {

// Offsets of the image the print reads (the byte map of player/cPlayerDataManager.h). The print
// shows the stored values as they are, not as the game would limit them once read.
enum : uint32_t {
    // Offsets count from the start of the image, which lies behind the file header, not from the
    // start of the file. Apart from the three-byte detail values, numbers of several bytes are
    // read low byte first.
    OFF_VERSION = 0,
    OFF_PLACE = 2,
    OFF_USER = 4,
    OFF_OPTIONS = 80, // the game options' three bytes (player/cGameConfig.h)
    OFF_CLASS = 83,
    OFF_CURRENT_CAR = 84,
    OFF_CAR_COUNT = 86,
    OFF_AVATAR_POINTS = 89,
    OFF_PLAY_COUNT = 90,
    OFF_CLASS_POINTS = 93,
    OFF_POINTS = 112,
    OFF_NAME = 160,
    // A full name takes all 13 bytes and leaves no room for a terminator, so a reader has to add
    // its own.
    NAME_BYTES = 13,
    OFF_CARS = 176,
    // Distance from one car record to the next; the id is the first two bytes, so car 2 has its id
    // at 176 + 2 * 96 = 368.
    CAR_RECORD = 96,
    OFF_STORY = 764,
    OFF_RIVAL_WORDS = 766,
    OFF_CONQUERED = 814,
    // The 192 bytes up to OFF_BEST_CARS hold 48 four-byte words; the 96 bytes from there to the
    // first counter at 1104 hold the matching 48 two-byte car ids.
    OFF_BEST_TIMES = 816,
    OFF_BEST_CARS = 1008,
    OFF_RACE_COUNTER = 1132,
    OFF_AVATAR_ITEMS = 1242,
    AVATAR_ITEM_BYTES = 48,
    OFF_AVATAR_ITEM_VALUE_1 = 1290,
    OFF_DETAILS = 1294,
    DETAIL_RECORD = 9,
};

constexpr int kCOURSE_SLOTS = cPlayerDataManager::kMAX_STORED_COURSES;
// writeNewCard stores kRIVAL_WORDS words and rivalResults prints kCOURSE_SLOTS of them; if the two
// differed, one would handle slots the other ignores.
static_assert(kCOURSE_SLOTS == kRIVAL_WORDS);
constexpr int kCAR_SLOTS = cPlayerDataManager::kMAX_STORED_CARS;
constexpr int kBEST_TIMES = cPlayerData::kNUM_BEST_TIMES;
constexpr int kDETAILS = 3;
// Marks a free garage slot and a best time without a car, which is why writeNewCard refuses it as
// a car id.
constexpr uint16_t kNO_CAR = 0xFFFF;

// Battle counters 1 to 10 in image order: offset and width.
struct Counter
{
    uint32_t offset;
    uint32_t width;
};
// The entries follow each other without gaps, the last ending at 1130 + 2 = 1132, the race
// counter. A wrong width would therefore mix a neighbour's bytes into the value.
constexpr Counter kCOUNTERS[] = {{1104, 4}, {1108, 4}, {1112, 2}, {1114, 2}, {1116, 2},
                                 {1118, 4}, {1122, 4}, {1126, 2}, {1128, 2}, {1130, 2}};

// Low byte first: 01 02 00 gives 513.
uint32_t loadU24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// High byte first, as the detail records need: 00 01 02 gives 258.
uint32_t loadU24BE(const uint8_t* p)
{
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
}

// The attribute makes the compiler check arguments against the pattern, hence the casts to plain
// unsigned or int at the calls.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    // Longer results are cut to 255 characters, so lists that can grow are appended piece by piece
    // instead of being formatted in one call.
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// The card's Shift-JIS name as UTF-8; a byte the tables do not map ends it there.
std::string nameText(const uint8_t* field)
{
    // The extra zero byte ends a name that fills all 13 bytes.
    char sjis[NAME_BYTES + 1] = {};
    std::memcpy(sjis, field, NAME_BYTES);
    uint16_t ucs[NAME_BYTES + 1] = {};
    const int units = sarith::CodeUtils::convertStrSJIStoUCS2(ucs, sjis, NAME_BYTES + 1);
    if (units <= 0)
        return "";
    // One UCS-2 unit becomes at most three bytes of UTF-8.
    char utf8[NAME_BYTES * 3 + 1] = {};
    const uint32_t bytes =
        sarith::CodeUtils::encodeStrUCS2toUTF8(utf8, ucs, uint32_t(units), sizeof utf8 - 1);
    return std::string(utf8, bytes);
}

bool allZero(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void field(std::string* text, const char* key, const std::string& value)
{
    *text += key;
    *text += ": ";
    *text += value;
    *text += '\n';
}

// The parts in the closet, by id: bit n of the item bytes is part n, bit b of the word after them
// part 384 + b; the game keeps ids 1 to 399 only, the print shows every bit that is set.
std::string closetList(const uint8_t* image)
{
    std::string out;
    auto add = [&out](unsigned id) { out += (out.empty() ? "" : " ") + format("%u", id); };
    // Bits count from the lowest of each byte: part 10 is bit 2 of byte 1.
    for (unsigned bit = 0; bit < AVATAR_ITEM_BYTES * 8u; ++bit)
        if (image[OFF_AVATAR_ITEMS + bit / 8] & (1u << (bit % 8)))
            add(bit);
    // Continues the numbering where the 48 bytes end, at 48 * 8 = 384, so bit 15 is part 399.
    const uint16_t more = loadLE<uint16_t>(image + OFF_AVATAR_ITEM_VALUE_1);
    for (unsigned bit = 0; bit < 16; ++bit)
        if (more & (1u << bit))
            add(AVATAR_ITEM_BYTES * 8u + bit);
    return out.empty() ? "none" : out;
}

std::string carList(const uint8_t* image)
{
    const int stored = image[OFF_CAR_COUNT];
    // The stored count is printed as it is, but the walk is capped: a damaged count of 255 must
    // not run past the car records.
    const int count = stored < kCAR_SLOTS ? stored : kCAR_SLOTS;
    std::string list = format("%d", stored);
    if (count > 0)
        list += format(" (current %u):", unsigned(loadLE<uint16_t>(image + OFF_CURRENT_CAR)));
    for (int i = 0; i < count; ++i) {
        const uint16_t id = loadLE<uint16_t>(image + OFF_CARS + CAR_RECORD * uint32_t(i));
        list += id == kNO_CAR ? std::string(" free") : format(" 0x%04x", unsigned(id));
    }
    return list;
}

// Tests all 16 bits, whatever the number of course slots: 0x0005 gives "0 2 (mask 0x0005)".
std::string conqueredList(uint16_t mask)
{
    if (mask == 0)
        return "none";
    std::string list;
    for (int s = 0; s < 16; ++s)
        if (mask & (1u << s))
            list += format("%s%d", list.empty() ? "" : " ", s);
    return list + format(" (mask 0x%04x)", unsigned(mask));
}

// Per course slot the rival positions' 4-bit results, 0 never raced to 3 beaten again; slots
// without a result are left out.
std::string rivalResults(const uint8_t* image)
{
    std::string list;
    for (int s = 0; s < kCOURSE_SLOTS; ++s) {
        const uint32_t word = loadLE<uint32_t>(image + OFF_RIVAL_WORDS + 4 * uint32_t(s));
        if (word == 0)
            continue;
        // Position 0 sits in the lowest four bits: a word of 0x31 prints as 1 3 0 0 0 0 0 0.
        list += format("%scourse %d:", list.empty() ? "" : ", ", s);
        for (int p = 0; p < 8; ++p)
            list += format(" %u", unsigned((word >> (4 * p)) & 0xF));
    }
    return list.empty() ? "none" : list;
}

std::string counters(const uint8_t* image)
{
    std::string list;
    for (const Counter& c : kCOUNTERS) {
        const uint32_t v =
            c.width == 4 ? loadLE<uint32_t>(image + c.offset) : loadLE<uint16_t>(image + c.offset);
        list += format("%s%u", list.empty() ? "" : " ", unsigned(v));
    }
    return list;
}

// A best-time record is there when its car is; an index is course x 4 + direction x 2 + weather.
void bestTimes(const uint8_t* image, std::string* text)
{
    // Collected apart from the output because the count, known only after the loop, is printed
    // ahead of the lines.
    std::string lines;
    int count = 0;
    for (int i = 0; i < kBEST_TIMES; ++i) {
        const uint16_t car = loadLE<uint16_t>(image + OFF_BEST_CARS + 2 * uint32_t(i));
        const uint32_t word = loadLE<uint32_t>(image + OFF_BEST_TIMES + 4 * uint32_t(i));
        // A slot is skipped only when it has neither car nor time word; a time without a car still
        // shows, with car 0xffff.
        if (car == kNO_CAR && word == 0)
            continue;
        ++count;
        const uint8_t* detail = image + OFF_DETAILS + DETAIL_RECORD * uint32_t(i);
        // Index 13 is course 3, forward, rain: 13 / 4 = 3, (13 / 2) % 2 = 0, 13 % 2 = 1. The word
        // carries milliseconds in its low 24 bits and flags in the top byte: 0x0100EA60 is 60000
        // ms with flags 0x01.
        lines += format("best time course %d %s %s: %s, car 0x%04x, flags 0x%02x, splits", i / 4,
                        (i / 2) % 2 ? "reverse" : "forward", i % 2 ? "rain" : "dry",
                        timeText(word & 0xFFFFFF).c_str(), unsigned(car), unsigned(word >> 24));
        for (int d = 0; d < kDETAILS; ++d)
            lines += format(" %u", unsigned(loadU24BE(detail + 3 * d)));
        lines += '\n';
    }
    field(text, "best times", count == 0 ? "none" : format("%d", count));
    *text += lines;
}

} // namespace

// Adds the raw count to the formatted time: 60000 ends in " (60000 ms)".
std::string timeText(uint32_t ms)
{
    return makeTimeString(long(ms)) + format(" (%u ms)", unsigned(ms));
}

// All checks on the request come before the file is touched, so BAD_CARD leaves whatever is at the
// path as it was. `error` is set only on failure and must not be null.
WriteResult writeNewCard(const char* path, const NewCard& card, std::string* error)
{
    if (card.name.empty() || card.name.size() > size_t(NAME_BYTES)) {
        *error = "the name must be 1 to 13 characters";
        return BAD_CARD;
    }
    // With ASCII only, the byte limit above is also a character limit. Bytes from 0x80 up fail
    // whether char is signed (below 0x20) or unsigned (above 0x7E).
    for (const char c : card.name) {
        if (c < 0x20 || c > 0x7E) {
            *error = "the name must be printable ASCII";
            return BAD_CARD;
        }
    }
    if (card.avatarPoints > 9) {
        *error = "avatar points run from 0 to 9";
        return BAD_CARD;
    }
    if (card.driverClass > cDriverClass::kTOP_CLASS) {
        *error = format("the driver class must be 0 to %d", int(cDriverClass::kTOP_CLASS));
        return BAD_CARD;
    }
    if (card.carId == kNO_CAR) {
        *error = "car id 0xffff names no car";
        return BAD_CARD;
    }
    if (card.storyRounds > 99) {
        *error = "the story rounds must be 0 to 99";
        return BAD_CARD;
    }
    // The record of a new player with one car, packed as the game packs it before a write.
    cPlayerData record;
    cPlayerData::copyText(record.name, card.name.c_str(), cPlayerData::kNAME_SIZE);
    cCarSpec& car = record.garage.cars[0];
    car.carId = card.carId;
    record.garage.counter = 1;
    car.value = 1;
    // Count and current index must agree with the one slot filled above, cars[0].
    record.garage.carCount = 1;
    record.garage.currentCar = 0;
    record.progressA = card.avatarPoints;
    record.driverClass.classNo = card.driverClass;
    record.storyRounds = card.storyRounds;
    record.rivalBattle.conquered = card.conquered;
    // The manager works on the record through a pointer, so every field has to be set before
    // syncCardData packs it into the image.
    cPlayerDataManager manager(&record);
    manager.syncCardData(2);
    // The record keeps as many result words as the course table has courses, and no table is
    // loaded here: the words go into the image's slots themselves.
    for (int s = 0; s < kRIVAL_WORDS; ++s)
        nuvo::storeLE<uint32_t>(manager.image + OFF_RIVAL_WORDS + 4 * uint32_t(s),
                                card.rivalWords[s]);
    // Must follow the last change to the image: sums taken before the rival words were stored
    // would not match, and describe would reject the card.
    cCardIF::CalcAllCRC(manager.image);

    sCardFileHeader header;
    // Ids keep 31 bits, and 0 asks for a random one; 0x80000000 also becomes 0 here and is
    // replaced.
    uint32_t id = card.cardId & 0x7FFFFFFF;
    if (id == 0) {
        // Drawn again while the masked number is 0, so the header never gets id 0.
        std::random_device random;
        while (id == 0)
            id = uint32_t(random()) & 0x7FFFFFFF;
    }
    header.cardId = id;
    // A stamp of 0 with an empty image reads as a blank card; this one has been issued.
    header.updateStamp = 1;
    header.writesLeft = sCardFileHeader::kNEVER_WRITTEN;
    // The file is the header followed by the image at kSIZE; the vector starts zeroed.
    std::vector<uint8_t> bytes(sCardFileHeader::kFILE_SIZE);
    header.store(bytes.data());
    std::memcpy(bytes.data() + sCardFileHeader::kSIZE, manager.image, sCardFileHeader::kIMAGE_SIZE);
    const nuvo::HostFile::Result r =
        nuvo::HostFile::replace(path, bytes.data(), bytes.size(), true);
    if (r != nuvo::HostFile::RESULT_OK) {
        *error = format("the card file cannot be written (host result %d)", int(r));
        return NOT_WRITTEN;
    }
    return WRITTEN;
}

// Returns false with a sentence in `error`. `text` may by then hold the first header lines, so
// callers should use it only when the result is true.
bool describe(const uint8_t* bytes, size_t size, const std::string& name, std::string* text,
              std::string* error)
{
    if (size != sCardFileHeader::kFILE_SIZE && size != sCardFileHeader::kOLD_FILE_SIZE) {
        *error = format("not a card file: %zu bytes, a card file has %u (or %u in the older form)",
                        size, unsigned(sCardFileHeader::kFILE_SIZE),
                        unsigned(sCardFileHeader::kOLD_FILE_SIZE));
        return false;
    }
    sCardFileHeader header;
    uint32_t offset = 0;
    // Both file forms are accepted; load reports through `offset` where the image begins.
    if (!header.load(bytes, size, size, &offset)) {
        *error = "the card file's header is short";
        return false;
    }
    const uint8_t* image = bytes + offset;
    text->clear();
    field(text, "file", name);
    field(text, "card id", format("0x%08x", unsigned(header.cardId)));
    field(text, "writes left",
          header.writesLeft == sCardFileHeader::kNEVER_WRITTEN
              ? std::string("never written")
              : format("%u", unsigned(header.writesLeft)));
    field(text, "generation", format("%u", unsigned(header.generation)));
    // A void card ends here, before its image is looked at, so neither its version nor its check
    // sums matter.
    if (header.voidMarker != 0) {
        field(text, "kind", "void");
        return true;
    }
    // Has to come before the version and check-sum tests, since a blank card has no filled image
    // for them to judge.
    if (allZero(image, sCardFileHeader::kIMAGE_SIZE)) {
        field(text, "kind", header.interimMarker != 0 ? "interim, blank" : "blank, never issued");
        return true;
    }
    const uint16_t version = loadLE<uint16_t>(image + OFF_VERSION);
    if (version != cPlayerDataManager::kVERSION
        && version != cPlayerDataManager::kVERSION_PREVIOUS) {
        *error = format("unknown card image version 0x%04x", unsigned(version));
        return false;
    }
    // Nothing from the image's fields beyond the version is printed until the sums hold; a
    // non-zero result names the failing blocks.
    if (const uint32_t bad = cCardIF::CheckAllCRC(image)) {
        *error = format("the card image's check sums fail (bad blocks 0x%x)", unsigned(bad));
        return false;
    }
    const uint32_t user = loadLE<uint32_t>(image + OFF_USER);
    const bool offline = user == 0 || user == cPlayerData::kNO_USER;
    std::string kind = header.interimMarker != 0 ? "interim" : "licence";
    kind += offline ? ", offline" : ", online";
    // Independent of the user id: a card with a user can read "licence, online, issued offline".
    if (loadLE<uint16_t>(image + OFF_PLACE) == cPlayerDataManager::kOFFLINE_PLACE)
        kind += ", issued offline";
    if (version == cPlayerDataManager::kVERSION_PREVIOUS)
        kind += ", previous version";
    field(text, "kind", kind);
    field(text, "name", nameText(image + OFF_NAME));
    field(text, "user id", offline ? std::string("none") : format("%u", unsigned(user)));
    field(text, "class",
          format("%u, class points %u", unsigned(image[OFF_CLASS]),
                 unsigned(loadU24(image + OFF_CLASS_POINTS))));
    field(text, "points", format("%d", loadLE<int32_t>(image + OFF_POINTS)));
    field(text, "play count", format("%u", unsigned(loadU24(image + OFF_PLAY_COUNT))));
    field(text, "race counter", format("%u", unsigned(image[OFF_RACE_COUNTER])));
    field(text, "cars", carList(image));
    field(text, "story rounds", format("%u", unsigned(loadLE<uint16_t>(image + OFF_STORY))));
    field(text, "conquered courses", conqueredList(loadLE<uint16_t>(image + OFF_CONQUERED)));
    field(text, "rival results", rivalResults(image));
    // The level is the upper half of the second option byte: 0x35 gives 3.
    field(text, "rival level", format("%u", unsigned(image[OFF_OPTIONS + 1] >> 4)));
    field(text, "battle counters", counters(image));
    field(text, "avatar points", format("%u", unsigned(image[OFF_AVATAR_POINTS])));
    field(text, "avatar parts", closetList(image));
    // The previous version's best times do not carry over: the game clears them when it reads it.
    if (version == cPlayerDataManager::kVERSION_PREVIOUS)
        field(text, "best times", "not kept in the previous version");
    else
        bestTimes(image, text);
    return true;
}

bool describeFile(const char* path, std::string* text, std::string* error)
{
    nuvo::HostFile file;
    if (file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK) {
        *error = "the card file cannot be opened";
        return false;
    }
    // Asked before the size, because a pipe or device has no meaningful length.
    if (!file.isRegular()) {
        *error = "not a regular file";
        return false;
    }
    uint64_t size = 0;
    if (file.size(&size) != nuvo::HostFile::RESULT_OK) {
        *error = "the card file's size cannot be read";
        return false;
    }
    // Only a card file's size is read: a huge or endless file is refused by its length.
    if (size != sCardFileHeader::kFILE_SIZE && size != sCardFileHeader::kOLD_FILE_SIZE) {
        *error =
            format("not a card file: %llu bytes, a card file has %u (or %u in the older form)",
                   static_cast<unsigned long long>(size), unsigned(sCardFileHeader::kFILE_SIZE),
                   unsigned(sCardFileHeader::kOLD_FILE_SIZE));
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t done = 0;
    // A read can succeed and still deliver less, for instance when the file shrinks after its size
    // was taken, so the byte count is compared too.
    if (file.readAt(bytes.data(), bytes.size(), 0, &done) != nuvo::HostFile::RESULT_OK
        || done != bytes.size()) {
        *error = "the card file cannot be read whole";
        return false;
    }
    return describe(bytes.data(), bytes.size(), path, text, error);
}

} // namespace card_info
