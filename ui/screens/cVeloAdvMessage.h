#pragma once
// The attract loop's news: short announcements with a validity period each, fetched over HTTP
// from the operator's news server on a job-queue worker, parsed into 16 entries. The fetched text
// is cached for every news window of the program (_newsBuffer) with the time it was fetched, so
// that a new attract loop reads the cache until a refresh is due.
//
// Threads: the request and the destructor run on the main thread; the fetch and its parse on a
// worker. The worker writes the entries, the shared buffer and the result code, and sets the
// ready flag last (release); the main thread reads the entries only once it sees the flag
// (acquire). A window has at most one fetch in flight; only one window exists at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "app/cJobDesc.h"

class _vlmOlfDrawEx;
class cVeloEffect;

// The fetched news text shared by every news window.
class cAdvNewsBuffer
{
public:
    enum : int32_t { kDATA_SIZE = 16384 };

    virtual ~cAdvNewsBuffer() = default;

    time_t fetchTime = 0; // 0: never fetched
    int32_t length = 0;   // the body length of the last successful fetch
    char data[kDATA_SIZE] = {};
};

class cVeloAdvMessage
{
public:
    enum : int32_t {
        kENTRY_COUNT = 16,
        kTEXT_SIZE = 256,   // an entry's text, terminator included
        kLINE_LIMIT = 1023, // bytes of a line that are parsed
        kHEADER_SIZE = 40,  // the two date-times and their separators
        kADDRESS_SIZE = 256,
        kFETCH_ATTEMPTS = 4,
        kRETRY_PAUSE_MS = 250,
        kREFRESH_SECONDS = 10800,
        kDEFAULT_PLACE_ID = 61440,
    };
    // The news result codes, in the job's result word (userCode).
    enum : int32_t {
        RESULT_FULL = 1, // 16 valid entries, the most that are read
        RESULT_OK = 0,   // 1 to 15
        RESULT_FETCH_FAILED = -2,
        RESULT_MALFORMED = -3,
        RESULT_EMPTY = -4,
        RESULT_STOPPED = -5,
    };

    struct Entry
    {
        bool used = false;
        time_t start = 0; // validity, seconds since the epoch, both ends included
        time_t end = 0;
        char text[kTEXT_SIZE] = {};
        int32_t singleWidth = -1;    // -1: not measured
        int32_t separatedWidth = -1; // the text and the separator; -1: not measured
    };

    // The ticker: entries joined by the separator; a set of entries whose lengths plus 4 each
    // exceed 634 bytes waits; the text sent ends with the whole scrolling trailer.
    enum : int32_t {
        kSEPARATOR_BYTES = 4,
        kSHOWN_BYTE_LIMIT = 634,
        kTICKER_TEXT_LIMIT = kSHOWN_BYTE_LIMIT - kSEPARATOR_BYTES, // the longest joined text
        kWINDOW_UNITS = 662,
    };
    static constexpr char kSEPARATOR[] = " \x81\x99 "; // space, white star, space
    static constexpr char kTRAILER[] = "$c[FFFFFF00]$$\x81\x40$c";

    // The layout's window: the text enters at its right edge (662 units) and leaves at its left.
    static constexpr const char* kLAYOUT_STEM = "A160_4kai_news_window_m";
    enum : int32_t { kTEXT_CODE = 1 };
    // The longest ticker text the text module holds whole, its trailer included (its buffer keeps
    // 639 bytes and cuts a longer text, which would break the trailer's colour markup).
    enum : int32_t { kMODULE_TEXT_LIMIT = 639 };

    static cAdvNewsBuffer _newsBuffer;

    cVeloEffect* effect = nullptr; // created with the window, started while news shows
    int32_t scrollPosition = 0;
    uint32_t shownSet = 0; // a bit per entry
    int32_t firstShown = 0;
    int32_t shownCount = 0;
    int32_t tickerWidth = -1; // -1: not measured
    char tickerText[kTICKER_TEXT_LIMIT + sizeof kTRAILER] = {};
    int32_t tickerLength = 0; // the joined texts, without the trailer

    Entry entries[kENTRY_COUNT];
    std::atomic<bool> ready{false};
    cJobDesc job;
    char address[kADDRESS_SIZE] = {};

    cVeloAdvMessage();
    cVeloAdvMessage(const cVeloAdvMessage&) = delete;
    cVeloAdvMessage& operator=(const cVeloAdvMessage&) = delete;
    // Waits for the fetch: a queued one is cancelled, a running one asked to stop; the wait is
    // bounded by the HTTP client's time limit plus one retry pause.
    virtual ~cVeloAdvMessage();

    void clearNews();
    // Parses the cache at once, or queues a fetch of address when one is due (the network usable
    // and the cache never fetched or older than the refresh period).
    void getNewsFromServerRequest(const char* address);
    // The result code of the last parse or fetch.
    int32_t result() const { return job.userCode; }
    bool isReady() const { return ready.load(std::memory_order_acquire); }

    // Parses text (length bytes at most) into the free entries: the number of entry lines
    // counted (0 to 16), or -1 for a malformed line (the entries before it stay).
    int readNewsFromMemory(const char* text, long length);
    // Stores one entry in the first free slot, its text cut to 255 bytes on a whole character:
    // its index, or -1 when all 16 are used.
    int addNews(time_t start, time_t end, const char* text);
    // The same for a text of length bytes with no zero among them (it needs no terminator).
    int addNews(time_t start, time_t end, const char* text, size_t length);
    // 0 unless the network is usable; 1 when the cache was never fetched; else whether a refresh
    // is due at now.
    int checkNewsUpdate(time_t now) const;
    // Parses the cache and sets the result code and the ready flag as the request does.
    void getNewsFromMemory();
    void getNewsFromFile(const char*) {}

    // Once per tick of the attract loop with its state: nothing until the news is ready; then
    // the shown entries are chosen, joined, measured and scrolled right to left through the
    // window, hidden in states 0 and below and 14 and while no entry is valid.
    void calc(long state);
    bool isRunning() const;

    // The entries the ticker shows at now in an attract state: none in a hidden state (0 or
    // below, 14); else from the first shown entry on, while their lengths plus 4 stay within 634
    // bytes. An entry outside its validity period on the way is dropped for good.
    uint32_t nextShownSet(time_t now, long state);
    // Whether the first shown entry has scrolled out (the ticker measured, the scroll past the
    // window and the entry); then the next valid entry after it comes first at the window's
    // right edge, or entry 0 from the start when there is none. True: advanced; false: the
    // ticker restarts.
    bool advanceShown(time_t now);
    // set without its last entries while their joined texts and the trailer would not fit the
    // text module whole; the entries left out wait as those past the 634 bytes do.
    uint32_t fitToTextModule(uint32_t set) const;
    // The texts of set joined by the separator, in entry order; the first shown entry and the
    // count follow, the width is to be measured again.
    void rebuildTickerText(uint32_t set);
    // After the measurement: the text to send, the joined texts and the whole trailer.
    const char* tickerTextToSend();

    // The fetch itself, on the worker: the result code.
    int32_t getNewsFromServer(const char* address);
    static int32_t getNewsThread(cJobDesc* job);

    // A refresh of a cache fetched at fetchTime is due at now (the comparison is unsigned).
    static bool isValidAt(const Entry& entry, time_t now)
    {
        return entry.start <= now && now <= entry.end;
    }
    static bool isRefreshDue(time_t fetchTime, time_t now, uint32_t placeId);
    // A parse count as a result code: -1 malformed, 0 empty, 1 to 15 ok, 16 full.
    static int32_t resultOfCount(int count);

    // Whether the news may be fetched; by default the network monitor's answer (link up,
    // start-up over, shop network and network service up, database server answering).
    typedef bool (*NetworkProbe)();
    static void setNetworkProbe(NetworkProbe probe);
    // The shop's place id; by default the network service's (61,440 when it gives none).
    typedef uint32_t (*PlaceIdSource)();
    static void setPlaceIdSource(PlaceIdSource source);
    static bool isNetworkUsable();
    static uint32_t placeId();
    // The time in seconds since the epoch; by default time().
    typedef time_t (*ClockSource)();
    static void setClockSource(ClockSource source);
    static time_t now();

    // The destructor's bound on its wait for a running fetch, milliseconds.
    static long destructorWaitLimitMs();

private:
    // Text module 1 of the running effect, when it is the extended text module.
    _vlmOlfDrawEx* textModule() const;
    // Measures every used entry not yet measured; one that cannot be measured is dropped.
    void measureEntries(_vlmOlfDrawEx* text);
    void setResult(int32_t code) { job.userCode = code; }
};

// One line of src (length bytes at most) into dest by the news text's rules: a leading run of CR
// and LF is skipped; the line ends at CR, LF, a zero byte, the end of src or when capacity bytes
// are stored, never inside a two-byte code. dest needs capacity + 1 bytes and is always
// terminated. The source bytes consumed, or -1 for a byte the rules do not allow or a two-byte
// code cut by the end of the text.
int strLineCpy(char* dest, const char* src, int capacity, long length);
// The line walk of strLineCpy and the news parse: the widest the processor has (a 64-byte step
// in one AVX-512 register), or the baseline (in four SSE2 registers, else byte by byte), for the
// tests that check both. False when the processor lacks the walk asked for (the baseline runs).
enum class NewsLineWalk { kWIDEST, kBASELINE };
bool setNewsLineWalk(NewsLineWalk walk);
// The twelve numbers of a news line's header as "%ld/%ld/%ld %ld:%ld:%ld %ld/%ld/%ld
// %ld:%ld:%ld" scans them, for a terminated line whose only whitespace is spaces (as strLineCpy
// gives): each number after any spaces, with an optional sign; each '/' or ':' matched, each
// space of the format taking any run of spaces; false where the scan stops short. A number that
// passes an int (only the text after the header can hold one) is refused, as mktime would.
bool readNewsHeader(const char* line, long numbers[12]);
// A one-byte code of the news text: 0x20 to 0x7E and 0xA1 to 0xDF.
bool isASCII(unsigned char byte);
