#include "ui/screens/cVeloAdvMessage.h"

#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The line walk also comes compiled for AVX-512, used where the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RC_NEWS_WIDE_WALK 1
#include <immintrin.h>
#else
#define RC_NEWS_WIDE_WALK 0
#endif

#include "app/TextHelpers.h"
#include "app/cJobThread.h"
#include "engine/scene/math/sRect.h"
#include "engine/system/sSystem.h"
#include "net/cHttpHelper.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "text/sOlfFont.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/vlmOlfDrawEx.h"

cAdvNewsBuffer cVeloAdvMessage::_newsBuffer;

namespace {

bool monitorSaysUsable()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor != nullptr && monitor->isLinkUp() && !monitor->bStoreNotConfirmed.load()
           && monitor->bStoreOk.load() && monitor->isQuarnetAuthorized()
           && monitor->bDBServerAlive.load();
}

uint32_t servicePlaceId()
{
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    return wrapper != nullptr ? uint32_t(wrapper->getPlaceId())
                              : uint32_t(cVeloAdvMessage::kDEFAULT_PLACE_ID);
}

std::atomic<cVeloAdvMessage::NetworkProbe> gNetworkProbe{&monitorSaysUsable};
std::atomic<cVeloAdvMessage::PlaceIdSource> gPlaceIdSource{&servicePlaceId};

time_t systemTime()
{
    return std::time(nullptr);
}

std::atomic<cVeloAdvMessage::ClockSource> gClockSource{&systemTime};

bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// What a byte of the news text is: a one-byte code, the first byte of a two-byte code, a line
// end (CR, LF or zero) or a byte the text may not hold; and, apart from that, whether it may not
// stand second in a two-byte code (0x40 to 0xFC but 0x7F may).
enum : uint8_t {
    kBAD_BYTE = 0,
    kONE_BYTE = 1,
    kLEAD_BYTE = 2,
    kLINE_END = 3,
    kROLE = 3,
    kNOT_TRAIL = 4
};

struct ByteRoles
{
    uint8_t of[256];
};

constexpr ByteRoles byteRoles()
{
    ByteRoles roles{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        uint8_t role = kBAD_BYTE;
        if (byte == 0 || byte == '\r' || byte == '\n')
            role = kLINE_END;
        else if ((byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF))
            role = kONE_BYTE;
        else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC))
            role = kLEAD_BYTE;
        const bool trail = byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
        roles.of[b] = uint8_t(role | (trail ? 0 : kNOT_TRAIL));
    }
    return roles;
}

constexpr ByteRoles kBYTE_ROLES = byteRoles();

// The text is looked at 64 bytes at a time, a bit per byte (the first byte lowest) for each of
// three classes; every other rule is bit arithmetic on these words.
constexpr long kBLOCK = 64;

struct BlockClasses
{
    uint64_t lead;     // the value of a two-byte code's first byte
    uint64_t stop;     // may not start a character: a line end or a byte the text may not hold
    uint64_t notTrail; // may not stand second in a two-byte code
};

#if defined(__SSE2__)
// Each class is a range or two after moving the bytes so that one signed compare (SSE2 has no
// unsigned one) takes a range starting at the least signed value.
[[gnu::always_inline]] inline BlockClasses classifyBaseline(const unsigned char* block)
{
    // 0x81-0x9F and 0xE0-0xFC lie together as 0xA1-0xDC once bit 5 is flipped.
    const __m128i flip = _mm_set1_epi8(0x20);
    const __m128i leadFrom = _mm_set1_epi8(char(0xA1 + 0x80));
    const __m128i leadBelow = _mm_set1_epi8(char(0xDC - 0xA1 - 0x7F));
    // Moved by 0x7D, 0xFD-0xFF and 0x00-0x3F lie from the least signed value up.
    const __m128i lowFrom = _mm_set1_epi8(0x7D);
    const __m128i belowSpace = _mm_set1_epi8(char(0x20 - 0x7D));
    const __m128i belowTrail = _mm_set1_epi8(char(0x40 - 0x7D));
    const __m128i del = _mm_set1_epi8(0x7F);
    // 0x80 and 0xA0 differ only in bit 5.
    const __m128i notBit5 = _mm_set1_epi8(char(0xDF));
    const __m128i x80 = _mm_set1_epi8(char(0x80));
    uint32_t lead[4];
    uint32_t stop[4];
    uint32_t notTrail[4];
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const __m128i leads =
            _mm_cmplt_epi8(_mm_sub_epi8(_mm_xor_si128(v, flip), leadFrom), leadBelow);
        const __m128i low = _mm_sub_epi8(v, lowFrom);
        const __m128i isDel = _mm_cmpeq_epi8(v, del);
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(low, belowSpace), isDel),
                                           _mm_cmpeq_epi8(_mm_and_si128(v, notBit5), x80));
        const __m128i notTrails = _mm_or_si128(_mm_cmplt_epi8(low, belowTrail), isDel);
        lead[part] = uint32_t(_mm_movemask_epi8(leads));
        stop[part] = uint32_t(_mm_movemask_epi8(stops));
        notTrail[part] = uint32_t(_mm_movemask_epi8(notTrails));
    }
    const auto join = [](const uint32_t* parts) {
        return uint64_t(parts[0] | parts[1] << 16) | uint64_t(parts[2] | parts[3] << 16) << 32;
    };
    return {join(lead), join(stop), join(notTrail)};
}
#else
[[gnu::always_inline]] inline BlockClasses classifyBaseline(const unsigned char* block)
{
    BlockClasses classes{0, 0, 0};
    for (int i = 0; i < kBLOCK; ++i) {
        const uint8_t roles = kBYTE_ROLES.of[block[i]];
        const uint64_t bit = uint64_t(1) << i;
        if ((roles & kROLE) == kLEAD_BYTE)
            classes.lead |= bit;
        else if ((roles & kROLE) != kONE_BYTE)
            classes.stop |= bit;
        if ((roles & kNOT_TRAIL) != 0)
            classes.notTrail |= bit;
    }
    return classes;
}
#endif

// The bytes of a block that are second bytes of two-byte codes, given whether its first byte is
// the second of a code begun in the block before (carry, all bits set or none; updated for the
// next block).
// A maximal run of first-byte values begins a character (the byte before it ends one), so its
// codes pair up from its start: the first bytes are the run's even offsets, and an odd run's
// last first byte takes the byte after the run. With the carry, the run at the block's start
// begins one byte later and its first bytes are the others; that run is found apart from the
// carry, so a block waits for the one before it only for the last choice.
[[gnu::always_inline]] inline uint64_t secondBytes(uint64_t lead, uint64_t* carry)
{
    constexpr uint64_t kEVEN = 0x5555555555555555ull;
    const uint64_t runStarts = lead & ~(lead << 1);
    // Adding a run's lowest bit clears the run (the carry stops on the zero after it): what is
    // left set of a run began at an odd offset.
    const uint64_t added = lead + (runStarts & kEVEN);
    const uint64_t firsts = lead & (added ^ kEVEN);
    const uint64_t firstRun = lead & ~(lead + 1);
    const uint64_t paired = firsts ^ (firstRun & *carry);
    const uint64_t seconds = (paired << 1) | (*carry & 1);
    *carry = uint64_t(int64_t(paired) >> 63);
    return seconds;
}

// A number as %ld scans it at *at, the text ending at end: spaces skipped, a sign, at least one
// digit; false without one. A value past an int (the date fields mktime takes) is refused as
// mktime refuses it.
bool scanNumber(const char** at, const char* end, long* out)
{
    const char* p = *at;
    while (p < end && *p == ' ')
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    if (p == end || *p < '0' || *p > '9')
        return false;
    long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > long(INT32_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    *out = value;
    *at = p;
    return true;
}

// readNewsHeader on the line from line to end (no terminator needed).
bool readHeaderNumbers(const char* line, const char* end, long numbers[12])
{
    // The format's separators after each number: a space in the format takes any run of spaces,
    // so a number may end before its field does and the scan reads on from there.
    static constexpr char kSEPARATORS[] = "// :: // ::";
    const char* at = line;
    for (int i = 0; i < 12; ++i) {
        if (!scanNumber(&at, end, &numbers[i]))
            return false;
        if (i == 11)
            break;
        if (kSEPARATORS[i] == ' ') {
            while (at < end && *at == ' ')
                ++at;
        } else if (at == end || *at++ != kSEPARATORS[i]) {
            return false;
        }
    }
    return true;
}

// The bytes of text (length bytes, no zero among them) that fit limit bytes on a whole
// character. Only a cut text is looked at near its cut: the byte before a run of first-byte
// values ends a character (a one-byte code or a second byte), so the run pairs up from its start,
// and an odd run ends with a first byte whose second lies past the cut.
size_t wholeCharacters(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t run = 0;
    while (run < limit && isLeadByte(static_cast<unsigned char>(text[limit - 1 - run])))
        ++run;
    return limit - run % 2;
}

void copyCut(char* dest, size_t destSize, const char* text, size_t length)
{
    const size_t n = wholeCharacters(text, length, destSize - 1);
    // A text that fills dest is copied whole (a copy of a size known here) before its cut is
    // marked.
    if (length >= destSize - 1)
        std::memcpy(dest, text, destSize - 1);
    else
        std::memcpy(dest, text, n);
    dest[n] = '\0';
}

void copyCut(char* dest, size_t destSize, const char* text)
{
    copyCut(dest, destSize, text, strnlen(text, destSize));
}

// The fixed header: separators at their places, digits or spaces elsewhere ('d'); room for
// three 16-byte loads.
alignas(16) constexpr char kHEADER_SHAPE[48] = "dddd/dd/dd dd:dd:dd dddd/dd/dd dd:dd:dd ";
static_assert(kHEADER_SHAPE[cVeloAdvMessage::kHEADER_SIZE - 1] == ' '
                  && kHEADER_SHAPE[cVeloAdvMessage::kHEADER_SIZE] == '\0',
              "the header's shape");

// The twelve numbers of a header with digits in every field: the fields themselves, as the scan
// reads them.
void readHeaderFields(const char* line, long numbers[12])
{
    const auto two = [line](int at) { return long(line[at] - '0') * 10 + (line[at + 1] - '0'); };
    for (int half = 0; half < 2; ++half) {
        const int at = 20 * half;
        long* date = numbers + 6 * half;
        date[0] = two(at) * 100 + two(at + 2);
        date[1] = two(at + 5);
        date[2] = two(at + 8);
        date[3] = two(at + 11);
        date[4] = two(at + 14);
        date[5] = two(at + 17);
    }
}

// Whether line begins with the header's shape; then *whole says whether every field holds
// digits, and if so the numbers are stored. A space in a field leaves the numbers to the scan.
#if defined(__SSE2__)
bool headerShapeValid(const char* line, long numbers[12], bool* whole)
{
    // A bit per byte of the header: its number fields, and each class of byte found.
    constexpr uint64_t kFIELDS = [] {
        uint64_t fields = 0;
        for (int i = 0; i < cVeloAdvMessage::kHEADER_SIZE; ++i)
            fields |= uint64_t(kHEADER_SHAPE[i] == 'd') << i;
        return fields;
    }();
    constexpr uint64_t kSEPARATORS =
        ~kFIELDS & ((uint64_t(1) << cVeloAdvMessage::kHEADER_SIZE) - 1);
    const __m128i parts[3] = {
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + 32)),
    };
    uint64_t digits = 0;
    uint64_t spaces = 0;
    uint64_t separators = 0;
    for (int part = 0; part < 3; ++part) {
        const __m128i v = parts[part];
        const __m128i shape =
            _mm_load_si128(reinterpret_cast<const __m128i*>(kHEADER_SHAPE + 16 * part));
        // '0'-'9' moved to the least signed values.
        const __m128i digit = _mm_cmplt_epi8(_mm_sub_epi8(v, _mm_set1_epi8(char('0' + 0x80))),
                                             _mm_set1_epi8(char(10 - 0x80)));
        const int shift = 16 * part;
        digits |= uint64_t(uint32_t(_mm_movemask_epi8(digit))) << shift;
        spaces |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))))
                  << shift;
        separators |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, shape)))) << shift;
    }
    if ((separators & kSEPARATORS) != kSEPARATORS || ((digits | spaces) & kFIELDS) != kFIELDS)
        return false;
    *whole = (digits & kFIELDS) == kFIELDS;
    if (*whole)
        readHeaderFields(line, numbers);
    return true;
}
#else
bool headerShapeValid(const char* line, long numbers[12], bool* whole)
{
    bool digits = true;
    for (int i = 0; i < cVeloAdvMessage::kHEADER_SIZE; ++i) {
        const char c = line[i];
        if (kHEADER_SHAPE[i] == 'd') {
            const bool digit = c >= '0' && c <= '9';
            if (!digit && c != ' ')
                return false;
            digits = digits && digit;
        } else if (c != kHEADER_SHAPE[i]) {
            return false;
        }
    }
    *whole = digits;
    if (digits)
        readHeaderFields(line, numbers);
    return true;
}
#endif

// Local time with daylight saving off; false when mktime refuses the date. In standard time a
// day has no jump, so a time of the day is its midnight plus the seconds (fields out of range
// included, as mktime carries them), and only the midnights are asked of mktime. mktime reads
// the zone file again on every call (a stat, some microseconds, the bulk of a parse's time), so
// each thread keeps the midnights it got: dropped when TZ changes, and after a minute, so that a
// replaced zone file is seen as mktime sees it, a minute late at most.
class LocalDays
{
public:
    LocalDays()
    {
        const char* zone = std::getenv("TZ");
        const size_t zoneLength = zone != nullptr ? std::strlen(zone) : 0;
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        Kept& kept = tKept;
        const bool sameZone =
            kept.zoneSet == (zone != nullptr) && kept.zoneLength == zoneLength
            && std::memcmp(kept.zone, zone != nullptr ? zone : "", zoneLength) == 0;
        if (kept.keeps && sameZone && now - kept.since < kKEEP_SECONDS)
            return;
        // A zone name too long to compare is asked of mktime every time.
        kept.keeps = zoneLength < sizeof kept.zone;
        kept.count = 0;
        kept.next = 0;
        kept.since = now;
        kept.zoneSet = zone != nullptr;
        kept.zoneLength = kept.keeps ? zoneLength : 0;
        if (kept.keeps && zoneLength > 0)
            std::memcpy(kept.zone, zone, zoneLength);
    }

    bool toTime(long year, long month, long day, long hour, long minute, long second, time_t* out)
    {
        time_t midnight = 0;
        if (!midnightOf(year, month, day, &midnight))
            return false;
        *out = midnight + time_t(hour) * 3600 + time_t(minute) * 60 + time_t(second);
        return true;
    }

private:
    // As many as one text names.
    static constexpr int kDAYS = 2 * cVeloAdvMessage::kENTRY_COUNT;
    static constexpr int64_t kKEEP_SECONDS = 60;

    struct Day
    {
        long year, month, day;
        time_t midnight;
    };
    struct Kept
    {
        Day days[kDAYS];
        int count;
        int next; // the slot a new day takes once all are in use
        int64_t since;
        bool keeps;
        bool zoneSet;
        size_t zoneLength;
        char zone[128];
    };
    static thread_local Kept tKept;

    static bool midnightOf(long year, long month, long day, time_t* out)
    {
        Kept& kept = tKept;
        for (int i = 0; i < kept.count; ++i) {
            const Day& known = kept.days[i];
            if (known.day == day && known.month == month && known.year == year) {
                *out = known.midnight;
                return true;
            }
        }
        std::tm tm{};
        tm.tm_year = int(year - 1900);
        tm.tm_mon = int(month - 1);
        tm.tm_mday = int(day);
        tm.tm_isdst = 0;
        const time_t made = std::mktime(&tm);
        if (made == time_t(-1))
            return false;
        if (kept.keeps) {
            kept.days[kept.next] = {year, month, day, made};
            kept.next = (kept.next + 1) % kDAYS;
            kept.count += kept.count < kDAYS ? 1 : 0;
        }
        *out = made;
        return true;
    }
};

thread_local LocalDays::Kept LocalDays::tKept = {};

// The line at src by the news text's rules, in place, with one way of classifying a block: its
// first byte at *lineStart and the source bytes consumed (its end), or -1 (see strLineCpy).
template <typename Classifier>
[[gnu::always_inline]] inline long walkLine(const char* src, int capacity, long length,
                                            long* lineStart)
{
    if (capacity < 0 || length < 0)
        return -1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    long start = 0;
    while (start < length && (bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    // The walk stops at the first character that ends the line, breaks the rules or does not fit
    // (its first byte at or past limit, a two-byte one at limit - 1); a two-byte code's second
    // byte is checked before its fit. Each stop is found by the first byte of its character.
    const long limit = start + capacity;
    uint64_t carry = 0;
    long base = start;
    // Blocks wholly inside the text and the capacity that hold no stop only carry their last
    // code on; the block that holds one is looked at again below.
    const long wholeBlocksEnd = (length < limit ? length : limit) - kBLOCK;
    for (; base <= wholeBlocksEnd; base += kBLOCK) {
        const BlockClasses classes = Classifier::classify(bytes + base);
        uint64_t next = carry;
        const uint64_t seconds = secondBytes(classes.lead, &next);
        if (((classes.stop & ~seconds) | (seconds & classes.notTrail)) != 0)
            break;
        carry = next;
    }
    long end = -1;
    for (;; base += kBLOCK) {
        // The last block is read from a copy filled with zeros: a zero starting a character
        // ends the line where the text ends, one standing second refuses a code cut by the end.
        unsigned char padded[kBLOCK];
        const unsigned char* block = bytes + base;
        if (length - base < kBLOCK) {
            const long left = length - base;
            if (left > 0)
                std::memcpy(padded, block, size_t(left));
            std::memset(padded + left, 0, size_t(kBLOCK - left));
            block = padded;
        }
        const BlockClasses classes = Classifier::classify(block);
        const uint64_t seconds = secondBytes(classes.lead, &carry);
        const uint64_t badSeconds = seconds & classes.notTrail;
        // A stop at a character's first byte: a bad second byte stops at its first.
        const uint64_t stops = (classes.stop & ~seconds) | (badSeconds >> 1);
        long stop = LONG_MAX;
        if ((badSeconds & 1) != 0)
            stop = base - 1; // the code begun at the end of the block before
        else if (stops != 0)
            stop = base + __builtin_ctzll(stops);
        if (limit < base + kBLOCK) {
            const long cut = limit - long((seconds >> (limit - base)) & 1);
            if (stop > cut) {
                // A code beginning at the cut with its second byte in the next block.
                const bool spills = cut == base + kBLOCK - 1 && (carry != 0);
                if (spills
                    && (cut + 1 >= length || (kBYTE_ROLES.of[bytes[cut + 1]] & kNOT_TRAIL) != 0))
                    return -1;
                end = cut;
                break;
            }
        }
        if (stop == LONG_MAX)
            continue;
        if (stop < base || ((badSeconds >> 1) >> (stop - base) & 1) != 0)
            return -1;
        if ((kBYTE_ROLES.of[block[stop - base]] & kROLE) != kLINE_END)
            return -1;
        end = stop;
        break;
    }
    *lineStart = start;
    return end;
}

struct BaselineClassifier
{
    [[gnu::always_inline]] static BlockClasses classify(const unsigned char* block)
    {
        return classifyBaseline(block);
    }
};

long findLineBaseline(const char* src, int capacity, long length, long* lineStart)
{
    return walkLine<BaselineClassifier>(src, capacity, length, lineStart);
}

#if RC_NEWS_WIDE_WALK
// 64 bytes in one register, unsigned compares straight into bit masks.
struct WideClassifier
{
    [[gnu::target("avx512bw,bmi")]] static BlockClasses classify(const unsigned char* block)
    {
        const __m512i v = _mm512_loadu_si512(block);
        const __m512i flipped = _mm512_xor_si512(v, _mm512_set1_epi8(0x20));
        const __mmask64 lead = _mm512_cmple_epu8_mask(
            _mm512_sub_epi8(flipped, _mm512_set1_epi8(char(0xA1))), _mm512_set1_epi8(0xDC - 0xA1));
        // Moved by 3, 0xFD-0xFF and 0x00-0x3F lie from 0 up. The bytes that may start a
        // character or stand second are found as the compares that all pass, each compare
        // masked by the ones before it; 0x80 and 0xA0 differ only in bit 5.
        const __m512i low = _mm512_add_epi8(v, _mm512_set1_epi8(3));
        const __mmask64 notDel = _mm512_cmpneq_epi8_mask(v, _mm512_set1_epi8(0x7F));
        const __mmask64 starts = _mm512_mask_cmpneq_epi8_mask(
            _mm512_mask_cmpge_epu8_mask(notDel, low, _mm512_set1_epi8(0x20 + 3)),
            _mm512_and_si512(v, _mm512_set1_epi8(char(0xDF))), _mm512_set1_epi8(char(0x80)));
        const __mmask64 trails =
            _mm512_mask_cmpge_epu8_mask(notDel, low, _mm512_set1_epi8(0x40 + 3));
        const uint64_t leadBits = _cvtmask64_u64(lead);
        const uint64_t stopBits = ~_cvtmask64_u64(starts);
        const uint64_t notTrailBits = ~_cvtmask64_u64(trails);
        return {leadBits, stopBits, notTrailBits};
    }
};

// The walk compiled for AVX-512 as a whole, the classifier inlined into it.
[[gnu::target("avx512bw,bmi"), gnu::flatten]] long findLineWide(const char* src, int capacity,
                                                                long length, long* lineStart)
{
    return walkLine<WideClassifier>(src, capacity, length, lineStart);
}

bool hasWideWalk()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi");
    }();
    return has;
}
#else
bool hasWideWalk()
{
    return false;
}
#endif

std::atomic<NewsLineWalk> gLineWalk{NewsLineWalk::kWIDEST};

long findLine(const char* src, int capacity, long length, long* lineStart)
{
#if RC_NEWS_WIDE_WALK
    if (gLineWalk.load(std::memory_order_relaxed) == NewsLineWalk::kWIDEST && hasWideWalk())
        return findLineWide(src, capacity, length, lineStart);
#endif
    return findLineBaseline(src, capacity, length, lineStart);
}

void sleepMs(long ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool isASCII(unsigned char byte)
{
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
}

bool setNewsLineWalk(NewsLineWalk walk)
{
    gLineWalk.store(walk, std::memory_order_relaxed);
    return walk == NewsLineWalk::kBASELINE || hasWideWalk();
}

int strLineCpy(char* dest, const char* src, int capacity, long length)
{
    long start = 0;
    const long end = findLine(src, capacity, length, &start);
    if (end < 0) {
        dest[0] = '\0';
        return -1;
    }
    std::memcpy(dest, src + start, size_t(end - start));
    dest[end - start] = '\0';
    return int(end);
}

bool readNewsHeader(const char* line, long numbers[12])
{
    return readHeaderNumbers(line, line + std::strlen(line), numbers);
}

cVeloAdvMessage::cVeloAdvMessage() : effect(new cVeloEffect(VELO_GAMEPATH(kLAYOUT_STEM)))
{
    job.userCode = 0;
}

cVeloAdvMessage::~cVeloAdvMessage()
{
    using Clock = std::chrono::steady_clock;
    cJobThread* queue = cJobThread::_pInstance;
    Clock::time_point deadline{};
    bool asked = false;
    while (job.isInFlight()) {
        sleepMs(50);
        if (queue != nullptr && queue->cancelJob(&job))
            continue;
        if (!asked) {
            if (queue != nullptr)
                queue->terminateJob(&job);
            else
                job.state.store(cJobDesc::STATE_STOP_REQUESTED, std::memory_order_release);
            asked = true;
            deadline = Clock::now() + std::chrono::milliseconds(destructorWaitLimitMs());
        } else if (Clock::now() > deadline) {
            // The descriptor's own destructor waits further and then reports the stuck worker.
            std::fprintf(stderr, "news window: the news fetch did not stop in %ld ms\n",
                         destructorWaitLimitMs());
            break;
        }
    }
    if (effect != nullptr) {
        effect->destroy();
        delete effect;
        effect = nullptr;
    }
}

long cVeloAdvMessage::destructorWaitLimitMs()
{
    return long(cHttpHelper::kTIME_LIMIT_MS) + kRETRY_PAUSE_MS;
}

void cVeloAdvMessage::clearNews()
{
    for (Entry& entry : entries)
        entry.used = false;
}

void cVeloAdvMessage::setNetworkProbe(NetworkProbe probe)
{
    gNetworkProbe.store(probe != nullptr ? probe : &monitorSaysUsable);
}

void cVeloAdvMessage::setPlaceIdSource(PlaceIdSource source)
{
    gPlaceIdSource.store(source != nullptr ? source : &servicePlaceId);
}

bool cVeloAdvMessage::isNetworkUsable()
{
    return gNetworkProbe.load()();
}

uint32_t cVeloAdvMessage::placeId()
{
    return gPlaceIdSource.load()();
}

void cVeloAdvMessage::setClockSource(ClockSource source)
{
    gClockSource.store(source != nullptr ? source : &systemTime);
}

time_t cVeloAdvMessage::now()
{
    return gClockSource.load()();
}

bool cVeloAdvMessage::isRefreshDue(time_t fetchTime, time_t now, uint32_t place)
{
    if (fetchTime == 0)
        return true;
    const uint64_t due = uint64_t(fetchTime) + uint64_t(kREFRESH_SECONDS) + place % 3600u;
    return uint64_t(now) > due;
}

int32_t cVeloAdvMessage::resultOfCount(int count)
{
    if (count < 0)
        return RESULT_MALFORMED;
    if (count == 0)
        return RESULT_EMPTY;
    return count >= kENTRY_COUNT ? RESULT_FULL : RESULT_OK;
}

int cVeloAdvMessage::checkNewsUpdate(time_t now) const
{
    if (!isNetworkUsable())
        return 0;
    if (_newsBuffer.fetchTime == 0)
        return 1;
    return isRefreshDue(_newsBuffer.fetchTime, now, placeId()) ? 1 : 0;
}

void cVeloAdvMessage::getNewsFromMemory()
{
    const int count = readNewsFromMemory(_newsBuffer.data, _newsBuffer.length);
    setResult(resultOfCount(count));
    if (count > 0)
        ready.store(true, std::memory_order_release);
}

void cVeloAdvMessage::getNewsFromServerRequest(const char* newsAddress)
{
    // A fetch in flight writes the entries: its answer is awaited, not read over.
    if (job.isInFlight())
        return;
    const bool due = isNetworkUsable() && isRefreshDue(_newsBuffer.fetchTime, now(), placeId());
    cJobThread* queue = cJobThread::_pInstance;
    if (due && queue != nullptr) {
        copyCut(address, sizeof address, newsAddress != nullptr ? newsAddress : "");
        job.reset();
        job.callback = &getNewsThread;
        job.userData = this;
        job.hostTimed = true; // the news server's answer, timed on the frame clock
        if (queue->addJob(&job) == 1)
            return;
    }
    getNewsFromMemory();
}

int32_t cVeloAdvMessage::getNewsThread(cJobDesc* job)
{
    cVeloAdvMessage* window = static_cast<cVeloAdvMessage*>(job->userData);
    const int32_t code = window->getNewsFromServer(window->address);
    window->setResult(code);
    if (code >= 0)
        window->ready.store(true, std::memory_order_release);
    return 0;
}

int32_t cVeloAdvMessage::getNewsFromServer(const char* newsAddress)
{
    if (job.isStopRequested())
        return RESULT_STOPPED;
    for (int attempt = 1; attempt <= kFETCH_ATTEMPTS; ++attempt) {
        const long got =
            cHttpHelper::openURL(newsAddress, _newsBuffer.data, cAdvNewsBuffer::kDATA_SIZE);
        if (got > 0) {
            _newsBuffer.fetchTime = now();
            // A body larger than the buffer arrives cut; its length says how much it had.
            _newsBuffer.length = int32_t(
                got < cAdvNewsBuffer::kDATA_SIZE - 1 ? got : cAdvNewsBuffer::kDATA_SIZE - 1);
            return resultOfCount(readNewsFromMemory(_newsBuffer.data, _newsBuffer.length));
        }
        sleepMs(kRETRY_PAUSE_MS);
        if (attempt < kFETCH_ATTEMPTS && job.isStopRequested())
            return RESULT_STOPPED;
    }
    return RESULT_FETCH_FAILED;
}

int cVeloAdvMessage::addNews(time_t start, time_t end, const char* text)
{
    const char* stored = text != nullptr ? text : "";
    return addNews(start, end, stored, strnlen(stored, kTEXT_SIZE));
}

int cVeloAdvMessage::addNews(time_t start, time_t end, const char* text, size_t length)
{
    for (int i = 0; i < kENTRY_COUNT; ++i) {
        Entry& entry = entries[i];
        if (entry.used)
            continue;
        entry.start = start;
        entry.end = end;
        copyCut(entry.text, sizeof entry.text, text, length);
        entry.singleWidth = -1;
        entry.separatedWidth = -1;
        entry.used = true;
        return i;
    }
    return -1;
}

int cVeloAdvMessage::readNewsFromMemory(const char* text, long length)
{
    if (text == nullptr || length <= 0)
        return 0;
    long at = 0;
    int count = 0;
    LocalDays localDays;
    while (at < length && count < kENTRY_COUNT) {
        // Each line is read where it lies: it holds no zero, and its end is the text's or a line
        // end's, so nothing is read past it.
        long skipped = 0;
        const long used = findLine(text + at, kLINE_LIMIT, length - at, &skipped);
        if (used < 0)
            return count; // a byte the text may not hold ends the reading
        if (used == 0)
            break; // a zero byte, or a line the buffer cannot take a byte of
        const char* line = text + at + skipped;
        const size_t size = size_t(used - skipped);
        at += used;
        if (size == 0 || line[0] == '#')
            continue;
        long v[12];
        bool whole = false;
        if (size < size_t(kHEADER_SIZE) || !headerShapeValid(line, v, &whole)
            || (!whole && !readHeaderNumbers(line, line + size, v)))
            return -1;
        time_t start = 0;
        time_t end = 0;
        if (!localDays.toTime(v[0], v[1], v[2], v[3], v[4], v[5], &start)
            || !localDays.toTime(v[6], v[7], v[8], v[9], v[10], v[11], &end))
            return -1;
        // Counted even when every slot is in use.
        addNews(start, end, line + kHEADER_SIZE, size - size_t(kHEADER_SIZE));
        ++count;
    }
    return count;
}

uint32_t cVeloAdvMessage::nextShownSet(time_t now, long state)
{
    if (state <= 0 || state == 14)
        return 0;
    uint32_t set = 0;
    long total = 0;
    for (int i = firstShown < 0 ? 0 : firstShown; i < kENTRY_COUNT; ++i) {
        Entry& entry = entries[i];
        if (!entry.used)
            continue;
        total += long(std::strlen(entry.text)) + kSEPARATOR_BYTES;
        if (!isValidAt(entry, now)) {
            entry.used = false;
            continue;
        }
        if (total > kSHOWN_BYTE_LIMIT)
            break;
        set |= 1u << i;
    }
    return set;
}

bool cVeloAdvMessage::advanceShown(time_t now)
{
    if (tickerWidth == -1 || firstShown < 0 || firstShown >= kENTRY_COUNT)
        return false;
    const Entry& first = entries[firstShown];
    const int32_t width = shownCount == 1 ? first.singleWidth : first.separatedWidth;
    if (scrollPosition <= kWINDOW_UNITS + width)
        return false;
    for (int i = firstShown + 1; i < kENTRY_COUNT; ++i) {
        if (entries[i].used && isValidAt(entries[i], now)) {
            firstShown = i;
            scrollPosition = kWINDOW_UNITS;
            return true;
        }
    }
    firstShown = 0;
    scrollPosition = 0;
    return true;
}

void cVeloAdvMessage::rebuildTickerText(uint32_t set)
{
    size_t length = 0;
    int joined = 0;
    tickerText[0] = '\0';
    for (int i = 0; i < kENTRY_COUNT; ++i) {
        if ((set & (1u << i)) == 0)
            continue;
        const size_t separator = joined > 0 ? size_t(kSEPARATOR_BYTES) : 0;
        const size_t text = std::strlen(entries[i].text);
        // The 634 rule keeps every set within the limit; a set made otherwise is cut here.
        if (length + separator + text > size_t(kTICKER_TEXT_LIMIT))
            break;
        std::memcpy(tickerText + length, kSEPARATOR, separator);
        std::memcpy(tickerText + length + separator, entries[i].text, text);
        length += separator + text;
        if (joined == 0)
            firstShown = i;
        ++joined;
    }
    tickerText[length] = '\0';
    tickerLength = int32_t(length);
    shownCount = joined;
    tickerWidth = -1;
}

const char* cVeloAdvMessage::tickerTextToSend()
{
    std::memcpy(tickerText + tickerLength, kTRAILER, sizeof kTRAILER);
    return tickerText;
}

uint32_t cVeloAdvMessage::fitToTextModule(uint32_t set) const
{
    constexpr size_t kROOM = size_t(kMODULE_TEXT_LIMIT) - (sizeof kTRAILER - 1);
    uint32_t kept = 0;
    size_t length = 0;
    for (int i = 0; i < kENTRY_COUNT; ++i) {
        if ((set & (1u << i)) == 0)
            continue;
        const size_t separator = kept != 0 ? size_t(kSEPARATOR_BYTES) : 0;
        length += separator + std::strlen(entries[i].text);
        // Entries are taken in order: one that does not fit ends the set, the rest wait.
        if (length > kROOM)
            break;
        kept |= 1u << i;
    }
    return kept;
}

bool cVeloAdvMessage::isRunning() const
{
    return effect != nullptr && effect->registered != 0;
}

_vlmOlfDrawEx* cVeloAdvMessage::textModule() const
{
    if (!isRunning())
        return nullptr;
    return static_cast<_vlmOlfDrawEx*>(
        effect->getMomOfKind(kTEXT_CODE, cVeloEffect::kID_OLF_DRAW_EX));
}

void cVeloAdvMessage::measureEntries(_vlmOlfDrawEx* text)
{
    char separated[int(kTEXT_SIZE) + int(kSEPARATOR_BYTES)];
    for (Entry& entry : entries) {
        if (!entry.used || entry.singleWidth != -1)
            continue;
        long single = 0;
        long withSeparator = 0;
        const size_t length = std::strlen(entry.text);
        std::memcpy(separated, entry.text, length);
        std::memcpy(separated + length, kSEPARATOR, sizeof kSEPARATOR);
        if (!getOlfStringSize(text->font, entry.text, &single, nullptr)
            || !getOlfStringSize(text->font, separated, &withSeparator, nullptr)) {
            entry.used = false;
            continue;
        }
        entry.singleWidth = int32_t(single);
        entry.separatedWidth = int32_t(withSeparator);
    }
}

void cVeloAdvMessage::calc(long state)
{
    if (!isReady())
        return;
    const time_t at = now();
    if (_vlmOlfDrawEx* text = textModule())
        measureEntries(text);
    const bool restarting = !advanceShown(at);

    const uint32_t set = fitToTextModule(nextShownSet(at, state));
    if (set != shownSet) {
        const bool running = isRunning();
        if (set == 0 && running) {
            effect->destroy();
            tickerWidth = -1;
            firstShown = 0;
            shownCount = 0;
            shownSet = 0;
            return;
        }
        if (set != 0 && !running) {
            effect->initialize(0);
            firstShown = 0;
            shownCount = 0;
            if (restarting)
                scrollPosition = 0;
        } else if (set != 0) {
            if (restarting) {
                effect->swapMomlist(0, 0, 0, 1);
                scrollPosition = 0;
            }
            shownCount = 0;
        }
        rebuildTickerText(set);
    }
    shownSet = set;
    _vlmOlfDrawEx* text = set != 0 ? textModule() : nullptr;
    if (text == nullptr)
        return;

    text->snapToPixel = 0;
    bool sendText = false;
    if (tickerWidth == -1) {
        long width = 0;
        if (getOlfStringSize(text->font, tickerText, &width, nullptr) && width >= 0
            && width <= INT32_MAX - kWINDOW_UNITS)
            tickerWidth = int32_t(width);
        sendText = true;
    }
    scrollPosition += isLanguageJapanese() ? 1 : 2;
    if (tickerWidth == -1) {
        effect->destroy();
        return;
    }

    const int32_t halfWindow = int32_t(_sSystem::ulWindowSizeX / 2);
    const _sSerial::_sRect clip{572 - halfWindow, 0, 1234 - halfWindow, 512};
    text->font->setClipRect(&clip);
    // The remainder takes the dividend's sign: the text enters at the right edge and moves left,
    // once through its own width and the window, then again.
    const int64_t period = int64_t(tickerWidth) + kWINDOW_UNITS;
    const int64_t offset = -int64_t(scrollPosition) % period;
    text->extraOffsetX = float(offset + kWINDOW_UNITS) + 4.0f;
    text->extraOffsetY = -1.0f;
    if (sendText)
        effect->setOlfTextEx(kTEXT_CODE, tickerTextToSend(), false);
}
