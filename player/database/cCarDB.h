#pragma once
// The car database: every car the game knows, grouped by car maker, with each car's parts, parts
// sets, body colours, tunings, shop offers and body measurements, and the list of parts makers.
// Filled once at start-up from text tables and read without locks afterwards.
//
// A car id is 16 bits: the maker's position in the maker table in the high byte, the car's
// position in that maker's table in the low byte. Makers and cars therefore each fit a byte, and
// the id 0xFFFF (no car) never names one: at most 255 makers are kept.
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/tSingletonSupport.h"
#include "player/database/cCarData.h"

// Which table readDatabase is asked for.
enum CAR_DYN_DB_CMD : int32_t {
    CAR_DYN_DB_PARTS_MAKER = 0, // context: none
    CAR_DYN_DB_CAR_MAKER = 1,   // none
    CAR_DYN_DB_CAR = 2,         // the maker index (an int32_t)
    CAR_DYN_DB_SOFT_PARAM = 3,  // the car record (cCarData) from here on
    CAR_DYN_DB_COLOR = 4,
    CAR_DYN_DB_PARTS = 5,
    CAR_DYN_DB_PARTS_SET = 6,
    CAR_DYN_DB_TUNING = 7,
    CAR_DYN_DB_PARTS_SHOP = 8,
};

struct sCarMaker
{
    std::string name;
    std::string prefix; // names the maker's car table
    std::vector<cCarData> cars;
};

class cCarDB : public tSingletonSupport<cCarDB>
{
public:
    static constexpr int32_t kMAX_MAKERS = 255;
    static constexpr int32_t kMAX_CARS = 256; // per maker
    static constexpr uint16_t kNO_CAR = 0xFFFF;

    std::vector<sCarMaker> makers;
    int32_t makerCount = 0;
    int32_t carTotal = 0; // cars parsed so far over all makers
    std::vector<cPartsMaker> partsMakers;
    int32_t partsMakerCount = 0;
    char tableFolder[64] = {};

    cCarDB() = default;
    cCarDB(const cCarDB&) = delete;
    cCarDB& operator=(const cCarDB&) = delete;
    // Clears the car set-up's link to this database when it is the linked one.
    virtual ~cCarDB();
    // Builds the whole database; 0.
    virtual int prepare() = 0;

    // ---- Lookups ----
    // The id of the first car (maker by maker) whose file prefix equals prefix; kNO_CAR when none.
    uint16_t find(const char* prefix) const;
    // The car exists and is not disabled.
    bool isValidCarID(uint16_t carId) const;
    // The record of a car id (disabled cars too), or null.
    const cCarData* getCar(uint16_t carId) const;
    // Ids below 0xFC00 among the car's parts, 0xFE00 and above among its parts sets, exact id,
    // first match; null for 0xFC00-0xFDFF, an invalid car or no match.
    const cCarParts* getPartsByID(uint16_t carId, uint16_t partId) const;
    // The car's position in the flat list of every car (the makers in order, each maker's cars
    // in order, disabled ones counted); kNO_CAR when the id names no car.
    int flatIndexOf(uint16_t carId) const;

    // Makes this database the one the car set-up code reaches (cCarDBLink).
    void link();

    // ---- Contents stamp ----
    // A value of this process's own for the database's present contents: new when the database
    // is made, prepared or noted as edited, and never given to another database. What a reader
    // keeps from the records (an index of a car's sets) holds while the stamp is the same.
    uint64_t revision() const { return revision_; }
    // To be called after records of a filled database are changed in place (a record's id
    // rewritten, say): readers that keep something from them make it again.
    void noteEdited();

private:
    uint64_t revision_ = nextRevision();
    static uint64_t nextRevision();
};

// The flat index (cCarDB::flatIndexOf) of a car in the program's car database (cCarDB::_pInstance);
// 0xFFFF when there is no database or no such car. The web ranking code takes its car indices
// from here.
int getCarIdx_from_CarID(unsigned short carId);

// The parsing of the tables, over a source that hands out each table's text.
class cCarDB_External : public cCarDB
{
public:
    // The colour and tuning tables are read into the larger buffer; a table's whole text must
    // fit its buffer.
    static constexpr int kTABLE_BYTES = 65536;
    static constexpr int kLARGE_TABLE_BYTES = 131072;

    int prepare() override;
    // Puts one table's text into buffer (capacity bytes, terminator included); its length, or -1
    // when the table cannot be read or does not fit.
    virtual int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                             int capacity) = 0;

    // ---- The steps of prepare ----
    void getPartsMaker();
    void getCarDatabase();
    void parseResult_CarMaker(char* text);
    void parseResult_Car(int32_t makerIndex);
    void getCarSoftParam(cCarData& car);
    void getCarColor(cCarData& car);
    void getCarParts(cCarData& car);
    void getCarPartsSet(cCarData& car);
    void getCarTuning(cCarData& car);
    void getCarPartsShop(cCarData& car);

private:
    // The table's text in a buffer of the given size; null when it cannot be read.
    char* readTable(CAR_DYN_DB_CMD command, const void* context, bool large);

    std::vector<char> table_;
};

// The text-file source: the tables are files in tableFolder.
class cCarDB_CSV : public cCarDB_External
{
public:
    static constexpr const char* kFOLDER_JAPANESE = "./data/CAR/info_csv";
    static constexpr const char* kFOLDER_OTHER = "./data/CAR/eng_info_csv";

    // Sets tableFolder (cut to 63 characters).
    void setTableFolder(const char* folder);

    // Joins the file's lines without their line ends, skipping lines that begin with "//", and
    // ends the text with "\r\n".
    int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                     int capacity) override;

    // The same joining over a file's bytes (also the in-memory form the tests and fuzzing use).
    static int joinTableText(const char* bytes, size_t size, char* buffer, int capacity);
    // The file name of a table ("" when the command needs a car and none is given).
    std::string tablePath(CAR_DYN_DB_CMD command, const void* context) const;
};
