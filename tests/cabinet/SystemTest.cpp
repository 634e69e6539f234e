// The machine services object: what initialize takes from the settings file, the operator record
// winning over the file across a restart, the backup folder and the eth0 record, the development
// input flags, and a frame's execute reaching only the credit handler.
#include "app/base/cSettingFile.h"
#include "cabinet/MessagePool.h"
#include "cabinet/amBackup.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/cSystem.h"
#include "cabinet/sArcadeManager.h"
#include "engine/system/sSystem.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace system_test {

using backup_test::StateFolder;

cSettingFile settingsOf(const std::string& text)
{
    cSettingFile file;
    file.loadFromMemory(text.data(), text.size());
    return file;
}

// A credit handler that only counts the frames it is run.
class CountingCredit : public cCredit
{
public:
    int* executed;
    explicit CountingCredit(int* counter) : executed(counter) {}
    bool isEnough() override { return false; }
    bool isFreePlay() override { return false; }
    int32_t getCoinCost(bool, CREDIT_MODE) override { return 0; }
    int32_t getCoins() override { return 0; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override { ++*executed; }
};

class SystemTest : public ::testing::Test
{
protected:
    StateFolder state;
    bool resident = cBackup::_bResident;
    arcade::_sArcadeContext context = arcade::_sArcadeManager::_arcadeContext;

    void SetUp() override
    {
        ASSERT_TRUE(state.ok());
        arcade::test::setStateFolder(state.path().c_str());
        arcade::_sArcadeManager::_arcadeContext.serial[0] = '\0';
    }
    void TearDown() override
    {
        arcade::test::setStateFolder(nullptr);
        cBackup::_bResident = resident;
        arcade::_sArcadeManager::_arcadeContext = context;
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::g_isUse_Joystick = false;
        tSingletonSupport<cSystem>::_pInstance = nullptr;
    }
};

TEST_F(SystemTest, ConstructionGivesTheDocumentedWords)
{
    cBackup::_bResident = false;
    cSystem system;
    EXPECT_TRUE(cBackup::_bResident);
    EXPECT_EQ(tSingletonSupport<cSystem>::_pInstance, nullptr) << "the creator stores it";
    ASSERT_NE(system.getBackup(), nullptr);
    ASSERT_NE(system.getBookKeeping(), nullptr);
    EXPECT_EQ(system.getCardBackup(), &system.getBackup()->getCardBackup());
    EXPECT_EQ(&system.getMutex(), &system.getBackup()->mutex());
    EXPECT_EQ(system.getCredit(), nullptr) << "made by initialize";
    system.execute(); // no credit handler yet: nothing to run

    EXPECT_EQ(system.getRegion(), cSystem::REGION_JAPAN);
    EXPECT_EQ(system.getLanguage(), cSystem::LANGUAGE_JAPANESE);
    EXPECT_FALSE(system._bIgnoreIoError);
    EXPECT_EQ(system._ucFeedbackEnable, 1);
    EXPECT_EQ(system.getForceFeedbackStrength(), 4);
    for (int8_t tuning : system._acTuning)
        EXPECT_EQ(tuning, 0);
    EXPECT_EQ(system._usMatchPortPairs, 1);
    EXPECT_EQ(system._usMatchPortPairIndex, 0);
    EXPECT_EQ(system._ucDirectPathTest, 1);
    EXPECT_EQ(system._ucFixedPort, 1);
    EXPECT_EQ(system._nPartsPatchLevel, 0);
    EXPECT_EQ(system._nEventBits, 0);
    EXPECT_EQ(system._ucCardClass, 0);
    EXPECT_EQ(system._usServerSetValue, 0);
    EXPECT_TRUE(system.isTimeAttackEnabled());
    EXPECT_TRUE(system.isCardUnitUsed());
    EXPECT_TRUE(system.isLivecastEnabled());
    EXPECT_EQ(system.getDefaultView(), 1);
    EXPECT_EQ(system.getSeatNumber(), 0);
    EXPECT_EQ(system.getGroupLetter(), 'Z');
}

TEST_F(SystemTest, InitializeTakesTheSettingsFile)
{
    const cSettingFile file = settingsOf("[ Device ]\n"
                                         "EEPROM_FILE = \n"
                                         "REGION = 2\n"
                                         "IGNORE_IO_ERROR = 1\n"
                                         "FFB_ENABLE = 0\n"
                                         "SERIAL_ID = ABCD-123456\n"
                                         "[ Credit ]\n"
                                         "FREE_PLAY = 1\n"
                                         "COST_GAME = 3\n"
                                         "[ Assignments ]\n"
                                         "SEAT_NUMBER = B2\n"
                                         "LANGUAGE_SETTING = 1\n"
                                         "CARD_RW_ENABLE = 0\n"
                                         "[ Network ]\n"
                                         "USERDB_SERVER_ADDR_0 = db0.example\n"
                                         "USERDB_SERVER_ADDR_2 = db2.example\n"
                                         "MATCH_SERVER_ADDR_2 = match2.example\n"
                                         "ADV_NEWS_SERVER_URL_0 = http://news0/\n");
    cSystem system;
    ASSERT_TRUE(system.initialize(&file));
    EXPECT_EQ(g_pBackup_eeprom, nullptr) << "no EEPROM file: no record";
    EXPECT_EQ(system.getRegion(), cSystem::REGION_EXPORT);
    EXPECT_TRUE(system._bIgnoreIoError);
    EXPECT_EQ(system._ucFeedbackEnable, 0);
    EXPECT_STREQ(system.getSerialId(), "ABCD-123456");
    EXPECT_TRUE(system.isEnglish());
    EXPECT_FALSE(system.isCardUnitUsed());
    EXPECT_EQ(system.getSeatNumber(), 4) << "the file's seat without a record";
    EXPECT_EQ(system.getGroupLetter(), 'B');

    // <n> is the network configuration's server mode: 0 until the server says otherwise.
    EXPECT_STREQ(system.getUserDbServerAddr(), "db0.example");
    EXPECT_STREQ(system.getMatchServerAddr(), "");
    EXPECT_STREQ(system.getAdvNewsServerUrl(), "http://news0/");
    const long reply[cNetConfig::kVALUE_COUNT] = {3};
    system._netConfig.applySetting(reply);
    EXPECT_STREQ(system.getUserDbServerAddr(), "db2.example");
    EXPECT_STREQ(system.getMatchServerAddr(), "match2.example");
    EXPECT_STREQ(system.getAdvNewsServerUrl(), "");

    auto* credit = dynamic_cast<cCreditAM*>(system.getCredit());
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->getSettings().freePlay);
    EXPECT_EQ(credit->getSettings().costGame, 3);
}

// The race's live-cast byte follows [Network] STORE_LIVECAST_ENABLE, on by default.
TEST_F(SystemTest, TheRacesLiveCastByteFollowsTheLiveCastSetting)
{
    const std::pair<const char*, uint8_t> rows[] = {
        {"", 1},
        {"[ Network ]\nSTORE_LIVECAST_ENABLE = 1\n", 1},
        {"[ Network ]\nSTORE_LIVECAST_ENABLE = 0\n", 0},
        {"[ Network ]\nSTORE_LIVECAST_ENABLE = 2\n", 0},
    };
    for (const auto& [text, byte] : rows) {
        SCOPED_TRACE(text);
        const cSettingFile file = settingsOf(std::string("[ Device ]\nEEPROM_FILE = \n") + text);
        cSystem system;
        EXPECT_EQ(system._ucLiveCasting, 0) << "off until the settings are read";
        ASSERT_TRUE(system.initialize(&file));
        EXPECT_EQ(system._ucLiveCasting, byte);
        EXPECT_EQ(system.isLivecastEnabled(), byte != 0);
    }
}

TEST_F(SystemTest, TheOperatorRecordWinsAndSurvivesARestart)
{
    const cSettingFile file = settingsOf("[ Device ]\n"
                                         "EEPROM_FILE = eeprom.bin\n"
                                         "[ Assignments ]\n"
                                         "SEAT_NUMBER = B2\n"
                                         "CONTINUE_ENABLE = 0\n");
    {
        cSystem system;
        ASSERT_TRUE(system.initialize(&file));
        ASSERT_NE(g_pBackup_eeprom, nullptr);
        EXPECT_TRUE(std::filesystem::exists(state.file("eeprom.bin")))
            << "first start: the defaults are written";
        EXPECT_EQ(system.getSeatNumber(), 0) << "the record's default seat wins";
        EXPECT_EQ(system._config._nContinueEnable, 1);
        g_pBackup_eeprom->setByte(trv::cBackup_eeprom::OFS_SEAT, 5);
        g_pBackup_eeprom->setByte(trv::cBackup_eeprom::OFS_FORCE_FEEDBACK, 9);
        ASSERT_TRUE(g_pBackup_eeprom->update());
    }
    EXPECT_EQ(g_pBackup_eeprom, nullptr) << "the record goes with the machine services";
    cSystem system;
    ASSERT_TRUE(system.initialize(&file));
    ASSERT_NE(g_pBackup_eeprom, nullptr);
    EXPECT_EQ(system.getSeatNumber(), 5);
    EXPECT_EQ(system.getGroupLetter(), 'C');
    EXPECT_EQ(system.getForceFeedbackStrength(), 9);
}

TEST_F(SystemTest, AFreshRecordTakesTheConfiguredStoreServerAddress)
{
    using trv::cBackup_eeprom;
    const cSettingFile file = settingsOf("[ Device ]\n"
                                         "EEPROM_FILE = eeprom.bin\n"
                                         "[ Network ]\n"
                                         "STORE_SERVER_ADDR = 10.20.30.1\n");
    {
        cSystem system;
        ASSERT_TRUE(system.initialize(&file));
        ASSERT_NE(g_pBackup_eeprom, nullptr);
        EXPECT_EQ(g_pBackup_eeprom->getWord(cBackup_eeprom::OFS_SHOP_SERVER_ADDR), 0x0A141E01u);
        EXPECT_EQ(g_pBackup_eeprom->getWord(cBackup_eeprom::OFS_SHOP_SERVER_MASK), 0xFFFFFF00u);
        // A record cleared to its defaults takes the same address again.
        g_pBackup_eeprom->setWord(cBackup_eeprom::OFS_SHOP_SERVER_ADDR, 0x01020304u);
        g_pBackup_eeprom->setDefaultData();
        EXPECT_EQ(g_pBackup_eeprom->getWord(cBackup_eeprom::OFS_SHOP_SERVER_ADDR), 0x0A141E01u);
        g_pBackup_eeprom->setWord(cBackup_eeprom::OFS_SHOP_SERVER_ADDR, 0x01020304u);
        ASSERT_TRUE(g_pBackup_eeprom->update());
    }
    // A stored record keeps its own address whatever the file says.
    cSystem system;
    ASSERT_TRUE(system.initialize(&file));
    ASSERT_NE(g_pBackup_eeprom, nullptr);
    EXPECT_EQ(g_pBackup_eeprom->getWord(cBackup_eeprom::OFS_SHOP_SERVER_ADDR), 0x01020304u);
}

TEST_F(SystemTest, WithoutTheKeyAFreshRecordHoldsNoStoreServer)
{
    const cSettingFile file = settingsOf("[ Device ]\nEEPROM_FILE = eeprom.bin\n");
    cSystem system;
    ASSERT_TRUE(system.initialize(&file));
    ASSERT_NE(g_pBackup_eeprom, nullptr);
    EXPECT_EQ(g_pBackup_eeprom->getWord(trv::cBackup_eeprom::OFS_SHOP_SERVER_ADDR), 0u);
}

TEST_F(SystemTest, BackupFolderAndNetworkRecord)
{
    const cSettingFile file = settingsOf("[ Device ]\nBACKUP_FOLDER = records\nEEPROM_FILE = \n");
    {
        cSystem system;
        ASSERT_TRUE(system.initialize(&file));
        EXPECT_TRUE(std::filesystem::is_directory(state.file("records")));
        const arcade::_sArcadeContext& now = arcade::_sArcadeManager::_arcadeContext;
        EXPECT_EQ(now.networkFlags & AM_SYSDATA_NETWORK_DHCP, AM_SYSDATA_NETWORK_DHCP);
        EXPECT_EQ(now.staticGateway, 0u);
        // The default eth0 record was written back, so the next start reads it.
        amSysDataNetwork stored{};
        EXPECT_GE(amBackupRecordReadDup(&amSysDataRecord_Eth0, &stored), 0);
        EXPECT_EQ(stored.flags & AM_SYSDATA_NETWORK_DHCP, AM_SYSDATA_NETWORK_DHCP);

        amSysDataNetwork fixed{};
        fixed.flags = 0;
        fixed.address = 0x0A000005;
        fixed.mask = 0xFFFFFF00;
        fixed.gateway = 0x0A000001;
        ASSERT_EQ(amBackupRecordWriteDup(&amSysDataRecord_Eth0, &fixed), AM_BACKUP_OK);
    }
    arcade::_sArcadeManager::_arcadeContext.staticGateway = 0;
    cSystem system;
    ASSERT_TRUE(system.initialize(&file));
    EXPECT_EQ(arcade::_sArcadeManager::_arcadeContext.networkFlags, 0u);
    EXPECT_EQ(arcade::_sArcadeManager::_arcadeContext.staticGateway, 0x0A000001u);
}

TEST_F(SystemTest, ReleaseVersionAndDevelopmentInput)
{
    const std::string version = state.file("version.txt");
    backup_test::writeFile(version, {'1', '2', '3', '4', '\n'});
    const cSettingFile file = settingsOf("[ Device ]\nEEPROM_FILE = \nVERSION_FILE = " + version
                                         + "\nUSE_KEYBOARD = 1\nUSE_MOUSE = 1\n");
    cSystem system;
    ASSERT_TRUE(system.initialize(&file));
    EXPECT_EQ(getReleaseVersionValue(), 1234);
    EXPECT_TRUE(_sSystem::g_isUse_Keyboard);
    EXPECT_TRUE(_sSystem::g_isUse_Mouse);
    EXPECT_FALSE(_sSystem::g_isUse_Joystick);

    // A joystick that is not there is reported and left closed; the start goes on.
    const cSettingFile missing =
        settingsOf("[ Device ]\nEEPROM_FILE = \nVERSION_FILE = " + state.file("absent.txt")
                   + "\nUSE_JOYSTICK = 1\nJOYSTICK_DEVICE = " + state.file("no-joystick") + "\n");
    ASSERT_TRUE(system.initialize(&missing));
    EXPECT_EQ(getReleaseVersionValue(), -1);
    EXPECT_FALSE(_sSystem::g_isUse_Keyboard);
    EXPECT_TRUE(_sSystem::g_isUse_Joystick);
}

TEST_F(SystemTest, ExecuteRunsTheCreditHandlerEachFrame)
{
    cSystem system;
    ASSERT_TRUE(system.initialize(nullptr));
    EXPECT_NE(system.getCredit(), nullptr);
    int frames = 0;
    system.setCredit(std::make_unique<CountingCredit>(&frames));
    for (int i = 0; i < 3; ++i)
        system.execute();
    EXPECT_EQ(frames, 3);
    system.setCredit(nullptr);
    system.execute();
    EXPECT_EQ(frames, 3);
}

TEST_F(SystemTest, ForceFeedbackStrengthIsUsedWithinItsRange)
{
    cSystem system;
    const struct
    {
        int32_t stored;
        int32_t used;
    } cases[] = {{-3, 0}, {0, 0}, {4, 4}, {10, 10}, {11, 10}, {INT32_MAX, 10}};
    for (const auto& row : cases) {
        system._config._nForceFeedbackStrength = row.stored;
        EXPECT_EQ(system.getForceFeedbackStrength(), row.used) << row.stored;
    }
}

// [Device] OSINFO_SHOP_ADDRESS turns the host's network answers into a shop network's: DHCP
// pending a few polls, then the address with a 24-bit mask and the router at host 254. A value
// that is not an address leaves the offline answers; CARD_UNIT_KEY is kept, 1330 without it.
TEST_F(SystemTest, ShopAddressAndCardUnitKeySettings)
{
    amOsinfoConfig offline{};
    amOsinfoDefaultConfig(&offline);
    const struct
    {
        const char* text;
        bool shop;
        int32_t key;
    } cases[] = {
        {"[ Device ]\nOSINFO_SHOP_ADDRESS = 192.168.5.17\nCARD_UNIT_KEY = 4711\n", true, 4711},
        {"[ Device ]\nOSINFO_SHOP_ADDRESS = 192.168.5\n", false, 1330},
        {"[ Device ]\nCARD_UNIT_KEY = 0\n", false, 1330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        amOsinfoConfigure(&offline);
        const cSettingFile file = settingsOf(c.text);
        cSystem system;
        ASSERT_TRUE(system.initialize(&file));
        EXPECT_EQ(system._platformSettings.device.cardUnitKey, c.key);
        amOsinfoNetworkProperty property{};
        int status = AM_OSINFO_PENDING;
        int polls = 0;
        for (; polls < 10 && status == AM_OSINFO_PENDING; ++polls)
            status = amOsinfoGetNetworkProperty(&property);
        if (!c.shop) {
            EXPECT_EQ(status, AM_OSINFO_ERR_FAILED);
            continue;
        }
        EXPECT_EQ(status, AM_OSINFO_OK);
        EXPECT_EQ(polls, 4) << "three pending polls";
        EXPECT_EQ(property.address, 0xC0A80511u);
        EXPECT_EQ(property.mask, 0xFFFFFF00u);
        EXPECT_EQ(property.gateway, 0xC0A805FEu);
        EXPECT_EQ(property.dns[0], 0xC0A805FEu);
        EXPECT_EQ(property.flags & AM_OSINFO_FLAG_DHCP, AM_OSINFO_FLAG_DHCP);
    }
    amOsinfoConfigure(&offline);
}

} // namespace system_test
