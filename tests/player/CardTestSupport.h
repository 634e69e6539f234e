#pragma once
// What the card tests share: a scripted card interface, the small databases the card image
// reads (cars "D15", "KC11R" and one more, twelve courses, the game settings), a record whose
// every stored field holds a distinct value, and the reads and writes of card files.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "player/cCardIF.h"
#include "player/cPlayerData.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"

namespace cardtest {

// A card interface that records the requests and answers the queries from its fields.
class ScriptedCard : public cCardIF
{
public:
    int cardId = 0x01234567;
    int leftCount = 5;
    DATA_ACCESS_REGION lastRegion = REGION_ALL;
    void* lastBuffer = nullptr;
    unsigned long lastWriteFlags = 0;
    int reads = 0;
    int writes = 0;

    int getCardID() override { return cardId; }
    int getLeftCount() override { return leftCount; }
    void reqRead(cJobDesc* job, DATA_ACCESS_REGION region) override
    {
        ++reads;
        lastRegion = region;
        lastBuffer = job->buffer;
    }
    void reqWrite(cJobDesc* job, unsigned long flags) override
    {
        ++writes;
        lastWriteFlags = flags;
        lastBuffer = job->buffer;
    }
};

// Car ids of the test car database: maker 0, cars 0 to 2.
constexpr uint16_t kCAR_D15 = 0x0000;
constexpr uint16_t kCAR_KC11R = 0x0001;
constexpr uint16_t kCAR_OTHER = 0x0002;

class TestCarDB : public cCarDB
{
public:
    TestCarDB();
    int prepare() override { return 0; }
};

class TestGameDB : public cGameDB
{
public:
    TestGameDB();
    void prepare() override {}
};

// Installs the databases and a scripted card for one test and removes them afterwards.
class CardWorld
{
public:
    ScriptedCard card;
    TestCarDB cars;
    cCourseDB courses;
    TestGameDB game;

    CardWorld();
    ~CardWorld();
    CardWorld(const CardWorld&) = delete;
    CardWorld& operator=(const CardWorld&) = delete;
};

// Shift-JIS of the full-width "PLAYER" (12 bytes).
extern const char kFULL_WIDTH_PLAYER[13];

// A record where every field the card keeps holds its own value (see the .cpp for the values).
void scriptRecord(cPlayerData& rec);
// The game option bytes scriptRecord's session uses.
extern const uint8_t kGAME_OPTIONS[4];

// CRC-16 of the card image written out bit by bit: reflected polynomial 0x8408, initial 0xFFFF,
// the low byte of each little-endian word from `firstWord` to `lastWord` (exclusive).
uint16_t bitwiseCrc(const uint8_t* image, int firstWord, int lastWord);

// Path of a file under tests/player/data.
std::string dataPath(const char* name);

// The bytes of a card file the test wrote or read (empty when there is none), and a card file
// written whole.
inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Little-endian fields of a card file.
inline uint16_t get16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

inline uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16
           | uint32_t(b[at + 3]) << 24;
}

} // namespace cardtest
