/*
 * Feeds section, key and text triples to apply() and checks both its answer and what it stored,
 * with no settings file involved. The two table tests give each row a fresh structure, so no row
 * sees what an earlier one set. Accepted rows look at their own field through a small function,
 * while refused and foreign entries are compared with an untouched structure through
 * sameSettings(). The last test calls the two name predicates directly, without a settings
 * structure.
 */
#include "cabinet/sArcadeManagerSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace arcade_settings_test {

using arcade::sArcadeManagerSettings;
using arcade::sDeviceSettings;

// Field by field: the structures have padding, which a byte compare would read.
bool sameSettings(const sArcadeManagerSettings& a, const sArcadeManagerSettings& b)
{
    // This chain is kept by hand. A field added to either structure must be added here as well, or
    // a refused entry that changes it passes unnoticed.
    const sDeviceSettings& x = a.device;
    const sDeviceSettings& y = b.device;
    // Texts are compared up to their terminator, so leftover bytes behind a shorter text do not
    // count as a difference.
    auto same = [](const char* p, const char* q) { return std::strcmp(p, q) == 0; };
    return x.jvsTransport == y.jvsTransport && same(x.ffbDevice, y.ffbDevice)
           && x.ffbEnable == y.ffbEnable && x.ffbQuickStart == y.ffbQuickStart
           && x.ignoreIoError == y.ignoreIoError && same(x.backupFolder, y.backupFolder)
           && same(x.eepromFile, y.eepromFile) && same(x.versionFile, y.versionFile)
           && same(x.kswapLibrary, y.kswapLibrary) && x.region == y.region
           && same(x.serialId, y.serialId) && same(x.mainBoardId, y.mainBoardId)
           && same(x.mediaBoardId, y.mediaBoardId) && x.useKeyboard == y.useKeyboard
           && x.useMouse == y.useMouse && x.useJoystick == y.useJoystick
           && same(x.joystickDevice, y.joystickDevice) && a.credit.freePlay == b.credit.freePlay
           && a.credit.coinsPerCredit == b.credit.coinsPerCredit
           && a.credit.costGame == b.credit.costGame
           && a.credit.costContinue == b.credit.costContinue
           && a.credit.costCard == b.credit.costCard && a.credit.costCar == b.credit.costCar;
}

// The expected values are written out here because the refusal test compares one default structure
// with another, and so cannot notice a default that has changed.
TEST(ArcadeManagerSettingsTest, DefaultsAreTheDocumentedOnes)
{
    sArcadeManagerSettings s;
    EXPECT_EQ(s.device.jvsTransport, sDeviceSettings::JVS_INTERNAL);
    EXPECT_STREQ(s.device.ffbDevice, "");
    EXPECT_TRUE(s.device.ffbEnable);
    EXPECT_FALSE(s.device.ffbQuickStart);
    EXPECT_FALSE(s.device.ignoreIoError);
    EXPECT_STREQ(s.device.backupFolder, "backup");
    EXPECT_STREQ(s.device.eepromFile, "eeprom.bin");
    EXPECT_STREQ(s.device.kswapLibrary, "libkswapapi.so");
    EXPECT_EQ(s.device.region, 0);
    // Only the shape of the default serial is fixed: eleven characters with a hyphen at index 4,
    // as in WXYZ-987654. Its text may change without failing the test.
    EXPECT_EQ(std::strlen(s.device.serialId), 11u);
    EXPECT_EQ(s.device.serialId[4], '-');
    EXPECT_FALSE(s.device.useKeyboard);
    EXPECT_FALSE(s.device.useMouse);
    EXPECT_FALSE(s.device.useJoystick);
    EXPECT_FALSE(s.credit.freePlay);
    EXPECT_EQ(s.credit.coinsPerCredit, 1);
    EXPECT_EQ(s.credit.costGame, 1);
    EXPECT_EQ(s.credit.costContinue, 1);
    EXPECT_EQ(s.credit.costCard, 1);
    EXPECT_EQ(s.credit.costCar, 1);
}

// Accepted entries, each with what it must have set.
TEST(ArcadeManagerSettingsTest, AcceptedValuesAreStored)
{
    using Check = std::function<bool(const sArcadeManagerSettings&)>;
    // The fields differ in type, so each row brings a function that inspects its own field. It
    // sees that field only: a stray write to another one is not caught in this test.
    struct Case
    {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        Check check;
    };
    // Several rows sit on a limit whose other side is in the refusal table: a serial of 11
    // characters against 12, a board id of 15 against 16, and 99 coins against 0. The rows "shm
    // \r\n" and " 3" show that blanks around a value are dropped. An empty text is a real setting
    // for the EEPROM file and the library, but not for the backup folder or the serial.
    const Case cases[] = {
        {"transport none", "Device", "JVS_TRANSPORT", "none",
         [](auto& s) { return s.device.jvsTransport == sDeviceSettings::JVS_NONE; }},
        {"transport deficient", "Device", "JVS_TRANSPORT", "deficient",
         [](auto& s) { return s.device.jvsTransport == sDeviceSettings::JVS_DEFICIENT; }},
        {"transport shm, trailing blanks", "Device", "JVS_TRANSPORT", "shm  \r\n",
         [](auto& s) { return s.device.jvsTransport == sDeviceSettings::JVS_SHM; }},
        {"device name", "Device", "FFB_DEVICE", "/dev/pts/7",
         [](auto& s) { return std::strcmp(s.device.ffbDevice, "/dev/pts/7") == 0; }},
        {"ffb off", "Device", "FFB_ENABLE", "0", [](auto& s) { return !s.device.ffbEnable; }},
        {"quick start", "Device", "FFB_QUICK_START", "1",
         [](auto& s) { return s.device.ffbQuickStart; }},
        {"ignore io error", "Device", "IGNORE_IO_ERROR", "1",
         [](auto& s) { return s.device.ignoreIoError; }},
        {"nested backup folder", "Device", "BACKUP_FOLDER", "save/backup",
         [](auto& s) { return std::strcmp(s.device.backupFolder, "save/backup") == 0; }},
        {"no eeprom", "Device", "EEPROM_FILE", "",
         [](auto& s) { return s.device.eepromFile[0] == '\0'; }},
        {"library name", "Device", "KSWAP_LIBRARY", "libkswapapi.so.1",
         [](auto& s) { return std::strcmp(s.device.kswapLibrary, "libkswapapi.so.1") == 0; }},
        {"no library", "Device", "KSWAP_LIBRARY", "",
         [](auto& s) { return s.device.kswapLibrary[0] == '\0'; }},
        {"region export", "Device", "REGION", "2", [](auto& s) { return s.device.region == 2; }},
        {"serial of 11", "Device", "SERIAL_ID", "WXYZ-987654",
         [](auto& s) { return std::strcmp(s.device.serialId, "WXYZ-987654") == 0; }},
        {"board id of 15", "Device", "MAIN_BOARD_ID", "123456789012345",
         [](auto& s) { return std::strcmp(s.device.mainBoardId, "123456789012345") == 0; }},
        {"keyboard on", "Device", "USE_KEYBOARD", "1",
         [](auto& s) { return s.device.useKeyboard; }},
        {"free play", "Credit", "FREE_PLAY", "1", [](auto& s) { return s.credit.freePlay; }},
        {"coins per credit 99", "Credit", "COINS_PER_CREDIT", "99",
         [](auto& s) { return s.credit.coinsPerCredit == 99; }},
        {"game costs nothing", "Credit", "COST_GAME", "0",
         [](auto& s) { return s.credit.costGame == 0; }},
        {"car costs 3", "Credit", "COST_CAR", " 3", [](auto& s) { return s.credit.costCar == 3; }},
    };
    for (const Case& c : cases) {
        sArcadeManagerSettings s;
        EXPECT_EQ(s.apply(c.section, c.key, c.value), sArcadeManagerSettings::APPLIED) << c.name;
        // A row such as FFB_ENABLE 0 asks for the opposite of the default, so an entry that is
        // answered with APPLIED but not stored fails here.
        EXPECT_TRUE(c.check(s)) << c.name;
    }
}

// Refused entries leave every field at its default.
TEST(ArcadeManagerSettingsTest, RefusedValuesKeepTheDefaults)
{
    struct Case
    {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    // The table keeps only the pointer from c_str(), so this string has to be declared before the
    // table and stay unchanged while the rows are used.
    const std::string tooLong(300, 'a');
    // Some rows are nearly valid on purpose. "1x" and "0x3" start with a valid digit, so a parser
    // that stops at the first odd character would take them as 1 and 0. The twenty nines do not
    // fit in 64 bits, so overflow has to be noticed rather than wrapped. "..libkswapapi.so" has no
    // slash and is refused for its dots alone, and "backup/../../etc" starts inside the folder but
    // climbs out of it.
    const Case cases[] = {
        {"unknown transport", "Device", "JVS_TRANSPORT", "serial"},
        {"transport in capitals", "Device", "JVS_TRANSPORT", "NONE"},
        {"flag 2", "Device", "FFB_ENABLE", "2"},
        {"flag with text", "Device", "USE_MOUSE", "yes"},
        {"flag empty", "Device", "USE_JOYSTICK", ""},
        {"region 3", "Device", "REGION", "3"},
        {"region negative", "Device", "REGION", "-1"},
        {"region with tail", "Device", "REGION", "1x"},
        {"device too long", "Device", "FFB_DEVICE", tooLong.c_str()},
        {"library with a folder", "Device", "KSWAP_LIBRARY", "/tmp/libkswapapi.so"},
        {"library with a parent", "Device", "KSWAP_LIBRARY", "..libkswapapi.so"},
        {"library dot", "Device", "KSWAP_LIBRARY", "."},
        {"backup folder absolute", "Device", "BACKUP_FOLDER", "/var/backup"},
        {"backup folder escapes", "Device", "BACKUP_FOLDER", "backup/../../etc"},
        {"backup folder empty", "Device", "BACKUP_FOLDER", ""},
        {"eeprom escapes", "Device", "EEPROM_FILE", "../eeprom.bin"},
        {"serial of 12", "Device", "SERIAL_ID", "ABCD-1234567"},
        {"serial empty", "Device", "SERIAL_ID", ""},
        {"board id of 16", "Device", "MEDIA_BOARD_ID", "1234567890123456"},
        {"coins per credit 0", "Credit", "COINS_PER_CREDIT", "0"},
        {"cost 100", "Credit", "COST_GAME", "100"},
        {"cost overflow", "Credit", "COST_CARD", "99999999999999999999"},
        {"cost hex", "Credit", "COST_CONTINUE", "0x3"},
    };
    const sArcadeManagerSettings defaults;
    for (const Case& c : cases) {
        sArcadeManagerSettings s;
        EXPECT_EQ(s.apply(c.section, c.key, c.value), sArcadeManagerSettings::REFUSED) << c.name;
        // Comparing the whole structure also catches a partial write, such as a device name of 300
        // letters that is cut and stored before the entry is refused.
        EXPECT_TRUE(sameSettings(s, defaults)) << c.name << ": a field changed";
    }
}

// NOT_OURS is kept apart from REFUSED: it speaks of the section or key, not of the value. Both
// names are case-sensitive, so "device" and "free_play" are foreign although REGION and FREE_PLAY
// exist. A null section or key gets the same answer.
TEST(ArcadeManagerSettingsTest, OtherEntriesAreNotOurs)
{
    // One structure can serve all the foreign entries because none of them may change it. The
    // single comparison after them covers the lot.
    sArcadeManagerSettings s;
    const sArcadeManagerSettings defaults;
    EXPECT_EQ(s.apply("Network", "STORE_USE_SERVERMONITOR", "1"), sArcadeManagerSettings::NOT_OURS);
    EXPECT_EQ(s.apply("Device", "MARKER_FOLDER", "/etc"), sArcadeManagerSettings::NOT_OURS);
    EXPECT_EQ(s.apply("device", "REGION", "1"), sArcadeManagerSettings::NOT_OURS);
    EXPECT_EQ(s.apply("Credit", "free_play", "1"), sArcadeManagerSettings::NOT_OURS);
    EXPECT_EQ(s.apply(nullptr, "REGION", "1"), sArcadeManagerSettings::NOT_OURS);
    EXPECT_EQ(s.apply("Device", nullptr, "1"), sArcadeManagerSettings::NOT_OURS);
    EXPECT_TRUE(sameSettings(s, defaults));
    // A null value is an empty one.
    EXPECT_EQ(s.apply("Device", "REGION", nullptr), sArcadeManagerSettings::REFUSED);
    // The same null value ends differently by key: an empty device name is allowed and is also the
    // default, while a region needs a number.
    EXPECT_EQ(s.apply("Device", "FFB_DEVICE", nullptr), sArcadeManagerSettings::APPLIED);
}

// The two predicates disagree on "a..b". A plain file name may not hold two dots in a row
// anywhere, whereas a contained path refuses ".." only when it is a whole component between
// slashes.
TEST(ArcadeManagerSettingsTest, NameChecks)
{
    EXPECT_TRUE(arcade::isPlainFileName("libkswapapi.so"));
    EXPECT_TRUE(arcade::isPlainFileName(".hidden"));
    EXPECT_FALSE(arcade::isPlainFileName(""));
    EXPECT_FALSE(arcade::isPlainFileName(nullptr));
    EXPECT_FALSE(arcade::isPlainFileName("a/b"));
    EXPECT_FALSE(arcade::isPlainFileName(".."));
    EXPECT_FALSE(arcade::isPlainFileName("a..b"));

    EXPECT_TRUE(arcade::isContainedPath("backup"));
    EXPECT_TRUE(arcade::isContainedPath("a/b/c"));
    EXPECT_TRUE(arcade::isContainedPath("a..b"));
    EXPECT_FALSE(arcade::isContainedPath("/abs"));
    EXPECT_FALSE(arcade::isContainedPath("a/../b"));
    EXPECT_FALSE(arcade::isContainedPath(".."));
    // A single dot as a component is refused too, although it would not leave the folder.
    EXPECT_FALSE(arcade::isContainedPath("./a"));
    EXPECT_FALSE(arcade::isContainedPath("a/.."));
    EXPECT_FALSE(arcade::isContainedPath(""));
    EXPECT_FALSE(arcade::isContainedPath(nullptr));
}

} // namespace arcade_settings_test
