// The web variant of the car database against the fake web server of tools/netfakes over a real
// socket: the request addresses of the nine tables, the settings file's debug flag, a whole
// database fetched and parsed, the ten tries 50 ms apart, and replies that are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/cSystem.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/server/cCarDB_PHP.h"
#include "tests/net/SocketTestSupport.h"
#include "tests/player/DatabaseTestSupport.h"
#include "tools/netfakes/FakeHttpServer.h"

namespace {

// The server path between host and page name; the fake matches a page by this path, the page name
// and the whole query string.
const std::string kPath = "/torv4/DATABASE/GAME_DB_HTML/";

// A web database on the fake, with a settings file of the test's own (absent until written).
class WebCarDB : public ::testing::Test
{
protected:
    // The address is set by hand here, so these tests need no cabinet configuration; the settings
    // file does not exist until writeEnv makes it.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        db.setBaseAddress("127.0.0.1", server.port());
        db.setEnvFile(folder.path + "/CAR_DATABASE_ENV.ini");
    }
    void writeEnv(const std::string& text) { folder.write("CAR_DATABASE_ENV.ini", text); }
    // A request target on the fake for a page and its query.
    static std::string target(const std::string& pageAndQuery) { return kPath + pageAndQuery; }

    // Members are destroyed in reverse order, so the database goes before the server and the
    // folder it was pointed at.
    dbtest::TempFolder folder;
    netfakes::FakeHttpServer server;
    cCarDB_PHP db;
};

// A car record whose default set-up carries the id.
cCarData carWithId(uint16_t id)
{
    // The id lives in the default set-up, which the record owns through a unique_ptr; it has to be
    // created and initialised before the id is stored.
    cCarData car;
    car.defaultSpec = std::make_unique<cCarSpec>();
    car.defaultSpec->init();
    car.defaultSpec->carId = id;
    return car;
}

TEST(CarDBPhp, BaseAddressIsHostPortAndTheDatabasePath)
{
    cCarDB_PHP db;
    db.setBaseAddress("cardb.example", 8080);
    EXPECT_EQ(db.baseAddress(), "http://cardb.example:8080/torv4/DATABASE/GAME_DB_HTML");
}

// Checks the addresses without a request being sent: requestURL builds the text from the command,
// its context, the debug flag and the language.
TEST_F(WebCarDB, NineTablesHaveTheirRequestAddresses)
{
    writeEnv("[ WHICH_CAR_DATABASE ]\nIS_DEBUG_DB = 1\n");
    const std::string base = db.baseAddress();
    const int32_t maker = 10;
    // A maker goes into the query as two hexadecimal digits, 10 as 0a, but a car as a decimal
    // number: 0x0A03 is 10 * 256 + 3 = 2563.
    const cCarData car = carWithId(0x0A03);
    struct Case
    {
        CAR_DYN_DB_CMD command;
        // What the pointer refers to depends on the command: an int32_t maker for the car list, a
        // cCarData for the six tables of one car, null for the two maker tables. A wrong pairing
        // would not be caught by the compiler.
        const void* context;
        std::string url;
    };
    // No cabinet services: the language counts as Japanese.
    const Case cases[] = {
        {CAR_DYN_DB_PARTS_MAKER, nullptr, "/getPartsMaker.php?isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_CAR_MAKER, nullptr, "/getCarMaker.php?isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_CAR, &maker, "/getCar.php?car_maker_id=0a&isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_SOFT_PARAM, &car, "/getCarSoftParameter.php?car_id=2563&isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_COLOR, &car, "/getCarColor.php?car_id=2563&isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_PARTS, &car, "/getCarParts.php?car_id=2563&isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_PARTS_SET, &car, "/getCarPartsSet.php?car_id=2563&isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_TUNING, &car, "/getCarTuning.php?car_id=2563&isDebugDB=1&isJapanese=1"},
        {CAR_DYN_DB_PARTS_SHOP, &car, "/getCarPartsShop.php?car_id=2563&isDebugDB=1&isJapanese=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.requestURL(c.command, c.context), base + c.url) << c.url;

    // Tables that need a context have no address without one, nor does an unknown command.
    EXPECT_EQ(db.requestURL(CAR_DYN_DB_CAR, nullptr), "");
    EXPECT_EQ(db.requestURL(CAR_DYN_DB_COLOR, nullptr), "");
    // 9 is one past the nine commands, which count from 0.
    EXPECT_EQ(db.requestURL(CAR_DYN_DB_CMD(9), nullptr), "");
    // A maker of 255 is refused although its context is present, so the caller gets an empty
    // address just as for a null context.
    const int32_t farMaker = 255;
    EXPECT_EQ(db.requestURL(CAR_DYN_DB_CAR, &farMaker), "");
}

TEST_F(WebCarDB, EnglishCabinetAsksForTheEnglishTables)
{
    auto machine = std::make_unique<cSystem>();
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    cSystem::_pInstance = machine.get();
    // The address is taken while the instance is set; the pointer is cleared before the
    // expectation, so it never outlives the machine object it refers to.
    const std::string url = db.requestURL(CAR_DYN_DB_CAR_MAKER, nullptr);
    cSystem::_pInstance = nullptr;
    // With no settings file the debug flag is 0, and an English cabinet turns isJapanese to 0.
    EXPECT_EQ(url, db.baseAddress() + "/getCarMaker.php?isDebugDB=0&isJapanese=0");
}

// The value must be the text 1 and nothing more: 11 shares its first digit and "1 " its number,
// yet both count as 0.
TEST_F(WebCarDB, DebugFlagOnlyForExactlyOne)
{
    struct Case
    {
        const char* name;
        const char* file; // null: no file
        int flag;
    };
    // The case without a file must come first, because a file written by a later case stays in the
    // folder until the next one overwrites it.
    const Case cases[] = {
        {"no file", nullptr, 0},
        {"one", "[ WHICH_CAR_DATABASE ]\nIS_DEBUG_DB = 1\n", 1},
        {"one, CR LF", "[ WHICH_CAR_DATABASE ]\r\nIS_DEBUG_DB = 1\r\n", 1},
        {"zero", "[ WHICH_CAR_DATABASE ]\nIS_DEBUG_DB = 0\n", 0},
        {"eleven", "[ WHICH_CAR_DATABASE ]\nIS_DEBUG_DB = 11\n", 0},
        {"one and a blank", "[ WHICH_CAR_DATABASE ]\nIS_DEBUG_DB = 1 \n", 0},
        {"key missing", "[ WHICH_CAR_DATABASE ]\nOTHER = 1\n", 0},
        // The settings reader names this header "WHICH_CAR_DATABASE]".
        {"header without blanks", "[WHICH_CAR_DATABASE]\nIS_DEBUG_DB = 1\n", 0},
        {"other section", "[ OTHER ]\nIS_DEBUG_DB = 1\n", 0},
    };
    for (const Case& c : cases) {
        if (c.file)
            writeEnv(c.file);
        // The same database object is asked each time, so the flag has to follow the file as it is
        // now and may not be kept from an earlier call.
        EXPECT_EQ(db.debugFlag(), c.flag) << c.name;
    }
}

TEST_F(WebCarDB, PrepareFetchesEveryTableFromTheConfiguredServer)
{
    const std::string q = "isDebugDB=0&isJapanese=1";
    // A reply starts with the number of records, then gives the records with commas between fields
    // and a semicolon at the end: here one maker with id 7 and abbreviation PT.
    server.setPage(target("getPartsMaker.php?" + q), "1;7,Parts,PT,3;");
    server.setPage(target("getCarMaker.php?" + q), "2;First,F;Second,S;");
    server.setPage(target("getCar.php?car_maker_id=00&" + q), "0;");
    // Makers are asked for by their place in the maker list, 00 and 01. The first has no cars, so
    // no car table is fetched for it; the second has car 256, which is 0x0100.
    server.setPage(target("getCar.php?car_maker_id=01&" + q), "1;256,Coupe,CPE,0;");
    const std::string car = "car_id=256&" + q;
    server.setPage(target("getCarSoftParameter.php?" + car),
                   "1,2,3,4,5,6,7,8,9,10,11,12,13,14.5,0;");
    // The last eleven numbers are the chip values, stored as value / 255: 255 gives 1.0, and 256
    // keeps the low byte 0 and gives 0.0.
    server.setPage(target("getCarColor.php?" + car),
                   "1;Red,red_mat,4,a,b,c,d,9,255,0,0,128,255,0,0,255,0,0,256;");
    server.setPage(target("getCarParts.php?" + car), "1;16,Wing,wing_a,5,6,7;");
    // The set's id 65024 is 0xFE00. Its 2 is the number of parts that follow, 16 and 17.
    server.setPage(target("getCarPartsSet.php?" + car), "1;65024,Set,2,16,17,8,9;");
    // The tuning reply holds five lists, each with its own count: one entry in the first, then
    // four empty lists written as 0.
    server.setPage(target("getCarTuning.php?" + car),
                   "1;1,2,3,a,b,c,d,900,x,65535,shop,t,4,5;0;0;0;0;");
    server.setPage(target("getCarPartsShop.php?" + car), "1;16,2,3,s,4,u,5;");

    auto machine = std::make_unique<cSystem>();
    std::snprintf(machine->_config._szCardbServerAddr, cConfig::kHOST_SIZE, "127.0.0.1");
    machine->_config._usCardbServerPortHttp = server.port();
    machine->_config._nLanguage = cSystem::LANGUAGE_JAPANESE;
    cSystem::_pInstance = machine.get();
    // A fresh object without setBaseAddress, so host and port must come from the cabinet's
    // configuration when prepare runs.
    cCarDB_PHP web;
    web.setEnvFile(folder.path + "/absent.ini");
    EXPECT_EQ(web.prepare(), 0);
    cSystem::_pInstance = nullptr;

    EXPECT_EQ(web.baseAddress(), "http://127.0.0.1:" + std::to_string(server.port())
                                     + "/torv4/DATABASE/GAME_DB_HTML");
    // The load order: parts makers, car makers, then maker by maker the cars and each car's six.
    const std::vector<std::string> expected = {
        target("getPartsMaker.php?" + q),         target("getCarMaker.php?" + q),
        target("getCar.php?car_maker_id=00&" + q), target("getCar.php?car_maker_id=01&" + q),
        target("getCarSoftParameter.php?" + car), target("getCarColor.php?" + car),
        target("getCarParts.php?" + car),         target("getCarPartsSet.php?" + car),
        target("getCarTuning.php?" + car),        target("getCarPartsShop.php?" + car),
    };
    // The whole sequence is compared, so an extra, repeated or reordered request fails as well as
    // a lost one.
    EXPECT_EQ(server.requests(), expected);

    ASSERT_EQ(web.partsMakerCount, 1);
    EXPECT_EQ(web.partsMakers[0].id, 7);
    EXPECT_EQ(web.partsMakers[0].abbreviation, "PT");
    ASSERT_EQ(web.makerCount, 2);
    EXPECT_EQ(web.makers[1].prefix, "S");
    EXPECT_EQ(web.find("CPE"), 0x0100);
    const cCarData* coupe = web.getCar(0x0100);
    ASSERT_NE(coupe, nullptr);
    EXPECT_FLOAT_EQ(coupe->parameters[13], 14.5f);
    ASSERT_EQ(coupe->colors.size(), 1u);
    EXPECT_EQ(coupe->colors[0].materialStem, "red_mat");
    EXPECT_FLOAT_EQ(coupe->colors[0].chip[0], 1.0f);
    EXPECT_FLOAT_EQ(coupe->colors[0].chip[10], 0.0f); // 256: only the low byte counts
    ASSERT_NE(web.getPartsByID(0x0100, 16), nullptr);
    EXPECT_STREQ(web.getPartsByID(0x0100, 16)->stem, "wing_a");
    // Sets are found through the same lookup as single parts, by their id in the car's part list.
    ASSERT_NE(web.getPartsByID(0x0100, 0xFE00), nullptr);
    EXPECT_EQ(web.getPartsByID(0x0100, 0xFE00)->count, 2);
    ASSERT_EQ(coupe->tunings[0].size(), 1u);
    EXPECT_EQ(coupe->tunings[0][0].price, 900);
    ASSERT_EQ(coupe->shopOffers.size(), 1u);
    EXPECT_EQ(coupe->shopOffers[0].shopTab, 2);
}

// A try that brings no text is repeated up to ten times with a pause after it; the return value is
// the text length, or -1 when the tries are used up.
TEST_F(WebCarDB, FailedTriesAreRepeatedTenTimesFiftyMillisecondsApart)
{
    const std::string page = target("getPartsMaker.php?isDebugDB=0&isJapanese=1");
    server.setPage(page, "1;7,Parts,PT,3;");
    char buffer[256];
    using Clock = std::chrono::steady_clock;

    // Three busy answers, then the table: four requests, three pauses.
    server.failNext(3);
    Clock::time_point start = Clock::now();
    // The reply has 15 characters; the terminator is written to the buffer but not counted.
    EXPECT_EQ(db.readDatabase(CAR_DYN_DB_PARTS_MAKER, nullptr, buffer, sizeof buffer), 15);
    // Just a lower bound is checked, since a busy machine may take longer than the pauses alone.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3 * 50));
    EXPECT_STREQ(buffer, "1;7,Parts,PT,3;");
    EXPECT_EQ(server.requests().size(), 4u);

    // Busy throughout: ten requests, a pause after each, then -1.
    server.failNext(100);
    start = Clock::now();
    EXPECT_EQ(db.readDatabase(CAR_DYN_DB_PARTS_MAKER, nullptr, buffer, sizeof buffer), -1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(10 * 50));
    EXPECT_EQ(server.requests().size(), 4u + 10u);
    // Ten of the 100 ordered failures are used; the other 90 are cancelled so that the next part
    // fails because of its empty page.
    server.failNext(0);

    // An empty page is a failed try too.
    server.setPage(page, "");
    EXPECT_EQ(db.readDatabase(CAR_DYN_DB_PARTS_MAKER, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(server.requests().size(), 4u + 10u + 10u);
}

TEST_F(WebCarDB, MalformedOrOversizedRepliesAreRefused)
{
    const std::string page = target("getCarMaker.php?isDebugDB=0&isJapanese=1");
    struct Case
    {
        const char* name;
        std::string reply;
        // Ten means the reply was treated as a failed try and repeated, one that it was refused
        // for good.
        size_t requests; // made for this case
    };
    const std::string big(200, 'x');
    const Case cases[] = {
        {"not HTTP", "hello there\r\n\r\n1;M,M;", 10},
        {"bad status line", "HTTP/1.0 abc OK\r\n\r\n1;M,M;", 10},
        {"server error", "HTTP/1.0 500 Oops\r\nContent-Length: 6\r\n\r\n1;M,M;", 10},
        {"body shorter than its length", "HTTP/1.0 200 OK\r\nContent-Length: 90\r\n\r\n1;M,M;", 10},
        {"huge length", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n1;", 10},
        // Text arrived but does not fit the table's buffer: no try would make it fit.
        {"larger than the buffer",
         "HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n" + big, 1},
    };
    // The fake keeps counting over the whole test, so a case's own requests are the difference
    // from the count before it.
    size_t before = 0;
    for (const Case& c : cases) {
        server.setRawReply(page, c.reply);
        char buffer[64];
        // The buffer is filled with a letter first, so an empty string afterwards proves that the
        // refused read itself wrote the terminator.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(db.readDatabase(CAR_DYN_DB_CAR_MAKER, nullptr, buffer, sizeof buffer), -1)
            << c.name;
        EXPECT_EQ(buffer[0], '\0') << c.name;
        const size_t now = server.requests().size();
        EXPECT_EQ(now - before, c.requests) << c.name;
        before = now;
    }

    // The parser sees no text from a refused table: the database stays empty.
    server.setRawReply(page, "HTTP/1.0 200 OK\r\nContent-Length: 66000\r\n\r\n"
                                 + std::string(66000, '1'));
    db.getCarDatabase();
    EXPECT_EQ(db.makerCount, 0);
    // One request, not ten, shows that the reply was refused for its size, and that loading went
    // no further than the maker table.
    EXPECT_EQ(server.requests().size(), before + 1);
}

TEST(CarDBPhp, ClosedPortFailsAfterTenTries)
{
    cCarDB_PHP db;
    // Nothing listens on this port, so the connection itself fails; the pauses between tries still
    // apply and add up to at least 500 ms.
    db.setBaseAddress("127.0.0.1", socktest::closedPort());
    db.setEnvFile("/nonexistent/CAR_DATABASE_ENV.ini");
    char buffer[64];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(db.readDatabase(CAR_DYN_DB_PARTS_MAKER, nullptr, buffer, sizeof buffer), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * 50));
}

} // namespace
