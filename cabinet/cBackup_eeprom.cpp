// The operator settings record over the EEPROM stand-in.
#include "cabinet/cBackup_eeprom.h"

#include "cabinet/amEeprom.h"
#include "core/nuvoset/ByteOrder.h"

#include <cstring>

// Holds the operator settings as one raw 100-byte image that is read from and written to the
// EEPROM whole. load() accepts a stored image only if its identification text matches, and
// otherwise installs the defaults and writes them. Setters change memory alone until update() is
// called, which refuses to write before load() has found an EEPROM. The getters for steering,
// force feedback, seat and closing times check ranges on reading, so the image itself may hold odd
// values. createGlobal() and destroyGlobal() manage the one shared object.
static_assert(trv::cBackup_eeprom::kRECORD_SIZE == AM_EEPROM_RECORD_SIZE);
// The text takes 28 bytes with its terminator, leaving four zero bytes in the field.
static_assert(sizeof(trv::cBackup_eeprom::kID_TEXT) <= trv::cBackup_eeprom::kID_SIZE);

trv::cBackup_eeprom* g_pBackup_eeprom = nullptr;

namespace trv {

namespace {

// Closing time of a fresh record: 24:00, that is midnight at the end of the business day.
constexpr uint8_t kEepromDefaultCloseHour = 24;

} // namespace

cBackup_eeprom::cBackup_eeprom(uint32_t defaultShopServerAddress)
    : _nDefaultShopServerAddress(defaultShopServerAddress)
{
    setDefaultData();
}

void cBackup_eeprom::setDefaultData()
{
    // Zeroing first also settles the bytes not set below: the rest of the identification field and
    // the reserved byte.
    std::memset(_aRecord, 0, sizeof _aRecord);
    std::memcpy(_aRecord + OFS_ID, kID_TEXT, sizeof kID_TEXT);
    _aRecord[OFS_ADVERTISE_SOUND] = 1;
    _aRecord[OFS_DIFFICULTY] = 2;
    _aRecord[OFS_DEFAULT_VIEW] = 1;
    _aRecord[OFS_SEAT] = 0;
    _aRecord[OFS_CARD_RW] = 1;
    _aRecord[OFS_CONTINUE] = 1;
    _aRecord[OFS_WIN_LIMIT_STORE] = 1;
    _aRecord[OFS_WIN_LIMIT_ONLINE] = 1;
    _aRecord[OFS_FORCE_FEEDBACK] = kFORCE_FEEDBACK_DEFAULT;
    _aRecord[OFS_STEER_ADJ] = 0;
    _aRecord[OFS_ACC_MIN] = 0x1D;
    _aRecord[OFS_ACC_MAX] = 0xCB;
    _aRecord[OFS_BRK_MIN] = 0x0C;
    _aRecord[OFS_BRK_MAX] = 0xE5;
    _aRecord[OFS_CLOSE_TYPE] = CLOSE_OFF;
    // Fills bytes 47 to 62 as hour and minute pairs, stopping just before the reserved byte 63.
    for (uint32_t i = 0; i < kCLOSE_TIMES; ++i) {
        _aRecord[OFS_CLOSE_TIMES + 2 * i] = kEepromDefaultCloseHour;
        _aRecord[OFS_CLOSE_TIMES + 2 * i + 1] = 0;
    }
    // The end is inclusive: offsets 64, 68, 72, 76, 80 and 84, six words.
    for (uint32_t offset = OFS_SWITCH_P2P; offset <= OFS_SWITCH_TIME_ATTACK; offset += 4)
        setWord(offset, 1);
    setWord(OFS_SERVER_MODE, 1);
    setWord(OFS_SHOP_SERVER_ADDR, _nDefaultShopServerAddress);
    setWord(OFS_SHOP_SERVER_MASK, kDEFAULT_SHOP_SERVER_MASK);
}

cBackup_eeprom::LoadResult cBackup_eeprom::load()
{
    // Cleared first, so that a reload without an EEPROM makes update() refuse to write.
    _bRegistered = false;
    if (!amEepromIsPresent()) {
        setDefaultData();
        return LOAD_ABSENT;
    }
    // Has to be set before the update() at the end, which would otherwise return false without
    // writing the defaults.
    _bRegistered = true;
    uint8_t stored[kRECORD_SIZE];
    // A record of another program (or none) has another identification: start from the defaults
    // rather than read its bytes as settings.
    if (amEepromRead(stored) >= 0 && std::memcmp(stored + OFS_ID, kID_TEXT, sizeof kID_TEXT) == 0) {
        std::memcpy(_aRecord, stored, sizeof _aRecord);
        return LOAD_OK;
    }
    // Reached both when the read failed and when the identification differs.
    setDefaultData();
    return update() ? LOAD_DEFAULTED : LOAD_NOT_SAVED;
}

bool cBackup_eeprom::update()
{
    if (!_bRegistered)
        return false;
    return amEepromWrite(_aRecord) == AM_EEPROM_OK;
}

uint8_t cBackup_eeprom::getByte(uint32_t offset) const
{
    return offset < kRECORD_SIZE ? _aRecord[offset] : 0;
}

void cBackup_eeprom::setByte(uint32_t offset, uint8_t value)
{
    if (offset < kRECORD_SIZE)
        _aRecord[offset] = value;
}

uint32_t cBackup_eeprom::getWord(uint32_t offset) const
{
    // The last valid offset is 96. Testing it this way avoids offset + 4, which would wrap to a
    // small number for offsets near the top of the range.
    if (offset > kRECORD_SIZE - 4)
        return 0;
    return nuvo::loadLE<uint32_t>(_aRecord + offset);
}

void cBackup_eeprom::setWord(uint32_t offset, uint32_t value)
{
    if (offset <= kRECORD_SIZE - 4)
        nuvo::storeLE<uint32_t>(_aRecord + offset, value);
}

int8_t cBackup_eeprom::getAdjSteerValue() const
{
    // The byte is read as signed: 0xD8 is -40 and accepted, 0xD7 is -41 and gives 0.
    const int8_t value = int8_t(_aRecord[OFS_STEER_ADJ]);
    return (value >= -kSTEER_ADJ_LIMIT && value <= kSTEER_ADJ_LIMIT) ? value : 0;
}

int32_t cBackup_eeprom::getForceFeedBackValue() const
{
    // The stored byte is unsigned, so only the upper bound needs a test.
    const int32_t value = _aRecord[OFS_FORCE_FEEDBACK];
    return value <= kFORCE_FEEDBACK_MAX ? value : kFORCE_FEEDBACK_DEFAULT;
}

int32_t cBackup_eeprom::getSeatNumber() const
{
    const int32_t value = _aRecord[OFS_SEAT];
    return value <= kSEAT_MAX ? value : 0;
}

bool cBackup_eeprom::getCloseTime(int32_t index, int32_t& hour, int32_t& minute) const
{
    if (index < 0 || index >= int32_t(kCLOSE_TIMES))
        return false;
    // Index 2 (Monday) reads bytes 51 and 52. hour and minute are left untouched whenever the
    // result is false.
    const int32_t storedHour = _aRecord[OFS_CLOSE_TIMES + 2 * index];
    const int32_t storedMinute = _aRecord[OFS_CLOSE_TIMES + 2 * index + 1];
    // Hour 99 or minute 200 from a damaged record would give a closing time that never comes or
    // comes at once; neither is what the operator set.
    if (storedHour > kCLOSE_HOUR_MAX || storedMinute > kCLOSE_MINUTE_MAX)
        return false;
    hour = storedHour;
    minute = storedMinute;
    return true;
}

// Without an EEPROM an existing object is deleted, so callers should go through the global each
// time rather than keep the pointer.
cBackup_eeprom::LoadResult cBackup_eeprom::createGlobal(uint32_t defaultShopServerAddress)
{
    if (!amEepromIsPresent()) {
        destroyGlobal();
        return LOAD_ABSENT;
    }
    // An existing object is kept together with the default address it was built with; the argument
    // then has no effect.
    if (!g_pBackup_eeprom)
        g_pBackup_eeprom = new cBackup_eeprom(defaultShopServerAddress);
    return g_pBackup_eeprom->load();
}

void cBackup_eeprom::destroyGlobal()
{
    delete g_pBackup_eeprom;
    g_pBackup_eeprom = nullptr;
}

} // namespace trv
