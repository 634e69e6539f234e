/*
 * Builds the car database from text tables and answers lookups by car and part id. prepare takes
 * the parts makers, then the car makers, then each maker's cars, and for each car its own six
 * tables. readTable fetches every table through readDatabase into one shared buffer, and Fields
 * walks along that text, so a table has to be used up before the next one is read. cCarDB_CSV
 * supplies the text from files, joined into a single run without line ends. Once filled, the
 * database is linked, and the car set-up code reaches it through two function pointers that go by
 * gLinked.
 */
#include "player/database/cCarDB.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/TextHelpers.h"
#include "app/cWebRankPasswd.h"
#include "app/base/cFileUtil.h"
#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "player/database/DatabaseText.h"

namespace {

constexpr uint16_t kFIRST_SPECIAL_PART = 0xFC00; // 0xFC00-0xFDFF have no record here
constexpr uint16_t kFIRST_SET_PART = 0xFE00;

// The database the car set-up code reaches; set by link, cleared with it.
const cCarDB* gLinked = nullptr;

bool linkedFindCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    // getCar also returns disabled cars, so a disabled one is reported as found, with *enabled
    // false.
    const cCarData* car = gLinked ? gLinked->getCar(carId) : nullptr;
    if (!car)
        return false;
    if (flags)
        *flags = uint32_t(car->carFlags);
    if (enabled)
        *enabled = !car->isDisabled();
    return true;
}

// Finds a part or a parts set for the car set-up code. *members is cleared first and filled for
// sets alone, so a caller sees null both for a single part and for a failed lookup. What it then
// points to is the record's own list, not a copy, so it lasts only as long as the record does.
bool linkedFindPart(uint16_t carId, uint16_t partId, const uint16_t** members)
{
    if (members)
        *members = nullptr;
    if (!gLinked)
        return false;
    const cCarParts* part = nullptr;
    if (partId == cCarDBLink::kFIRST_SET) {
        // This branch bypasses getPartsByID, so it has to refuse disabled cars itself.
        const cCarData* car = gLinked->isValidCarID(carId) ? gLinked->getCar(carId) : nullptr;
        if (car && !car->partsSets.empty())
            part = &car->partsSets.front();
    } else {
        part = gLinked->getPartsByID(carId, partId);
    }
    if (!part)
        return false;
    const bool isSet = partId == cCarDBLink::kFIRST_SET || partId >= kFIRST_SET_PART;
    if (members && isSet)
        *members = part->list;
    return true;
}

// The fields of one table's text, in order. A field that is missing (the text has ended) fails
// the record being read; the table keeps the records completed before it.
class Fields
{
public:
    explicit Fields(char* text) : at_(text) {}

    const char* text(char delimiter)
    {
        // A missing field reads as "" and therefore as 0, which lets the record readers run
        // through all their columns and leaves one complete() check for the end. missing_ is never
        // reset, so after the first gap no later record can complete either.
        const char* field = processCommaString(&at_, delimiter);
        if (!field)
            missing_ = true;
        return field ? field : "";
    }
    int32_t integer(char delimiter) { return dbtext::toInt(text(delimiter), false); }
    float real(char delimiter) { return dbtext::toReal(text(delimiter)); }
    bool complete() const { return !missing_; }

private:
    char* at_;
    bool missing_ = false;
};

template <size_t N>
void copyField(char (&field)[N], const char* text)
{
    dbtext::copyCut(field, text);
}

void readColor(Fields& f, cCarColor& color)
{
    color.name = f.text(',');
    color.materialStem = f.text(',');
    color.flags = f.integer(',');
    for (std::string& t : color.texts)
        t = f.text(',');
    color.value = f.integer(',');
    // The eleventh number closes the record, hence its ';'. The mask keeps the low byte, so 255
    // gives 1.0 and 256 gives 0.0.
    for (int i = 0; i < 11; ++i)
        color.chip[i] = float(f.integer(i == 10 ? ';' : ',') & 0xFF) / 255.0f;
}

void readPart(Fields& f, cCarParts& part)
{
    part.id = f.integer(',');
    copyField(part.name, f.text(','));
    copyField(part.stem, f.text(','));
    part.value = f.integer(',');
    part.value16 = int16_t(f.integer(','));
    part.attribute = f.integer(';');
    // Looks at the top five of the low 16 bits: 0xF800 to 0xFFFF get the mark, 0xF7FF does not.
    if ((part.id & 0xF800) == 0xF800)
        part.attribute |= cCarParts::kMARK_HIGH_ID;
}

void readPartsSet(Fields& f, cCarParts& set)
{
    set.id = f.integer(',');
    copyField(set.name, f.text(','));
    const int32_t listed = f.integer(',');
    set.attribute = 0;
    set.count = 0;
    bool ended = false;
    // Every listed id is read, so that the record's last columns are found; at most 31 are kept
    // and an end mark among them ends the kept list.
    for (int32_t i = 0; i < listed && f.complete(); ++i) {
        const uint16_t id = uint16_t(f.integer(','));
        if (ended || id >= cCarParts::kLIST_END || set.count >= cCarParts::kLIST_SLOTS - 1) {
            ended = ended || id >= cCarParts::kLIST_END;
            continue;
        }
        set.list[set.count++] = id;
    }
    // The loop keeps at most kLIST_SLOTS - 1 ids, so there is always a slot left for this end
    // mark. Readers of the list rely on it to find the end.
    set.list[set.count] = cCarParts::kLIST_END;
    set.value = f.integer(',');
    set.value16 = int16_t(f.integer(';'));
}

void readTuning(Fields& f, cCarTuning& tuning)
{
    tuning.level = f.integer(',');
    tuning.step = f.integer(',');
    tuning.value = f.integer(',');
    for (std::string& t : tuning.texts)
        t = f.text(',');
    tuning.price = f.integer(',');
    // The call is needed for its step forward: without it partId and the columns after it would
    // each be read one place too early.
    f.text(','); // read and dropped
    tuning.partId = uint16_t(f.integer(','));
    tuning.shopModel = f.text(',');
    tuning.text12 = f.text(',');
    tuning.value13 = f.integer(',');
    tuning.value14 = f.integer(';');
}

void readShopOffer(Fields& f, cCarPartsShop& offer)
{
    offer.partId = f.integer(',');
    offer.shopTab = f.integer(',');
    offer.value3 = f.integer(',');
    offer.text4 = f.text(',');
    offer.value5 = f.integer(',');
    offer.text6 = f.text(',');
    offer.value7 = f.integer(';');
}

// A count and then up to that many records of one kind, read by `read`; records are added only
// as they complete, so a count larger than the text sizes nothing. False when the text ended
// inside the table.
template <class Record, class Read>
bool readRecords(Fields& f, std::vector<Record>& out, Read read, size_t limit = SIZE_MAX)
{
    // The count has its own ';', so a table of two records starts with "2;". Zero or a negative
    // number is a valid empty table and returns true.
    const int32_t count = f.integer(';');
    if (!f.complete())
        return false;
    // Reaching the limit leaves the remaining records unread in the text. That suits a text
    // holding one table; a caller that reads several tables through the same Fields must not set a
    // limit.
    for (int32_t i = 0; i < count && out.size() < limit; ++i) {
        Record record;
        read(f, record);
        if (!f.complete())
            return false;
        out.push_back(std::move(record));
    }
    return true;
}

// The web ranking code sits below the databases and asks for car indices through its finder.
[[maybe_unused]] const bool g_rankingCarIndexInstalled = [] {
    // Runs while this file's statics are initialised; the bool exists just to carry the
    // assignment. The finder copes with being called before a database exists, as it then answers
    // kNO_CAR.
    cWebRankPasswd::carIndexFinder = &getCarIdx_from_CarID;
    return true;
}();

} // namespace

// ---- Records ----

cCarData::cCarData() = default;
// Destroying defaultSpec needs the complete cCarSpec type, which is included here.
cCarData::~cCarData() = default;
cCarData::cCarData(cCarData&&) noexcept = default;
cCarData& cCarData::operator=(cCarData&&) noexcept = default;

// ---- cCarDB ----

cCarDB::~cCarDB()
{
    // When another database has been linked since, its link must survive the end of this one.
    if (gLinked == this) {
        gLinked = nullptr;
        cCarDBLink::findCar = nullptr;
        cCarDBLink::findPart = nullptr;
    }
}

void cCarDB::link()
{
    // The latest call wins: a database linked earlier is simply replaced, and its destructor then
    // leaves the pointers alone.
    gLinked = this;
    cCarDBLink::findCar = &linkedFindCar;
    cCarDBLink::findPart = &linkedFindPart;
}

uint64_t cCarDB::nextRevision()
{
    static std::atomic<uint64_t> last{0};
    // The first stamp is 1, so a reader can use 0 for "nothing kept yet". The counter is shared by
    // all databases and atomic, so no two calls get the same value.
    return ++last;
}

void cCarDB::noteEdited()
{
    revision_ = nextRevision();
}

uint16_t cCarDB::find(const char* prefix) const
{
    if (!prefix)
        return kNO_CAR;
    for (const sCarMaker& maker : makers) {
        for (const cCarData& car : maker.cars) {
            // The search ends at the first matching prefix, even when that car has no default spec
            // and the answer is kNO_CAR. Disabled cars are found too.
            if (car.prefix == prefix)
                return car.defaultSpec ? car.defaultSpec->carId : kNO_CAR;
        }
    }
    return kNO_CAR;
}

const cCarData* cCarDB::getCar(uint16_t carId) const
{
    // Both halves count from zero: 0x0203 is the fourth car of the third maker.
    const size_t maker = carId >> 8;
    const size_t index = carId & 0xFFu;
    if (maker >= makers.size() || index >= makers[maker].cars.size())
        return nullptr;
    return &makers[maker].cars[index];
}

int cCarDB::flatIndexOf(uint16_t carId) const
{
    const size_t maker = carId >> 8;
    const size_t model = carId & 0xFFu;
    if (maker >= makers.size() || model >= makers[maker].cars.size())
        return kNO_CAR;
    // With makers of 10, 20 and 5 cars, id 0x0203 gives 3 + 10 + 20 = 33. The parsing limits allow
    // 255 * 256 = 65280 cars, so no real index reaches kNO_CAR (65535).
    size_t index = model;
    for (size_t i = 0; i < maker; ++i)
        index += makers[i].cars.size();
    return int(index);
}

int getCarIdx_from_CarID(unsigned short carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->flatIndexOf(carId) : cCarDB::kNO_CAR;
}

bool cCarDB::isValidCarID(uint16_t carId) const
{
    const cCarData* car = getCar(carId);
    return car && !car->isDisabled();
}

const cCarParts* cCarDB::getPartsByID(uint16_t carId, uint16_t partId) const
{
    if (!isValidCarID(carId))
        return nullptr;
    if (partId >= kFIRST_SPECIAL_PART && partId < kFIRST_SET_PART)
        return nullptr;
    const cCarData* car = getCar(carId);
    // Parts and sets live in separate lists, and the id's range alone decides which is searched. A
    // set stored under an id below 0xFE00 would never be found.
    const std::vector<cCarParts>& list = partId < kFIRST_SPECIAL_PART ? car->parts : car->partsSets;
    for (const cCarParts& part : list) {
        // The record's id is compared at its full 32 bits, so one that does not fit 16 bits
        // matches nothing.
        if (part.id == int32_t(partId))
            return &part;
    }
    return nullptr;
}

// ---- cCarDB_External ----

char* cCarDB_External::readTable(CAR_DYN_DB_CMD command, const void* context, bool large)
{
    // Returns a pointer into table_, which the next call overwrites or, when it grows the buffer,
    // moves. The buffer never shrinks, so capacity and not its size is what the source is told.
    const int capacity = large ? kLARGE_TABLE_BYTES : kTABLE_BYTES;
    // One buffer for every table; the source writes what it hands back, so it is not cleared.
    if (table_.size() < size_t(capacity))
        table_.resize(size_t(capacity));
    table_[0] = '\0';
    const int length = readDatabase(command, context, table_.data(), capacity);
    // A length equal to capacity is refused as well, since the terminator below needs one byte.
    if (length < 0 || length >= capacity)
        return nullptr;
    table_[size_t(length)] = '\0';
    return table_.data();
}

int cCarDB_External::prepare()
{
    // Starting from empty lists lets prepare run again, but pointers to the old records are dead
    // from here on. The order below matters: makers must be known before their cars' tables can be
    // named. A table that cannot be read leaves its list empty and the result is still 0.
    makers.clear();
    partsMakers.clear();
    makerCount = 0;
    carTotal = 0;
    partsMakerCount = 0;
    getPartsMaker();
    getCarDatabase();
    for (int32_t maker = 0; maker < makerCount; ++maker)
        parseResult_Car(maker);
    noteEdited();
    link();
    return 0;
}

void cCarDB_External::getPartsMaker()
{
    char* text = readTable(CAR_DYN_DB_PARTS_MAKER, nullptr, false);
    if (!text)
        return;
    Fields f(text);
    readRecords(f, partsMakers, [](Fields& g, cPartsMaker& maker) {
        maker.id = g.integer(',');
        maker.name = g.text(',');
        maker.abbreviation = g.text(',');
        maker.value = g.integer(';');
    });
    partsMakerCount = int32_t(partsMakers.size());
}

void cCarDB_External::getCarDatabase()
{
    char* text = readTable(CAR_DYN_DB_CAR_MAKER, nullptr, false);
    if (text)
        parseResult_CarMaker(text);
}

void cCarDB_External::parseResult_CarMaker(char* text)
{
    Fields f(text);
    readRecords(
        f, makers,
        [](Fields& g, sCarMaker& maker) {
            maker.name = g.text(',');
            maker.prefix = g.text(';');
        },
        size_t(kMAX_MAKERS));
    // Taken from the records kept, not from the count in the text. With at most 255 makers the
    // high byte of an id stays at or below 0xFE, which keeps 0xFFFF free for kNO_CAR.
    makerCount = int32_t(makers.size());
}

void cCarDB_External::parseResult_Car(int32_t makerIndex)
{
    if (makerIndex < 0 || makerIndex >= int32_t(makers.size()))
        return;
    // readDatabase gets an untyped pointer and reads an int32_t through it for this command, so
    // the type here must stay the same.
    const int32_t context = makerIndex;
    char* text = readTable(CAR_DYN_DB_CAR, &context, false);
    if (!text)
        return;
    // The cars' own tables reuse the buffer: the car rows are taken first.
    std::vector<cCarData> cars;
    Fields f(text);
    readRecords(
        f, cars,
        [](Fields& g, cCarData& car) {
            // The spec is made first because the row's opening column, the car id, is stored in
            // it.
            car.defaultSpec = std::make_unique<cCarSpec>();
            car.defaultSpec->init();
            car.defaultSpec->carId = uint16_t(g.integer(','));
            car.name = g.text(',');
            car.prefix = g.text(',');
            car.carFlags = g.integer(';');
        },
        size_t(kMAX_CARS));
    for (size_t i = 0; i < cars.size(); ++i) {
        cCarData& car = cars[i];
        // Lookups by id use the positions, so the id handed out is the position's.
        const uint16_t id = uint16_t((uint32_t(makerIndex) << 8) | uint32_t(i));
        if (car.defaultSpec->carId != id)
            nuvo::Platform::printf("[cCarDB] car %s: id 0x%04X in its table, 0x%04X by position\n",
                                   car.prefix.c_str(), car.defaultSpec->carId, id);
        car.defaultSpec->carId = id;
        // Equals what flatIndexOf gives for this id, provided the makers are parsed in order and
        // once each, as prepare does: carTotal then holds the cars of all makers before this one.
        car.carIndex = carTotal + int32_t(i);
        getCarSoftParam(car);
        getCarColor(car);
        getCarParts(car);
        getCarPartsSet(car);
        getCarTuning(car);
        getCarPartsShop(car);
    }
    carTotal += int32_t(cars.size());
    // Until this move the maker's car list does not hold these cars, so getCar cannot find them
    // while their own tables are being read.
    makers[size_t(makerIndex)].cars = std::move(cars);
}

void cCarDB_External::getCarSoftParam(cCarData& car)
{
    char* text = readTable(CAR_DYN_DB_SOFT_PARAM, &car, false);
    if (!text)
        return;
    Fields f(text);
    // The row is read into locals first, so a text that ends early leaves the car's parameters and
    // flag as they were, not half replaced.
    float values[14];
    for (float& v : values)
        v = f.real(',');
    const int32_t flags = f.integer(';');
    if (!f.complete())
        return;
    std::memcpy(car.parameters, values, sizeof(values));
    car.defaultSpec->carFlag = uint32_t(flags);
}

void cCarDB_External::getCarColor(cCarData& car)
{
    if (char* text = readTable(CAR_DYN_DB_COLOR, &car, true)) {
        Fields f(text);
        readRecords(f, car.colors, readColor);
    }
}

void cCarDB_External::getCarParts(cCarData& car)
{
    if (char* text = readTable(CAR_DYN_DB_PARTS, &car, false)) {
        Fields f(text);
        readRecords(f, car.parts, readPart);
    }
    noteEdited(); // the step may run alone on a filled database
}

void cCarDB_External::getCarPartsSet(cCarData& car)
{
    if (char* text = readTable(CAR_DYN_DB_PARTS_SET, &car, false)) {
        Fields f(text);
        readRecords(f, car.partsSets, readPartsSet);
    }
    noteEdited();
}

void cCarDB_External::getCarTuning(cCarData& car)
{
    char* text = readTable(CAR_DYN_DB_TUNING, &car, true);
    if (!text)
        return;
    Fields f(text);
    // One Fields runs through all categories: their tables follow each other in the same text,
    // each with its own count, so an empty category still needs its "0;". When the text ends
    // early, the categories after that point get nothing.
    for (std::vector<cCarTuning>& category : car.tunings) {
        if (!readRecords(f, category, readTuning))
            return;
    }
}

void cCarDB_External::getCarPartsShop(cCarData& car)
{
    if (char* text = readTable(CAR_DYN_DB_PARTS_SHOP, &car, false)) {
        Fields f(text);
        readRecords(f, car.shopOffers, readShopOffer);
    }
}

// ---- cCarDB_CSV ----

void cCarDB_CSV::setTableFolder(const char* folder)
{
    dbtext::copyCut(tableFolder, folder);
    // A difference after the copy means the name was shortened, and the tables would then be
    // looked for in another folder. A null folder empties the field without a message.
    if (folder && std::strcmp(tableFolder, folder) != 0)
        nuvo::Platform::printf("[cCarDB] table folder %s cut to %s\n", folder, tableFolder);
}

std::string cCarDB_CSV::tablePath(CAR_DYN_DB_CMD command, const void* context) const
{
    // Indexed by the command's value, so the order must follow CAR_DYN_DB_CMD.
    static const char* const kFiles[] = {
        "parts_maker_info.txt",   "car_maker_info.txt",  "car_info.txt",
        "car_parameter_info.txt", "car_color_info.txt",  "car_parts_info.txt",
        "car_partsset_info.txt",  "car_tuning_info.txt", "shop_parts_info.txt",
    };
    if (command < CAR_DYN_DB_PARTS_MAKER || command > CAR_DYN_DB_PARTS_SHOP)
        return std::string();
    const std::string folder = tableFolder;
    const char* file = kFiles[command];
    if (command <= CAR_DYN_DB_CAR_MAKER)
        return folder + "/" + file;
    if (!context)
        return std::string();
    std::string prefix;
    // The command alone tells what context points to: a maker index here, a car record for the
    // later tables. A pointer of the other kind would be misread, not refused.
    if (command == CAR_DYN_DB_CAR) {
        const int32_t maker = *static_cast<const int32_t*>(context);
        if (maker < 0 || maker >= int32_t(makers.size()))
            return std::string();
        prefix = makers[size_t(maker)].prefix;
    } else {
        prefix = static_cast<const cCarData*>(context)->prefix;
    }
    // A car with prefix "abc" has its colours in "abc_car_color_info.txt" inside the folder.
    return folder + "/" + prefix + "_" + file;
}

int cCarDB_CSV::readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                             int capacity)
{
    const std::string path = tablePath(command, context);
    if (path.empty() || !buffer || capacity <= 0)
        return -1;
    // A file far beyond any table's buffer cannot fit once its line ends are dropped.
    std::string bytes;
    const cFileUtil::ReadResult result =
        cFileUtil::readFile(path.c_str(), size_t(8) * size_t(capacity), &bytes);
    // A file that cannot be opened is passed over without a message; other read failures are
    // logged. Both give -1, and readTable turns that into null.
    if (result == cFileUtil::READ_CANNOT_OPEN)
        return -1;
    if (result != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cCarDB] %s not read (%s)\n", path.c_str(),
                               cFileUtil::describe(result));
        return -1;
    }
    const int length = joinTableText(bytes.data(), bytes.size(), buffer, capacity);
    if (length < 0)
        nuvo::Platform::printf("[cCarDB] %s does not fit its %d-byte buffer\n", path.c_str(),
                               capacity);
    return length;
}

// Lines are joined with nothing between them, so the records' own ',' and ';' do all the
// separating. "1;\n//x\nA,B;\r\n" becomes "1;A,B;\r\n", length 8. Working on single bytes does not
// harm Shift-JIS text, because the second byte of a pair is never below 0x40 and so cannot look
// like a line end.
int cCarDB_CSV::joinTableText(const char* bytes, size_t size, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return -1;
    const size_t room = size_t(capacity) - 1; // the terminator
    size_t length = 0;
    size_t at = 0;
    while (at < size) {
        const char* lf = static_cast<const char*>(std::memchr(bytes + at, '\n', size - at));
        // A last line without a line feed runs to the end of the bytes.
        const size_t end = lf ? size_t(lf - bytes) : size;
        // The slashes must be the line's first two bytes; after a space, or further along, they
        // are data.
        const bool comment = end - at >= 2 && bytes[at] == '/' && bytes[at + 1] == '/';
        if (!comment) {
            for (size_t i = at; i < end; ++i) {
                if (bytes[i] == '\r')
                    continue;
                if (length >= room) {
                    // An overflow empties the buffer, so that a caller cannot take a cut table for
                    // a whole one.
                    buffer[0] = '\0';
                    return -1;
                }
                buffer[length++] = bytes[i];
            }
        }
        at = end + 1;
    }
    // room already leaves out the terminator, so this reserves the closing "\r\n": a capacity of 8
    // holds at most 5 characters of table text.
    if (length + 2 > room) {
        buffer[0] = '\0';
        return -1;
    }
    buffer[length++] = '\r';
    buffer[length++] = '\n';
    buffer[length] = '\0';
    return int(length);
}
