#pragma once
// The card unit mailbox: one System V shared-memory segment that the card unit's daemon creates
// and the game attaches. One offset table for both sides; multi-byte fields are little-endian.
//
// Handshake: the game takes the game-lock bit of the control byte, writes command and argument,
// raises the sequence number and drops the bit. The daemon, seeing a new sequence number, takes
// the busy bit, fills the reply, changes the sequence number and drops the busy bit. Each side
// takes its bit by compare-and-swap only while the other's bit is clear, so neither waits for a
// lock: a refused take is reported to the caller. The game takes a reply only after the sequence
// number changed and the busy bit is clear.
#include <cstdint>

namespace cardunit {

constexpr int kMAILBOX_KEY = 1330;
constexpr uint32_t kMAILBOX_SIZE = 30356;

// Offsets (and sizes) of the fields.
enum MAILBOX_OFFSET : uint32_t {
    MB_COMMAND = 0,      // u8, game
    MB_RETURN_CODE = 1,  // u8, daemon: 0 done, 1-127 a report, 128 and above an error
    MB_SUB_CODE = 2,     // u8, daemon
    MB_CONTROL = 3,      // u8, both: CONTROL bits
    MB_ARGUMENT = 4,     // u32, game
    MB_RPS1 = 8,         // u8 x 3, daemon: unit status bytes
    MB_RPS2 = 9,
    MB_RPS3 = 10,
    MB_STATUS = 11,      // u8, daemon: STATUS bits
    MB_ERROR_COUNTER = 12, // u16 x 4, daemon, cleared by the game
    MB_CHIP_REVISION = 20, // u8
    MB_CHIP_MEMORY = 21,   // u8
    MB_CHIP_CUSTOMER = 22, // u16
    MB_CARD_ID = 28,       // u32
    MB_COUNTERS = 32,      // u16 x 4; counter 3 counts the writes left (above 65370)
    MB_FLAG_WORD = 44,     // u32, both
    MB_UPDATE_STAMP = 48,  // u32, both
    MB_PRINT_PROGRESS = 52, // u16, 0-256 during a print
    MB_SEQUENCE = 56,       // u16, both
    MB_GENERATION = 58,     // u16, both
    MB_PRINT_AREA = 60,     // u16 x 4: first line (399 - y - h), x, h, w
    MB_SEND_LENGTH = 68,    // u8, 0-63
    MB_SEND_BUFFER = 69,    // 63 bytes
    MB_RECV_LENGTH = 132,   // u8
    MB_RECV_BUFFER = 133,   // 254 bytes
    MB_CARD_DATA = 387,     // 1968 bytes; the card image is its first 1808
    MB_PRINT_IMAGE = 2355,  // 27800 bytes: 556 columns of 50 bytes
};

constexpr uint32_t kSEND_BUFFER_SIZE = 63;
constexpr uint32_t kRECV_BUFFER_SIZE = 254;
constexpr uint32_t kCARD_DATA_SIZE = 1968;
constexpr uint32_t kCARD_IMAGE_SIZE = 1808;
constexpr uint32_t kWRITES_LEFT_BASE = 65370;

// The card face in the print image: 556 columns x 400 rows; a column is 50 bytes, its first byte
// holding rows 399 down to 392 with row 399 in the most significant bit.
constexpr int kPRINT_WIDTH = 556;
constexpr int kPRINT_HEIGHT = 400;
constexpr uint32_t kPRINT_COLUMN_BYTES = 50;
constexpr uint32_t kPRINT_IMAGE_SIZE = kPRINT_WIDTH * kPRINT_COLUMN_BYTES; // 27800
// Rows of the 1-bit export the print image is made from: 556 dots in 70 bytes.
constexpr uint32_t kEXPORT_ROW_BYTES = (kPRINT_WIDTH + 7) / 8;
constexpr uint32_t kEXPORT_SIZE = kEXPORT_ROW_BYTES * kPRINT_HEIGHT; // 28000

static_assert(MB_CARD_DATA + kCARD_DATA_SIZE == MB_PRINT_IMAGE);
static_assert(MB_PRINT_IMAGE + kPRINT_IMAGE_SIZE + 201 == kMAILBOX_SIZE);

enum CONTROL : uint8_t {
    CONTROL_CANCEL = 0x01,      // the game asks the daemon to give up the command
    CONTROL_GAME_LOCK = 0x40,   // the game writes
    CONTROL_DAEMON_BUSY = 0x80, // the daemon works on the mailbox
};

enum STATUS : uint8_t {
    STATUS_ALIVE = 0x01,
    STATUS_STOCK_EMPTY = 0x02,
    STATUS_INSERTED = 0x04,
};

enum COMMAND : uint8_t {
    CMD_INITIALIZE = 0x10,
    CMD_PRINT_MODE = 0x14,
    CMD_PRINT_WHOLE = 0x15,
    CMD_PRINT_AREA = 0x16, // argument bit 0 first area, bit 1 last area
    CMD_STOCKER_TEST = 0x19,
    CMD_CLOSE_SHUTTER = 0x1B,
    CMD_CLEAN_STOCKER = 0x1D,
    CMD_STOP = 0x1F, // argument kSTOP_GUARD
    CMD_COUNTER = 0x47,
    CMD_LOAD = 0x80,
    CMD_READ_HEADER = 0x82,
    CMD_READ = 0x84,
    CMD_WRITE = 0x85, // bits 16-23 units of 8 bytes, 8-15 first unit, 0-7 options
    CMD_REWRITE = 0x86,
    CMD_VOID = 0x87,
    CMD_INHERIT = 0x89,
    CMD_EJECT = 0x8A,
    CMD_CLEAN_PRINTER = 0x8B,
    CMD_DRAWOUT = 0x8C,
    CMD_MAKE_INTERIM = 0x8D,
    CMD_WRITE_FLAG = 0x8E,
};

// Option bit of the write command: the write counts against the card's writes left.
constexpr uint32_t kWRITE_OPTION_COUNTED = 0x02;
// The argument of CMD_STOP, the same on both sides.
constexpr uint32_t kSTOP_GUARD = 0xC3A5;

// Return codes the game acts on.
enum RETURN_CODE : uint8_t {
    RET_DONE = 0,
    RET_NO_CARD = 1,
    RET_STOCK_EMPTY = 3,
    RET_NEW_CARD = 4,
    RET_INTERIM_CARD = 5,
    RET_SHUTTER = 0x83,
    RET_NOT_READY = 0x81,
    RET_NOT_READABLE = 0x85,
    RET_VOID = 0x91,
    RET_INTERRUPTED = 0x92,
    RET_NOT_CARRIED_OUT = 0x95,
};

// ---- Field access on the mapped bytes ----

inline uint8_t loadControl(const uint8_t* mailbox)
{
    return __atomic_load_n(mailbox + MB_CONTROL, __ATOMIC_ACQUIRE);
}

// Sets `bit` unless a bit of `refuseWhile` (or `bit` itself) is set; never waits. A swap lost to
// a change of another bit is tried again, a bounded number of times.
inline bool takeControlBit(uint8_t* mailbox, uint8_t bit, uint8_t refuseWhile)
{
    uint8_t* control = mailbox + MB_CONTROL;
    uint8_t seen = __atomic_load_n(control, __ATOMIC_ACQUIRE);
    for (int attempt = 0; attempt < 64; ++attempt) {
        if ((seen & (refuseWhile | bit)) != 0)
            return false;
        if (__atomic_compare_exchange_n(control, &seen, uint8_t(seen | bit), false,
                                        __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return true;
    }
    return false;
}

// Clears `bit`; true when it was set.
inline bool dropControlBit(uint8_t* mailbox, uint8_t bit)
{
    const uint8_t before = __atomic_fetch_and(mailbox + MB_CONTROL, uint8_t(~bit), __ATOMIC_ACQ_REL);
    return (before & bit) != 0;
}

// Sets `bit`; true when it was clear.
inline bool raiseControlBit(uint8_t* mailbox, uint8_t bit)
{
    const uint8_t before = __atomic_fetch_or(mailbox + MB_CONTROL, bit, __ATOMIC_ACQ_REL);
    return (before & bit) == 0;
}

// The sequence number (aligned, so one atomic access on both sides).
inline uint16_t loadSequence(const uint8_t* mailbox)
{
    return __atomic_load_n(reinterpret_cast<const uint16_t*>(mailbox + MB_SEQUENCE),
                           __ATOMIC_ACQUIRE);
}

inline void storeSequence(uint8_t* mailbox, uint16_t value)
{
    __atomic_store_n(reinterpret_cast<uint16_t*>(mailbox + MB_SEQUENCE), value, __ATOMIC_RELEASE);
}

// Writes left on a card from its counter 3.
inline int writesLeftOf(uint16_t counter3)
{
    return counter3 >= kWRITES_LEFT_BASE ? int(counter3 - kWRITES_LEFT_BASE) : 0;
}

} // namespace cardunit
