/*
 * Carries out the player-record jobs against the network and in-shop database servers. Calls that
 * take a job pass a worker to the job thread through start; the worker fills a fixed-layout
 * request block, runs one or more exchanges and unpacks the reply into the player record or the
 * backup's ranking tables. A worker goes through enter, then holds the client's mutex for the rest
 * of its work, because request and reply share that client's buffers. Workers return 0 on failure
 * too, so the outcome has to be read from the job's result.
 */
#include "player/server/cPlayerDB_C.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cGarage.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_Database_Client.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"

namespace {

// Atomic because the workers read both on the job thread while setExchange and setTablePause may
// be called from another one.
std::atomic<cPlayerDB_C::Exchange> g_exchange{nullptr};
std::atomic<int32_t> g_tablePause{cPlayerDB_C::kTABLE_PAUSE_MS};

// ---- Block fields, little-endian ----
void put8(unsigned char* b, int32_t at, uint32_t v)
{
    b[at] = uint8_t(v);
}
void put16(unsigned char* b, int32_t at, uint32_t v)
{
    nuvo::storeLE<uint16_t>(b + at, uint16_t(v));
}
void put32(unsigned char* b, int32_t at, uint32_t v)
{
    nuvo::storeLE<uint32_t>(b + at, v);
}
uint32_t get16(const unsigned char* b, int32_t at)
{
    return nuvo::loadLE<uint16_t>(b + at);
}
uint32_t get32(const unsigned char* b, int32_t at)
{
    return nuvo::loadLE<uint32_t>(b + at);
}
void put24be(unsigned char* b, int32_t at, uint32_t v)
{
    // Big-endian, unlike the other fields of the blocks: 0x012345 is stored as 01 23 45. Bits 24
    // and up are dropped.
    b[at] = uint8_t(v >> 16);
    b[at + 1] = uint8_t(v >> 8);
    b[at + 2] = uint8_t(v);
}
uint32_t get24be(const unsigned char* b, int32_t at)
{
    return (uint32_t(b[at]) << 16) | (uint32_t(b[at + 1]) << 8) | uint32_t(b[at + 2]);
}
// A text field of `width` bytes from a terminated text: at most width - 1 bytes and a NUL.
void putText(unsigned char* b, int32_t at, const char* text, int32_t width)
{
    // A 20-byte field holds at most 19 bytes of text. The whole field is cleared first, so no
    // remains of an earlier text follow the NUL.
    const size_t n = strnlen(text, size_t(width - 1));
    std::memset(b + at, 0, size_t(width));
    std::memcpy(b + at, text, n);
}
// A text of at most `width` bytes of the block into a field of `size` bytes, cut and terminated.
void takeText(char* dest, int32_t size, const unsigned char* b, int32_t at, int32_t width)
{
    // The field may fill its whole width without a NUL, hence the bounded length; the terminator
    // is added in the destination, whose size has to be at least 1.
    size_t n = strnlen(reinterpret_cast<const char*>(b + at), size_t(width));
    if (n > size_t(size - 1))
        n = size_t(size - 1);
    std::memcpy(dest, b + at, n);
    dest[n] = '\0';
}

void setResult(cJobDesc* job, int32_t result)
{
    cCardIF::setJobResult(job, result);
}

cPlayerDB_C* self()
{
    // Null when no database is installed or when it is of another class; enter turns that into a
    // failed job.
    return dynamic_cast<cPlayerDB_C*>(cPlayerDB::_pInstance);
}

void pause(int32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Clears the request block to its table size and sets its type.
unsigned char* request(Torv_Database_Client* client, uint16_t type)
{
    // Clearing the block means that a worker has to write just the fields it has values for, the
    // rest going out as 0. A type without a positive table size gets two cleared bytes, room for
    // the type alone. The previous request in this client is lost.
    const int32_t size = Torv_Database::get_com_size(type);
    std::memset(client->requestBuffer, 0, size_t(size > 0 ? size : 2));
    put16(client->requestBuffer, 0, type);
    return client->requestBuffer;
}

int32_t exchange(Torv_Database_Client* client, bool local, cJobDesc* job)
{
    // A hook set by setExchange replaces the whole exchange, including the polling of the job's
    // state, for the network and the in-shop server alike.
    const cPlayerDB_C::Exchange hooked = g_exchange.load();
    return hooked ? hooked(client, local, job) : cPlayerDB_C::clientExchange(client, local, job);
}

uint16_t replyType(const Torv_Database_Client* client)
{
    return Torv_Database::get_com_type(client->replyBuffer);
}

// Record flags on the wire.
uint8_t sentFlags(uint8_t flags)
{
    // The bits change places: flags 0x43 go out as 2 + 4 + 8 = 14.
    return uint8_t(((flags & 0x02) ? 2 : 0) | ((flags & 0x01) ? 4 : 0) | ((flags & 0x40) ? 8 : 0));
}
uint8_t receivedFlags(uint8_t wire)
{
    // Not the exact reverse of sentFlags: wire bit 8 is ignored, and wire bit 0x10, which is not
    // sent, becomes 0x80. Wire 0x16 gives 0x83.
    return uint8_t(((wire & 2) ? 0x02 : 0) | ((wire & 4) ? 0x01 : 0) | ((wire & 0x10) ? 0x80 : 0));
}

// The game's order of the battle counters on the wire: counters 1, 2, 4, 3, 5, 6, 7, 9, 10.
constexpr int kBATTLE_ORDER[9] = {0, 1, 3, 2, 4, 5, 6, 8, 9};

uint32_t courseOfRace(int32_t race)
{
    // Four races share a course: bit 0 of the race number is the weather and bit 1 the direction.
    // Race 7 gives course 1 with both set, 0x11000001. The time and type bits stay 0.
    return uint32_t(race / 4) | (uint32_t(race & 1) << 24) | (uint32_t((race / 2) & 1) << 28);
}

const cCarSpec* currentCar(const cPlayerData& record, int32_t* index = nullptr)
{
    // The stored slot is not trusted as an index. With three cars slot 7 becomes 2, and an empty
    // garage gives slot 0, so the pointer is valid in each case though the car there may be an
    // empty one.
    int32_t slot = record.garage.currentCar;
    const int32_t count = record.garage.carCount;
    if (slot > count - 1)
        slot = count - 1;
    if (slot < 0)
        slot = 0;
    if (slot >= cGarage::kNUM_SLOTS)
        slot = cGarage::kNUM_SLOTS - 1;
    if (index)
        *index = slot;
    return &record.garage.cars[slot];
}

// The 1436-byte user block (at +4 of the record, recover and reissue replies) into the record.
// `items`: the avatar item values too. False (nothing taken) when the account status refuses it;
// `refusal` then holds the result.
bool takeUserBlock(const unsigned char* u, cPlayerData& record, bool items, int32_t& refusal)
{
    // Checked before anything is written, so a refused account leaves the record exactly as it
    // was.
    const uint8_t status = u[1];
    if (status == 2 || status == 4) {
        refusal = cPlayerDB::kRESULT_ACCOUNT_LOCKED;
        return false;
    }
    if (status == 5) {
        refusal = cPlayerDB::kRESULT_ACCOUNT_CLOSED;
        return false;
    }
    // The low six bits are the mobile flags; bit 0x40 of the same byte says further down whether
    // the block carries a name.
    const uint8_t mobile = u[0] & 0x3F;
    record.modifyFlagByMobileFlag(mobile, status == 1 ? 1 : 0);
    // A class outside the table is dropped and the record keeps its present one, since the number
    // may later serve as an index. The home area is treated the same way.
    if (u[2] < cDriverClass::kNUM_CLASSES)
        record.driverClass.classNo = u[2];
    record.userId = get32(u, 4);
    record.teamId = int32_t(get32(u, 8));
    if (u[12] < cPlayerData::kNUM_HOME_AREAS)
        record.homeArea = u[12];
    record.driverClass.points = int32_t(get16(u, 14));
    record.avatar.type = u[120];
    // Bit 0 of the record's flags repeats whether the avatar type is 1; the other flag bits are
    // kept.
    record.flags = (record.flags & ~1u) | (u[120] == 1 ? 1u : 0u);
    for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
        record.avatar.partsId[i] = int32_t(get16(u, 122 + 2 * i));
    if (items) {
        record.avatarItemValue2 = get32(u, 136);
        std::memcpy(record.avatarItems, u + 140, cPlayerData::kNUM_AVATAR_ITEM_BYTES);
        record.avatarItemValue1 = get16(u, 188);
    }
    // A count of 0 from the server is replaced by 10.
    record.recoverCount = u[195] != 0 ? u[195] : 10;
    // Read as signed, so a word of 0x80000000 or more turns negative and becomes 0; anything above
    // kPOINTS_MAX becomes kPOINTS_MAX.
    int32_t points = int32_t(get32(u, 216));
    record.points = points < 0 ? 0 : points > cPlayerData::kPOINTS_MAX ? cPlayerData::kPOINTS_MAX : points;
    for (int i = 0; i < 9; ++i)
        record.battleCounters[kBATTLE_ORDER[i]] = get16(u, 220 + 2 * i);
    // Nine counters travel and index 7 is not among them, so it is reset here and does not keep a
    // value from before.
    record.battleCounters[7] = 0;
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i) {
        cRecordData& best = record.bestTimes[i];
        const uint32_t time = get32(u, 240 + 4 * i);
        // A time of 0 stands for a race without a record. Its entry is cleared and the car, flags
        // and details at that index are not read.
        if (time == 0) {
            best.clear();
            best.flags = 0;
            continue;
        }
        best.setTime(time);
        best.carId = uint16_t(get16(u, 336 + 2 * i));
        best.flags = receivedFlags(u[384 + i]);
        for (int d = 0; d < cRecordData::kNUM_DETAILS; ++d)
            best.details[d] = get24be(u, 408 + 9 * i + 3 * d);
    }
    // Without the bit the record keeps the name it already has.
    if (u[0] & 0x40)
        takeText(record.name, cPlayerData::kNAME_SIZE, u, 1104, 20);
    // hasTeam is asked after teamId has been taken from this block, so it speaks of the server's
    // team and not of the earlier one.
    if (record.hasTeam()) {
        takeText(record.teamName, cPlayerData::kNAME_SIZE, u, 1124, 32);
        if (mobile == 3 || mobile >= 7)
            takeText(record.teamText, cPlayerData::kNAME_SIZE, u, 1156, 32);
        else
            record.teamText[0] = '\0';
        std::memcpy(&record.teamSticker, u + 1284, cUserTeamStickerData::kDESIGN_SIZE);
    } else {
        record.teamName[0] = '\0';
        record.teamText[0] = '\0';
        // The texture pointer belongs to the running game and not to the design, so it is put
        // aside while the design is cleared and then restored.
        _sSerial::_sTexture* texture = record.teamSticker.texture;
        std::memset(&record.teamSticker, 0, cUserTeamStickerData::kDESIGN_SIZE);
        record.teamSticker.texture = texture;
    }
    return true;
}

// The per-car times of the first 24 records of each slot (user block +624).
void takeCarTimes(const unsigned char* u, cGarage& garage)
{
    for (int s = 0; s < cGarage::kNUM_SLOTS; ++s)
        for (int i = 0; i < cPlayerDB_C::kRACES; ++i)
            garage.records[s][i].setTime(get32(u, 624 + 4 * (24 * s + i)));
}

// Cars and parts stock: `count` at +countAt (limited to the five records), cars from +carsAt,
// per-car values 1 and 2 from +valuesAt and +valuesAt + 10, the stock word and table from
// +stockAt.
void takeCars(const unsigned char* r, int32_t countAt, int32_t carsAt, int32_t valuesAt,
              int32_t stockAt, cGarage& garage)
{
    // The count comes from the reply and is limited before it is used, which keeps both the reads
    // from the block and the added cars within the garage's slots.
    uint32_t count = get16(r, countAt);
    if (count > uint32_t(cGarage::kNUM_SLOTS))
        count = cGarage::kNUM_SLOTS;
    for (uint32_t i = 0; i < count; ++i) {
        // The car record itself has no battle counts. They come from two separate lists of five
        // 16-bit values, so the second list begins 10 bytes after the first.
        cCarSpec car;
        cPlayerDB_C::takeCar(r + carsAt + cPlayerDB_C::kCAR_RECORD_BYTES * int32_t(i), car);
        car.vsCount = uint16_t(get16(r, valuesAt + 2 * int32_t(i)));
        car.vsWin = uint16_t(get16(r, valuesAt + 10 + 2 * int32_t(i)));
        garage.add(&car, false);
    }
    // The stock word is copied as raw bytes, without a change of byte order; the table behind it
    // is read as little-endian 16-bit values. putStock writes the same layout.
    std::memcpy(garage.stockWord, r + stockAt, 4);
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        garage.stockTable[i] = uint16_t(get16(r, stockAt + 4 + 2 * i));
}

void putStock(unsigned char* b, int32_t at, const cGarage& garage)
{
    std::memcpy(b + at, garage.stockWord, 4);
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        put16(b, at + 4 + 2 * i, garage.stockTable[i]);
}

// ---- Ranking tables ----
uint8_t rankerFlags(uint8_t flag1, uint8_t flag2)
{
    // Bit 0x80 is set on every entry that comes from a server; putRanker sends back just the two
    // low flags.
    return uint8_t((flag1 == 1 ? 0x01 : 0) | (flag2 == 1 ? 0x02 : 0) | 0x80);
}

// A 40-byte ranking record (ten best) or a 52-byte car-best record into a backup entry; the
// record's date.
uint32_t takeRanker(const unsigned char* r, bool carBest, cRanker& entry, const uint32_t* tableValues)
{
    // Both records share a tail of date, car, flags, class and name. A car-best record has three
    // more words in front of it, which moves the tail from +8 to +20 and the size from 40 to 52
    // bytes.
    const int32_t tail = carBest ? 20 : 8; // the values 2 to 4 of a car-best record come first
    const uint32_t date = get32(r, tail);
    uint32_t values[3] = {0, 0, 0};
    if (carBest) {
        for (int i = 0; i < 3; ++i)
            values[i] = get32(r, 8 + 4 * i);
    } else if (tableValues) {
        // A ten-best record has no such values of its own. They stand once in the block's head,
        // and storeTenBest hands them over for the first entry alone; the others get zeros.
        for (int i = 0; i < 3; ++i)
            values[i] = tableValues[i];
    }
    char name[cRanker::kNAME_SIZE];
    takeText(name, cRanker::kNAME_SIZE, r, tail + 12, 20);
    entry.set(name, uint16_t(get16(r, tail + 4)), r[tail + 8], rankerFlags(r[tail + 6], r[tail + 7]),
              get32(r, 4), date, values[0], values[1], values[2], get32(r, 0));
    return date;
}

void putRanker(unsigned char* b, int32_t at, bool carBest, const cRanker& entry)
{
    const int32_t tail = carBest ? 20 : 8;
    put32(b, at, entry.totalTime);
    put32(b, at + 4, entry.playerId);
    if (carBest)
        for (int i = 0; i < 3; ++i)
            put32(b, at + 8 + 4 * i, entry.sectionTime[i]);
    put32(b, at + tail, entry.date);
    put16(b, at + tail + 4, entry.carId);
    put8(b, at + tail + 6, (entry.flags & 0x01) ? 1 : 0);
    put8(b, at + tail + 7, (entry.flags & 0x02) ? 1 : 0);
    put8(b, at + tail + 8, entry.driverClass);
    putText(b, at + tail + 12, entry.name, 20);
}

// A 416-byte ten-best block (race index at +0) into the backup's table of `mode`.
void storeTenBest(cBackup& backup, long mode, const unsigned char* block)
{
    const uint32_t race = get16(block, 0);
    // The race number comes from the reply, and an unknown one is dropped without touching the
    // backup.
    if (race >= uint32_t(cPlayerDB_C::kRACES))
        return;
    const uint32_t course = courseOfRace(int32_t(race));
    const uint32_t values[3] = {get32(block, 4), get32(block, 8), get32(block, 12)};
    uint32_t newest = 0;
    {
        // The entries point into the backup's own tables, so the lock is held until all of them
        // are written.
        std::lock_guard<std::mutex> lock(backup.mutex());
        for (int i = 0; i < sRankingStore::kTEN_BEST; ++i) {
            cRanker* entry = backup.getTenBestRecord(mode, course, i);
            // A missing entry ends the work before the update time is set, so a partly written
            // table is not marked with a new date.
            if (entry == nullptr)
                return;
            const uint32_t date = takeRanker(block + 16 + 40 * i, false, *entry, i == 0 ? values : nullptr);
            if (date > newest)
                newest = date;
        }
    }
    // The table's update time is the newest date among its entries. The next download request
    // sends it to the server as the state held here.
    backup.setTenBestUpdateTime(mode, course, newest);
}

// 26 car-best records at `records` into the backup's car-best table of `race`.
void storeCarBest(cBackup& backup, long mode, uint32_t race, const unsigned char* records)
{
    if (race >= uint32_t(cPlayerDB_C::kRACES))
        return;
    const uint32_t course = courseOfRace(int32_t(race));
    uint32_t newest = 0;
    {
        std::lock_guard<std::mutex> lock(backup.mutex());
        for (uint32_t i = 0; i < uint32_t(sRankingStore::kCAR_BEST); ++i) {
            cRanker* entry = backup.getCarBestRecordByIndex(mode, course, i);
            if (entry == nullptr)
                return;
            const uint32_t date = takeRanker(records + 52 * i, true, *entry, nullptr);
            if (date > newest)
                newest = date;
        }
    }
    backup.setCarBestUpdateTime(mode, course, newest);
}

// Command 100 for one race with the client already held: this cabinet's in-shop tables out, the
// merged tables back. The client's result, or 5 for another reply type.
int32_t mergeRace(Torv_Database_Client* client, cJobDesc* job, cBackup& backup, int32_t race)
{
    const long kSHOP = 1;
    const uint32_t course = courseOfRace(race);
    // Seat 3 gives 0x0008. An unknown seat counts as 0 and uses bit 0.
    const uint32_t seatMask = 1u << cPlayerDB_C::seatNumber();
    unsigned char* q = request(client, 100);
    // The request holds two blocks, each beginning with race and seat mask: the ten best at +4
    // with 40-byte records from +20, the car bests at +424 with 52-byte records from +428.
    put16(q, 4, uint32_t(race));
    put16(q, 6, seatMask);
    put16(q, 424, uint32_t(race));
    put16(q, 426, seatMask);
    {
        // Held just while the entries are copied into the request. The lock ends before the
        // exchange, so a slow server does not block other users of the tables. The client's mutex
        // is taken first and this one inside it, an order to keep.
        std::lock_guard<std::mutex> lock(backup.mutex());
        for (int i = 0; i < sRankingStore::kTEN_BEST; ++i) {
            const cRanker* entry = backup.getTenBestRecord(kSHOP, course, i);
            // The records that are not reached stay zero in the request.
            if (entry == nullptr)
                break;
            // The three values belong to the table as a whole and are taken from its best entry,
            // the counterpart of what takeRanker does with them.
            if (i == 0)
                for (int v = 0; v < 3; ++v)
                    put32(q, 8 + 4 * v, entry->sectionTime[v]);
            putRanker(q, 20 + 40 * i, false, *entry);
        }
        for (uint32_t i = 0; i < uint32_t(sRankingStore::kCAR_BEST); ++i) {
            const cRanker* entry = backup.getCarBestRecordByIndex(kSHOP, course, i);
            if (entry == nullptr)
                break;
            putRanker(q, 428 + 52 * int32_t(i), true, *entry);
        }
    }
    const int32_t result = exchange(client, true, job);
    if (result != 0)
        return result;
    if (replyType(client) != 100)
        return cPlayerDB::kRESULT_WRONG_REPLY;
    const unsigned char* r = client->replyBuffer;
    // The reply's blocks at the request's offsets, whatever race they name: they replace this
    // race's tables.
    unsigned char tenBest[416];
    // Copied because the race number has to be overwritten before storeTenBest reads it, and the
    // reply is left as received.
    std::memcpy(tenBest, r + 4, sizeof tenBest);
    put16(tenBest, 0, uint32_t(race));
    storeTenBest(backup, kSHOP, tenBest);
    storeCarBest(backup, kSHOP, uint32_t(race), r + 428);
    return 0;
}

// ---- Workers ----
struct Frame
{
    cPlayerDB_C* db;
    cPlayerData* record;
    Torv_Database_Client* client;
};

// The worker's prerequisites; false (result 4 set) when one is missing.
bool enter(cJobDesc* job, bool local, bool needRecord, Frame& frame)
{
    frame.db = self();
    frame.record = static_cast<cPlayerData*>(job->userData);
    // The job chooses the server: an in-shop job gets the local client, the others the network
    // client. Neither is locked yet; the worker does that once enter has succeeded.
    frame.client = frame.db ? (local ? frame.db->localClient() : frame.db->networkClient()) : nullptr;
    if (frame.client == nullptr || (needRecord && frame.record == nullptr)) {
        setResult(job, cPlayerDB::kRESULT_FAILED);
        return false;
    }
    // The result starts as OK, and the later steps write to it only to report something else. A
    // worker that simply returns has therefore succeeded.
    setResult(job, cPlayerDB::kRESULT_OK);
    return true;
}

// Runs the exchange; false (result 4, or `failure`) when the client failed or the job stopped.
bool run(cJobDesc* job, const Frame& frame, bool local, int32_t failure = cPlayerDB::kRESULT_FAILED)
{
    if (exchange(frame.client, local, job) == 0)
        return true;
    setResult(job, failure);
    return false;
}

// Expects `type`: false with result 5 otherwise.
bool expect(cJobDesc* job, const Frame& frame, uint16_t type)
{
    if (replyType(frame.client) == type)
        return true;
    setResult(job, cPlayerDB::kRESULT_WRONG_REPLY);
    return false;
}

int32_t getRecord(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    cPlayerData& rec = *f.record;
    cPlayerDataManager* manager = f.db->getManager();
    unsigned char* q = request(f.client, 9);
    // A record without a user sends 0 as its id; the card id, the record value and the card stamp
    // go along.
    put32(q, 4, rec.userId == cPlayerData::kNO_USER ? 0 : rec.userId);
    put32(q, 8, rec.cardId);
    put32(q, 12, rec.recordValue);
    put32(q, 16, manager ? uint32_t(manager->cardStamp) : 0);
    if (!run(job, f, false))
        return 0;
    const uint16_t type = replyType(f.client);
    // Type 22 brings the cars along with the user block, type 10 the user block without them. Both
    // hold that block at +4.
    if (type != 10 && type != 22) {
        setResult(job, cPlayerDB::kRESULT_BAD_RECORD_REPLY);
        return 0;
    }
    const unsigned char* r = f.client->replyBuffer;
    const unsigned char* u = r + 4;
    int32_t refusal = 0;
    if (!takeUserBlock(u, rec, false, refusal)) {
        setResult(job, refusal);
        return 0;
    }
    const uint8_t storedPowerOff = u[191];
    const uint8_t storedWan = u[192];
    const uint8_t powerOffLimit = u[193];
    const uint8_t wanLimit = u[194];
    uint8_t level = u[190];
    // The level sent by the server counts as soon as one of the four counters, the record's own or
    // the stored ones, reaches its limit. With all of them below, it is taken as 0.
    if (rec.powerOffCounter < powerOffLimit && storedPowerOff < powerOffLimit
        && rec.wanDisconnectCounter < wanLimit && storedWan < wanLimit)
        level = 0;
    // Bit 0x80 marks a server that has stored fewer power-offs than the record holds: with level
    // 0, 1 stored and 2 in the record, the flags are 0x80.
    rec.serverFlags = uint8_t(level | (storedPowerOff < rec.powerOffCounter ? 0x80 : 0));
    if (manager) {
        const int32_t card = manager->cardStamp;
        const int32_t seen = int32_t(get32(u, 16));
        const int32_t data = int32_t(get32(u, 20));
        manager->cardStamp = seen;
        // The server's data stamp is taken only if the card's stamp is the one the server saw last
        // and is older than the data. Card 10, seen 10, data 12 gives 12; card 9 with the same
        // reply gives 9. The card stamp becomes the seen one in both cases.
        manager->serverStamp = (card == seen && card < data) ? data : card;
    }
    // The cars go into the garage the job's buffer points to, not into the record. After a type-10
    // reply the pointer is cleared, so the job's owner finds no garage there.
    cGarage* garage = static_cast<cGarage*>(job->buffer);
    if (type == 22 && garage)
        takeCars(r, 2, 1440, 1980, 1880, *garage);
    else if (type == 10)
        job->buffer = nullptr;
    // After the cars: adding a car empties its slot's records.
    takeCarTimes(u, rec.garage);
    return 0;
}

int32_t createRecord(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    cPlayerData& rec = *f.record;
    unsigned char* q = request(f.client, 8);
    putText(q, 2, rec.name, 22);
    put8(q, 24, rec.homeArea);
    put32(q, 28, rec.cardId);
    put32(q, 32, 0);
    // A new record has one car, taken from slot 0 whatever the current slot is.
    cPlayerDB_C::putCar(q + 36, rec.garage.cars[0]);
    put16(q, 124, rec.flags & 1u);
    for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
        put16(q, 126 + 2 * i, uint32_t(rec.avatar.partsId[i]));
    std::memcpy(q + 140, rec.avatarItems, cPlayerData::kNUM_AVATAR_ITEM_BYTES);
    put16(q, 188, rec.avatarItemValue1);
    if (!run(job, f, false))
        return 0;
    // Reached once the exchange has succeeded, whatever the type of the reply. The user id below
    // is taken from an acknowledgement of type 1 alone, so after another type the record keeps its
    // old id.
    for (int s = 0; s < cGarage::kNUM_SLOTS; ++s)
        for (int i = 0; i < cPlayerDB_C::kRACES; ++i)
            rec.garage.records[s][i].clear();
    if (expect(job, f, 1))
        rec.userId = get32(f.client->replyBuffer, 4);
    return 0;
}

void putBestTimes(unsigned char* q, int32_t at, const cRecordData* records)
{
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i) {
        const cRecordData& best = records[i];
        // The block runs times, cars, flags, details: 24 entries of 4, 2, 1 and 9 bytes, at +0,
        // +96, +144 and +168. An empty record goes out with time 0, which takeUserBlock reads as
        // no record.
        put32(q, at + 4 * i, best.isEmpty() ? 0 : best.time);
        put16(q, at + 96 + 2 * i, best.carId);
        put8(q, at + 144 + i, sentFlags(best.flags));
        for (int d = 0; d < cRecordData::kNUM_DETAILS; ++d)
            put24be(q, at + 168 + 9 * i + 3 * d, best.details[d]);
    }
}

int32_t updateRecord(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    cPlayerData& rec = *f.record;
    cPlayerDataManager* manager = f.db->getManager();
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t mode = session ? session->getMode() : 0;
    unsigned char* q = request(f.client, 11);
    put16(q, 2, rec.playCount);
    put32(q, 4, rec.userId);
    put8(q, 8, rec.homeArea);
    put8(q, 9, uint32_t(mode));
    // 1 is an online battle that was not lost, 2 a lost one, 3 another mode with session option 1
    // or 2, and 0 everything else.
    uint8_t battle = 0;
    if (mode == cGameSession::SESSION_MODE_ONLINE_BATTLE)
        battle = session->getBattleResult().lost == 0 ? 1 : 2;
    else if (session && (session->getOption() == 1 || session->getOption() == 2))
        battle = 3;
    put8(q, 10, battle);
    // The flag and the word go together: without a password the flag is 0 and the word is -1.
    const bool password = manager && manager->tempPasswordSet != 0;
    put8(q, 11, password ? 1 : 0);
    put32(q, 12, uint32_t(password ? manager->tempPassword : -1));
    put32(q, 16, manager ? uint32_t(manager->reservedValue) : 0);
    put8(q, 20, uint32_t(rec.driverClass.classNo));
    int32_t slot = 0;
    // The slot is needed again below for the car's own times, so the car, its slot number and its
    // times in the request belong to the same slot even if the stored slot was out of range.
    const cCarSpec* car = currentCar(rec, &slot);
    put8(q, 21, uint32_t(slot));
    put16(q, 22, uint32_t(rec.driverClass.points));
    for (int i = 0; i < 9; ++i)
        put16(q, 24 + 2 * i, rec.battleCounters[kBATTLE_ORDER[i]]);
    cPlayerDB_C::putCar(q + 44, *car);
    put16(q, 132, car->vsCount);
    put16(q, 134, car->vsWin);
    put32(q, 236, uint32_t(rec.points));
    putStock(q, 240, rec.garage);
    put16(q, 340, rec.flags & 1u);
    for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
        put16(q, 342 + 2 * i, uint32_t(rec.avatar.partsId[i]));
    put32(q, 356, rec.avatarItemValue2);
    std::memcpy(q + 360, rec.avatarItems, cPlayerData::kNUM_AVATAR_ITEM_BYTES);
    put16(q, 408, rec.avatarItemValue1);
    put8(q, 410, rec.avatarChanged);
    // Sent one lower than the record holds, 3 as 2; 255 goes out unchanged.
    put8(q, 411, rec.powerOffCounter == 255 ? 255 : uint8_t(rec.powerOffCounter - 1));
    put8(q, 412, rec.wanDisconnectCounter);
    putBestTimes(q, 436, rec.bestTimes);
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i) {
        // The times driven with the current car, beside the best times over all cars sent above.
        // They carry time and flags but no details.
        const cRecordData& own = rec.garage.records[slot][i];
        put32(q, 820 + 4 * i, own.isEmpty() ? 0 : own.time);
        put8(q, 916 + i, sentFlags(own.flags));
    }
    put8(q, 940, rec.rivalBattle.conquered);
    const int32_t rounds = rec.storyRounds;
    // Limited to 0-99 because the field is one byte: 300 rounds go out as 99 and not as 44.
    put8(q, 941, uint32_t(rounds < 0 ? 0 : rounds > 99 ? 99 : rounds));
    if (!run(job, f, false))
        return 0;
    // The acknowledgement carries the new card stamp. After another reply type the stamp moves on
    // by 3 instead; after a failed exchange the function has already returned and the stamp stays.
    if (expect(job, f, 1)) {
        if (manager)
            manager->cardStamp = int32_t(get32(f.client->replyBuffer, 8));
    } else if (manager) {
        manager->cardStamp += 3;
    }
    // The battle report of an online battle; its outcome does not change the update's result.
    if (session == nullptr)
        return 0;
    const cGameSession::sBattleResult& result = session->getBattleResult();
    // In-shop battles and sessions without a result are not reported.
    if (result.isEmpty() || result.inShop != 0)
        return 0;
    // Overwrites the client's request, and its exchange the reply, so everything needed from the
    // update has to be read before this point.
    q = request(f.client, 13);
    const long race = cPlayerData::raceIndex(result.courseCode);
    put16(q, 2, uint32_t(race < 0 ? 0 : race));
    put32(q, 4, rec.userId);
    const bool lost = result.lost != 0;
    // The side that did not lose stands first, whichever seat reports it: the player's id after a
    // win, the opponent's after a defeat.
    put32(q, 8, uint32_t(lost ? result.opponent.userId : result.player.userId));
    put32(q, 12, uint32_t(lost ? result.player.userId : result.opponent.userId));
    exchange(f.client, false, job);
    return 0;
}

int32_t garageCarUpdate(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    const cPlayerData& rec = *f.record;
    cPlayerDataManager* manager = f.db->getManager();
    unsigned char* q = request(f.client, 29);
    put32(q, 4, rec.userId);
    // The count limits the car records, whereas the battle counts below are sent for all the
    // slots.
    uint32_t count = rec.garage.carCount;
    if (count > uint32_t(cGarage::kNUM_SLOTS))
        count = cGarage::kNUM_SLOTS;
    put16(q, 8, count);
    for (uint32_t i = 0; i < count; ++i)
        cPlayerDB_C::putCar(q + 16 + cPlayerDB_C::kCAR_RECORD_BYTES * int32_t(i), rec.garage.cars[i]);
    putStock(q, 456, rec.garage);
    for (int i = 0; i < cGarage::kNUM_SLOTS; ++i) {
        put16(q, 556 + 2 * i, rec.garage.cars[i].vsCount);
        put16(q, 566 + 2 * i, rec.garage.cars[i].vsWin);
    }
    // The stamp moves on an acknowledgement alone; other than in updateRecord, a wrong reply
    // leaves it as it is.
    if (run(job, f, false) && expect(job, f, 1) && manager)
        manager->cardStamp = int32_t(get32(f.client->replyBuffer, 8));
    return 0;
}

int32_t checkRank(cJobDesc* job, bool local)
{
    Frame f;
    if (!enter(job, local, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    cPlayerData& rec = *f.record;
    const uint32_t course = uint32_t(job->userWord[0]);
    const long race = cPlayerData::raceIndex(course);
    // A course without a race index works on this temporary record, so neither the reads nor the
    // rank written at the end touch bestTimes with a negative index. The request then names race
    // 0.
    cRecordData none;
    none.init();
    cRecordData& best = race >= 0 ? rec.bestTimes[race] : none;
    const cCarSpec* car = currentCar(rec);
    // Bit 15 of the tuning word, the one MissionType sets for a rival's car.
    const uint32_t gearbox = (car->tuning >> 15) & 1u;
    // Taken from the course code the caller passed, because a race index does not tell the time of
    // day.
    const uint32_t timeOfDay = (course >> 20) & 0xFu;
    unsigned char* q;
    if (local) {
        q = request(f.client, 99);
        put8(q, 2, rec.homeArea);
        put32(q, 4, rec.userId);
        put32(q, 8, uint32_t(race < 0 ? 0 : race));
        put16(q, 12, car->carId);
        put8(q, 14, gearbox);
        put8(q, 15, timeOfDay);
        put32(q, 16, best.time);
        for (int d = 0; d < 3; ++d)
            put32(q, 20 + 4 * d, best.details[d]);
        putText(q, 36, rec.name, 20);
    } else {
        q = request(f.client, 14);
        put16(q, 2, 1);
        put32(q, 4, rec.userId);
        const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
        // Without the wrapper the request carries the offline place id.
        put32(q, 8, uint32_t(wrapper ? wrapper->getPlaceId() : cQuarnetWrapper::kOFFLINE_PLACE_ID));
        put16(q, 12, car->carId);
        put8(q, 60, gearbox);
        put8(q, 84, timeOfDay);
        put32(q, 108, best.time);
        for (int d = 0; d < 3; ++d)
            put32(q, 204 + 4 * d, best.details[d]);
        put32(q, 588, uint32_t(race < 0 ? 0 : race));
        put32(q, 612, uint32_t(std::time(nullptr)));
    }
    // On failure the ranks in the record stay as they were. Both servers answer with the same
    // reply type, so the unpacking below serves both.
    if (!run(job, f, local) || !expect(job, f, 15))
        return 0;
    const unsigned char* r = f.client->replyBuffer;
    const bool ranked = get16(r, 2) != 0;
    if (local) {
        best.shopRank = ranked ? int16_t(get32(r, 4)) : int16_t(-1);
        // A rank in the shop is reported by a result of its own, not by OK; callers should not
        // take each result other than OK for a failure here.
        if (ranked)
            setResult(job, cPlayerDB::kRESULT_SHOP_RANKED);
    } else {
        best.netRank = ranked ? int16_t(get32(r, 4)) : int16_t(-1); // 0 would read as first place
    }
    return 0;
}
int32_t checkTARank(cJobDesc* job)
{
    return checkRank(job, false);
}
int32_t checkLocalTARank(cJobDesc* job)
{
    return checkRank(job, true);
}

int32_t getEnemyRecord(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    cPlayerData& rec = *f.record;
    unsigned char* q = request(f.client, 23);
    put8(q, 2, uint32_t(job->userWord[0]));
    put32(q, 4, rec.userId);
    // A failed exchange is reported as a bad record reply, not with the general failure code.
    if (!run(job, f, false, cPlayerDB::kRESULT_BAD_RECORD_REPLY) || !expect(job, f, 24))
        return 0;
    const unsigned char* r = f.client->replyBuffer;
    rec.userId = get32(r, 4);
    if (r[2] < cDriverClass::kNUM_CLASSES)
        rec.driverClass.classNo = r[2];
    rec.teamId = int32_t(get32(r, 8));
    if (r[12] < cPlayerData::kNUM_HOME_AREAS)
        rec.homeArea = r[12];
    const uint8_t mobile = r[13] & 0x3F;
    rec.modifyFlagByMobileFlag(mobile, r[14]);
    takeText(rec.name, cPlayerData::kNAME_SIZE, r, 620, 20);
    takeText(rec.teamName, cPlayerData::kNAME_SIZE, r, 640, 32);
    // The pointer is kept over both the copy and the clearing, because either may write over the
    // whole design.
    _sSerial::_sTexture* texture = rec.teamSticker.texture;
    if (rec.hasTeam())
        std::memcpy(&rec.teamSticker, r + 804, cUserTeamStickerData::kDESIGN_SIZE);
    else
        std::memset(&rec.teamSticker, 0, cUserTeamStickerData::kDESIGN_SIZE);
    rec.teamSticker.texture = texture;
    // Just flags of 3 or from 7 up show the team: otherwise the name taken above is emptied again
    // and the layout set to 0. This comes before the car's option bits are decided from the
    // sticker.
    if (mobile == 3 || mobile >= 7) {
        takeText(rec.teamText, cPlayerData::kNAME_SIZE, r, 672, 32);
    } else {
        rec.teamText[0] = '\0';
        rec.teamName[0] = '\0';
        rec.teamSticker.layout = 0;
    }
    rec.avatar.type = r[112];
    for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
        rec.avatar.partsId[i] = int32_t(get16(r, 114 + 2 * i));
    for (int i = 0; i < 9; ++i)
        rec.battleCounters[kBATTLE_ORDER[i]] = get16(r, 128 + 2 * i);
    rec.battleCounters[7] = 0;
    cCarSpec car;
    cPlayerDB_C::takeCar(r + 148, car);
    // A car with none of the three low option bits gets all of them: 0x10 becomes 0x17. One that
    // has at least one keeps its choice.
    if ((car.optionFlag & 7) == 0)
        car.optionFlag |= 7;
    // Option bit 8 is worked out here from the team and its sticker, so the bit the server sent
    // does not count.
    if (rec.hasTeam() && rec.teamSticker.hasLayout())
        car.optionFlag |= 8;
    else
        car.optionFlag &= ~8u;
    // Emptied first, so the enemy's one car is in slot 0 and the current slot set below points to
    // it.
    rec.garage.init();
    rec.garage.add(&car, false);
    rec.garage.currentCar = 0;
    for (cRecordData& best : rec.bestTimes)
        best.clear();
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i) {
        const uint32_t time = get32(r, 284 + 4 * i);
        const uint16_t carId = uint16_t(get16(r, 236 + 2 * i));
        // Both a time and a car are needed; the other races stay cleared by the loop above. The
        // reply has no details for them.
        if (time == 0 || carId == cRecordData::kNO_CAR)
            continue;
        rec.bestTimes[i].setTime(time);
        rec.bestTimes[i].carId = carId;
        rec.bestTimes[i].flags = receivedFlags(r[380 + i]);
    }
    rec.rivalBattle.conquered = r[800];
    rec.storyRounds = r[801] > 99 ? 99 : r[801];
    return 0;
}

// Recover request (reissue false) and reissue check.
int32_t takeServerRecord(cJobDesc* job, bool reissue)
{
    Frame f;
    if (!enter(job, false, true, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    cPlayerData& rec = *f.record;
    unsigned char* q = request(f.client, reissue ? 27 : 30);
    put32(q, 4, uint32_t(job->userWord[0]));
    if (!run(job, f, false) || !expect(job, f, reissue ? 28 : 31))
        return 0;
    const unsigned char* r = f.client->replyBuffer;
    if (reissue) {
        // Status 3 alone goes on to the record. The other known ones get a result each, so the
        // caller can tell them apart, and the record is not touched.
        switch (get16(r, 2)) {
        case 3:
            break;
        case 4:
            setResult(job, cPlayerDB::kRESULT_REISSUE_STATUS_4);
            return 0;
        case 1:
            setResult(job, cPlayerDB::kRESULT_REISSUE_STATUS_1);
            return 0;
        case 5:
            setResult(job, cPlayerDB::kRESULT_REISSUE_STATUS_5);
            return 0;
        case 2:
            setResult(job, cPlayerDB::kRESULT_REISSUE_STATUS_2);
            return 0;
        default:
            setResult(job, cPlayerDB::kRESULT_WRONG_REPLY);
            return 0;
        }
    }
    const unsigned char* u = r + 4;
    int32_t refusal = 0;
    if (!takeUserBlock(u, rec, true, refusal)) {
        setResult(job, refusal);
        return 0;
    }
    // The name at +1104 of the user block, counted here from the start of the reply. It is taken
    // whether or not the block's name bit is set.
    takeText(rec.name, cPlayerData::kNAME_SIZE, r, 1108, 20);
    if (reissue) {
        rec.powerOffCounter = u[191];
        rec.wanDisconnectCounter = u[192];
    } else {
        // takeCars adds to the garage, so a recover empties it first. A reissue check takes the
        // two counters and adds to the garage it was handed.
        rec.garage.init();
    }
    // The same cars as in the type-22 reply, 4 bytes later, because conquered, rounds and the car
    // count stand between the user block and the first car.
    takeCars(r, 1442, 1444, 1984, 1884, rec.garage);
    // After takeCars, for the same reason as in getRecord: adding a car empties the times of its
    // slot.
    takeCarTimes(u, rec.garage);
    rec.rivalBattle.conquered = r[1440];
    rec.storyRounds = r[1441] > 99 ? 99 : r[1441];
    return 0;
}
int32_t getRecoverData(cJobDesc* job)
{
    return takeServerRecord(job, false);
}
int32_t cardReissueCheck(cJobDesc* job)
{
    return takeServerRecord(job, true);
}

// The commands whose reply is only acknowledged.
int32_t acknowledged(cJobDesc* job, uint16_t type, const uint32_t* words, int count)
{
    Frame f;
    if (!enter(job, false, false, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    unsigned char* q = request(f.client, type);
    // The words follow each other from +4, so the order in the callers' arrays is the layout of
    // the request.
    for (int i = 0; i < count; ++i)
        put32(q, 4 + 4 * i, words[i]);
    if (run(job, f, false))
        expect(job, f, 1);
    return 0;
}
int32_t cardReissue(cJobDesc* job)
{
    const uint32_t words[1] = {uint32_t(job->userWord[0])};
    return acknowledged(job, 26, words, 1);
}
int32_t inheritCard(cJobDesc* job)
{
    cCardIF* card = Card();
    // The card is asked when the worker runs, not when the job is queued. Without a card interface
    // the word is 0xFFFFFFFF.
    const uint32_t words[3] = {uint32_t(job->userWord[0]), uint32_t(job->userWord[1]),
                               uint32_t(card ? card->getCardID() : -1)};
    return acknowledged(job, 25, words, 3);
}
int32_t upUserVer(cJobDesc* job)
{
    const cPlayerData* rec = static_cast<const cPlayerData*>(job->userData);
    // Checked here because acknowledged does not ask for a record, and the two ids are read before
    // it is called.
    if (rec == nullptr) {
        setResult(job, cPlayerDB::kRESULT_FAILED);
        return 0;
    }
    const uint32_t words[2] = {rec->userId, rec->cardId};
    return acknowledged(job, 36, words, 2);
}

int32_t upBinImage(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, false, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    unsigned char* q = request(f.client, 35);
    const long length = job->userWord[0];
    // At most 4088 bytes go out in one block: a length of 5000 is cut to 4088 and a negative one
    // becomes 0.
    const uint32_t sent = length > 4087 ? 4088 : length < 0 ? 0 : uint32_t(length);
    put32(q, 4, sent);
    // Without a buffer the length is still sent, followed by the zeros from request.
    if (job->buffer && sent > 0)
        std::memcpy(q + 8, job->buffer, sent);
    // This upload's wait does not look at the job's state.
    int32_t result;
    const cPlayerDB_C::Exchange hooked = g_exchange.load();
    if (hooked) {
        result = hooked(f.client, false, job);
    } else {
        f.client->Start_Command();
        while ((result = f.client->exe()) == Torv_Database_Client::kRESULT_BUSY)
            pause(cPlayerDB_C::kPOLL_MS);
    }
    // The client's result alone decides: each value but 0 is reported as a wrong reply, and the
    // type of the reply is not looked at.
    setResult(job, result == 0 ? 0 : cPlayerDB::kRESULT_WRONG_REPLY);
    return 0;
}

int32_t getConfigData(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, false, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    request(f.client, 32);
    if (!run(job, f, false) || !expect(job, f, 33))
        return 0;
    // The buffer needs room for five values: four from the reply and a closing -1. It is left
    // untouched when the job fails.
    long* values = static_cast<long*>(job->buffer);
    if (values) {
        for (int i = 0; i < 4; ++i)
            values[i] = long(get32(f.client->replyBuffer, 4 + 4 * i));
        values[4] = -1;
    }
    return 0;
}

int32_t exeReportSLS(cJobDesc* job)
{
    Frame f;
    if (!enter(job, false, false, f))
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    unsigned char* q = request(f.client, 34);
    put16(q, 4, uint32_t(cPlayerDB_C::seatNumber()));
    put16(q, 6, 0);
    // Read when the worker runs, so the report shows the status of that moment and not of the time
    // it was queued.
    put32(q, 8, f.db->applicationStatus.load());
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    put32(q, 16, wrapper ? wrapper->serviceValue.load() : 0);
    put32(q, 20, cPlayerDB_C::kREPORT_WORD);
    cSystem* system = cSystem::_pInstance;
    cBookKeeping* books = system ? system->getBookKeeping() : nullptr;
    sBookKeepingRecord record;
    // Works on a copy of the record. Without a cSystem, books or a copy, that part of the report
    // stays zero.
    if (books && books->copyRecord(record))
        std::memcpy(q + 104, &record, sizeof record);
    if (run(job, f, false))
        expect(job, f, 1);
    return 0;
}

// enter for a job on the cabinet's record tables, and their backup; null (the job failed) when
// the frame could not be entered or there is no backup.
cBackup* enterTables(cJobDesc* job, bool local, Frame& f)
{
    if (!enter(job, local, false, f))
        return nullptr;
    // Can return null after enter has succeeded, so the result is set to failed here and the
    // callers just return.
    cBackup* backup = f.db->getBackup();
    if (backup == nullptr)
        setResult(job, cPlayerDB::kRESULT_FAILED);
    return backup;
}

// The body of a table download request: the seat's bit, then every race's index and the update
// time of the table this cabinet holds for it.
void putTableRequest(unsigned char* q, uint32_t seatMask,
                     const uint32_t (&times)[cPlayerDB_C::kRACES])
{
    put16(q, 2, seatMask);
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i) {
        // Each race is named explicitly, and the same position in both lists belongs to the same
        // race.
        put16(q, 4 + 2 * i, uint32_t(i));
        put32(q, 100 + 4 * i, times[i]);
    }
}

// Ten-best download (network tables: mode 0 on the network client; in-shop: mode 1).
int32_t getTenBest(cJobDesc* job, bool local)
{
    Frame f;
    cBackup* backup = enterTables(job, local, f);
    if (backup == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    const long mode = local ? 1 : 0;
    const uint32_t seatMask = 1u << cPlayerDB_C::seatNumber();
    uint32_t times[cPlayerDB_C::kRACES];
    // The dates of the tables held here. They are what tells the server how far this cabinet is,
    // so they are refreshed after each table stored below.
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i)
        times[i] = backup->getTenBestUpdateTime(mode, courseOfRace(i));
    // A full reply means that more tables may follow, so the request is repeated with the new
    // dates. The limit ends the job even if the server keeps sending.
    for (int sent = 0; sent < cPlayerDB_C::kMAX_TEN_BEST_REQUESTS; ++sent) {
        if (sent > 0)
            pause(g_tablePause.load());
        unsigned char* q = request(f.client, 16);
        putTableRequest(q, seatMask, times);
        if (!run(job, f, local)) {
            // The backup is updated on the failure paths as well, because earlier rounds may
            // already have stored tables.
            backup->update();
            return 0;
        }
        if (!expect(job, f, 17)) {
            backup->update();
            return 0;
        }
        // Copied: a merge below reuses the client's buffers.
        unsigned char reply[1252];
        std::memcpy(reply, f.client->replyBuffer, sizeof reply);
        uint32_t count = get16(reply, 2);
        // A reply has room for three blocks, 4 + 3 * 416 = 1252 bytes. A larger count is cut to
        // that, while the full count still decides whether to ask again.
        const uint32_t blocks = count > 3 ? 3 : count;
        for (uint32_t b = 0; b < blocks; ++b) {
            const unsigned char* block = reply + 4 + 416 * b;
            const uint32_t race = get16(block, 0);
            if (race >= uint32_t(cPlayerDB_C::kRACES))
                continue;
            // In the shop a block without this seat's bit is not stored but merged: the cabinet's
            // own times go out and the merged tables come back. With the bit set, the server's
            // block simply replaces the local table.
            if (local && (get16(block, 2) & seatMask) == 0) {
                if (mergeRace(f.client, job, *backup, int32_t(race)) != 0) {
                    setResult(job, cPlayerDB::kRESULT_FAILED);
                    backup->update();
                    return 0;
                }
            } else {
                storeTenBest(*backup, mode, block);
            }
            // Without this the next request would carry the old date for the race.
            times[race] = backup->getTenBestUpdateTime(mode, courseOfRace(int32_t(race)));
        }
        if (count < 3)
            break;
    }
    backup->update();
    return 0;
}
int32_t getTenBestNetwork(cJobDesc* job)
{
    return getTenBest(job, false);
}
int32_t getTenBestLocal(cJobDesc* job)
{
    return getTenBest(job, true);
}

int32_t getCarBest(cJobDesc* job, bool local)
{
    Frame f;
    cBackup* backup = enterTables(job, local, f);
    if (backup == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    const long mode = local ? 1 : 0;
    const uint32_t seatMask = 1u << cPlayerDB_C::seatNumber();
    // Works as getTenBest does, with separate dates for the car-best tables.
    uint32_t times[cPlayerDB_C::kRACES];
    for (int i = 0; i < cPlayerDB_C::kRACES; ++i)
        times[i] = backup->getCarBestUpdateTime(mode, courseOfRace(i));
    // One table a reply, in race order: a server that never gets past the last race still ends
    // after one request per race.
    for (int sent = 0; sent <= cPlayerDB_C::kRACES; ++sent) {
        if (sent > 0)
            pause(g_tablePause.load());
        unsigned char* q = request(f.client, 18);
        putTableRequest(q, seatMask, times);
        if (!run(job, f, local) || !expect(job, f, 19)) {
            backup->update();
            return 0;
        }
        // Type, count, race and seat mask in 8 bytes, then 26 records of 52 bytes: 1360 in all. It
        // is copied because mergeRace writes over the client's buffers.
        unsigned char reply[1360];
        std::memcpy(reply, f.client->replyBuffer, sizeof reply);
        if (get16(reply, 2) == 0)
            break;
        const uint32_t race = get16(reply, 4);
        // An unknown race ends the download, and the job keeps its OK result with the tables
        // stored so far.
        if (race >= uint32_t(cPlayerDB_C::kRACES))
            break;
        if (local && (get16(reply, 6) & seatMask) == 0) {
            if (mergeRace(f.client, job, *backup, int32_t(race)) != 0) {
                setResult(job, cPlayerDB::kRESULT_FAILED);
                backup->update();
                return 0;
            }
        } else {
            storeCarBest(*backup, mode, race, reply + 8);
        }
        times[race] = backup->getCarBestUpdateTime(mode, courseOfRace(int32_t(race)));
        // Tables come in race order and 23 is the last race, so nothing can follow it and one more
        // request is spared.
        if (race + 1 > 23)
            break;
    }
    backup->update();
    return 0;
}
int32_t getCarBestNetwork(cJobDesc* job)
{
    return getCarBest(job, false);
}
int32_t getCarBestLocal(cJobDesc* job)
{
    return getCarBest(job, true);
}

int32_t mergeLocalTA(cJobDesc* job)
{
    Frame f;
    cBackup* backup = enterTables(job, true, f);
    if (backup == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(f.client->mutex);
    // The client stays locked over all the races and the pauses between them, so other jobs on the
    // local client wait until the merge is done.
    for (int race = 0; race < cPlayerDB_C::kRACES; ++race) {
        if (race > 0)
            pause(g_tablePause.load());
        const int32_t result = mergeRace(f.client, job, *backup, race);
        if (result != 0) {
            // mergeRace returns its outcome and does not set the job's result. A wrong reply keeps
            // its own code, each other failure becomes the general one. The first failure ends the
            // merge and the races already done stay stored.
            setResult(job, result == cPlayerDB::kRESULT_WRONG_REPLY ? result : cPlayerDB::kRESULT_FAILED);
            break;
        }
    }
    backup->update();
    return 0;
}

// The wrapper's SLS report hook; the wrapper holds the job's mutex around the call.
void slsReport(cJobDesc* job, std::mutex*)
{
    // Only queues the report through start; the exchange itself runs later on the job thread.
    cPlayerDB_C* db = self();
    if (db != nullptr && job != nullptr)
        db->reportSLS(job);
}

} // namespace

// ---- cPlayerDB_C ----

cPlayerDB_C::cPlayerDB_C(Torv_Database_Client* networkIn, Torv_Database_Client* localIn)
    : network(networkIn), local(localIn)
{
    // A plain function is registered, not this object, so slsReport looks the database up at each
    // call and does nothing if there is none. The destructor takes the hook away again.
    cQuarnetWrapper::setSlsReport(&slsReport);
}

cPlayerDB_C::~cPlayerDB_C()
{
    cQuarnetWrapper::setSlsReport(nullptr);
}

Torv_Database_Client* cPlayerDB_C::networkClient() const
{
    // A client passed to the constructor wins over the global one, which is looked up at each call
    // and may be null; enter checks for that.
    return network ? network : pTorv_db_client;
}

Torv_Database_Client* cPlayerDB_C::localClient() const
{
    return local ? local : pTorv_db_local_client;
}

cPlayerDataManager* cPlayerDB_C::getManager() const
{
    // A manager set here wins over the session's. Null is a possible answer, for which the workers
    // have substitutes.
    if (manager)
        return manager;
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getPlayerDataManager() : nullptr;
}

cBackup* cPlayerDB_C::getBackup() const
{
    if (backup)
        return backup;
    cSystem* system = cSystem::_pInstance;
    return system ? system->getBackup() : nullptr;
}

bool cPlayerDB_C::isNetworkUsable()
{
    // Without a monitor the network counts as unusable, and start then refuses the job.
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor && monitor->isQuarnetAuthorized();
}

bool cPlayerDB_C::isLocalUsable()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor && monitor->isStoreLinkUsable();
}

int32_t cPlayerDB_C::seatNumber()
{
    const cSystem* system = cSystem::_pInstance;
    const int32_t seat = system ? system->getSeatNumber() : 0;
    // Seats shift a bit into a 16-bit mask, so 15 is the highest that fits: 1 << 15 is 0x8000.
    // Anything outside 1-15 becomes 0.
    return seat >= 1 && seat <= 15 ? seat : 0;
}

void cPlayerDB_C::setTablePause(int32_t ms)
{
    g_tablePause.store(ms < 0 ? 0 : ms);
}

void cPlayerDB_C::setExchange(Exchange exchangeIn)
{
    g_exchange.store(exchangeIn);
}

int32_t cPlayerDB_C::clientExchange(Torv_Database_Client* client, bool localServer, cJobDesc* job)
{
    // Polls the client until it is no longer busy. In between it looks at the job's state, which
    // the owner may change from another thread; a stop request is thus noticed at the next poll.
    // The final result of the client is returned unchanged, 0 meaning success.
    client->Start_Command();
    for (;;) {
        const int32_t result = localServer ? client->exe_local() : client->exe();
        if (result != Torv_Database_Client::kRESULT_BUSY)
            return result;
        const int32_t state = job->getState();
        // The -1 is not a result of the client's own; run turns it into the job's failure code
        // like each other non-zero value.
        if (state == cJobDesc::STATE_IDLE || state == cJobDesc::STATE_STOP_REQUESTED
            || state == cJobDesc::STATE_CANCELLED) {
            // Every ending of an exchange leaves the connection closed.
            client->socket.close();
            return -1;
        }
        pause(kPOLL_MS);
    }
}

void cPlayerDB_C::putCar(unsigned char* out, const cCarSpec& car)
{
    const uint32_t t = car.tuning;
    // The fields of the tuning word go out in reverse order: bit 15 becomes bit 0 and the lowest
    // three bits become bits 13-15. Tuning 0x8001 is sent as 0x2001.
    const uint32_t paint = ((t >> 15) & 1u) | (((t >> 12) & 7u) << 1) | (((t >> 9) & 7u) << 4)
                           | (((t >> 6) & 7u) << 7) | (((t >> 3) & 7u) << 10) | ((t & 7u) << 13);
    // Bytes 14 and 15 are not written below and go out as 0. The battle counts are not part of the
    // record; the callers send them separately.
    std::memset(out, 0, kCAR_RECORD_BYTES);
    put16(out, 0, car.carId);
    put16(out, 2, car.bodyColor);
    put16(out, 4, paint);
    put16(out, 6, car.optionFlag);
    put32(out, 8, car.carFlag);
    put16(out, 12, car.value);
    put8(out, 16, car.plate.area);
    put8(out, 17, car.plate.kana);
    put16(out, 18, uint16_t(car.plate.classNumber));
    put32(out, 20, uint32_t(car.plate.serial));
    for (int i = 0; i < cCarSpec::kLIST_SLOTS; ++i)
        put16(out, 24 + 2 * i, car.parts[i]);
}

void cPlayerDB_C::takeCar(const unsigned char* in, cCarSpec& car)
{
    car.init();
    const uint32_t p = get16(in, 4);
    car.carId = uint16_t(get16(in, 0));
    car.bodyColor = uint16_t(get16(in, 2));
    // The reverse of putCar's packing: 0x2001 becomes 0x8001 again.
    car.tuning = uint16_t(((p & 1u) << 15) | (((p >> 1) & 7u) << 12) | (((p >> 4) & 7u) << 9)
                          | (((p >> 7) & 7u) << 6) | (((p >> 10) & 7u) << 3) | ((p >> 13) & 7u));
    car.optionFlag = uint16_t(get16(in, 6));
    car.carFlag = get32(in, 8);
    car.value = uint16_t(get16(in, 12));
    car.plate.area = in[16];
    car.plate.kana = in[17];
    car.plate.classNumber = int16_t(get16(in, 18));
    car.plate.serial = int32_t(get32(in, 20));
    for (int i = 0; i < cCarSpec::kLIST_SLOTS; ++i)
        car.parts[i] = uint16_t(get16(in, 24 + 2 * i));
    // A list always ends inside its slots.
    car.parts[cCarSpec::kLIST_SLOTS - 1] = cCarSpec::kLIST_END;
}

int32_t cPlayerDB_C::start(cJobDesc* job, bool usable, Worker worker, void* record, int32_t word0,
                           int32_t word1)
{
    if (job == nullptr)
        return 1;
    cJobThread* jobs = cJobThread::_pInstance;
    if (!usable || jobs == nullptr) {
        setResult(job, kRESULT_UNUSABLE);
        // An idle job is marked as done so that an owner polling it sees an end and finds the
        // result set just before. A job in another state keeps it.
        if (job->getState() == cJobDesc::STATE_IDLE)
            job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
        return 1;
    }
    if (job->isInFlight())
        return 1; // its owner still polls it; queued twice it would run twice at once
    // All of this is set before addJob, because the job thread may start the worker as soon as the
    // job is queued. The record is kept as a pointer and has to outlive the job.
    job->callback = worker;
    job->userData = record;
    job->userWord[0] = word0;
    job->userWord[1] = word1;
    job->hostTimed = true; // a server's answer, timed by its owner on the frame clock
    setResult(job, kRESULT_OK);
    // 0 means the job was not taken. The caller gets 1 and the same result as for an unusable
    // server.
    if (jobs->addJob(job) == 0) {
        setResult(job, kRESULT_UNUSABLE);
        return 1;
    }
    return 0;
}

int32_t cPlayerDB_C::get(cJobDesc* job, cPlayerData* record)
{
    // start does not set the job's buffer, which getRecord uses as the garage for the cars. A
    // caller who wants them has to point it to a garage beforehand.
    return start(job, isNetworkUsable(), &getRecord, record);
}
int32_t cPlayerDB_C::getEnemy(cJobDesc* job, cPlayerData* record, long argument)
{
    return start(job, isNetworkUsable(), &getEnemyRecord, record, int32_t(argument));
}
int32_t cPlayerDB_C::update(cJobDesc* job, cPlayerData* record)
{
    return start(job, isNetworkUsable(), &updateRecord, record);
}
int32_t cPlayerDB_C::create(cJobDesc* job, cPlayerData* record)
{
    return start(job, isNetworkUsable(), &createRecord, record);
}
int32_t cPlayerDB_C::checkTARanking(cJobDesc* job, cPlayerData* record, unsigned long courseCode)
{
    // The code passes through a signed word and is turned back in checkRank, so all 32 bits
    // survive, a direction in the top four included.
    return start(job, isNetworkUsable(), &checkTARank, record, int32_t(courseCode));
}
int32_t cPlayerDB_C::checkLocalTARanking(cJobDesc* job, cPlayerData* record,
                                         unsigned long courseCode)
{
    return start(job, isLocalUsable(), &checkLocalTARank, record, int32_t(courseCode));
}
int32_t cPlayerDB_C::updateCarBestRecord(cJobDesc* job)
{
    return start(job, isNetworkUsable(), &getCarBestNetwork, nullptr);
}
int32_t cPlayerDB_C::updateTenBestRecord(cJobDesc* job)
{
    return start(job, isNetworkUsable(), &getTenBestNetwork, nullptr);
}
int32_t cPlayerDB_C::updateLocalCarBestRecord(cJobDesc* job)
{
    return start(job, isLocalUsable(), &getCarBestLocal, nullptr);
}
int32_t cPlayerDB_C::updateLocalTenBestRecord(cJobDesc* job)
{
    return start(job, isLocalUsable(), &getTenBestLocal, nullptr);
}
int32_t cPlayerDB_C::inherit(cJobDesc* job, unsigned long* first, unsigned long* second)
{
    // The values are copied into the job here, so the two pointers need not stay valid afterwards;
    // a null one counts as 0.
    return start(job, isNetworkUsable(), &inheritCard, nullptr, int32_t(first ? *first : 0),
                 int32_t(second ? *second : 0));
}
int32_t cPlayerDB_C::reissue(cJobDesc* job, unsigned long argument)
{
    return start(job, isNetworkUsable(), &cardReissue, nullptr, int32_t(argument));
}
int32_t cPlayerDB_C::reissueCheck(cJobDesc* job, unsigned long argument, cPlayerData* record)
{
    return start(job, isNetworkUsable(), &cardReissueCheck, record, int32_t(argument));
}
int32_t cPlayerDB_C::garageUpdate(cJobDesc* job, cPlayerData* record)
{
    return start(job, isNetworkUsable(), &garageCarUpdate, record);
}
int32_t cPlayerDB_C::getRecover(cJobDesc* job, unsigned long argument, cPlayerData* record)
{
    return start(job, isNetworkUsable(), &getRecoverData, record, int32_t(argument));
}
int32_t cPlayerDB_C::getConfig(cJobDesc* job, long* values, long*)
{
    // The worker writes through this pointer on the job thread, so the array has to stay valid
    // until the job has ended.
    if (job)
        job->buffer = values;
    return start(job, isNetworkUsable(), &getConfigData, nullptr);
}
int32_t cPlayerDB_C::updateUserVersion(cJobDesc* job, cPlayerData* record)
{
    return start(job, isNetworkUsable(), &upUserVer, record);
}
int32_t cPlayerDB_C::upBinaryImage(cJobDesc* job, unsigned char* bytes, long* length)
{
    // Just the pointer is handed on and the bytes are read when the worker runs; the length, in
    // contrast, is copied now.
    if (job)
        job->buffer = bytes;
    return start(job, isNetworkUsable(), &upBinImage, nullptr, int32_t(length ? *length : 0));
}
int32_t cPlayerDB_C::reportSLS(cJobDesc* job)
{
    return start(job, isNetworkUsable(), &exeReportSLS, nullptr);
}
int32_t cPlayerDB_C::mergeTA(cJobDesc* job)
{
    return start(job, isLocalUsable(), &mergeLocalTA, nullptr);
}
