// The configuration: the settings keys with their defaults and limits, the <n> server sets, the
// seat rule, refusal of values that do not fit (logged, field kept), the operator record's
// override, and the network configuration values.
#include "app/base/cSettingFile.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cConfig.h"
#include "cabinet/cNetConfig.h"
#include "core/nuvoset/Platform.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace config_test {

// Collects what the platform layer prints while it lives.
class LogCapture
{
public:
    // The output stream is one setting for the whole platform layer, so what is printed during
    // this object's life goes to the temporary file. Where the object is declared in a test
    // decides which messages it sees.
    LogCapture() : _file(std::tmpfile()) { nuvo::Platform::setOutputStream(_file); }
    // Hands the platform layer a null stream in place of the temporary file, which ends the
    // capture.
    ~LogCapture() { nuvo::Platform::setOutputStream(nullptr); }
    // A copy would share the file, and the destructor of whichever went first would end the
    // capture for the other.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns what has been printed since construction, and can be called again. The flush moves
    // buffered output into the file before the rewind; reading through to the end leaves the
    // position there, so later messages are appended and not written over earlier ones.
    std::string text()
    {
        std::fflush(_file);
        std::rewind(_file);
        std::string all;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, _file)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    std::FILE* _file;
};

// Looks for the terminator within the field's own size. strlen would run on into the next member
// if the terminator were missing.
bool terminatedWithin(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

TEST(ConfigTest, DefaultsAreTheDocumentedOnes)
{
    const cConfig c;
    EXPECT_FALSE(c._bStoreUseServerMonitor);
    EXPECT_EQ(c._usUserDbServerPortTcp, 9876);
    EXPECT_EQ(c._usUserDbServerPortHttp, 80);
    EXPECT_EQ(c._usMatchServerPortTcp, 6666);
    EXPECT_EQ(c._usMatchServerPortUdpSend, 12349);
    EXPECT_EQ(c._usMatchServerPortUdpRecv, 12350);
    EXPECT_TRUE(c._bStoreLivecastEnable);
    EXPECT_EQ(c._usStoreNetmonitorPort, 13345);
    EXPECT_EQ(c._usStoreMatchUdpSend, 13349);
    EXPECT_EQ(c._usStoreMatchUdpRecv, 13350);
    EXPECT_STREQ(c._szCardbServerAddr, "");
    EXPECT_EQ(c._usCardbServerPortHttp, 80);
    // An unset server address is an empty string, not a null pointer, so callers can use the
    // result as text.
    for (int32_t n = 0; n < cConfig::kSERVER_SET_COUNT; ++n) {
        EXPECT_STREQ(c.getUserDbServerAddr(n), "");
        EXPECT_STREQ(c.getMatchServerAddr(n), "");
        EXPECT_STREQ(c.getAdvNewsServerUrl(n), "");
    }
    // Seat 0 and group 'Z' go together and mean a stand-alone cabinet.
    EXPECT_EQ(c._nSeatNumber, 0);
    EXPECT_EQ(c._cGroupLetter, 'Z');
    EXPECT_EQ(c._nLanguage, 0);
    EXPECT_FALSE(c.isEnglish());
    EXPECT_TRUE(c._bAdvertiseSound);
    EXPECT_TRUE(c._bCardRwEnable);
    EXPECT_EQ(c._nGameDifficulty, 2);
    // Compared with 0 and not with an exact number, because any positive value means on; 0 and
    // negative values mean off.
    EXPECT_GT(c._nContinueEnable, 0);
    EXPECT_EQ(c._nStrWinLimitStorenet, 3);
    EXPECT_EQ(c._nStrWinLimitQuarnet, 3);
    EXPECT_EQ(c._nForceFeedbackStrength, 4);
    EXPECT_EQ(c._ucDefaultView, 1);
    EXPECT_TRUE(c._bTimeAttackEnable);
    EXPECT_STREQ(c._szCarEfoReadBasePath, "./data/CAR");
    EXPECT_STREQ(c._szSoundDevice, "default") << "no DEVICE: ALSA's default device";
    EXPECT_EQ(c._nStoreServerAddr, 0u) << "0.0.0.0";
}

// One call of apply on a fresh configuration. result is what the call returns and holds looks at
// the field afterwards. The two are separate because APPLIED does not promise that the text was
// stored unchanged: an online limit of 9 is applied as 3.
struct KeyCase
{
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    cConfig::ApplyResult result;
    std::function<bool(const cConfig&)> holds;
};

// Ranges are handled in three ways, and the rows pin down which key uses which. Ports, the
// language and the difficulty refuse a number out of range, so 65536 does not wrap to port 0.
// STR_WIN_LIMIT_QUARNET clamps, 0 to 1 and 9 to 3, while STR_WIN_LIMIT_STORENET refuses 2 and
// keeps 3. STORE_LIVECAST_ENABLE takes 2 as off, although STORE_USE_SERVERMONITOR refuses it. A
// change to a shared number parser has to keep these differences.
TEST(ConfigTest, KeysTakeTheirValuesWithinTheirLimits)
{
    // clang-format off
    const KeyCase cases[] = {
        {"monitor on", "Network", "STORE_USE_SERVERMONITOR", "1", cConfig::APPLIED,
         [](const cConfig& c) { return c._bStoreUseServerMonitor; }},
        {"monitor 2 refused", "Network", "STORE_USE_SERVERMONITOR", "2", cConfig::REFUSED,
         [](const cConfig& c) { return !c._bStoreUseServerMonitor; }},
        {"port max", "Network", "USERDB_SERVER_PORT_TCP", "65535", cConfig::APPLIED,
         [](const cConfig& c) { return c._usUserDbServerPortTcp == 65535; }},
        {"port past u16", "Network", "USERDB_SERVER_PORT_TCP", "65536", cConfig::REFUSED,
         [](const cConfig& c) { return c._usUserDbServerPortTcp == 9876; }},
        {"port negative", "Network", "MATCH_SERVER_PORT_TCP", "-1", cConfig::REFUSED,
         [](const cConfig& c) { return c._usMatchServerPortTcp == 6666; }},
        {"port with junk", "Network", "MATCH_SERVER_PORT_UDP_SEND", "80x", cConfig::REFUSED,
         [](const cConfig& c) { return c._usMatchServerPortUdpSend == 12349; }},
        {"port empty", "Network", "MATCH_SERVER_PORT_UDP_RECV", "", cConfig::REFUSED,
         [](const cConfig& c) { return c._usMatchServerPortUdpRecv == 12350; }},
        {"port huge", "Network", "STORE_NETMONITOR_PORT", "99999999999999999999", cConfig::REFUSED,
         [](const cConfig& c) { return c._usStoreNetmonitorPort == 13345; }},
        {"port trailing blanks", "Network", "STORE_MATCH_UDP_SEND", "4000 \r\n", cConfig::APPLIED,
         [](const cConfig& c) { return c._usStoreMatchUdpSend == 4000; }},
        {"store udp recv", "Network", "STORE_MATCH_UDP_RECV", "0", cConfig::APPLIED,
         [](const cConfig& c) { return c._usStoreMatchUdpRecv == 0; }},
        {"http port", "Network", "USERDB_SERVER_PORT_HTTP", "8080", cConfig::APPLIED,
         [](const cConfig& c) { return c._usUserDbServerPortHttp == 8080; }},
        {"livecast 1", "Network", "STORE_LIVECAST_ENABLE", "1", cConfig::APPLIED,
         [](const cConfig& c) { return c._bStoreLivecastEnable; }},
        {"livecast 0", "Network", "STORE_LIVECAST_ENABLE", "0", cConfig::APPLIED,
         [](const cConfig& c) { return !c._bStoreLivecastEnable; }},
        {"livecast 2 disables", "Network", "STORE_LIVECAST_ENABLE", "2", cConfig::APPLIED,
         [](const cConfig& c) { return !c._bStoreLivecastEnable; }},
        {"livecast text refused", "Network", "STORE_LIVECAST_ENABLE", "on", cConfig::REFUSED,
         [](const cConfig& c) { return c._bStoreLivecastEnable; }},
        {"car database host", "Network", "CARDB_SERVER_ADDR", "cardb.local", cConfig::APPLIED,
         [](const cConfig& c) { return std::strcmp(c._szCardbServerAddr, "cardb.local") == 0; }},
        {"car database port", "Network", "CARDB_SERVER_PORT_HTTP", "81", cConfig::APPLIED,
         [](const cConfig& c) { return c._usCardbServerPortHttp == 81; }},
        {"store network", "Network", "STORE_NETWORK", "10.1.2.0/24", cConfig::APPLIED,
         [](const cConfig& c) { return std::strcmp(c._szStoreNetwork, "10.1.2.0/24") == 0; }},
        {"router host", "Network", "STORE_ROUTER_HOST", "router", cConfig::APPLIED,
         [](const cConfig& c) { return std::strcmp(c._szStoreRouterHost, "router") == 0; }},
        {"broadband host", "Network", "BROADBAND_ROUTER_HOST", "bb", cConfig::APPLIED,
         [](const cConfig& c) { return std::strcmp(c._szBroadbandRouterHost, "bb") == 0; }},
        {"store server", "Network", "STORE_SERVER_ADDR", "192.168.0.1 ", cConfig::APPLIED,
         [](const cConfig& c) { return c._nStoreServerAddr == 0xC0A80001u; }},
        {"store server part above 255", "Network", "STORE_SERVER_ADDR", "10.0.0.256",
         cConfig::REFUSED, [](const cConfig& c) { return c._nStoreServerAddr == 0; }},
        {"store server three parts", "Network", "STORE_SERVER_ADDR", "10.0.1", cConfig::REFUSED,
         [](const cConfig& c) { return c._nStoreServerAddr == 0; }},
        {"store server host name", "Network", "STORE_SERVER_ADDR", "box.local", cConfig::REFUSED,
         [](const cConfig& c) { return c._nStoreServerAddr == 0; }},
        {"store server with a prefix", "Network", "STORE_SERVER_ADDR", "10.0.0.1/24",
         cConfig::REFUSED, [](const cConfig& c) { return c._nStoreServerAddr == 0; }},
        {"store server too long", "Network", "STORE_SERVER_ADDR", "0010.0000.0000.0001",
         cConfig::REFUSED, [](const cConfig& c) { return c._nStoreServerAddr == 0; }},
        {"english", "Assignments", "LANGUAGE_SETTING", "1", cConfig::APPLIED,
         [](const cConfig& c) { return c._nLanguage == 1 && c.isEnglish(); }},
        {"language 2 refused", "Assignments", "LANGUAGE_SETTING", "2", cConfig::REFUSED,
         [](const cConfig& c) { return c._nLanguage == 0; }},
        {"advertise off", "Assignments", "ADVERTISE_SOUND", "0", cConfig::APPLIED,
         [](const cConfig& c) { return !c._bAdvertiseSound; }},
        {"card unit off", "Assignments", "CARD_RW_ENABLE", "0", cConfig::APPLIED,
         [](const cConfig& c) { return !c._bCardRwEnable; }},
        {"difficulty 4", "Assignments", "GAME_DIFFICULTY", "4", cConfig::APPLIED,
         [](const cConfig& c) { return c._nGameDifficulty == 4; }},
        {"difficulty 5 refused", "Assignments", "GAME_DIFFICULTY", "5", cConfig::REFUSED,
         [](const cConfig& c) { return c._nGameDifficulty == 2; }},
        {"continue off", "Assignments", "CONTINUE_ENABLE", "0", cConfig::APPLIED,
         [](const cConfig& c) { return c._nContinueEnable == 0; }},
        {"continue negative is off", "Assignments", "CONTINUE_ENABLE", "-4", cConfig::APPLIED,
         [](const cConfig& c) { return c._nContinueEnable < 1; }},
        {"in-shop limit 5", "Assignments", "STR_WIN_LIMIT_STORENET", "5", cConfig::APPLIED,
         [](const cConfig& c) { return c._nStrWinLimitStorenet == 5; }},
        {"in-shop no limit", "Assignments", "STR_WIN_LIMIT_STORENET", "0", cConfig::APPLIED,
         [](const cConfig& c) { return c._nStrWinLimitStorenet == 0; }},
        {"in-shop limit 2 refused", "Assignments", "STR_WIN_LIMIT_STORENET", "2", cConfig::REFUSED,
         [](const cConfig& c) { return c._nStrWinLimitStorenet == 3; }},
        {"online limit clamped up", "Assignments", "STR_WIN_LIMIT_QUARNET", "0", cConfig::APPLIED,
         [](const cConfig& c) { return c._nStrWinLimitQuarnet == 1; }},
        {"online limit 2", "Assignments", "STR_WIN_LIMIT_QUARNET", "2", cConfig::APPLIED,
         [](const cConfig& c) { return c._nStrWinLimitQuarnet == 2; }},
        {"online limit clamped down", "Assignments", "STR_WIN_LIMIT_QUARNET", "9", cConfig::APPLIED,
         [](const cConfig& c) { return c._nStrWinLimitQuarnet == 3; }},
        {"model path", "ModelPath", "CAR_EFO_READ_BASE_PATH", "/opt/cars", cConfig::APPLIED,
         [](const cConfig& c) { return std::strcmp(c._szCarEfoReadBasePath, "/opt/cars") == 0; }},
        {"sound device", "Sound", "DEVICE", "file:'/tmp/out.wav',wav", cConfig::APPLIED,
         [](const cConfig& c) { return std::strcmp(c._szSoundDevice, "file:'/tmp/out.wav',wav") == 0; }},
        {"platform key not ours", "Device", "REGION", "1", cConfig::NOT_OURS,
         [](const cConfig& c) { return c._nLanguage == 0; }},
        {"unknown key not ours", "Network", "SOMETHING_ELSE", "1", cConfig::NOT_OURS,
         [](const cConfig& c) { return !c._bStoreUseServerMonitor; }},
        {"key of another section", "Assignments", "STORE_USE_SERVERMONITOR", "1", cConfig::NOT_OURS,
         [](const cConfig& c) { return !c._bStoreUseServerMonitor; }},
        {"null key", "Network", nullptr, "1", cConfig::NOT_OURS,
         [](const cConfig&) { return true; }},
    };
    // clang-format on
    for (const KeyCase& row : cases) {
        // A new object for each row, so a refused value is compared with the untouched default and
        // not with what an earlier row left.
        cConfig config;
        // REFUSED means the key is known but its value does not fit. NOT_OURS means that the
        // section and key together are unknown: STORE_USE_SERVERMONITOR under Assignments is not
        // ours, although the same key under Network is. A null key is answered the same way,
        // without being read as text.
        EXPECT_EQ(config.apply(row.section, row.key, row.value), row.result) << row.name;
        EXPECT_TRUE(row.holds(config)) << row.name;
    }
}

TEST(ConfigTest, ServerSetKeysFillTheirOwnSet)
{
    cConfig config;
    // All sets are filled before the first one is read back, so a key that wrote into a
    // neighbouring set would be noticed in the second loop.
    for (int n = 0; n < cConfig::kSERVER_SET_COUNT; ++n) {
        const std::string suffix = std::to_string(n);
        EXPECT_EQ(config.apply("Network", ("USERDB_SERVER_ADDR_" + suffix).c_str(),
                               ("db" + suffix).c_str()),
                  cConfig::APPLIED);
        EXPECT_EQ(config.apply("Network", ("MATCH_SERVER_ADDR_" + suffix).c_str(),
                               ("match" + suffix + "  ").c_str()),
                  cConfig::APPLIED);
        EXPECT_EQ(config.apply("Network", ("ADV_NEWS_SERVER_URL_" + suffix).c_str(),
                               ("http://news/" + suffix).c_str()),
                  cConfig::APPLIED);
    }
    for (int n = 0; n < cConfig::kSERVER_SET_COUNT; ++n) {
        const std::string suffix = std::to_string(n);
        // One side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(config.getUserDbServerAddr(n), "db" + suffix);
        EXPECT_EQ(config.getMatchServerAddr(n), "match" + suffix) << "trailing blanks dropped";
        EXPECT_EQ(config.getAdvNewsServerUrl(n), "http://news/" + suffix);
    }
    // The getters answer an index outside 0 to 5 with an empty string. 6 is the first past the
    // end, and the two extremes would go far outside the arrays if used as an index.
    EXPECT_STREQ(config.getUserDbServerAddr(-1), "");
    EXPECT_STREQ(config.getUserDbServerAddr(6), "");
    EXPECT_STREQ(config.getMatchServerAddr(INT32_MIN), "");
    EXPECT_STREQ(config.getAdvNewsServerUrl(INT32_MAX), "");

    // Created after the accepted keys, so the log holds messages from the refused ones alone.
    LogCapture log;
    // The suffix has to be exactly one digit from 0 to 5. 6 is past the last set, 00 has two
    // digits, and the others have none, a sign or a letter. A lenient number parser would read 00
    // as set 0 and overwrite it.
    for (const char* key : {"USERDB_SERVER_ADDR_6", "USERDB_SERVER_ADDR_00", "USERDB_SERVER_ADDR_",
                            "MATCH_SERVER_ADDR_-1", "ADV_NEWS_SERVER_URL_x"}) {
        // REFUSED and not NOT_OURS: the part before the suffix is recognised, so a mistyped set
        // number is reported instead of being passed over like a foreign key.
        EXPECT_EQ(config.apply("Network", key, "elsewhere"), cConfig::REFUSED) << key;
    }
    EXPECT_NE(log.text().find("USERDB_SERVER_ADDR_6"), std::string::npos);
    for (int n = 0; n < cConfig::kSERVER_SET_COUNT; ++n)
        EXPECT_STRNE(config.getUserDbServerAddr(n), "elsewhere");
}

TEST(ConfigTest, OverLongTextsAreRefusedWithALogLine)
{
    // limit counts characters without the terminator, while size is that of the whole array. field
    // returns a pointer into the configuration passed to it, so it may be used only as long as
    // that object lives.
    struct TextCase
    {
        const char* section;
        const char* key;
        size_t limit; // characters that fit
        std::function<const char*(const cConfig&)> field;
        size_t size;
    };
    const TextCase cases[] = {
        {"Network", "USERDB_SERVER_ADDR_3", 255,
         [](const cConfig& c) { return c._aszUserDbServerAddr[3]; }, cConfig::kHOST_SIZE},
        {"Network", "MATCH_SERVER_ADDR_0", 255,
         [](const cConfig& c) { return c._aszMatchServerAddr[0]; }, cConfig::kHOST_SIZE},
        {"Network", "ADV_NEWS_SERVER_URL_5", 255,
         [](const cConfig& c) { return c._aszAdvNewsServerUrl[5]; }, cConfig::kHOST_SIZE},
        {"Network", "CARDB_SERVER_ADDR", 255, [](const cConfig& c) { return c._szCardbServerAddr; },
         cConfig::kHOST_SIZE},
        {"ModelPath", "CAR_EFO_READ_BASE_PATH", 259,
         [](const cConfig& c) { return c._szCarEfoReadBasePath; }, cConfig::kPATH_SIZE},
    };
    for (const TextCase& row : cases) {
        cConfig config;
        // Exactly at the limit first, then one character more. The two texts use different
        // letters, so a refused text that had been copied in part would show as an 'x' among the
        // 'h'.
        const std::string fits(row.limit, 'h');
        EXPECT_EQ(config.apply(row.section, row.key, fits.c_str()), cConfig::APPLIED) << row.key;
        EXPECT_EQ(row.field(config), fits) << row.key;

        const std::string tooLong(row.limit + 1, 'x');
        // Starts after the accepted value, so the text found below comes from the refusal.
        LogCapture log;
        EXPECT_EQ(config.apply(row.section, row.key, tooLong.c_str()), cConfig::REFUSED) << row.key;
        EXPECT_EQ(row.field(config), fits) << row.key << ": the earlier value stays";
        EXPECT_TRUE(terminatedWithin(row.field(config), row.size)) << row.key;
        const std::string printed = log.text();
        // The message has to name the key as well as say that it was refused, otherwise the line
        // in the settings file could not be found from the log.
        EXPECT_NE(printed.find(row.key), std::string::npos) << printed;
        EXPECT_NE(printed.find("refused"), std::string::npos) << printed;
    }
}

TEST(ConfigTest, SeatNumberGivesSeatAndGroup)
{
    // The seat is two per letter plus the digit: C2 is 2 * 2 + 2 = 6. Upper-case A to D followed
    // by 1 or 2 is the whole set. The text must match in full once trailing blanks are gone, so
    // A12 is not read as A1.
    struct SeatCase
    {
        const char* value;
        int32_t seat;
        char group;
    };
    const SeatCase cases[] = {
        {"A1", 1, 'A'}, {"A2", 2, 'A'}, {"B1", 3, 'B'}, {"B2", 4, 'B'},      {"C1", 5, 'C'},
        {"C2", 6, 'C'}, {"D1", 7, 'D'}, {"D2", 8, 'D'}, {"D2 \r\n", 8, 'D'}, {"STANDALONE", 0, 'Z'},
        {"E1", 0, 'Z'}, {"a1", 0, 'Z'}, {"A3", 0, 'Z'}, {"A0", 0, 'Z'},      {"A12", 0, 'Z'},
        {"", 0, 'Z'},   {"1A", 0, 'Z'},
    };
    for (const SeatCase& row : cases) {
        cConfig config;
        config.setSeat(5); // a value the row must replace
        // Unlike other keys, an unknown seat text is not refused and does not keep the earlier
        // seat: E1 is applied as stand-alone. The call therefore returns APPLIED for the odd rows
        // too.
        EXPECT_EQ(config.apply("Assignments", "SEAT_NUMBER", row.value), cConfig::APPLIED)
            << row.value;
        EXPECT_EQ(config._nSeatNumber, row.seat) << row.value;
        EXPECT_EQ(config._cGroupLetter, row.group) << row.value;
    }
    cConfig config;
    // setSeat checks the range itself, so callers may pass a raw number. 0 and 9 are the
    // neighbours of the valid seats 1 to 8, and a number outside them sets the group letter back
    // together with the seat.
    for (int32_t seat : {-1, 0, 9, 255}) {
        config.setSeat(seat);
        EXPECT_EQ(config._nSeatNumber, 0) << seat;
        EXPECT_EQ(config._cGroupLetter, 'Z') << seat;
    }
}

TEST(ConfigTest, LoadTakesEveryEntryOfTheFile)
{
    // The Device section belongs to the platform and stands here to show that foreign entries do
    // not disturb the load. The bad difficulty is placed before the language, so the language
    // check also proves that loading goes on after a refusal.
    const char text[] = "[ Network ]\n"
                        "MATCH_SERVER_ADDR_2 = match.example\n"
                        "MATCH_SERVER_PORT_TCP = 7000\n"
                        "STORE_LIVECAST_ENABLE = 0\n"
                        "[ Assignments ]\n"
                        "SEAT_NUMBER = C2\n"
                        "GAME_DIFFICULTY = 9\n"
                        "LANGUAGE_SETTING = 1\n"
                        "[ Device ]\n"
                        "REGION = 2\n";
    cSettingFile file;
    // sizeof counts the terminating NUL of the literal, which is not part of the file, hence the -
    // 1.
    file.loadFromMemory(text, sizeof text - 1);
    cConfig config;
    // Begins after the file has been parsed, so the log covers what the configuration itself
    // reports.
    LogCapture log;
    config.load(file);
    EXPECT_STREQ(config.getMatchServerAddr(2), "match.example");
    EXPECT_EQ(config._usMatchServerPortTcp, 7000);
    EXPECT_FALSE(config._bStoreLivecastEnable);
    EXPECT_EQ(config._nSeatNumber, 6);
    EXPECT_EQ(config._cGroupLetter, 'C');
    // The refused 9 leaves the default of 2 in place; it is not limited to the highest valid
    // value, 4.
    EXPECT_EQ(config._nGameDifficulty, 2) << "9 is out of range";
    EXPECT_TRUE(config.isEnglish());
    EXPECT_NE(log.text().find("GAME_DIFFICULTY"), std::string::npos);
}

// An operator record with the given bytes over its defaults.
trv::cBackup_eeprom recordWith(std::initializer_list<std::pair<uint32_t, uint8_t>> bytes)
{
    trv::cBackup_eeprom record;
    // The defaults must be written before the given bytes, which they would otherwise replace. An
    // empty list gives a plain default record.
    record.setDefaultData();
    for (const auto& [offset, value] : bytes)
        record.setByte(offset, value);
    return record;
}

TEST(ConfigTest, OperatorRecordOverridesTheFile)
{
    using E = trv::cBackup_eeprom;
    // The values taken from the file differ from the record's defaults, so each of them has to
    // change once the record is applied: seat D2 goes from 8 to 0, the in-shop limit from 5 to 3.
    cConfig config;
    config.apply("Assignments", "ADVERTISE_SOUND", "0");
    config.apply("Assignments", "CARD_RW_ENABLE", "0");
    config.apply("Assignments", "CONTINUE_ENABLE", "0");
    config.apply("Assignments", "GAME_DIFFICULTY", "0");
    config.apply("Assignments", "SEAT_NUMBER", "D2");
    config.apply("Assignments", "STR_WIN_LIMIT_STORENET", "5");
    config.apply("Assignments", "STR_WIN_LIMIT_QUARNET", "1");
    // The record is a temporary that is gone after this statement, so the configuration must have
    // copied what it needs for the checks that follow.
    config.checkTestModeSetting(recordWith({}));
    // The record's defaults.
    EXPECT_TRUE(config._bAdvertiseSound);
    EXPECT_TRUE(config._bCardRwEnable);
    EXPECT_EQ(config._nContinueEnable, 1);
    EXPECT_EQ(config._nGameDifficulty, 2);
    EXPECT_EQ(config._ucDefaultView, 1);
    EXPECT_EQ(config._nSeatNumber, 0);
    EXPECT_EQ(config._cGroupLetter, 'Z');
    EXPECT_EQ(config._nStrWinLimitStorenet, 3);
    EXPECT_EQ(config._nStrWinLimitQuarnet, 3);
    EXPECT_EQ(config._nForceFeedbackStrength, 4);

    // Changes a single byte of a default record. value is the raw stored byte, which may be
    // outside what an operator page offers.
    struct RecordCase
    {
        const char* name;
        uint32_t offset;
        uint8_t value;
        std::function<bool(const cConfig&)> holds;
    };
    // clang-format off
    const RecordCase cases[] = {
        {"advertise 0", E::OFS_ADVERTISE_SOUND, 0, [](const cConfig& c) { return !c._bAdvertiseSound; }},
        {"advertise 2 is off", E::OFS_ADVERTISE_SOUND, 2, [](const cConfig& c) { return !c._bAdvertiseSound; }},
        {"difficulty 0", E::OFS_DIFFICULTY, 0, [](const cConfig& c) { return c._nGameDifficulty == 0; }},
        {"difficulty 200 limited", E::OFS_DIFFICULTY, 200, [](const cConfig& c) { return c._nGameDifficulty == 4; }},
        {"rear view", E::OFS_DEFAULT_VIEW, 0, [](const cConfig& c) { return c._ucDefaultView == 0; }},
        {"seat 1", E::OFS_SEAT, 1, [](const cConfig& c) { return c._nSeatNumber == 1 && c._cGroupLetter == 'A'; }},
        {"seat 4", E::OFS_SEAT, 4, [](const cConfig& c) { return c._nSeatNumber == 4 && c._cGroupLetter == 'B'; }},
        {"seat 8", E::OFS_SEAT, 8, [](const cConfig& c) { return c._nSeatNumber == 8 && c._cGroupLetter == 'D'; }},
        // The seat getter's bound, not the raw byte: no group letter past 'D'.
        {"seat 9 stand-alone", E::OFS_SEAT, 9, [](const cConfig& c) { return c._nSeatNumber == 0 && c._cGroupLetter == 'Z'; }},
        {"seat 250 stand-alone", E::OFS_SEAT, 250, [](const cConfig& c) { return c._nSeatNumber == 0 && c._cGroupLetter == 'Z'; }},
        {"card unit 0", E::OFS_CARD_RW, 0, [](const cConfig& c) { return !c._bCardRwEnable; }},
        {"continue 0", E::OFS_CONTINUE, 0, [](const cConfig& c) { return c._nContinueEnable == 0; }},
        {"in-shop index 0", E::OFS_WIN_LIMIT_STORE, 0, [](const cConfig& c) { return c._nStrWinLimitStorenet == 1; }},
        {"in-shop index 2", E::OFS_WIN_LIMIT_STORE, 2, [](const cConfig& c) { return c._nStrWinLimitStorenet == 5; }},
        {"in-shop index 3", E::OFS_WIN_LIMIT_STORE, 3, [](const cConfig& c) { return c._nStrWinLimitStorenet == 0; }},
        {"in-shop index 4 keeps", E::OFS_WIN_LIMIT_STORE, 4, [](const cConfig& c) { return c._nStrWinLimitStorenet == 5; }},
        {"online index 0", E::OFS_WIN_LIMIT_ONLINE, 0, [](const cConfig& c) { return c._nStrWinLimitQuarnet == 1; }},
        {"online index 1", E::OFS_WIN_LIMIT_ONLINE, 1, [](const cConfig& c) { return c._nStrWinLimitQuarnet == 3; }},
        {"online index 9 keeps", E::OFS_WIN_LIMIT_ONLINE, 9, [](const cConfig& c) { return c._nStrWinLimitQuarnet == 1; }},
        {"strength 10", E::OFS_FORCE_FEEDBACK, 10, [](const cConfig& c) { return c._nForceFeedbackStrength == 10; }},
        {"strength 11 defaults", E::OFS_FORCE_FEEDBACK, 11, [](const cConfig& c) { return c._nForceFeedbackStrength == 4; }},
    };
    // clang-format on
    for (const RecordCase& row : cases) {
        // The limits 5 and 1 differ from the default of 3. A row that ends in "keeps" can thus
        // tell the file's value from a default put back by mistake.
        cConfig fromFile;
        fromFile.apply("Assignments", "STR_WIN_LIMIT_STORENET", "5");
        fromFile.apply("Assignments", "STR_WIN_LIMIT_QUARNET", "1");
        fromFile.checkTestModeSetting(recordWith({{row.offset, row.value}}));
        // The record stores win limits as an index and not as a count: in-shop index 0 means 1, 2
        // means 5 and 3 means no limit, and an unknown index leaves the file's value. Other fields
        // treat a byte out of range in their own way: difficulty 200 is limited to 4, strength 11
        // falls back to 4, and seat 9 becomes stand-alone.
        EXPECT_TRUE(row.holds(fromFile)) << row.name;
    }
}

TEST(ConfigTest, WithoutARecordTheFileStays)
{
    // The first half relies on there being no record, so a pointer left set by another test stops
    // the test here.
    ASSERT_EQ(g_pBackup_eeprom, nullptr);
    cConfig config;
    config.apply("Assignments", "SEAT_NUMBER", "B1");
    config.apply("Assignments", "CONTINUE_ENABLE", "0");
    // The call without an argument takes the record from the global pointer. With a null pointer
    // it changes nothing.
    config.checkTestModeSetting();
    EXPECT_EQ(config._nSeatNumber, 3);
    EXPECT_EQ(config._nContinueEnable, 0);

    // Seat 7 is the first of the fourth pair, (7 - 1) / 2 = 3, which gives the letter 'D'.
    trv::cBackup_eeprom record = recordWith({{trv::cBackup_eeprom::OFS_SEAT, 7}});
    g_pBackup_eeprom = &record;
    config.checkTestModeSetting();
    // The record is a local object, so the pointer is cleared as soon as it has been used, before
    // the checks.
    g_pBackup_eeprom = nullptr;
    EXPECT_EQ(config._nSeatNumber, 7);
    EXPECT_EQ(config._cGroupLetter, 'D');
    // The 1 comes from the record's defaults: a record replaces the file's setting even where no
    // byte was set on purpose.
    EXPECT_EQ(config._nContinueEnable, 1);
}

// The mode is value 0 less one, held between 0 and 5: 2 gives 1, 6 gives 5, and 7 or 100 also give
// 5. Zero and negative values give 0.
TEST(NetConfigTest, ServerModeAndInterimCardFlag)
{
    struct ModeCase
    {
        long value0;
        int32_t mode;
    };
    // The extremes check the order of the steps. The number is cut to 32 bits before the mode is
    // worked out, so with a 64-bit long LONG_MIN becomes 0 and LONG_MAX becomes -1; limiting the
    // long first would turn LONG_MAX into mode 5.
    const ModeCase modes[] = {
        {0, 0}, {1, 0}, {2, 1}, {6, 5}, {7, 5}, {100, 5}, {-5, 0}, {LONG_MIN, 0}, {LONG_MAX, 0},
    };
    for (const ModeCase& row : modes) {
        cNetConfig net;
        // The elements not named here are zero, so the interim card flag stays out of these rows.
        long values[cNetConfig::kVALUE_COUNT] = {row.value0, 42};
        net.applySetting(values);
        // LONG_MAX is cut to the 32-bit word the reply carries (-1): mode 0.
        EXPECT_EQ(net.getServerMode(), row.mode) << row.value0;
        EXPECT_EQ(net._anValue[1], 42) << "value 1 is kept as received";
    }

    cNetConfig net;
    long values[cNetConfig::kVALUE_COUNT] = {3, 0, 0, 1};
    net.applySetting(values);
    EXPECT_TRUE(net.isInterimCard());
    // Value 3 works as a one-way switch: 1 turns the flag on, and a later 2 does not turn it off.
    // setDefaultSetting clears it, together with the received values.
    values[3] = 2;
    net.applySetting(values);
    EXPECT_TRUE(net.isInterimCard()) << "only a 1 sets the flag; other values leave it";
    net.setDefaultSetting();
    EXPECT_FALSE(net.isInterimCard());
    EXPECT_EQ(net.getServerMode(), 0);
    for (int32_t v : net._anValue)
        EXPECT_EQ(v, 0);

    // Fewer values than the flag's index: nothing past them is read.
    const long two[2] = {4, 1};
    // The array really has two elements, so reading value 3 for the flag would go past its end.
    // The count has to be checked before that index is used; the mode is still taken, 4 - 1 = 3.
    net.applySetting(two, 2);
    EXPECT_EQ(net.getServerMode(), 3);
    EXPECT_FALSE(net.isInterimCard());
    // A null pointer is not ignored: it takes the mode from 3 back to 0.
    net.applySetting(nullptr);
    EXPECT_EQ(net.getServerMode(), 0);
    // The count is limited to kVALUE_COUNT, which is also the size of this array. Trusting the
    // 1000 would read past its end and write past the stored values. Value 0 is still 3, so the
    // mode is 2.
    net.applySetting(values, 1000); // a count past the values the configuration has
    EXPECT_EQ(net.getServerMode(), 2);
}

// ---- Seeds of the settings fuzz target (fuzz/corpus/settings_config) ----
// Layout (fuzz/SettingsConfigFuzz.cpp): a control byte (bit 0: NUL-separated raw entries instead
// of a settings file image; bit 1: the last 100 bytes are an operator record), then the body.
// The test checks that the checked-in seeds are what it makes today; with
// RC_WRITE_SETTINGS_CORPUS set it writes them anew.

using Bytes = std::vector<uint8_t>;

// bytes is the complete input for the fuzz target, control byte included, and name identifies the
// seed in the corpus.
struct Seed
{
    std::string name;
    Bytes bytes;
};

// The record has to come last, because the target takes it from the end of the input. Nothing here
// ties the control byte to the arguments: a caller that passes a record must also set bit 1, or
// the record would be read as part of the body.
Bytes seedOf(uint8_t control, const std::string& body, const Bytes& record = {})
{
    // Braces make this a vector with one element, the control byte. Parentheses would make it a
    // vector of that many zeros.
    Bytes bytes{control};
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// Three fields make an entry: section, key and value. The NUL is put after the last field too, so
// a splitter ends up with one empty piece behind the final entry.
std::string rawEntries(std::initializer_list<std::string> fields)
{
    std::string out;
    for (const std::string& field : fields) {
        out += field;
        // Appended as a character, because adding the literal "\0" as a C string would add
        // nothing.
        out += '\0';
    }
    return out;
}

// An operator record's bytes, by hand: the fields the configuration reads, with the given seat,
// win-limit indexes and strength; the rest a pattern.
Bytes recordBytes(uint8_t seat, uint8_t storeIndex, uint8_t onlineIndex, uint8_t strength)
{
    Bytes bytes(trv::cBackup_eeprom::kRECORD_SIZE);
    // A fixed pattern (3, 10, 17 and so on) and not random bytes, since the seeds are compared
    // with checked-in files and must come out the same on each run. The fields set below overwrite
    // it.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    bytes[trv::cBackup_eeprom::OFS_ADVERTISE_SOUND] = 1;
    // Above the highest difficulty of 4, so each seed with a record goes through the limiting of
    // that field.
    bytes[trv::cBackup_eeprom::OFS_DIFFICULTY] = 9;
    bytes[trv::cBackup_eeprom::OFS_SEAT] = seat;
    bytes[trv::cBackup_eeprom::OFS_WIN_LIMIT_STORE] = storeIndex;
    bytes[trv::cBackup_eeprom::OFS_WIN_LIMIT_ONLINE] = onlineIndex;
    bytes[trv::cBackup_eeprom::OFS_FORCE_FEEDBACK] = strength;
    return bytes;
}

// The checked-in corpus is compared with these bytes, so an edit to a text here, even to a blank,
// fails CheckedInSeedsAreCurrent until the seeds are written anew.
std::vector<Seed> makeSeeds()
{
    // The values here must be ones the configuration accepts without a message, because
    // SeedsReadAsNamed expects an empty log after loading them. A new line with a refused value
    // would fail that test.
    const std::string full = "[ Network ]\n"
                             "STORE_USE_SERVERMONITOR = 1\n"
                             "USERDB_SERVER_ADDR_0 = db.example\n"
                             "USERDB_SERVER_ADDR_5 = db5.example\n"
                             "USERDB_SERVER_PORT_TCP = 9876\n"
                             "USERDB_SERVER_PORT_HTTP = 80\n"
                             "MATCH_SERVER_ADDR_1 = match.example\n"
                             "MATCH_SERVER_PORT_TCP = 6666\n"
                             "MATCH_SERVER_PORT_UDP_SEND = 12349\n"
                             "MATCH_SERVER_PORT_UDP_RECV = 12350\n"
                             "STORE_LIVECAST_ENABLE = 1\n"
                             "STORE_NETMONITOR_PORT = 13345\n"
                             "STORE_MATCH_UDP_SEND = 13349\n"
                             "STORE_MATCH_UDP_RECV = 13350\n"
                             "CARDB_SERVER_ADDR = cardb.example\n"
                             "CARDB_SERVER_PORT_HTTP = 80\n"
                             "ADV_NEWS_SERVER_URL_0 = http://news.example/\n"
                             "STORE_NETWORK = 192.168.10.0/24\n"
                             "STORE_ROUTER_HOST = router\n"
                             "BROADBAND_ROUTER_HOST = broadband\n"
                             "[ Assignments ]\n"
                             "SEAT_NUMBER = C1\n"
                             "LANGUAGE_SETTING = 1\n"
                             "ADVERTISE_SOUND = 0\n"
                             "CARD_RW_ENABLE = 1\n"
                             "GAME_DIFFICULTY = 3\n"
                             "CONTINUE_ENABLE = 1\n"
                             "STR_WIN_LIMIT_STORENET = 5\n"
                             "STR_WIN_LIMIT_QUARNET = 2\n"
                             "[ ModelPath ]\n"
                             "CAR_EFO_READ_BASE_PATH = ./data/CAR\n";
    // Not all of these end in a refusal. Livecast 7 is applied as off, seat E9 as stand-alone, and
    // the online limit of -100 is raised to 1. The last number is one more than an int32_t can
    // hold, and the default stays.
    const std::string bad = "[ Network ]\n"
                            "USERDB_SERVER_ADDR_6 = past.the.sets\n"
                            "USERDB_SERVER_ADDR_x = junk\n"
                            "USERDB_SERVER_PORT_TCP = 65536\n"
                            "MATCH_SERVER_PORT_TCP = -1\n"
                            "MATCH_SERVER_PORT_UDP_SEND = 12a\n"
                            "STORE_LIVECAST_ENABLE = 7\n"
                            "STORE_NETMONITOR_PORT = 99999999999999999999999\n"
                            "[ Assignments ]\n"
                            "SEAT_NUMBER = E9\n"
                            "LANGUAGE_SETTING = 2\n"
                            "GAME_DIFFICULTY = -1\n"
                            "STR_WIN_LIMIT_STORENET = 4\n"
                            "STR_WIN_LIMIT_QUARNET = -100\n"
                            "CONTINUE_ENABLE = 2147483648\n";
    // Values of over 300 and of 400 characters, longer than the 255 and 259 that the two fields
    // take, sent by way of the settings file reader.
    const std::string longLines =
        "[ Network ]\nADV_NEWS_SERVER_URL_2 = http://" + std::string(300, 'n')
        + "\n[ ModelPath ]\nCAR_EFO_READ_BASE_PATH = " + std::string(400, 'p') + "\n";
    // Raw entries bypass the settings file reader, so these lengths reach apply unchanged. Texts
    // of 255 and 256 characters stand on either side of the host limit, 259 and 260 on either side
    // of the path limit. The last value has 259 characters but fits the 255 of its field once the
    // blanks and line end are dropped.
    const std::string overLong = rawEntries({
        "Network",
        "USERDB_SERVER_ADDR_1",
        std::string(255, 'a'),
        "Network",
        "USERDB_SERVER_ADDR_2",
        std::string(256, 'b'),
        "Network",
        "CARDB_SERVER_ADDR",
        std::string(1000, 'c'),
        "ModelPath",
        "CAR_EFO_READ_BASE_PATH",
        std::string(259, 'd'),
        "ModelPath",
        "CAR_EFO_READ_BASE_PATH",
        std::string(260, 'e'),
        "Network",
        "ADV_NEWS_SERVER_URL_4",
        std::string(255, 'f') + "  \r\n",
    });
    // Numbers at the ends of their types and in unusual forms, with a plus sign or a leading
    // blank. The seat is given twice, so the second value has to replace the stand-alone state
    // left by the first.
    const std::string numbers = rawEntries({
        "Network",
        "STORE_MATCH_UDP_SEND",
        "65535",
        "Network",
        "STORE_MATCH_UDP_RECV",
        "+0",
        "Network",
        "USERDB_SERVER_PORT_HTTP",
        " 80",
        "Assignments",
        "CONTINUE_ENABLE",
        "-2147483648",
        "Assignments",
        "STR_WIN_LIMIT_QUARNET",
        "2147483647",
        "Assignments",
        "SEAT_NUMBER",
        "STANDALONE",
        "Assignments",
        "SEAT_NUMBER",
        "D2",
    });
    // The control byte has to agree with how the seed is built: 0x01 for raw entries, 0x02 for a
    // file with a record, 0x03 for both together. The damaged record has a seat, two limit indexes
    // and a strength beyond their ranges, next to the valid 3, 2, 1 and 7 of the other.
    return {
        {"file_all_keys", seedOf(0x00, full)},
        {"file_bad_values", seedOf(0x00, bad)},
        {"file_long_lines", seedOf(0x00, longLines)},
        {"raw_over_long", seedOf(0x01, overLong)},
        {"raw_numbers", seedOf(0x01, numbers)},
        {"file_with_record", seedOf(0x02, full, recordBytes(3, 2, 1, 7))},
        {"raw_with_damaged_record", seedOf(0x03, numbers, recordBytes(200, 9, 9, 250))},
    };
}

TEST(ConfigCorpusTest, CheckedInSeedsAreCurrent)
{
    corpustest::expectCorpus(
        corpustest::fuzzCorpus("settings_config"), makeSeeds(),
        {.rewriteVariable = "RC_WRITE_SETTINGS_CORPUS", .othersAllowed = true});
}

// The seeds mean what their names say.
TEST(ConfigCorpusTest, SeedsReadAsNamed)
{
    const std::vector<Seed> seeds = makeSeeds();
    // Drops the control byte but not a record at the end, so it suits seeds built without one,
    // such as the three used below. An unknown name gives an empty text, on which the checks that
    // follow would fail.
    auto body = [&](const char* name) {
        for (const Seed& seed : seeds) {
            if (seed.name == name)
                return std::string(seed.bytes.begin() + 1, seed.bytes.end());
        }
        return std::string();
    };
    {
        const std::string text = body("file_all_keys");
        cSettingFile file;
        file.loadFromMemory(text.data(), text.size());
        cConfig config;
        // In place before the load, so a refusal of one of the file's values would be caught.
        LogCapture log;
        config.load(file);
        // A refused value leaves a log line, so an empty log stands for a file without refusals.
        EXPECT_EQ(log.text(), "") << "every value of the full file is taken";
        EXPECT_EQ(config._nSeatNumber, 5);
        EXPECT_STREQ(config.getMatchServerAddr(1), "match.example");
    }
    {
        const std::string text = body("file_bad_values");
        cSettingFile file;
        file.loadFromMemory(text.data(), text.size());
        cConfig config;
        config.load(file);
        // A fresh object supplies the expected values, so these checks still hold if a default is
        // changed.
        const cConfig defaults;
        EXPECT_EQ(config._usUserDbServerPortTcp, defaults._usUserDbServerPortTcp);
        EXPECT_EQ(config._usMatchServerPortTcp, defaults._usMatchServerPortTcp);
        EXPECT_EQ(config._nLanguage, 0);
        EXPECT_EQ(config._nSeatNumber, 0);
        // The default is on, so off shows that the 7 was applied and not refused.
        EXPECT_FALSE(config._bStoreLivecastEnable);
        // -100 is clamped to the lowest limit, 1; a refusal would have left 3.
        EXPECT_EQ(config._nStrWinLimitQuarnet, 1);
        EXPECT_EQ(config._nContinueEnable, defaults._nContinueEnable);
    }
    {
        cConfig config;
        // Held as a std::string with its length, because the body has NULs inside and a C string
        // would end after the first field.
        const std::string raw = body("raw_over_long");
        // Split as the fuzz target does.
        std::vector<std::string> fields(1);
        // Each NUL opens a new field, so the 18 fields of this seed give 19 pieces, the last one
        // empty.
        for (char c : raw) {
            if (c == '\0')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        // The bound i + 2 drops an incomplete entry at the end: with 19 pieces the last round is i
        // = 15, and the empty piece 18 is not used.
        for (size_t i = 0; i + 2 < fields.size(); i += 3)
            config.apply(fields[i].c_str(), fields[i + 1].c_str(), fields[i + 2].c_str());
        EXPECT_EQ(std::strlen(config._aszUserDbServerAddr[1]), 255u);
        // One character too many leaves the field empty; the text is not cut to 255.
        EXPECT_STREQ(config._aszUserDbServerAddr[2], "");
        EXPECT_STREQ(config._szCardbServerAddr, "");
        // The entry of 260 'e' comes later in the seed, so finding the 'd' here shows that a
        // refusal does not touch the value taken before it.
        EXPECT_EQ(config._szCarEfoReadBasePath, std::string(259, 'd'));
        // Shows that blanks are dropped before the length is checked; in the other order this
        // value would be refused for its 259 characters.
        EXPECT_EQ(config._aszAdvNewsServerUrl[4], std::string(255, 'f'));
    }
}

} // namespace config_test
