/*
 * Turns settings-file entries into typed configuration fields and then lets the operator record
 * override some of them. Each entry goes through apply, which finds its row in one key table,
 * trims the value and hands it to store, where the row's kind selects the parsing, the checks and
 * the type written. A refused value leaves its field as it was, so the defaults in the class hold
 * until something valid arrives. load has to run before checkTestModeSetting, because both write
 * the same fields and the later one wins. Seat changes from either source pass through setSeat,
 * which keeps the seat number and the group letter in step.
 */
#include "cabinet/cConfig.h"

#include "app/base/cSettingFile.h"
#include "cabinet/cBackup_eeprom.h"
#include "core/nuvoset/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Used in two ways: checkTestModeSetting indexes it with the record's byte, and store accepts a
// file value only if it occurs here. Reordering the entries would change what a stored index
// means.
const int32_t cConfig::anStrWinLimitTable[4] = {1, 3, 5, 0};

namespace {

// Online win limits by the operator record's index.
const int32_t kQuarnetWinLimitTable[3] = {1, 3, 5};

// The kind also fixes the C++ type that store casts the field pointer to, so a row's kind must
// agree with its member: bool for Flag and Livecast, uint16_t for Port, uint32_t for Address, a
// char buffer for the text kinds and int32_t for the other numbers.
enum class Kind {
    Flag,       // 0 or 1
    Port,       // 0-65535
    Number,     // [min, max]
    Text,       // fits its buffer
    Address,    // a dotted IPv4 address "a.b.c.d", kept as a number in host order
    ServerText, // one of kSERVER_SET_COUNT buffers, chosen by the key's "_<n>"
    Livecast,   // any number; only 1 enables
    Seat,       // "A1" .. "D2", anything else stand-alone
    StoreLimit, // 1, 3, 5 or 0
    OnlineLimit // any number, clamped to 1-3
};

// One row per key, or per key family for ServerText. min and max are read for Flag, Port, Number
// and OnlineLimit; the other kinds ignore them.
struct KeyRow
{
    const char* section;
    const char* key; // for ServerText the prefix before <n>
    Kind kind;
    int32_t min;
    int32_t max;
    void* (*field)(cConfig&);
    // Zero for fields that are not text.
    size_t size; // bytes of one text buffer, the NUL included
};

// Each macro fills two columns, field and size. The captureless lambda converts to a plain
// function pointer, which lets a constant table refer to members of a cConfig given later. For the
// text macros the array decays to the address of its first element; RC_TEXTS gives the size of one
// buffer, not of the whole set.
#define RC_FIELD(member) [](cConfig& c) -> void* { return &c.member; }, 0
#define RC_TEXT(member) [](cConfig& c) -> void* { return c.member; }, sizeof(cConfig::member)
#define RC_TEXTS(member) [](cConfig& c) -> void* { return c.member; }, sizeof(cConfig::member[0])

// clang-format off
const KeyRow kKeys[] = {
    // section        key                           kind               min  max     field
    {"Network",     "STORE_USE_SERVERMONITOR",    Kind::Flag,        0,   1,      RC_FIELD(_bStoreUseServerMonitor)},
    {"Network",     "USERDB_SERVER_ADDR_",        Kind::ServerText,  0,   0,      RC_TEXTS(_aszUserDbServerAddr)},
    {"Network",     "USERDB_SERVER_PORT_TCP",     Kind::Port,        0,   65535,  RC_FIELD(_usUserDbServerPortTcp)},
    {"Network",     "USERDB_SERVER_PORT_HTTP",    Kind::Port,        0,   65535,  RC_FIELD(_usUserDbServerPortHttp)},
    {"Network",     "MATCH_SERVER_ADDR_",         Kind::ServerText,  0,   0,      RC_TEXTS(_aszMatchServerAddr)},
    {"Network",     "MATCH_SERVER_PORT_TCP",      Kind::Port,        0,   65535,  RC_FIELD(_usMatchServerPortTcp)},
    {"Network",     "MATCH_SERVER_PORT_UDP_SEND", Kind::Port,        0,   65535,  RC_FIELD(_usMatchServerPortUdpSend)},
    {"Network",     "MATCH_SERVER_PORT_UDP_RECV", Kind::Port,        0,   65535,  RC_FIELD(_usMatchServerPortUdpRecv)},
    {"Network",     "STORE_LIVECAST_ENABLE",      Kind::Livecast,    0,   0,      RC_FIELD(_bStoreLivecastEnable)},
    {"Network",     "STORE_NETMONITOR_PORT",      Kind::Port,        0,   65535,  RC_FIELD(_usStoreNetmonitorPort)},
    {"Network",     "STORE_MATCH_UDP_SEND",       Kind::Port,        0,   65535,  RC_FIELD(_usStoreMatchUdpSend)},
    {"Network",     "STORE_MATCH_UDP_RECV",       Kind::Port,        0,   65535,  RC_FIELD(_usStoreMatchUdpRecv)},
    {"Network",     "CARDB_SERVER_ADDR",          Kind::Text,        0,   0,      RC_TEXT(_szCardbServerAddr)},
    {"Network",     "CARDB_SERVER_PORT_HTTP",     Kind::Port,        0,   65535,  RC_FIELD(_usCardbServerPortHttp)},
    {"Network",     "ADV_NEWS_SERVER_URL_",       Kind::ServerText,  0,   0,      RC_TEXTS(_aszAdvNewsServerUrl)},
    {"Network",     "STORE_NETWORK",              Kind::Text,        0,   0,      RC_TEXT(_szStoreNetwork)},
    {"Network",     "SERVICE_SERVER_HOST",        Kind::Text,        0,   0,      RC_TEXT(_szServiceServerHost)},
    {"Network",     "SERVICE_SERVER_ADDR",        Kind::Text,        0,   0,      RC_TEXT(_szServiceServerAddr)},
    {"Network",     "PAIR_SEAT_ADDR_0",           Kind::Text,        0,   0,      RC_TEXT(_aszPairSeatAddr[0])},
    {"Network",     "PAIR_SEAT_ADDR_1",           Kind::Text,        0,   0,      RC_TEXT(_aszPairSeatAddr[1])},
    {"Network",     "PAIR_SEAT_ADDR_2",           Kind::Text,        0,   0,      RC_TEXT(_aszPairSeatAddr[2])},
    {"Network",     "STORE_SERVER_ADDR",          Kind::Address,     0,   0,      RC_FIELD(_nStoreServerAddr)},
    {"Network",     "STORE_ROUTER_HOST",          Kind::Text,        0,   0,      RC_TEXT(_szStoreRouterHost)},
    {"Network",     "BROADBAND_ROUTER_HOST",      Kind::Text,        0,   0,      RC_TEXT(_szBroadbandRouterHost)},
    {"Network",     "NET_INTERFACE",              Kind::Text,        0,   0,      RC_TEXT(_szNetInterface)},
    {"Network",     "SHUTDOWN_AGENT_PORT",        Kind::Port,        0,   65535,  RC_FIELD(_usShutdownAgentPort)},
    {"Network",     "FETCHER_PORT",               Kind::Port,        0,   65535,  RC_FIELD(_usFetcherPort)},
    {"Network",     "SERVER_KEY_FILE",            Kind::Text,        0,   0,      RC_TEXT(_szServerKeyFile)},
    {"Assignments", "SEAT_NUMBER",                Kind::Seat,        0,   0,      RC_FIELD(_nSeatNumber)},
    {"Assignments", "LANGUAGE_SETTING",           Kind::Number,      0,   1,      RC_FIELD(_nLanguage)},
    {"Assignments", "ADVERTISE_SOUND",            Kind::Flag,        0,   1,      RC_FIELD(_bAdvertiseSound)},
    {"Assignments", "CARD_RW_ENABLE",             Kind::Flag,        0,   1,      RC_FIELD(_bCardRwEnable)},
    {"Assignments", "GAME_DIFFICULTY",            Kind::Number,      0,   4,      RC_FIELD(_nGameDifficulty)},
    {"Assignments", "CONTINUE_ENABLE",            Kind::Number,      INT32_MIN, INT32_MAX, RC_FIELD(_nContinueEnable)},
    {"Assignments", "STR_WIN_LIMIT_STORENET",     Kind::StoreLimit,  0,   0,      RC_FIELD(_nStrWinLimitStorenet)},
    {"Assignments", "STR_WIN_LIMIT_QUARNET",      Kind::OnlineLimit, 1,   3,      RC_FIELD(_nStrWinLimitQuarnet)},
    {"ModelPath",   "CAR_EFO_READ_BASE_PATH",     Kind::Text,        0,   0,      RC_TEXT(_szCarEfoReadBasePath)},
    {"Sound",       "DEVICE",                     Kind::Text,        0,   0,      RC_TEXT(_szSoundDevice)},
};
// clang-format on

#undef RC_FIELD
#undef RC_TEXT
#undef RC_TEXTS

// The settings file keeps trailing blanks and line ends in a value; none of ours has them.
size_t trimmedLength(const char* value)
{
    // The value itself is not modified, so the callers have to pass this length along and must not
    // rely on the NUL. For "80 \r\n" the length drops from 5 to 2. Leading blanks are kept.
    size_t length = std::strlen(value);
    while (length > 0 && std::strchr(" \t\r\n", value[length - 1]))
        --length;
    return length;
}

// A decimal number with an optional sign that fits 32 bits; nothing else in the text.
bool toNumber(const char* text, size_t length, int32_t* result)
{
    // The longest 32-bit number, "-2147483648", has 11 characters. The copy is needed because the
    // trimmed text does not end in a NUL at its length.
    char digits[16];
    if (length == 0 || length >= sizeof digits)
        return false;
    std::memcpy(digits, text, length);
    digits[length] = '\0';
    // strtoll would silently skip a leading blank or tab.
    if (digits[0] == ' ' || digits[0] == '\t')
        return false;
    // strtoll sets errno only on failure, so an older error has to be cleared first.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(digits, &end, 10);
    // The end pointer must reach the last character: "80x" stops after two of three and is
    // refused. The range is tested in long long, before the narrowing to 32 bits.
    if (errno != 0 || end != digits + length || number < INT32_MIN || number > INT32_MAX)
        return false;
    *result = int32_t(number);
    return true;
}

// Needs one byte beyond the text for the NUL: a 16-byte buffer takes 15 characters and refuses 16.
// Nothing is truncated, and a refused text leaves the buffer untouched.
bool copyText(char* field, size_t size, const char* value, size_t length)
{
    if (length >= size)
        return false;
    std::memcpy(field, value, length);
    field[length] = '\0';
    return true;
}

// The seat of "A1" .. "D2": 2 x (letter - A) + digit; 0 for anything else.
int32_t parseSeat(const char* value, size_t length)
{
    if (length != 2 || value[0] < 'A' || value[0] > 'D' || (value[1] != '1' && value[1] != '2'))
        return 0;
    // "A1" gives 1, "B2" gives 2 x 1 + 2 = 4 and "D2" gives 8, so 0 stays free for stand-alone.
    return 2 * (value[0] - 'A') + (value[1] - '0');
}

// The <n> of a ServerText key: one digit 0-5 after the prefix; -1 otherwise.
int32_t serverSetOf(const char* key, const char* prefix)
{
    const size_t prefixLength = std::strlen(prefix);
    // The two negative results differ for apply: -2 makes it go on to the next row, while -1 means
    // the key belongs here but names no existing set, which is refused.
    if (std::strncmp(key, prefix, prefixLength) != 0)
        return -2; // not this family
    const char* n = key + prefixLength;
    // The character after the digit must be the end, so suffixes such as "6", "12" or nothing at
    // all give -1. n[1] is read only once n[0] is known to be a digit, which keeps the read inside
    // the string.
    if (n[0] < '0' || n[0] >= '0' + cConfig::kSERVER_SET_COUNT || n[1] != '\0')
        return -1;
    return n[0] - '0';
}

// Returns true when the value was taken; on false the field is unchanged. serverSet matters only
// for ServerText and must then be 0 to 5, as apply has checked. Kinds that read text return from
// the first switch; the rest share one number conversion and are told apart in the second.
bool store(const KeyRow& row, cConfig& config, int32_t serverSet, const char* value, size_t length)
{
    void* field = row.field(config);
    int32_t number = 0;
    switch (row.kind) {
    case Kind::Text:
        return copyText(static_cast<char*>(field), row.size, value, length);
    case Kind::ServerText:
        // The sets lie one after another in a single array, so set 2 of 256-byte buffers starts at
        // byte 512.
        return copyText(static_cast<char*>(field) + size_t(serverSet) * row.size, row.size, value,
                        length);
    case Kind::Address: {
        // Four three-digit parts and three dots make 15 characters, which exactly fills this with
        // the NUL. A longer text cannot be an address and already fails in the copy.
        char text[16];
        uint32_t address = 0;
        if (!copyText(text, sizeof text, value, length) || !cConfig::parseAddress(text, &address))
            return false;
        *static_cast<uint32_t*>(field) = address;
        return true;
    }
    // This kind refuses nothing: an unknown text selects stand-alone and counts as applied. It
    // goes through setSeat rather than the field pointer so that the group letter follows.
    case Kind::Seat: {
        const int32_t seat = parseSeat(value, length);
        // The length is compared first, so memcmp reads ten bytes only when there are ten. The
        // test affects just the message; the seat is 0 either way.
        if (seat == 0 && !(length == 10 && std::memcmp(value, "STANDALONE", 10) == 0))
            nuvo::Platform::printf("[cConfig] SEAT_NUMBER: not a seat, stand-alone\n");
        config.setSeat(seat);
        return true;
    }
    default:
        break;
    }
    if (!toNumber(value, length, &number))
        return false;
    switch (row.kind) {
    case Kind::Flag:
    case Kind::Port:
    case Kind::Number:
        // The range has to be tested before the cast to uint16_t, which would otherwise turn 70000
        // into port 4464.
        if (number < row.min || number > row.max)
            return false;
        if (row.kind == Kind::Flag)
            *static_cast<bool*>(field) = number != 0;
        else if (row.kind == Kind::Port)
            *static_cast<uint16_t*>(field) = uint16_t(number);
        else
            *static_cast<int32_t*>(field) = number;
        return true;
    // Any valid number is accepted, so 2 switches the field off instead of being refused; text
    // that is no number keeps the old value.
    case Kind::Livecast:
        *static_cast<bool*>(field) = number == 1;
        return true;
    case Kind::StoreLimit:
        if (std::find(std::begin(cConfig::anStrWinLimitTable),
                      std::end(cConfig::anStrWinLimitTable), number)
            == std::end(cConfig::anStrWinLimitTable))
            return false;
        *static_cast<int32_t*>(field) = number;
        return true;
    // Out-of-range numbers are pulled in, not refused: 0 becomes 1, and 5 becomes 3.
    case Kind::OnlineLimit:
        *static_cast<int32_t*>(field) = std::clamp(number, row.min, row.max);
        return true;
    default:
        return false;
    }
}

} // namespace

// Each part is shifted in from the right, so the first one ends in the top byte: parts 10, 0, 0
// and 1 give 0x0A000001. The result is built in a local and written only after the whole text has
// passed.
bool cConfig::parseAddress(const char* text, uint32_t* address)
{
    if (!text || !address)
        return false;
    uint32_t value = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        uint32_t number = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // At most three digits keep the number at 999 or less, so it cannot overflow before
            // the test against 255. Leading zeros are read as decimal: "010" is 10.
            if (++digits > 3)
                return false;
            number = number * 10 + uint32_t(*p - '0');
        }
        // No digits means an empty part, as between two adjacent dots or at the end of a text that
        // is too short.
        if (digits == 0 || number > 255)
            return false;
        value = value << 8 | number;
        // If the text ends here the NUL is not a dot, so the function returns before reading past
        // it.
        if (part < 3 && *p++ != '.')
            return false;
    }
    if (*p != '\0')
        return false;
    *address = value;
    return true;
}

// Entries are applied in file order, so for a repeated key the last accepted value stays. The
// results are not needed here because apply logs refusals itself and unknown keys are left to
// others.
void cConfig::load(const cSettingFile& file)
{
    for (const settingKeyData& entry : file.entries)
        apply(entry.section, entry.key, entry.value);
}

cConfig::ApplyResult cConfig::apply(const char* section, const char* key, const char* value)
{
    if (!section || !key)
        return NOT_OURS;
    // The first row matching section and key decides the result; later rows are not tried, even
    // after a refusal.
    for (const KeyRow& row : kKeys) {
        if (std::strcmp(row.section, section) != 0)
            continue;
        int32_t serverSet = 0;
        if (row.kind == Kind::ServerText) {
            serverSet = serverSetOf(key, row.key);
            if (serverSet == -2)
                continue;
            if (serverSet < 0) {
                nuvo::Platform::printf("[%s] %s: no server set 0-%d, not read\n", section, key,
                                       kSERVER_SET_COUNT - 1);
                return REFUSED;
            }
        } else if (std::strcmp(row.key, key) != 0) {
            continue;
        }
        // A missing value is treated as an empty one: it clears a text field, is refused for
        // numbers and addresses, and makes the seat stand-alone.
        const char* text = value ? value : "";
        const size_t length = trimmedLength(text);
        if (store(row, *this, serverSet, text, length))
            return APPLIED;
        // Prints the length rather than the value, since the text may be long or hold unprintable
        // characters.
        nuvo::Platform::printf("[%s] %s: value refused (%zu characters), kept\n", section, key,
                               length);
        return REFUSED;
    }
    return NOT_OURS;
}

// The one place here that writes the seat and the letter together; setting _nSeatNumber directly
// would leave the group behind.
void cConfig::setSeat(int32_t seat)
{
    if (seat < 1 || seat > 8) {
        _nSeatNumber = kSTANDALONE_SEAT;
        _cGroupLetter = 'Z';
        return;
    }
    _nSeatNumber = seat;
    // Integer division puts two seats in each group: 3 and 4 both give 1, hence 'B', and 8 gives
    // 3, hence 'D'.
    _cGroupLetter = char('A' + (seat - 1) / 2);
}

void cConfig::checkTestModeSetting()
{
    if (g_pBackup_eeprom)
        checkTestModeSetting(*g_pBackup_eeprom);
}

// These writes bypass apply and its range checks, so bytes from the record are limited here where
// needed. Every call overwrites the fields again, including values the file had set.
void cConfig::checkTestModeSetting(const trv::cBackup_eeprom& record)
{
    using trv::cBackup_eeprom;
    // Comparing with 1 makes any other byte, such as 255 in a damaged record, mean off.
    _bAdvertiseSound = record.getByte(cBackup_eeprom::OFS_ADVERTISE_SOUND) == 1;
    // The explicit int32_t lets min compare the byte with the int literal; a byte of 200 becomes
    // 4.
    _nGameDifficulty = std::min<int32_t>(record.getByte(cBackup_eeprom::OFS_DIFFICULTY), 4);
    _ucDefaultView = record.getByte(cBackup_eeprom::OFS_DEFAULT_VIEW);
    setSeat(record.getSeatNumber());
    _bCardRwEnable = record.getByte(cBackup_eeprom::OFS_CARD_RW) == 1;
    // The file may hold any number here, but the record reduces it to 0 or 1.
    _nContinueEnable = record.getByte(cBackup_eeprom::OFS_CONTINUE) == 1 ? 1 : 0;
    // An index past its table (a damaged record) leaves the file's limit.
    const uint8_t storeIndex = record.getByte(cBackup_eeprom::OFS_WIN_LIMIT_STORE);
    // Index 3 is valid here and yields 0, no limit.
    if (storeIndex < std::size(anStrWinLimitTable))
        _nStrWinLimitStorenet = anStrWinLimitTable[storeIndex];
    const uint8_t onlineIndex = record.getByte(cBackup_eeprom::OFS_WIN_LIMIT_ONLINE);
    // This table is one entry shorter, so index 3 is already past its end and keeps the earlier
    // limit. Index 2 yields 5, a value the file key cannot produce because of its clamp.
    if (onlineIndex < std::size(kQuarnetWinLimitTable))
        _nStrWinLimitQuarnet = kQuarnetWinLimitTable[onlineIndex];
    _nForceFeedbackStrength = record.getForceFeedBackValue();
}

// Returns a pointer into this object, valid while the object lives; a later apply can change the
// text behind it. The result is never null.
const char* cConfig::getUserDbServerAddr(int32_t serverSet) const
{
    return serverSet >= 0 && serverSet < kSERVER_SET_COUNT ? _aszUserDbServerAddr[serverSet] : "";
}

const char* cConfig::getMatchServerAddr(int32_t serverSet) const
{
    // An unset server also reads as "", so a caller cannot tell it from a set number outside 0 to
    // 5.
    return serverSet >= 0 && serverSet < kSERVER_SET_COUNT ? _aszMatchServerAddr[serverSet] : "";
}

const char* cConfig::getAdvNewsServerUrl(int32_t serverSet) const
{
    // The bounds test comes before the indexing, so a negative server set is also answered with
    // "".
    return serverSet >= 0 && serverSet < kSERVER_SET_COUNT ? _aszAdvNewsServerUrl[serverSet] : "";
}
