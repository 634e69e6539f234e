/*
 * Talks to the card unit through a shared-memory mailbox. open attaches it and notes its sequence
 * number; execcmd then writes a command under the lock and advances that number. The caller polls
 * auto_wait, which looks for a further change of the number, then for the daemon to stop being
 * busy, and then yields the return code. Card data, print images and the send and receive buffers
 * are copied under the same lock, while the small status fields are read directly. Without a
 * mailbox, the getters give 0 or false.
 */
#include "player/card/sKeshLib.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/nuvoset/ByteOrder.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/platform/linux/zmSharedMem.h"

using nuvo::loadLE;
using nuvo::storeLE;
using namespace cardunit;

sKeshLib* _pSkesh = nullptr;

namespace {

// Shared by all sKeshLib objects. A new key takes effect at the next open.
std::atomic<int> g_mailboxKey{kMAILBOX_KEY};
std::atomic<bool> g_trace{false};


#if defined(__SSE2__)
// The turned print image, sixteen unit rows at a time: sixteen export rows of sixteen bytes are
// transposed byte-wise, so that one register holds one export byte of every row; its top bits
// are then one pixel column of the sixteen rows (a mask), and doubling the bytes brings the next
// column's bits up. The rows go into the lanes so that a mask's low byte is column byte 2g and
// its high byte column byte 2g + 1.
void turnImage(const unsigned char* image, uint8_t* out)
{
    // 70 export bytes a row in chunks of 16; the last chunk overlaps the one before.
    constexpr int kCHUNKS[5] = {0, 16, 32, 48, int(kEXPORT_ROW_BYTES) - 16};
    // A chunk's columns (6400 bytes) are finished before the next chunk: they stay in the cache
    // while all 25 row groups are written into them.
    for (int chunk = 0; chunk < 5; ++chunk) {
        const int first = kCHUNKS[chunk];
        // Each group fills two bytes in every column of the chunk, 16 of the 400 rows.
        for (int g = 0; g < kPRINT_HEIGHT / 16; ++g) {
            const unsigned char* rows[16];
            for (int lane = 0; lane < 16; ++lane) {
                // Lane 0 supplies bit 0 of the mask, and the lowest unit row belongs in the top
                // bit of its byte. So lanes 0 to 7 take unit rows 7 to 0 and lanes 8 to 15 take
                // rows 15 to 8.
                const int u = 16 * g + (lane < 8 ? 7 - lane : 23 - lane); // unit row, bottom up
                // Unit row 0 is the last export row, 399.
                rows[lane] = image + size_t(kPRINT_HEIGHT - 1 - u) * kEXPORT_ROW_BYTES;
            }
            __m128i a[16], b[16], c[16], d[16], e[16];
            for (int l = 0; l < 16; ++l)
                a[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[l] + first));
            // Four rounds of interleaving do the transposition. After this one a register holds
            // eight bytes from each of two rows, then four from each of four, two from each of
            // eight, and at last one from each of sixteen.
            for (int l = 0; l < 16; l += 2) {
                b[l] = _mm_unpacklo_epi8(a[l], a[l + 1]);
                b[l + 1] = _mm_unpackhi_epi8(a[l], a[l + 1]);
            }
            for (int l = 0; l < 16; l += 4) {
                c[l] = _mm_unpacklo_epi16(b[l], b[l + 2]);
                c[l + 1] = _mm_unpackhi_epi16(b[l], b[l + 2]);
                c[l + 2] = _mm_unpacklo_epi16(b[l + 1], b[l + 3]);
                c[l + 3] = _mm_unpackhi_epi16(b[l + 1], b[l + 3]);
            }
            for (int l = 0; l < 16; l += 8)
                for (int m = 0; m < 4; ++m) {
                    d[l + 2 * m] = _mm_unpacklo_epi32(c[l + m], c[l + m + 4]);
                    d[l + 2 * m + 1] = _mm_unpackhi_epi32(c[l + m], c[l + m + 4]);
                }
            for (int m = 0; m < 8; ++m) {
                e[2 * m] = _mm_unpacklo_epi64(d[m], d[m + 8]);
                e[2 * m + 1] = _mm_unpackhi_epi64(d[m], d[m + 8]);
            }
            // e[i]: export byte first + i of the sixteen rows.
            for (int i = chunk == 4 ? 64 - first : 0; i < 16; ++i) {
                const int xb = first + i;
                // The last export byte can reach past the print width, and its surplus bits must
                // not be stored as columns.
                const int columns = xb * 8 + 8 <= kPRINT_WIDTH ? 8 : kPRINT_WIDTH - xb * 8;
                __m128i v = e[i];
                // The top bit of an export byte is its rightmost pixel, so the columns come out
                // from right to left.
                for (int bit = 7; bit >= 0; --bit) {
                    if (bit < columns)
                        storeLE<uint16_t>(out + size_t(xb * 8 + bit) * kPRINT_COLUMN_BYTES + size_t(2 * g),
                                          uint16_t(_mm_movemask_epi8(v)));
                    // Doubling each byte is a shift left by one, which SSE2 does not offer for
                    // bytes.
                    v = _mm_add_epi8(v, v);
                }
            }
        }
    }
}
#endif
} // namespace

void sKeshLib::setMailboxKey(int key)
{
    g_mailboxKey = key;
}

int sKeshLib::getMailboxKey()
{
    return g_mailboxKey;
}

void sKeshLib::setTrace(bool on)
{
    g_trace = on;
}

bool sKeshLib::isTrace()
{
    return g_trace;
}

// Can be called again to attach anew. On failure the object is left closed.
bool sKeshLib::open()
{
    close();
    sharedMem = new zmSharedMem;
    mailbox = static_cast<uint8_t*>(sharedMem->open(g_mailboxKey, kMAILBOX_SIZE));
    if (mailbox == nullptr) {
        std::fputs("cannot share memory\n", stderr);
        delete sharedMem;
        sharedMem = nullptr;
        return false;
    }
    // Taking the present number as the starting point keeps earlier updates from counting as an
    // answer.
    sequence = loadSequence(mailbox);
    waitStep = 0;
    std::fputs("initialization complete.\n", stderr);
    return true;
}

void sKeshLib::close()
{
    delete sharedMem; // detaches
    sharedMem = nullptr;
    // It pointed into the segment just detached; the other methods test it for null to see whether
    // the mailbox is open.
    mailbox = nullptr;
}

bool sKeshLib::isunitalive() const
{
    return mailbox != nullptr && (__atomic_load_n(mailbox + MB_STATUS, __ATOMIC_ACQUIRE) &
                                  STATUS_ALIVE) != 0;
}

bool sKeshLib::iscardempty() const
{
    return mailbox != nullptr && (mailbox[MB_STATUS] & STATUS_STOCK_EMPTY) != 0;
}

bool sKeshLib::isinsertedcard() const
{
    return mailbox != nullptr && (mailbox[MB_STATUS] & STATUS_INSERTED) != 0;
}

// Looks at the daemon's busy bit only, not at the game's own lock.
bool sKeshLib::islocked() const
{
    return mailbox != nullptr && (loadControl(mailbox) & CONTROL_DAEMON_BUSY) != 0;
}

bool sKeshLib::lock()
{
    return mailbox != nullptr && takeControlBit(mailbox, CONTROL_GAME_LOCK, CONTROL_DAEMON_BUSY);
}

bool sKeshLib::unlock()
{
    return mailbox != nullptr && dropControlBit(mailbox, CONTROL_GAME_LOCK);
}

// Compares for inequality, so the wrap of the 16-bit number from 65535 to 0 still counts as a
// change.
bool sKeshLib::isupdated() const
{
    return mailbox != nullptr && loadSequence(mailbox) != sequence;
}

// Remembers the number it stores, so the game's own command does not look like an update to
// isupdated. The mailbox must be open; execcmd ensures that by locking first.
void sKeshLib::update()
{
    sequence = uint16_t(loadSequence(mailbox) + 1);
    storeSequence(mailbox, sequence);
}

// True means that the command was posted, not that it was carried out.
bool sKeshLib::execcmd(unsigned char code, unsigned long argument)
{
    if (!lock())
        return false;
    mailbox[MB_COMMAND] = code;
    storeLE<uint32_t>(mailbox + MB_ARGUMENT, uint32_t(argument));
    // The number moves only after code and argument are in place, since its change is what
    // announces them.
    update();
    unlock();
    return true;
}

// Never blocks and takes at most one step a call, so from step 0 the code comes on the third call
// at the earliest. -1 means still waiting or no mailbox; a return code is a byte, 0 to 255, and
// cannot be mistaken for it.
int sKeshLib::auto_wait()
{
    if (mailbox == nullptr)
        return -1;
    switch (waitStep) {
    case 0:
        if (isupdated())
            waitStep = 1;
        return -1;
    case 1:
        // Busy is tested only after the number has changed; before that, a clear bit could just
        // mean that the command has not been picked up.
        if (!islocked())
            waitStep = 2;
        return -1;
    default:
        if (g_trace) {
            unsigned char a, b, c;
            getrps(a, b, c);
            std::fprintf(stderr, "RPS1=0x%02x RPS2=0x%02x RPS3=0x%02x\n", a, b, c);
        }
        return __atomic_load_n(mailbox + MB_RETURN_CODE, __ATOMIC_ACQUIRE);
    }
}

void sKeshLib::getretcode(unsigned char& code, unsigned char& sub) const
{
    code = mailbox != nullptr ? mailbox[MB_RETURN_CODE] : 0;
    sub = mailbox != nullptr ? mailbox[MB_SUB_CODE] : 0;
}

void sKeshLib::getrps(unsigned char& a, unsigned char& b, unsigned char& c) const
{
    a = mailbox != nullptr ? mailbox[MB_RPS1] : 0;
    b = mailbox != nullptr ? mailbox[MB_RPS2] : 0;
    c = mailbox != nullptr ? mailbox[MB_RPS3] : 0;
}

// Does not take the lock, so it does not depend on the daemon being idle.
bool sKeshLib::cancel()
{
    return mailbox != nullptr && raiseControlBit(mailbox, CONTROL_CANCEL);
}

// In the turned form the axes trade places: the second word is x, the third h and the fourth w.
// All four are written under one lock, so they change together.
bool sKeshLib::setimagearea(int x, int y, int w, int h, bool turned)
{
    if (!lock())
        return false;
    const int words[4] = {turned ? kPRINT_HEIGHT - 1 - y - h : x, turned ? x : y, turned ? h : w,
                          turned ? w : h};
    for (int i = 0; i < 4; ++i)
        storeLE<uint16_t>(mailbox + MB_PRINT_AREA + 2 * i, uint16_t(words[i]));
    unlock();
    return true;
}

// The image is one bit a pixel with the leftmost pixel in the lowest bit, while the mailbox wants
// the first pixel in the highest. Turned, each print column becomes a run of bytes that starts at
// the bottom row. The SSE2 and the plain path give the same bytes.
bool sKeshLib::setimagebuffer(const unsigned char* image, bool turned)
{
    if (image == nullptr || !lock())
        return false;
    uint8_t* out = mailbox + MB_PRINT_IMAGE;
#if defined(__SSE2__)
    // The whole turn happens under the lock, so each way out must unlock.
    if (turned) {
        turnImage(image, out);
        unlock();
        return true;
    }
#endif
    if (turned) {
        // Eight source rows at a time give one byte of every column (rows 399-8k down to
        // 392-8k): an 8 x 8 bit block turned at once, row b in byte 7 - b, column c comes out in
        // byte c. Columns are written whole, one after another.
        for (int xb = 0; xb < int(kEXPORT_ROW_BYTES); ++xb) {
            const int columns = xb * 8 + 8 <= kPRINT_WIDTH ? 8 : kPRINT_WIDTH - xb * 8;
            uint8_t* column = out + size_t(xb) * 8 * kPRINT_COLUMN_BYTES;
            for (uint32_t k = 0; k < kPRINT_COLUMN_BYTES; ++k) {
                const unsigned char* row =
                    image + size_t(kPRINT_HEIGHT - 1 - int(8 * k)) * kEXPORT_ROW_BYTES + size_t(xb);
                // Negative, because the eight rows are taken upwards from the bottom one.
                constexpr ptrdiff_t kUP = -ptrdiff_t(kEXPORT_ROW_BYTES);
                uint64_t v = uint64_t(row[0]) << 56 | uint64_t(row[kUP]) << 48 |
                             uint64_t(row[2 * kUP]) << 40 | uint64_t(row[3 * kUP]) << 32 |
                             uint64_t(row[4 * kUP]) << 24 | uint64_t(row[5 * kUP]) << 16 |
                             uint64_t(row[6 * kUP]) << 8 | uint64_t(row[7 * kUP]);
                // Swaps single bits across the diagonal of each 2 x 2 block; the next two steps do
                // the same with 2 x 2 blocks inside 4 x 4 and with 4 x 4 blocks inside the whole.
                v = (v & 0xAA55AA55AA55AA55ull) | ((v & 0x00AA00AA00AA00AAull) << 7) |
                    ((v >> 7) & 0x00AA00AA00AA00AAull);
                v = (v & 0xCCCC3333CCCC3333ull) | ((v & 0x0000CCCC0000CCCCull) << 14) |
                    ((v >> 14) & 0x0000CCCC0000CCCCull);
                v = (v & 0xF0F0F0F00F0F0F0Full) | ((v & 0x00000000F0F0F0F0ull) << 28) |
                    ((v >> 28) & 0x00000000F0F0F0F0ull);
                if (columns == 8) {
                    for (int bit = 0; bit < 8; ++bit)
                        column[size_t(bit) * kPRINT_COLUMN_BYTES + k] = uint8_t(v >> (8 * bit));
                } else {
                    for (int bit = 0; bit < columns; ++bit)
                        column[size_t(bit) * kPRINT_COLUMN_BYTES + k] = uint8_t(v >> (8 * bit));
                }
            }
        }
    } else {
        // Unturned, the bytes keep their places and only their bits are reversed: 0x01 becomes
        // 0x80.
        for (uint32_t i = 0; i < kPRINT_IMAGE_SIZE; ++i) {
            uint8_t v = image[i], r = 0;
            for (int b = 0; b < 8; ++b)
                r = uint8_t(r | (((v >> b) & 1) << (7 - b)));
            out[i] = r;
        }
    }
    unlock();
    return true;
}

// A request past the end of the card data is cut short and still returns true, so the caller must
// work out from the offset how many bytes of dst were filled. A length of 0 or less fails.
bool sKeshLib::getcardbuffer(unsigned char* dst, unsigned long offset, int length)
{
    if (dst == nullptr || mailbox == nullptr || offset >= kCARD_DATA_SIZE)
        return false;
    if (length > 0 && offset + unsigned(length) > kCARD_DATA_SIZE)
        length = int(kCARD_DATA_SIZE - offset);
    if (length <= 0 || !lock())
        return false;
    std::memcpy(dst, mailbox + MB_CARD_DATA + offset, size_t(length));
    unlock();
    return true;
}

// Unlike getcardbuffer, a negative length means everything up to the end of the card data, so src
// must hold that much.
bool sKeshLib::setcardbuffer(const unsigned char* src, unsigned long offset, int length)
{
    if (src == nullptr || mailbox == nullptr || offset >= kCARD_DATA_SIZE)
        return false;
    if (length < 0 || offset + unsigned(length) > kCARD_DATA_SIZE)
        length = int(kCARD_DATA_SIZE - offset);
    if (length == 0 || !lock())
        return false;
    std::memcpy(mailbox + MB_CARD_DATA + offset, src, size_t(length));
    unlock();
    // Printed after unlock and from src, so the output does not lengthen the time the lock is
    // held.
    if (g_trace) {
        for (int i = 0; i < length; i += 8) {
            std::fprintf(stderr, "%03lx:", offset + unsigned(i));
            for (int j = i; j < i + 8 && j < length; ++j)
                std::fprintf(stderr, " %02x", src[j]);
            std::fputc('\n', stderr);
        }
    }
    return true;
}

uint32_t sKeshLib::getuid() const
{
    return mailbox != nullptr ? loadLE<uint32_t>(mailbox + MB_CARD_ID) : 0;
}

// n runs from 0 to 3; anything else gives 0, which cannot be told from a counter at 0.
uint16_t sKeshLib::getcounter(int n) const
{
    if (mailbox == nullptr || n < 0 || n > 3)
        return 0;
    return loadLE<uint16_t>(mailbox + MB_COUNTERS + 2 * n);
}

uint8_t sKeshLib::getchiprev() const
{
    return mailbox != nullptr ? mailbox[MB_CHIP_REVISION] : 0;
}

uint8_t sKeshLib::getchipmemsize() const
{
    return mailbox != nullptr ? mailbox[MB_CHIP_MEMORY] : 0;
}

uint16_t sKeshLib::getchipcuscode() const
{
    return mailbox != nullptr ? loadLE<uint16_t>(mailbox + MB_CHIP_CUSTOMER) : 0;
}

uint32_t sKeshLib::getflag() const
{
    return mailbox != nullptr ? loadLE<uint32_t>(mailbox + MB_FLAG_WORD) : 0;
}

// Hands back the previous value, as setupdatestamp and setgeneration do; 0 when there is no
// mailbox.
uint32_t sKeshLib::setflag(unsigned long value)
{
    const uint32_t old = getflag();
    if (mailbox != nullptr)
        storeLE<uint32_t>(mailbox + MB_FLAG_WORD, uint32_t(value));
    return old;
}

uint32_t sKeshLib::getupdatestamp() const
{
    return mailbox != nullptr ? loadLE<uint32_t>(mailbox + MB_UPDATE_STAMP) : 0;
}

uint32_t sKeshLib::setupdatestamp(unsigned long value)
{
    const uint32_t old = getupdatestamp();
    if (mailbox != nullptr)
        storeLE<uint32_t>(mailbox + MB_UPDATE_STAMP, uint32_t(value));
    return old;
}

uint16_t sKeshLib::getgeneration() const
{
    return mailbox != nullptr ? loadLE<uint16_t>(mailbox + MB_GENERATION) : 0;
}

uint16_t sKeshLib::setgeneration(unsigned short value)
{
    const uint16_t old = getgeneration();
    if (mailbox != nullptr)
        storeLE<uint16_t>(mailbox + MB_GENERATION, value);
    return old;
}

uint16_t sKeshLib::getprogress() const
{
    return mailbox != nullptr ? loadLE<uint16_t>(mailbox + MB_PRINT_PROGRESS) : 0;
}

void sKeshLib::clearprogress()
{
    if (mailbox != nullptr)
        storeLE<uint16_t>(mailbox + MB_PRINT_PROGRESS, 0);
}

// Reading also resets, so each call gives what was counted since the last one. Without a mailbox
// or while the daemon is busy the arguments stay untouched, so the caller should set them
// beforehand.
void sKeshLib::geterrorcntr(unsigned short& a, unsigned short& b, unsigned short& c,
                            unsigned short& d)
{
    if (mailbox == nullptr || islocked())
        return;
    unsigned short* out[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i) {
        *out[i] = loadLE<uint16_t>(mailbox + MB_ERROR_COUNTER + 2 * i);
        storeLE<uint16_t>(mailbox + MB_ERROR_COUNTER + 2 * i, 0);
    }
}

// Longer data is cut to the buffer size and still returns true. The length is stored under the
// same lock as the bytes, so the two belong together.
bool sKeshLib::setsendbuffer(const unsigned char* src, int length)
{
    if (src == nullptr || length < 0)
        return false;
    if (length > int(kSEND_BUFFER_SIZE))
        length = int(kSEND_BUFFER_SIZE);
    if (!lock())
        return false;
    std::memcpy(mailbox + MB_SEND_BUFFER, src, size_t(length));
    mailbox[MB_SEND_LENGTH] = uint8_t(length);
    unlock();
    return true;
}

// dst must have room for kRECV_BUFFER_SIZE bytes, because the length comes from the mailbox. 0 can
// mean an empty buffer or a lock that was not obtained.
int sKeshLib::getrecvbuffer(unsigned char* dst)
{
    if (dst == nullptr || !lock())
        return 0;
    int length = mailbox[MB_RECV_LENGTH];
    if (length > int(kRECV_BUFFER_SIZE))
        length = int(kRECV_BUFFER_SIZE); // a length byte past the buffer copies only the buffer
    std::memcpy(dst, mailbox + MB_RECV_BUFFER, size_t(length));
    unlock();
    return length;
}
