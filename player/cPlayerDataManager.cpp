/*
 * Holds a player's card as one byte image and moves its contents to and from cPlayerData records,
 * the card device and the player database. On the way in, the card jobs fill the image,
 * checkCardData classifies it, updateCardVersion converts the previous layout, and
 * applyCardDataBasic, applyCardData and applyCardDataEx unpack it in that order. getServerData
 * then asks for the server's record, and mergePlayerData folds it into the current one. On the way
 * out, syncCardData packs the current record back, after which writeCardData and printCard can use
 * the image. The methods share the image, the current and server records and two stamps, and the
 * job methods return true when a request was made, not when it has finished.
 */
#include "player/cPlayerDataManager.h"

#include "player/cPlayerDB.h"

#include <cstring>

#include "app/cJobDesc.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/cNumberPlate.h"
#include "core/nuvoset/ByteOrder.h"
#include "player/cGameConfig.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cShopIdentity.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"

using nuvo::loadLE;
using nuvo::storeLE;

namespace {

// ---- Offsets of the image (see the byte map in the header) ----
enum : uint32_t {
    // Names ending in FIELD or RECORD are sizes in bytes, and the names starting with CAR_ and
    // DETAIL_ belong inside a record; the others are positions from the start of the image. The
    // positions are the stored format, so moving one makes cards already written unreadable unless
    // the version changes too.
    OFF_VERSION = 0,
    OFF_PLACE = 2,
    OFF_USER = 4,
    OFF_HOME = 8,
    OFF_AVATAR_TYPE = 10,
    OFF_RECORD_VALUE = 12,
    OFF_SHOP_NAME = 16,
    SHOP_NAME_FIELD = 64,
    OFF_OPTIONS = 80,
    OFF_CLASS = 83,
    OFF_CURRENT_CAR = 84,
    OFF_CAR_COUNT = 86,
    OFF_GARAGE_COUNTER = 87,
    OFF_STATE_STREAK = 88,
    OFF_PROGRESS_A = 89,
    OFF_PLAY_COUNT = 90,
    OFF_CLASS_POINTS = 93,
    OFF_TEAM_ID = 96,
    OFF_TEAM_A = 100,
    OFF_TEAM_B = 104,
    OFF_FLAGS = 108,
    OFF_POINTS = 112,
    OFF_AVATAR_PARTS = 116,
    OFF_TEAM_NAME = 128,
    TEAM_NAME_FIELD = 32,
    OFF_NAME = 160,
    NAME_FIELD = 14,
    OFF_CARS = 176,
    CAR_RECORD = 96,
    CAR_STICKER = 6, // in a car record
    CAR_FLAGS = 8,   // in a car record
    OFF_PROGRESS_B = 762,
    OFF_STORY = 764,
    // Twelve words of 4 bytes fill 766 to 813, right up to OFF_CONQUERED, so a thirteenth course
    // would overwrite it.
    OFF_RIVAL_WORDS = 766,
    OFF_CONQUERED = 814,
    // The best times lie in three parallel arrays with room for 48 entries each: 4-byte words
    // here, 2-byte car ids at 1008 and 9-byte details at 1294. Entry i of each belongs to the same
    // best time.
    OFF_BEST_TIMES = 816,
    OFF_BEST_CARS = 1008,
    OFF_COUNTERS = 1104,
    OFF_RACE_COUNTER = 1132,
    OFF_SHOP_EXEC = 1133,
    OFF_STOCK_HEAD = 1146,
    OFF_STOCK = 1150,
    OFF_AVATAR_ITEMS = 1242,
    OFF_ITEM_VALUE1 = 1290,
    OFF_ITEM_VALUE2 = 1292,
    OFF_DETAILS = 1294,
    DETAIL_RECORD = 9,
    END_DETAILS = 1726,
};

constexpr uint32_t kU24_MAX = 0xFFFFFF;
constexpr int kBEST_TIMES = cPlayerData::kNUM_BEST_TIMES;

// Battle counters 1 to 10 in image order: offset, width.
struct CounterField
{
    uint32_t offset;
    uint32_t width;
    int index; // into cPlayerData::battleCounters
};
// Image order and array order differ: offset 1114 belongs to index 4 and 1116 to index 3, and 1128
// and 1130 are crossed in the same way. Loading and packing both walk this table, so one change
// here alters both directions together.
constexpr CounterField kCOUNTERS[] = {
    {1104, 4, 0}, {1108, 4, 1}, {1112, 2, 2}, {1114, 2, 4}, {1116, 2, 3},
    {1118, 4, 5}, {1122, 4, 6}, {1126, 2, 7}, {1128, 2, 9}, {1130, 2, 8},
};

// Lowest byte first: the bytes 01 02 03 give 0x030201.
uint32_t loadU24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Bits above 24 are dropped without notice, so callers limit the value first, with saturate24 or
// clampNonNegative.
void storeU24(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
}

// Highest byte first, the order of the best-time details: the bytes 01 02 03 give 0x010203. The
// other 24-bit fields use loadU24, and the two must not be exchanged.
uint32_t loadU24BE(const uint8_t* p)
{
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
}

void storeU24BE(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 16);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value);
}

uint32_t saturate24(uint32_t value)
{
    return value > kU24_MAX ? kU24_MAX : value;
}

// The sign is tested before the cast, because -1 as an unsigned number would be huge and come out
// as max instead of 0.
uint32_t clampNonNegative(int32_t value, uint32_t max)
{
    if (value < 0)
        return 0;
    return uint32_t(value) > max ? max : uint32_t(value);
}

// Keeps a value within four bits, so that state and streak can share one byte without running into
// each other.
uint8_t limit15(int32_t value)
{
    return uint8_t(clampNonNegative(value, 15));
}

// A terminated text field: at most `bytes` bytes of the source, the rest of the field zero.
void storeText(uint8_t* field, uint32_t fieldSize, const char* text, uint32_t bytes)
{
    // Clearing the whole field removes the tail of a longer earlier text and also supplies the
    // terminator, since the copy below writes none. For that, `bytes` must be smaller than
    // fieldSize.
    std::memset(field, 0, fieldSize);
    const size_t length = strnlen(text, bytes);
    std::memcpy(field, text, length);
}

// At most `bytes` bytes of a field that may lack its terminator; dest holds bytes + 1.
void loadText(char* dest, const uint8_t* field, uint32_t bytes)
{
    const size_t length = strnlen(reinterpret_cast<const char*>(field), bytes);
    std::memcpy(dest, field, length);
    dest[length] = '\0';
}

// The seven 12-bit avatar part ids at bytes 116 to 126.
void packAvatarParts(uint8_t* image, const int32_t* parts)
{
    uint8_t* p = image + OFF_AVATAR_PARTS;
    for (int k = 0; k < 3; ++k) {
        // Two ids share three bytes. With a = 0x18D and b = 0x0E1 the bytes are 8D, 11 and 0E: the
        // low eight bits of a, then the low nibble of b above the high nibble of a, then the high
        // eight bits of b.
        const uint32_t a = uint32_t(parts[2 * k]) & 0xFFF;
        const uint32_t b = uint32_t(parts[2 * k + 1]) & 0xFFF;
        p[3 * k] = uint8_t(a);
        p[3 * k + 1] = uint8_t((a >> 8) | ((b & 0xF) << 4));
        p[3 * k + 2] = uint8_t(b >> 4);
    }
    const uint32_t last = uint32_t(parts[6]) & 0xFFF;
    p[9] = uint8_t(last);
    // The seventh id needs only half of this byte, so the upper four bits are kept as they were.
    p[10] = uint8_t((p[10] & 0xF0) | (last >> 8));
}

// Reverses packAvatarParts: 8D 11 0E gives 0x18D and 0x0E1 again. Results lie between 0 and 4095,
// so a comparison with a record's ids has to mask those to 12 bits.
void unpackAvatarParts(const uint8_t* image, long* parts)
{
    const uint8_t* p = image + OFF_AVATAR_PARTS;
    for (int k = 0; k < 3; ++k) {
        parts[2 * k] = long(p[3 * k] | (p[3 * k + 1] & 0x0F) << 8);
        parts[2 * k + 1] = long((p[3 * k + 1] >> 4) | p[3 * k + 2] << 4);
    }
    parts[6] = long(p[9] | (p[10] & 0x0F) << 8);
}

// Rival battle words packed and unpacked: one per course of the database, at most 12.
int storedCourseCount()
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    // Without a course database the count is 0. Unpacking then leaves the record's results alone,
    // and packing leaves the rival words in the image as they were.
    if (courses == nullptr || courses->count <= 0)
        return 0;
    return courses->count < cPlayerDataManager::kMAX_STORED_COURSES
               ? courses->count
               : cPlayerDataManager::kMAX_STORED_COURSES;
}

// The count byte comes from the card and can hold up to 255, so it is capped before any loop uses
// it to step through the car records.
int storedCarCount(const uint8_t* image)
{
    const int count = image[OFF_CAR_COUNT];
    return count < cPlayerDataManager::kMAX_STORED_CARS ? count
                                                        : cPlayerDataManager::kMAX_STORED_CARS;
}

// May return null, either because there is no database or because its setting is empty; each
// caller brings its own fallback.
const sGameSetting* gameSetting()
{
    const cGameDB* db = cGameDB::_pInstance;
    return db != nullptr ? db->setting.get() : nullptr;
}

int32_t cardState()
{
    const cCardIF* card = Card();
    return card != nullptr ? card->cardState.load() : int32_t(cCardIF::CARD_NONE);
}

} // namespace

// Puts the manager into the state before any card is read. Equal stamps mean that neither the card
// nor the server counts as newer in mergePlayerData, and -1 is a password value that
// setTempPassword cannot produce.
void cPlayerDataManager::initialize()
{
    server.init();
    cardStamp = 0;
    serverStamp = 0;
    tempPassword = -1;
    tempPasswordSet = 0;
    printNeeded = 0;
    std::memset(image, 0, sizeof image);
    // All ones means no user, which isOfflineCard reports as an offline card.
    storeLE<uint32_t>(image + OFF_USER, 0xFFFFFFFF);
    storeLE<uint32_t>(image + OFF_RECORD_VALUE, 0);
    storeLE<uint16_t>(image + OFF_PLACE, 0xFFFF);
    storeLE<uint32_t>(image + OFF_STOCK_HEAD, 0xFFFFFFFF);
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        storeLE<uint16_t>(image + OFF_STOCK + 2 * i, 0xFFFF);
}

// ---- Card jobs ----

bool cPlayerDataManager::readBasicCardData(cJobDesc* job, bool checkSide)
{
    cCardIF* card = Card();
    if (card == nullptr || job == nullptr)
        return false;
    // The job works directly on the image, so the image should not be packed or unpacked until the
    // job is done.
    job->buffer = image;
    card->reqRead(job, checkSide ? cCardIF::REGION_BASIC_CHECK : cCardIF::REGION_BASIC);
    return true;
}

bool cPlayerDataManager::readProgressExtraCardData(cJobDesc* job)
{
    cCardIF* card = Card();
    if (card == nullptr || job == nullptr)
        return false;
    // The extra region goes right behind the basic one, so that the two reads together form one
    // continuous image and the same offsets serve both.
    job->buffer = image + cCardIF::kBASIC_SIZE;
    card->reqRead(job, cCardIF::REGION_EXTRA);
    return true;
}

bool cPlayerDataManager::writeCardData(cJobDesc* job, unsigned long mode)
{
    cCardIF* card = Card();
    if (card == nullptr || job == nullptr)
        return false;
    // The stamp is handed to the card before the request is made, so that the request finds the
    // value belonging to this image.
    card->updateStamp = uint32_t(cardStamp);
    job->buffer = image;
    card->reqWrite(job, mode);
    return true;
}

// ---- Checks ----

// ---- Record jobs ----

namespace {

// The power-off and disconnect counters of the card's cheat counter word.
void takeCheatCounters(cPlayerData& record, const cCardIF* card)
{
    // With no card the word is 0, and both counters become 0 instead of keeping older values.
    const uint32_t word = card ? card->flagWord : 0;
    record.powerOffCounter = uint8_t((word & cCardIF::FLAG_POWER_OFF_MASK) >> cCardIF::FLAG_POWER_OFF_SHIFT);
    record.wanDisconnectCounter = uint8_t((word & cCardIF::FLAG_WAN_MASK) >> cCardIF::FLAG_WAN_SHIFT);
}

} // namespace

// Needs the basic card data in the image, because the user id, record value and name are taken
// from there. The answer is meant for the server record; the current one gets only the identifying
// fields, and mergePlayerData brings the rest over.
bool cPlayerDataManager::getServerData(cJobDesc* job)
{
    cPlayerDB* db = cPlayerDB::_pInstance;
    if (db == nullptr || job == nullptr || current == nullptr)
        return false;
    cCardIF* card = Card();
    const uint32_t userId = loadLE<uint32_t>(image + 4);
    const uint32_t value = loadLE<uint32_t>(image + 12);
    char name[kNAME_BYTES + 1];
    // The stored name may fill its bytes without a terminator, so its length is bounded here and
    // the terminator added to the local copy.
    const size_t length = strnlen(reinterpret_cast<const char*>(image + 160), kNAME_BYTES);
    std::memcpy(name, image + 160, length);
    name[length] = '\0';
    const uint32_t cardId = card ? uint32_t(card->getCardID()) : cPlayerData::kNO_USER;
    // Both records get the same identity, so that the request describes the card's player and the
    // current record agrees with it.
    for (cPlayerData* record : {current, &server}) {
        record->userId = userId;
        record->cardId = cardId;
        record->recordValue = value;
        cPlayerData::copyText(record->name, name, cPlayerData::kNAME_SIZE);
        // Cleared so that bits from an earlier fetch cannot reach mergePlayerData, which passes
        // bit 0x80 on to the session flags.
        record->serverFlags = 0;
        takeCheatCounters(*record, card);
    }
    job->buffer = &server.garage;
    return db->get(job, &server) == 0;
}

bool cPlayerDataManager::createServerData(cJobDesc* job)
{
    cPlayerDB* db = cPlayerDB::_pInstance;
    if (db == nullptr || job == nullptr || current == nullptr)
        return false;
    if (cCardIF* card = Card())
        card->getCardID(); // asked as the card sequence does; the record carries its own
    return db->create(job, current) == 0;
}

bool cPlayerDataManager::updateServerData(cJobDesc* job, bool takeCounters)
{
    cPlayerDB* db = cPlayerDB::_pInstance;
    if (db == nullptr || job == nullptr || current == nullptr)
        return false;
    if (takeCounters) {
        takeCheatCounters(*current, Card());
    } else {
        // Both counters are set to 255 when they are not to be taken, so an update does not send
        // values that an earlier call left in the record.
        current->powerOffCounter = 255;
        current->wanDisconnectCounter = 255;
    }
    return db->update(job, current) == 0;
}

bool cPlayerDataManager::garageUpdate(cJobDesc* job, cPlayerData* record)
{
    cPlayerDB* db = cPlayerDB::_pInstance;
    // Null selects the current record, as in the unpacking methods; the check below then covers
    // both cases.
    if (record == nullptr)
        record = current;
    if (db == nullptr || job == nullptr || record == nullptr)
        return false;
    return db->garageUpdate(job, record) == 0;
}

bool cPlayerDataManager::updateUserVersion(cJobDesc* job)
{
    cPlayerDB* db = cPlayerDB::_pInstance;
    if (db == nullptr || job == nullptr || current == nullptr)
        return false;
    return db->updateUserVersion(job, current) == 0;
}

// Apart from the avatar picture, the player details on the face come from the image and not from
// the current record. syncCardData therefore has to run first if recent changes are to be printed.
bool cPlayerDataManager::printCard(cJobDesc* job)
{
    cCardIF* card = Card();
    if (card == nullptr || job == nullptr)
        return false;
    const int left = card->getLeftCount();
    card->clearBmp();
    char shop[65];
    // The field is copied whole and ended in the 65th byte, so even a name that fills all 64 bytes
    // is terminated.
    std::memcpy(shop, image + OFF_SHOP_NAME, 64);
    shop[64] = '\0';
    // "オフライン店舗" for a card issued without a shop name.
    card->setIssuerName(shop[0] != '\0' ? shop : "\x83\x49\x83\x74\x83\x89\x83\x43\x83\x93\x93\x58\x95\xDC");
    card->setClass(image[OFF_CLASS]);
    // The prefecture by its first number-plate area's name.
    const cNumberPlateData::sPrefInfo& pref = cNumberPlateData::getPrefInfo(image[OFF_HOME]);
    if (const char* area = cNumberPlateData::getAreaName(pref.firstArea))
        card->setHomeArea(area);
    const uint32_t user = loadLE<uint32_t>(image + OFF_USER);
    // Both forms of "no user" become -1. For other ids the top bit is removed, so the result stays
    // non-negative: 0x80000005 gives 5.
    card->setCharaID(user == 0 || user == cPlayerData::kNO_USER ? -1 : int(user & 0x7FFFFFFF));
    card->setOccupiedFlag(loadLE<uint16_t>(image + OFF_CONQUERED));
    card->setAroundCounts(loadLE<uint16_t>(image + OFF_STORY));
    char name[15];
    std::memcpy(name, image + OFF_NAME, 14);
    name[14] = '\0';
    card->setUserName(name);
    if (current != nullptr && current->avatarPrintImage != nullptr)
        card->setAvatar(current->avatarPrintImage);
    // The remaining count is put on the face from 9 downwards, and the flag passed to reqPrint
    // below changes at the same limit, so the two conditions must be kept in step.
    if (left <= 9)
        card->setExpireCount(left);
    card->reqPrint(job, left < 10);
    return true;
}

// Two values mean no user: 0, and the all-ones value that initialize and the new-card set-up
// store.
bool cPlayerDataManager::isOfflineCard() const
{
    const uint32_t user = loadLE<uint32_t>(image + OFF_USER);
    return user == 0 || user == 0xFFFFFFFF;
}

// Sorts the card into one of the KIND_ values. The card's own state is judged before the image,
// because interim, new and void cards are recognised without any stored data. For all other states
// the basic region must have been read.
int32_t cPlayerDataManager::checkCardData()
{
    // Taken once, so that every test below judges the same value even if the card's state changes
    // meanwhile.
    const int32_t state = cardState();
    if (state == cCardIF::CARD_INTERIM)
        return KIND_INTERIM;
    if (state == cCardIF::CARD_NEW)
        return KIND_NEW;
    if (state == cCardIF::CARD_VOID)
        return KIND_VOID;

    const uint16_t version = loadLE<uint16_t>(image + OFF_VERSION);
    cCardIF* card = Card();
    // Gives the current record the card's identity. It is called just for online cards and cards
    // of the previous version; an offline card or a refused one leaves the record's ids unchanged.
    auto takeIds = [&] {
        if (current == nullptr)
            return;
        current->userId = loadLE<uint32_t>(image + OFF_USER);
        current->cardId = card != nullptr ? uint32_t(card->getCardID()) : 0;
    };
    if (version == kVERSION) {
        if (state == cCardIF::CARD_INTERRUPTED)
            return KIND_INTERRUPTED;
        const cSystem* machine = cSystem::_pInstance;
        const uint32_t cardClass = machine != nullptr ? (machine->_ucCardClass & 1u) : 0u;
        // The card's sticky flag must equal the machine's class bit, so a mismatch in either
        // direction is refused. Without a cSystem the machine counts as class 0.
        const uint32_t flagBit = (loadLE<uint32_t>(image + OFF_FLAGS) & kSTICKY_FLAG) ? 1u : 0u;
        if (flagBit != cardClass)
            return KIND_CARD_CLASS;
        // A missing card counts as having no prints left, which selects the last-print kinds.
        const bool printsLeft = card != nullptr && card->getLeftCount() > 0;
        if (isOfflineCard())
            return printsLeft ? KIND_OFFLINE : KIND_OFFLINE_LAST_PRINT;
        takeIds();
        return printsLeft ? KIND_ONLINE : KIND_ONLINE_LAST_PRINT;
    }
    // Returned before the class and print tests. Once updateCardVersion has converted the image,
    // another call to checkCardData applies them.
    if (version == kVERSION_PREVIOUS) {
        takeIds();
        return KIND_PREVIOUS_VERSION;
    }
    return KIND_UNKNOWN_VERSION;
}

namespace {

// The new-card and interim-card set-up of the basic region.
void setUpIssuedImage(uint8_t* image, cPlayerData* record)
{
    // Clears the basic region alone; the bytes behind it keep what they held. The clearing must
    // precede the stores below, which set the fields whose starting value is not zero and the
    // version that unpacking asks for.
    std::memset(image, 0, cCardIF::kBASIC_SIZE);
    const cCardIF* card = Card();
    if (record != nullptr)
        record->cardId = card != nullptr ? uint32_t(const_cast<cCardIF*>(card)->getCardID()) : 0;
    storeLE<uint32_t>(image + OFF_USER, 0xFFFFFFFF);
    storeLE<uint16_t>(image + OFF_VERSION, cPlayerDataManager::kVERSION);
    storeLE<uint32_t>(image + OFF_RECORD_VALUE, 0);
    storeLE<uint16_t>(image + OFF_PLACE, 0xFFFF);
}

} // namespace

// Returns 1 when it set up the image and 0 when the card is not new. The set-up wipes the basic
// region on every call made in that state, so it belongs before syncCardData, not after.
int32_t cPlayerDataManager::checkIssuedCard()
{
    if (cardState() != cCardIF::CARD_NEW)
        return 0;
    setUpIssuedImage(image, current);
    return 1;
}

// The same set-up and result as checkIssuedCard, for a card in the interim state.
int32_t cPlayerDataManager::checkInterimCard()
{
    if (cardState() != cCardIF::CARD_INTERIM)
        return 0;
    setUpIssuedImage(image, current);
    return 1;
}

// ---- Conversion ----

void cPlayerDataManager::updateCardVersion()
{
    // Any other version is left untouched. As the new version is stored at the end, a second call
    // does nothing.
    if (loadLE<uint16_t>(image + OFF_VERSION) != kVERSION_PREVIOUS)
        return;
    // The previous version differs only in the best-time data, which does not carry over.
    std::memset(image + OFF_BEST_TIMES, 0, OFF_BEST_CARS - OFF_BEST_TIMES);
    std::memset(image + OFF_DETAILS, 0, END_DETAILS - OFF_DETAILS);
    // Gives every car id of the best-time table the value 0xFFFF. With the times zeroed above,
    // mergePlayerData sees these entries as empty and can fill them from the server.
    std::memset(image + OFF_BEST_CARS, 0xFF, OFF_COUNTERS - OFF_BEST_CARS);

    const cCarDB* cars = cCarDB::_pInstance;
    const uint16_t marked[2] = {cars != nullptr ? cars->find("D15") : cCarDB::kNO_CAR,
                                cars != nullptr ? cars->find("KC11R") : cCarDB::kNO_CAR};
    const int count = storedCarCount(image);
    for (int i = 0; i < count; ++i) {
        uint8_t* car = image + OFF_CARS + CAR_RECORD * i;
        const uint16_t id = loadLE<uint16_t>(car);
        // A model missing from the database leaves kNO_CAR in `marked`, so a stored car with that
        // id has to be skipped first or it would match by accident.
        if (id == cCarDB::kNO_CAR || (id != marked[0] && id != marked[1]))
            continue;
        storeLE<uint32_t>(car + CAR_FLAGS, loadLE<uint32_t>(car + CAR_FLAGS) | 0x10000u);
    }
    // Top-class drivers restart at the configured points with state and streak at 0; in the lower
    // classes all three values carry over.
    if (image[OFF_CLASS] == cDriverClass::kTOP_CLASS) {
        const sGameSetting* rules = gameSetting();
        const int32_t start = rules != nullptr ? rules->prideStartPoint : 0;
        storeU24(image + OFF_CLASS_POINTS, clampNonNegative(start, kU24_MAX));
        image[OFF_STATE_STREAK] = 0;
    }
    if (cCardIF* card = Card())
        card->flagWord = 0;
    storeLE<uint16_t>(image + OFF_VERSION, kVERSION);
}

// ---- Unpacking ----

bool cPlayerDataManager::applyCardDataBasic(cPlayerData* record)
{
    // Null means the current record. An image that is not of the current version is refused before
    // anything is written, so previous-version cards must pass through updateCardVersion first.
    cPlayerData* rec = record != nullptr ? record : current;
    if (rec == nullptr || loadLE<uint16_t>(image + OFF_VERSION) != kVERSION)
        return false;
    const uint8_t home = image[OFF_HOME];
    // An area outside the known range becomes 0, so that later lookups are not given an index from
    // a damaged or foreign card.
    rec->homeArea = home < cPlayerData::kNUM_HOME_AREAS ? home : 0;
    loadText(rec->name, image + OFF_NAME, kNAME_BYTES);
    rec->userId = loadLE<uint32_t>(image + OFF_USER);

    const uint8_t classNo = image[OFF_CLASS];
    rec->driverClass.classNo =
        classNo <= cDriverClass::kTOP_CLASS ? classNo : cDriverClass::kTOP_CLASS;
    // State and streak share one byte: 0x32 means state 2 and streak 3.
    rec->driverClass.state = image[OFF_STATE_STREAK] & 0x0F;
    rec->driverClass.points = int32_t(loadU24(image + OFF_CLASS_POINTS));
    rec->driverClass.streak = image[OFF_STATE_STREAK] >> 4;

    // The high half of the flags is the server's.
    rec->flags = (rec->flags & 0xFFFF0000u) | (loadLE<uint32_t>(image + OFF_FLAGS) & 0xFFFFu);
    rec->points = int32_t(
        clampNonNegative(loadLE<int32_t>(image + OFF_POINTS), uint32_t(cPlayerData::kPOINTS_MAX)));
    rec->playCount = loadU24(image + OFF_PLAY_COUNT);

    long parts[cAvatarData::kNUM_PARTS];
    unpackAvatarParts(image, parts);
    // Only the lowest bit of the stored type is used, so the type passed on is 0 or 1.
    rec->setupAvatar(long(image[OFF_AVATAR_TYPE] & 1u), parts);
    rec->progressA = image[OFF_PROGRESS_A];
    if (gameConfig != nullptr)
        gameConfig->setStored(image + OFF_OPTIONS);
    return true;
}

// Unpacks the basic fields first, then story, best times, counters and cars. The garage is not
// emptied here before cars are added, so the caller should hand in a record whose garage is ready
// to receive them.
bool cPlayerDataManager::applyCardData(cPlayerData* record)
{
    cPlayerData* rec = record != nullptr ? record : current;
    if (rec == nullptr || loadLE<uint16_t>(image + OFF_VERSION) != kVERSION)
        return false;
    applyCardDataBasic(rec);

    rec->progressB = loadLE<uint16_t>(image + OFF_PROGRESS_B);
    const uint16_t rounds = loadLE<uint16_t>(image + OFF_STORY);
    rec->storyRounds =
        rounds < cPlayerData::kSTORY_ROUNDS_MAX ? rounds : cPlayerData::kSTORY_ROUNDS_MAX;
    rec->rivalBattle.conquered = loadLE<uint16_t>(image + OFF_CONQUERED);
    const int courses = storedCourseCount();
    for (int i = 0; i < courses; ++i)
        rec->rivalBattle.results[i] = loadLE<uint32_t>(image + OFF_RIVAL_WORDS + 4 * i);

    for (int i = 0; i < kBEST_TIMES; ++i) {
        cRecordData& best = rec->bestTimes[i];
        const uint32_t word = loadLE<uint32_t>(image + OFF_BEST_TIMES + 4 * i);
        // Initialised before the fields are filled. The details are not set here but in
        // applyCardDataEx, which therefore has to run after this method.
        best.init();
        best.carId = loadLE<uint16_t>(image + OFF_BEST_CARS + 2 * i);
        // The word holds the flags in its top byte and the time in the lower 24 bits: 0x4000EA60
        // is flags 0x40 and time 60000.
        best.flags = uint8_t(word >> 24);
        best.time = word & kU24_MAX;
    }
    for (const CounterField& field : kCOUNTERS) {
        rec->battleCounters[field.index] = field.width == 4
                                               ? loadLE<uint32_t>(image + field.offset)
                                               : loadLE<uint16_t>(image + field.offset);
    }
    rec->garage.counter = image[OFF_GARAGE_COUNTER];
    rec->raceCounter = image[OFF_RACE_COUNTER];
    rec->shopExecMode = image[OFF_SHOP_EXEC];

    const int count = storedCarCount(image);
    for (int i = 0; i < count; ++i) {
        // Points into the image itself, so clearing the sticker bit below changes the stored
        // record as well as the copy that is added.
        uint8_t* car = image + OFF_CARS + CAR_RECORD * i;
        // The user team sticker bit is set again from the team data after a merge.
        storeLE<uint16_t>(car + CAR_STICKER, loadLE<uint16_t>(car + CAR_STICKER) & ~0x8u);
        // The plate is kept as stored, even outside the plate tables: the next pack writes it
        // back unchanged, and whatever shows it takes cNumberPlate::shown.
        cCarSpec spec;
        // Copied bytewise because the image gives no alignment for a cCarSpec. The struct's layout
        // is thus part of the card format, and its size must match CAR_RECORD, which syncCardData
        // uses to write it back.
        std::memcpy(&spec, car, sizeof spec);
        rec->garage.add(&spec, false);
    }
    if (rec->garage.carCount > 0) {
        // A stored index past the end selects the last car: 5 with three cars gives 2. With no
        // cars the index keeps its earlier value.
        const int32_t last = int32_t(rec->garage.carCount) - 1;
        const int32_t index = loadLE<uint16_t>(image + OFF_CURRENT_CAR);
        rec->garage.currentCar = int16_t(index < last ? index : last);
    }
    return true;
}

// Fills in what applyCardData leaves out: the details of the best times, the avatar items and the
// parts stock. Like the others it writes nothing if the version does not match.
bool cPlayerDataManager::applyCardDataEx(cPlayerData* record)
{
    cPlayerData* rec = record != nullptr ? record : current;
    if (rec == nullptr || loadLE<uint16_t>(image + OFF_VERSION) != kVERSION)
        return false;
    for (int i = 0; i < kBEST_TIMES; ++i) {
        const uint8_t* detail = image + OFF_DETAILS + DETAIL_RECORD * i;
        // A detail record is 9 bytes, so three values of 3 bytes fill it; more details per time
        // would run into the next record.
        for (int d = 0; d < cRecordData::kNUM_DETAILS; ++d)
            rec->bestTimes[i].details[d] = loadU24BE(detail + 3 * d);
    }
    std::memcpy(rec->avatarItems, image + OFF_AVATAR_ITEMS, sizeof rec->avatarItems);
    rec->avatarItemValue1 = loadLE<uint16_t>(image + OFF_ITEM_VALUE1);
    rec->avatarItemValue2 = loadLE<uint16_t>(image + OFF_ITEM_VALUE2);
    std::memcpy(rec->garage.stockWord, image + OFF_STOCK_HEAD, sizeof rec->garage.stockWord);
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        rec->garage.stockTable[i] = loadLE<uint16_t>(image + OFF_STOCK + 2 * i);
    return true;
}

// ---- Packing ----

void cPlayerDataManager::syncCardData(uint32_t flags)
{
    // Packs the current record into the image and touches neither card nor server. Bit 2 of
    // `flags` forces the version and the place and shop name to be written. The order of the steps
    // matters, as the first one compares the record with the image before later steps overwrite
    // it.
    cPlayerData* rec = current;
    if (rec == nullptr)
        return;
    const sShopIdentity shop = cShopIdentity::get();

    // 1. Whether the card face shows something that changed.
    const int32_t rounds = rec->limitStoryRounds();
    // Once set, the request for a print stays set through later calls, even when the image has
    // caught up with the record; initialize resets it.
    if (printNeeded == 0) {
        long parts[cAvatarData::kNUM_PARTS];
        unpackAvatarParts(image, parts);
        bool partsDiffer = false;
        // The record's id is cut to 12 bits like the stored one. Otherwise an id above 4095 would
        // look changed on every call.
        for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
            partsDiffer |= parts[i] != (rec->avatar.partsId[i] & 0xFFF);
        // Compares values that printCard shows. An offline place counts as a change as soon as a
        // shop is available, because step 10 will then replace the place and shop name.
        if (image[OFF_HOME] != rec->homeArea
            || image[OFF_CLASS] != uint32_t(rec->driverClass.classNo)
            || loadLE<uint16_t>(image + OFF_CONQUERED) != (rec->rivalBattle.conquered & 0xFFFFu)
            || loadLE<uint16_t>(image + OFF_STORY) != uint32_t(rounds)
            || (loadLE<uint16_t>(image + OFF_PLACE) == kOFFLINE_PLACE && shop.available != 0)
            || rec->avatarChanged != 0 || partsDiffer)
            printNeeded = 1;
    }
    // 2.
    if (flags & 2u)
        storeLE<uint16_t>(image + OFF_VERSION, kVERSION);

    // 3. Header and block 1.
    storeLE<uint16_t>(image + OFF_HOME, rec->homeArea);
    storeLE<uint32_t>(image + OFF_USER, rec->userId);
    image[OFF_CLASS] =
        uint8_t(clampNonNegative(rec->driverClass.classNo, cDriverClass::kTOP_CLASS));
    const uint32_t oldFlags = loadLE<uint32_t>(image + OFF_FLAGS);
    // The sticky flag is carried over from the old image, so packing can set it but not remove it.
    // checkCardData compares it with the machine's class.
    storeLE<uint32_t>(image + OFF_FLAGS, rec->flags | (oldFlags & kSTICKY_FLAG));
    storeLE<int32_t>(image + OFF_POINTS,
                     int32_t(clampNonNegative(rec->points, cPlayerData::kPOINTS_MAX)));
    // Larger counts are stored as 16777215, the most that three bytes can hold, instead of
    // wrapping round to a small number.
    storeU24(image + OFF_PLAY_COUNT, saturate24(rec->playCount));
    storeU24(image + OFF_CLASS_POINTS, clampNonNegative(rec->driverClass.points, kU24_MAX));
    storeText(image + OFF_NAME, NAME_FIELD, rec->name, kNAME_BYTES);
    // Each half is limited before they are joined: state 2 with streak 20 is stored as 0xF2, a
    // streak of 15.
    image[OFF_STATE_STREAK] =
        uint8_t(limit15(rec->driverClass.state) | limit15(rec->driverClass.streak) << 4);
    image[OFF_PROGRESS_A] = uint8_t(rec->progressA);
    packAvatarParts(image, rec->avatar.partsId);
    image[OFF_AVATAR_TYPE] = uint8_t(rec->avatar.type);

    // 4. The avatar normalised from its own type and ids.
    {
        // The ids are copied out first because setupAvatar takes an array of long and works on the
        // same avatar they come from. The image was packed above, so it holds the avatar as it
        // stood before this step.
        long ids[cAvatarData::kNUM_PARTS];
        for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
            ids[i] = rec->avatar.partsId[i];
        rec->setupAvatar(long(rec->avatar.type & 1), ids);
    }

    // 5. Team and game options.
    storeLE<uint32_t>(image + OFF_TEAM_ID, uint32_t(rec->teamId));
    storeText(image + OFF_TEAM_NAME, TEAM_NAME_FIELD, rec->teamName, kTEAM_NAME_BYTES);
    storeLE<uint32_t>(image + OFF_TEAM_B, uint32_t(rec->teamValueB));
    storeLE<uint32_t>(image + OFF_TEAM_A, uint32_t(rec->teamValueA));
    // The options have the three bytes before OFF_CLASS. That byte is already written by now, so
    // the stored form must not grow past it.
    if (gameConfig != nullptr)
        gameConfig->getStored(image + OFF_OPTIONS);

    // 6. Story.
    storeLE<uint16_t>(image + OFF_PROGRESS_B, uint16_t(rec->progressB));
    storeLE<uint16_t>(image + OFF_STORY, uint16_t(rec->limitStoryRounds()));
    storeLE<uint16_t>(image + OFF_CONQUERED, uint16_t(rec->rivalBattle.conquered));
    const int courses = storedCourseCount();
    for (int i = 0; i < courses; ++i)
        storeLE<uint32_t>(image + OFF_RIVAL_WORDS + 4 * i, rec->rivalBattle.results[i]);

    // 7. Best times.
    for (int i = 0; i < kBEST_TIMES; ++i) {
        const cRecordData& best = rec->bestTimes[i];
        const uint32_t word = saturate24(best.time) | uint32_t(best.flags) << 24;
        storeLE<uint32_t>(image + OFF_BEST_TIMES + 4 * i, word);
        storeLE<uint16_t>(image + OFF_BEST_CARS + 2 * i, best.carId);
        uint8_t* detail = image + OFF_DETAILS + DETAIL_RECORD * i;
        // A word of zero means neither time nor flags, so the details are cleared as well instead
        // of leaving old ones beside an empty entry.
        if (word == 0) {
            std::memset(detail, 0, DETAIL_RECORD);
            continue;
        }
        for (int d = 0; d < cRecordData::kNUM_DETAILS; ++d)
            storeU24BE(detail + 3 * d, saturate24(best.details[d]));
    }

    // 8. Battle counters and garage.
    for (const CounterField& field : kCOUNTERS) {
        // Two-byte counters stop at their maximum: 70000 is stored as 65535, where a plain cast
        // would give 4464.
        const uint32_t value = rec->battleCounters[field.index];
        if (field.width == 4)
            storeLE<uint32_t>(image + field.offset, value);
        else
            storeLE<uint16_t>(image + field.offset, uint16_t(value > 0xFFFF ? 0xFFFF : value));
    }
    image[OFF_GARAGE_COUNTER] = uint8_t(rec->garage.counter > 0xFF ? 0xFF : rec->garage.counter);
    const int count =
        rec->garage.carCount < kMAX_STORED_CARS ? int(rec->garage.carCount) : kMAX_STORED_CARS;
    // The count decides which car records are valid. Records beyond it keep their old bytes, and
    // unpacking does not read them.
    image[OFF_CAR_COUNT] = uint8_t(count);
    for (int i = 0; i < count; ++i)
        std::memcpy(image + OFF_CARS + CAR_RECORD * i, &rec->garage.cars[i], CAR_RECORD);
    // The index is brought into the range of the cars stored, not of all cars in the garage, and
    // the corrected value also goes back into the record. With no cars both are left alone.
    if (count > 0) {
        int32_t index = rec->garage.currentCar;
        if (index >= count)
            index = count - 1;
        if (index < 0)
            index = 0;
        rec->garage.currentCar = int16_t(index);
        storeLE<uint16_t>(image + OFF_CURRENT_CAR, uint16_t(index));
    }

    // 9. Counters, avatar items and parts stock.
    image[OFF_RACE_COUNTER] = rec->raceCounter;
    image[OFF_SHOP_EXEC] = rec->shopExecMode;
    std::memcpy(image + OFF_AVATAR_ITEMS, rec->avatarItems, sizeof rec->avatarItems);
    storeLE<uint16_t>(image + OFF_ITEM_VALUE1, uint16_t(rec->avatarItemValue1));
    storeLE<uint16_t>(image + OFF_ITEM_VALUE2, uint16_t(rec->avatarItemValue2));
    std::memcpy(image + OFF_STOCK_HEAD, rec->garage.stockWord, sizeof rec->garage.stockWord);
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        storeLE<uint16_t>(image + OFF_STOCK + 2 * i, rec->garage.stockTable[i]);

    // 10. Place and shop name, only for a new card, a version flag, an offline issue or no name.
    const bool rewrite = cardState() == cCardIF::CARD_NEW || (flags & 2u) != 0
                         || loadLE<uint16_t>(image + OFF_PLACE) == kOFFLINE_PLACE
                         || image[OFF_SHOP_NAME] == 0;
    // In all other cases the card keeps the place and shop name it already carries. Since the
    // method ends here, any new packing step has to go above this point.
    if (!rewrite)
        return;
    // An offline place in the record is replaced by this shop's place. For the name, the record's
    // own has priority and the shop's is used when that is empty.
    if (rec->placeId == kOFFLINE_PLACE)
        rec->placeId = shop.placeId;
    storeLE<uint16_t>(image + OFF_PLACE, uint16_t(rec->placeId));
    const char* name = rec->shopName[0] != '\0' ? rec->shopName : shop.shopName;
    storeText(image + OFF_SHOP_NAME, SHOP_NAME_FIELD, name, kSHOP_NAME_BYTES);
}

void cPlayerDataManager::applyGameTermination()
{
    if (current == nullptr)
        return;
    // The test stops the counter from wrapping to 0 at its maximum. The image keeps just 24 bits
    // of it, so the count read back from a card ends earlier, at 16777215.
    if (current->playCount < 0xFFFFFFFFu)
        ++current->playCount;
    syncCardData(0);
}

// ---- Records ----

int32_t cPlayerDataManager::mergePlayerData(MERGE_MODE mode, bool takeCars, bool keepRecords)
{
    cPlayerData* rec = current;
    if (rec == nullptr)
        return 0;
    // 1 means the card is newer, -1 the server, 0 neither: serverStamp 4 against cardStamp 5 gives
    // 1. The sign later decides whether the server needs an update or its garage and avatar are
    // taken over.
    const int stamps = serverStamp == cardStamp ? 0 : (serverStamp < cardStamp ? 1 : -1);

    // A player just created has no server data to merge, so team fields and garage records are
    // reset. A mode that is neither of the two merges nothing and goes straight to the sticker
    // work at the end.
    if (mode == MERGE_CREATED) {
        rec->teamId = -1;
        rec->teamName[0] = '\0';
        rec->teamText[0] = '\0';
        rec->teamValueB = 0;
        rec->teamValueA = -1;
        for (auto& slot : rec->garage.records)
            for (cRecordData& record : slot)
                record.clear();
    } else if (mode == MERGE_SERVER) {
        rec->userId = server.userId;
        const uint32_t imageFlags = loadLE<uint32_t>(image + OFF_FLAGS);
        // The halves have different owners: the high 16 bits come from the server and the low 16
        // from the card image. applyCardDataBasic keeps the same split.
        rec->flags = (server.flags & 0xFFFF0000u) | (imageFlags & 0xFFFFu);
        if (std::memcmp(rec->name, server.name, sizeof rec->name) != 0)
            cPlayerData::copyText(rec->name, server.name, cPlayerData::kNAME_SIZE);
        rec->teamId = server.teamId;
        cPlayerData::copyText(rec->teamName, server.teamName, cPlayerData::kNAME_SIZE);
        rec->teamValueB = server.teamValueB;
        rec->teamValueA = server.teamValueA;
        cPlayerData::copyText(rec->teamText, server.teamText, cPlayerData::kNAME_SIZE);
        std::memcpy(&rec->teamSticker, &server.teamSticker, cUserTeamStickerData::kDESIGN_SIZE);
        rec->recoverCount = server.recoverCount;
        // Bit 0x80 is taken out of the record's copy and reported through the session flags
        // instead; the other seven bits are stored.
        const bool serverFlag = (server.serverFlags & 0x80u) != 0;
        rec->serverFlags = uint8_t(server.serverFlags & 0x7Fu);
        if (serverFlag && sessionFlags != nullptr)
            *sessionFlags |= kSESSION_SERVER_FLAG;

        for (int i = 0; i < kBEST_TIMES; ++i) {
            cRecordData& local = rec->bestTimes[i];
            const cRecordData& remote = server.bestTimes[i];
            // The server's times are ignored in this mode, and just the two top flag bits of the
            // local entries are cleared.
            if (keepRecords) {
                local.flags &= uint8_t(~0xC0u);
                continue;
            }
            if (remote.carId == cRecordData::kNO_CAR || remote.time == 0)
                continue;
            // The server's time replaces the local one if that is empty or if the server marks its
            // own with 0x80. The faster time is not chosen here: an unmarked server time does not
            // displace a valid local one.
            if (local.carId == cRecordData::kNO_CAR || local.time < 1 || (remote.flags & 0x80u)) {
                local = remote;
                local.flags &= uint8_t(~0xC0u);
            } else if ((local.flags & 0x40u) && local.time == remote.time) {
                local.flags &= uint8_t(~0xC0u);
            }
        }
        for (int s = 0; s < cGarage::kNUM_SLOTS; ++s) {
            for (int i = 0; i < cGarage::kNUM_RECORDS; ++i) {
                cRecordData record = server.garage.records[s][i];
                // Slots are matched by position, so the record takes the id of the car now in that
                // slot of the current garage, not the id the server had.
                record.carId = rec->garage.cars[s].carId;
                rec->garage.records[s][i] = record;
            }
        }
        if (stamps > 0 && recordUpdateNeeded != nullptr)
            *recordUpdateNeeded = 1;
        if (stamps < 0) {
            // Cars too are matched by slot and take over parts and option flags, but not their
            // model. The option flags include the sticker bits, which is why setTeamStickerFlags
            // has to run after this block.
            if (takeCars) {
                const int cars = server.garage.carCount < cGarage::kNUM_SLOTS
                                     ? int(server.garage.carCount)
                                     : cGarage::kNUM_SLOTS;
                for (int s = 0; s < cars; ++s) {
                    std::memcpy(rec->garage.cars[s].parts, server.garage.cars[s].parts,
                                sizeof rec->garage.cars[s].parts);
                    rec->garage.cars[s].optionFlag = server.garage.cars[s].optionFlag;
                }
                std::memcpy(rec->garage.stockWord, server.garage.stockWord,
                            sizeof rec->garage.stockWord);
                std::memcpy(rec->garage.stockTable, server.garage.stockTable,
                            sizeof rec->garage.stockTable);
            }
            long ids[cAvatarData::kNUM_PARTS];
            for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
                ids[i] = server.avatar.partsId[i];
            // The parts come from the server while the type stays that of the current record.
            rec->setupAvatar(long(rec->avatar.type & 1), ids);
        }
    }
    if (player != nullptr)
        player->createUserTeamSticker();
    setTeamStickerFlags();
    return 1;
}

// Brings the low four option bits of each car into line with the team data. It depends on teamId
// and teamSticker, so it must be called after they change.
void cPlayerDataManager::setTeamStickerFlags()
{
    cPlayerData* rec = current;
    if (rec == nullptr)
        return;
    // Both 0 and -1 mean no team; mergePlayerData stores -1 for a player just created.
    const bool team = rec->teamId != 0 && rec->teamId != -1;
    for (cCarSpec& car : rec->garage.cars) {
        if (car.isEmpty())
            continue;
        if (!team) {
            car.optionFlag &= uint16_t(~0xFu);
            continue;
        }
        // The default of all three bits is given just to a car that has none of them; a car with
        // 0x2 keeps that choice. Starting from 0, a team with a sticker layout ends at 0xF.
        if ((car.optionFlag & 0x7u) == 0)
            car.optionFlag |= 0x7u;
        if (rec->teamSticker.hasLayout())
            car.optionFlag |= 0x8u;
    }
}

void cPlayerDataManager::initUserTeamSticker()
{
    if (player != nullptr)
        player->createUserTeamSticker();
    setTeamStickerFlags();
}

void cPlayerDataManager::copyPlayerData(cPlayerData* record) const
{
    if (record == nullptr || current == nullptr)
        return;
    *record = *current;
    // The assignment also copied these two references, which belong to the current record's
    // avatar. They are cleared so that the copy does not outlive or share them.
    record->avatarTexture = nullptr;
    record->avatarPrintImage = nullptr;
}

void cPlayerDataManager::reloadPlayerData(const cPlayerData* record)
{
    if (record == nullptr || current == nullptr)
        return;
    *current = *record;
    // The copy's references are the source's: the current record shows its own avatar.
    current->pointAtAvatar();
}

// Used once the player has a user id: storing it ends the image's offline status as reported by
// isOfflineCard. Place and shop name change only if the card was issued offline; another shop's
// entry stays.
void cPlayerDataManager::convertOfflineToOnlineCard()
{
    if (current != nullptr)
        storeLE<uint32_t>(image + OFF_USER, current->userId);
    if (loadLE<uint16_t>(image + OFF_PLACE) != kOFFLINE_PLACE)
        return;
    const sShopIdentity shop = cShopIdentity::get();
    storeLE<uint16_t>(image + OFF_PLACE, uint16_t(shop.placeId));
    storeText(image + OFF_SHOP_NAME, SHOP_NAME_FIELD, shop.shopName, kSHOP_NAME_BYTES);
}

void cPlayerDataManager::setupNobodysAvatar()
{
    if (current == nullptr)
        return;
    // One id for each avatar part; all lie below 4096, so they survive the 12-bit packing of the
    // card image.
    static const long kPLACEHOLDER[cAvatarData::kNUM_PARTS] = {24, 141, 179, 225, 390, 0, 0};
    current->setupAvatar(0, kPLACEHOLDER);
}

int32_t cPlayerDataManager::applyCheatPenalty(long level)
{
    // The level is used directly as an index into cheatPenalty, so this range check has to come
    // first. Nothing is changed when -1 is returned.
    if (level < 1 || level > 3 || current == nullptr)
        return -1;
    const sGameSetting* rules = gameSetting();
    const sCheatPenalty penalty = rules != nullptr ? rules->cheatPenalty[level] : sCheatPenalty{};
    const int32_t dropped = rules != nullptr ? rules->droppedDownPointBegin : 0;
    cDriverClass& driver = current->driverClass;

    // A top-class driver with enough points loses points but keeps the class. Below the threshold,
    // or in a lower class, the second branch lowers the class instead.
    if (driver.classNo == cDriverClass::kTOP_CLASS
        && driver.points >= penalty.pridePenaltyThreshold) {
        driver.points = int32_t(
            clampNonNegative(penalty.pridePenaltyTargetPoint, cDriverClass::kTOP_POINTS_MAX));
    } else if (penalty.classDrainRange > 0) {
        const int32_t range = penalty.classDrainRange;
        // The class does not fall below 1: with a range of 2, class 5 becomes 3, while class 2
        // becomes 1 and its points are set to 0.
        if (driver.classNo - range <= 0) {
            driver.classNo = 1;
            driver.points = 0;
        } else {
            const int32_t lowered = driver.classNo - range;
            // The cap matters just for a class number above the top one; it is then lowered as if
            // it had been the top class.
            const int32_t cap = cDriverClass::kTOP_CLASS - range;
            driver.classNo = lowered < cap ? lowered : cap;
            driver.points = dropped;
        }
        driver.state = cDriverClass::STATE_NORMAL;
    }
    // Each addition raises battle counter 1 and clears counter 5; the count is applied at once.
    if (penalty.battleCountAddition > 0) {
        // Added in 64 bits so that an overflow can be seen: 0xFFFFFFFE plus 5 ends at 0xFFFFFFFF
        // and does not wrap to 3.
        const uint64_t raised =
            uint64_t(current->battleCounters[0]) + uint32_t(penalty.battleCountAddition);
        current->battleCounters[0] = raised > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(raised);
        current->battleCounters[4] = 0;
    }
    // Both notices go out for every accepted level, even when neither class, points nor counters
    // changed.
    if (recordUpdateNeeded != nullptr)
        *recordUpdateNeeded = 1;
    if (sessionFlags != nullptr)
        *sessionFlags |= kSESSION_PENALTY;
    return 0;
}

void cPlayerDataManager::setTempPassword(int32_t password)
{
    // Limits the password to four decimal digits: -3 becomes 0 and 12345 becomes 9999. The
    // separate flag shows that one was set, since 0 is a valid password.
    tempPassword = password < 0 ? 0 : (password > 9999 ? 9999 : password);
    tempPasswordSet = 1;
}
