#include "cabinet/sArcadeManagerSettings.h"

#include "core/nuvoset/Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace arcade {

namespace {

enum class Kind {
    Flag,      // 0 or 1
    Number,    // decimal in [min, max]
    Text,      // any text that fits
    FileName,  // a bare file name, or empty
    Contained, // a relative path inside the state folder, or empty when emptyOk
    Transport, // the JVS transport's name
};

struct KeyRow
{
    const char* section;
    const char* key;
    Kind kind;
    int32_t min;
    int32_t max;
    bool emptyOk;
    void* (*field)(sArcadeManagerSettings&);
    size_t size; // bytes of a text field, terminating NUL included
};

// A row's last two fields: how to reach the member, and its size when it is a text.
#define RC_FIELD(member) [](sArcadeManagerSettings& s) -> void* { return &s.member; }, 0
#define RC_TEXT(member)                                                                            \
    [](sArcadeManagerSettings& s) -> void* { return s.member; },                                   \
        sizeof(sArcadeManagerSettings::member)

// clang-format off
const KeyRow kKeys[] = {
    // section  key                  kind              min  max  empty  field, size
    {"Device", "JVS_TRANSPORT",    Kind::Transport,  0,   0,   false, RC_FIELD(device.jvsTransport)},
    {"Device", "FFB_DEVICE",       Kind::Text,       0,   0,   true,  RC_TEXT(device.ffbDevice)},
    {"Device", "FFB_ENABLE",       Kind::Flag,       0,   1,   false, RC_FIELD(device.ffbEnable)},
    {"Device", "FFB_QUICK_START",  Kind::Flag,       0,   1,   false, RC_FIELD(device.ffbQuickStart)},
    {"Device", "IGNORE_IO_ERROR",  Kind::Flag,       0,   1,   false, RC_FIELD(device.ignoreIoError)},
    {"Device", "BACKUP_FOLDER",    Kind::Contained,  0,   0,   false, RC_TEXT(device.backupFolder)},
    {"Device", "EEPROM_FILE",      Kind::Contained,  0,   0,   true,  RC_TEXT(device.eepromFile)},
    {"Device", "VERSION_FILE",     Kind::Text,       0,   0,   true,  RC_TEXT(device.versionFile)},
    {"Device", "KSWAP_LIBRARY",    Kind::FileName,   0,   0,   true,  RC_TEXT(device.kswapLibrary)},
    {"Device", "REGION",           Kind::Number,     0,   2,   false, RC_FIELD(device.region)},
    {"Device", "SERIAL_ID",        Kind::Text,       0,   0,   false, RC_TEXT(device.serialId)},
    {"Device", "MAIN_BOARD_ID",    Kind::Text,       0,   0,   false, RC_TEXT(device.mainBoardId)},
    {"Device", "MEDIA_BOARD_ID",   Kind::Text,       0,   0,   false, RC_TEXT(device.mediaBoardId)},
    {"Device", "USE_KEYBOARD",     Kind::Flag,       0,   1,   false, RC_FIELD(device.useKeyboard)},
    {"Device", "USE_MOUSE",        Kind::Flag,       0,   1,   false, RC_FIELD(device.useMouse)},
    {"Device", "USE_JOYSTICK",     Kind::Flag,       0,   1,   false, RC_FIELD(device.useJoystick)},
    {"Device", "JOYSTICK_DEVICE",  Kind::Text,       0,   0,   true,  RC_TEXT(device.joystickDevice)},
    {"Device", "CARD_USE_FILE",    Kind::Flag,       0,   1,   false, RC_FIELD(device.cardUseFile)},
    {"Device", "CARD_UNIT_TRACE",  Kind::Flag,       0,   1,   false, RC_FIELD(device.cardUnitTrace)},
    {"Device", "ACCESS_CODE_KEY",  Kind::Text,       0,   0,   true,  RC_TEXT(device.accessCodeKey)},
    {"Device", "IC_KEY_CONSTANT",  Kind::Number,     INT32_MIN, INT32_MAX, false, RC_FIELD(device.icKeyConstant)},
    {"Device", "OSINFO_SHOP_ADDRESS", Kind::Text,    0,   0,   true,  RC_TEXT(device.osinfoShopAddress)},
    {"Device", "CARD_UNIT_KEY",    Kind::Number,     1,   INT32_MAX, false, RC_FIELD(device.cardUnitKey)},
    {"Device", "PLAY_SCRIPT",      Kind::Text,       0,   0,   true,  RC_TEXT(device.playScript)},
    {"Device", "CARD_CONTROL_FIFO", Kind::Text,      0,   0,   true,  RC_TEXT(device.cardControlFifo)},
    {"Credit", "FREE_PLAY",        Kind::Flag,       0,   1,   false, RC_FIELD(credit.freePlay)},
    {"Credit", "COINS_PER_CREDIT", Kind::Number,     1,   99,  false, RC_FIELD(credit.coinsPerCredit)},
    {"Credit", "COST_GAME",        Kind::Number,     0,   99,  false, RC_FIELD(credit.costGame)},
    {"Credit", "COST_CONTINUE",    Kind::Number,     0,   99,  false, RC_FIELD(credit.costContinue)},
    {"Credit", "COST_CARD",        Kind::Number,     0,   99,  false, RC_FIELD(credit.costCard)},
    {"Credit", "COST_CAR",         Kind::Number,     0,   99,  false, RC_FIELD(credit.costCar)},
};

// The JVS transports by their names in the settings file.
const struct { const char* name; sDeviceSettings::JvsTransport value; } kTransports[] = {
    {"internal",  sDeviceSettings::JVS_INTERNAL},
    {"none",      sDeviceSettings::JVS_NONE},
    {"deficient", sDeviceSettings::JVS_DEFICIENT},
    {"shm",       sDeviceSettings::JVS_SHM},
};
// clang-format on

#undef RC_FIELD
#undef RC_TEXT

// The settings file keeps trailing blanks and line ends in a value; none of ours has them.
size_t trimmedLength(const char* value)
{
    size_t length = std::strlen(value);
    while (length > 0) {
        char last = value[length - 1];
        if (last != ' ' && last != '\t' && last != '\r' && last != '\n')
            break;
        --length;
    }
    return length;
}

bool parseNumber(const char* text, size_t length, int32_t min, int32_t max, int32_t* result)
{
    if (length == 0 || length > 11)
        return false;
    char buffer[12];
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(buffer, &end, 10);
    if (errno != 0 || end != buffer + length || number < min || number > max)
        return false;
    *result = static_cast<int32_t>(number);
    return true;
}

bool hasDotDot(const char* text, size_t length)
{
    for (size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == '.' && text[i + 1] == '.')
            return true;
    }
    return false;
}

bool plainName(const char* text, size_t length)
{
    return length > 0 && length < sDeviceSettings::kPATH_SIZE
           && std::memchr(text, '/', length) == nullptr && !hasDotDot(text, length)
           && !(length == 1 && text[0] == '.');
}

// No component may be ".."; "." components are harmless but refused too, so that a path names
// one place in one way.
bool containedPath(const char* text, size_t length)
{
    if (length == 0 || length >= sDeviceSettings::kPATH_SIZE || text[0] == '/')
        return false;
    size_t start = 0;
    while (start <= length) {
        const void* slash = std::memchr(text + start, '/', length - start);
        size_t end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - text) : length;
        size_t part = end - start;
        if ((part == 1 && text[start] == '.')
            || (part == 2 && text[start] == '.' && text[start + 1] == '.'))
            return false;
        start = end + 1;
    }
    return true;
}

bool store(const KeyRow& row, sArcadeManagerSettings& settings, const char* value, size_t length)
{
    void* field = row.field(settings);
    switch (row.kind) {
    case Kind::Flag:
    case Kind::Number: {
        int32_t number = 0;
        if (!parseNumber(value, length, row.min, row.max, &number))
            return false;
        if (row.kind == Kind::Flag)
            *static_cast<bool*>(field) = number != 0;
        else
            *static_cast<int32_t*>(field) = number;
        return true;
    }
    case Kind::Transport:
        for (const auto& transport : kTransports) {
            if (std::strlen(transport.name) == length
                && std::memcmp(transport.name, value, length) == 0) {
                *static_cast<sDeviceSettings::JvsTransport*>(field) = transport.value;
                return true;
            }
        }
        return false;
    case Kind::Text:
    case Kind::FileName:
    case Kind::Contained:
        if (length >= row.size || (length == 0 && !row.emptyOk))
            return false;
        if (length > 0 && row.kind == Kind::FileName && !plainName(value, length))
            return false;
        if (length > 0 && row.kind == Kind::Contained && !containedPath(value, length))
            return false;
        std::memcpy(field, value, length);
        static_cast<char*>(field)[length] = '\0';
        return true;
    }
    return false;
}

} // namespace

sArcadeManagerSettings::ApplyResult
sArcadeManagerSettings::apply(const char* section, const char* key, const char* value)
{
    if (!section || !key)
        return NOT_OURS;
    for (const KeyRow& row : kKeys) {
        if (std::strcmp(row.section, section) != 0 || std::strcmp(row.key, key) != 0)
            continue;
        const char* text = value ? value : "";
        size_t length = trimmedLength(text);
        if (store(row, *this, text, length))
            return APPLIED;
        nuvo::Platform::printf("[%s] %s: value refused, default kept\n", section, key);
        return REFUSED;
    }
    return NOT_OURS;
}

bool isPlainFileName(const char* name)
{
    return name && plainName(name, std::strlen(name));
}

bool isContainedPath(const char* path)
{
    return path && containedPath(path, std::strlen(path));
}

} // namespace arcade
