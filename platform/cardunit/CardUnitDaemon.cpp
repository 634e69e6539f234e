/*
 * Plays a card unit behind a shared memory mailbox, with each card kept as a file in one folder. A
 * poll compares the mailbox's sequence number with the last one seen, takes the busy bit and
 * copies the command; the command is then carried out on the card file and the mailbox, and the
 * answer advances the sequence and releases the bit. A command may stay pending over many polls,
 * when it was told to stall or when a load finds no card. Text lines change the simulated card,
 * stock and failures between polls. Polling and control lines share their state without a lock, so
 * they belong on one thread.
 */
#include "platform/cardunit/CardUnitDaemon.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "platform/cardunit/CardUnitMailbox.h"

using nuvo::HostFile;
using nuvo::loadLE;
using nuvo::storeLE;

namespace cardunit {

namespace {

// A return code of our own for a card file that cannot be written.
constexpr uint8_t kRET_WRITE_FAILED = 0x8F;
// Larger than both card file forms (1828 and 1824 bytes), so a longer file gives readCard a byte
// count that matches neither.
constexpr size_t kMAX_CARD_FILE = 4096;

// The name is joined to the folder with a slash, so a separator or ".." would lead out of the
// folder.
bool plainName(const std::string& name)
{
    return !name.empty() && name.size() < 200 && name.find('/') == std::string::npos &&
           name != "." && name != "..";
}

// Base 0 takes decimal, hexadecimal and octal: "0x10" gives 16 and "010" gives 8. The whole text
// must be a number, so "12a" is refused, and *value is untouched on failure.
bool parseNumber(const std::string& text, long* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    *value = v;
    return true;
}

bool allZero(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

CardUnitDaemon::CardUnitDaemon(std::string folder, std::FILE* log)
    : mFolder(std::move(folder)), mLog(log),
      mCanvas(size_t(kEXPORT_ROW_BYTES) * kPRINT_HEIGHT, 0)
{
}

CardUnitDaemon::~CardUnitDaemon()
{
    destroy();
}

bool CardUnitDaemon::create(int key)
{
    destroy();
    int id = shmget(key_t(key), kMAILBOX_SIZE, IPC_CREAT | 0660);
    if (id < 0 && errno == EINVAL) {
        // A segment of that key but another size, left by an earlier run: replace it.
        const int old = shmget(key_t(key), 0, 0);
        if (old >= 0)
            shmctl(old, IPC_RMID, nullptr);
        id = shmget(key_t(key), kMAILBOX_SIZE, IPC_CREAT | 0660);
    }
    if (id < 0)
        return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1))
        return false;
    mSegment = id;
    mMailbox = static_cast<uint8_t*>(address);
    // Without IPC_EXCL, shmget may return a segment that already existed, with its old contents.
    // Clearing it and restarting the seen sequence at 0 keeps poll from taking a leftover number
    // for a new command.
    std::memset(mMailbox, 0, kMAILBOX_SIZE);
    mSeenSequence = 0;
    mMailbox[MB_CHIP_REVISION] = 1;
    mMailbox[MB_CHIP_MEMORY] = 2;
    refreshStatus();
    return true;
}

void CardUnitDaemon::destroy()
{
    if (mMailbox != nullptr) {
        // Clears the alive bit while the mailbox is still mapped. A process that stays attached
        // can read this, since the memory goes only with the last detach.
        mMailbox[MB_STATUS] = 0;
        shmdt(mMailbox);
        mMailbox = nullptr;
    }
    if (mSegment >= 0) {
        shmctl(mSegment, IPC_RMID, nullptr);
        mSegment = -1;
    }
}

// A 32-bit xorshift step. The state must start non-zero, because zero would stay zero; the same
// start gives the same run of card ids.
uint32_t CardUnitDaemon::nextRandom()
{
    mRandom ^= mRandom << 13;
    mRandom ^= mRandom >> 17;
    mRandom ^= mRandom << 5;
    return mRandom;
}

// Derives the status bytes afresh from the stock and the card name, so whatever changes either
// must call this afterwards, as control and answer do. Before the mailbox exists it does nothing,
// and create calls it once the mailbox is there.
void CardUnitDaemon::refreshStatus()
{
    if (mMailbox == nullptr)
        return;
    uint8_t status = STATUS_ALIVE;
    if (mStock <= 0)
        status |= STATUS_STOCK_EMPTY;
    if (!mCardName.empty())
        status |= STATUS_INSERTED;
    mMailbox[MB_STATUS] = status;
    mMailbox[MB_RPS1] = uint8_t(mCardName.empty() ? 0x00 : 0x11);
    mMailbox[MB_RPS2] = uint8_t(mStock > 0 ? 0x20 : 0x00);
    mMailbox[MB_RPS3] = 0;
}

// Returns false only for "quit"; a refused line still returns true.
bool CardUnitDaemon::control(const std::string& line)
{
    std::istringstream words(line);
    std::string verb, first, second;
    words >> verb >> first >> second;
    long a = 0, b = 0;
    if (verb == "quit") {
        mFinished = true;
        return false;
    }
    // A known verb with a bad operand fails its condition and drops through the chain to the
    // refusal log: "fail 300 1" changes nothing. An inserted name is not checked against the
    // folder here; a missing file shows when a command reads the card.
    if (verb == "insert" && plainName(first))
        mCardName = first;
    else if (verb == "remove")
        mCardName.clear();
    else if (verb == "stock" && parseNumber(first, &a) && a >= 0)
        mStock = int(a > 100000 ? 100000 : a);
    else if (verb == "counter2" && parseNumber(first, &a) && a >= 0 && a < 65536)
        mCounter2 = uint16_t(a);
    else if (verb == "fail" && parseNumber(first, &a) && parseNumber(second, &b) && a >= 0 &&
             a < 256 && b >= 0 && b < 256)
        mInjections.push_back({int(a), int(b)});
    else if (verb == "stall" && parseNumber(first, &a) && a >= 0 && a < 256)
        mInjections.push_back({int(a), -1});
    else if (mLog != nullptr && !verb.empty()) {
        std::fprintf(mLog, "refused %s\n", verb.c_str());
        std::fflush(mLog);
    }
    refreshStatus();
    return true;
}

void CardUnitDaemon::poll()
{
    if (mMailbox == nullptr || mFinished)
        return;
    // While a command is pending the sequence is not looked at, and control goes straight to work.
    if (mPending < 0) {
        if ((loadControl(mMailbox) & CONTROL_CANCEL) != 0)
            dropControlBit(mMailbox, CONTROL_CANCEL); // nothing to give up
        if (loadSequence(mMailbox) == mSeenSequence)
            return;
        // Command and argument are read only while the busy bit is held, so that they are not
        // taken half written.
        if (!takeControlBit(mMailbox, CONTROL_DAEMON_BUSY, CONTROL_GAME_LOCK))
            return; // the game is writing; look again next time
        // Loaded again under the bit, since the number may have moved after the comparison above.
        mSeenSequence = loadSequence(mMailbox);
        begin(mMailbox[MB_COMMAND], loadLE<uint32_t>(mMailbox + MB_ARGUMENT));
    }
    // Tested again because begin may have answered at once from an injection, which sets mPending
    // back to -1.
    if (mPending >= 0)
        work();
}

void CardUnitDaemon::begin(int command, uint32_t argument)
{
    mPending = command;
    mPendingArgument = argument;
    mPendingStalled = false;
    mWaitShown = false;
    // The first injection for this command is used up and the rest keep their order. After two
    // "fail 5 3" lines, the next two commands 5 are answered with 3 without being carried out, and
    // the third runs normally. A code of -1 marks a stall. Returning right after the erase
    // matters, as the later entries have moved down by one.
    for (size_t i = 0; i < mInjections.size(); ++i) {
        if (mInjections[i].command != command)
            continue;
        const int code = mInjections[i].code;
        mInjections.erase(mInjections.begin() + long(i));
        if (code < 0) {
            mPendingStalled = true;
            if (mLog != nullptr) {
                std::fprintf(mLog, "cmd 0x%02x arg 0x%08x waiting\n", unsigned(command),
                             unsigned(argument));
                std::fflush(mLog);
            }
        } else {
            answer(uint8_t(code));
        }
        return;
    }
}

// Ends the pending command. Code and status go in before the sequence moves, so whoever waits on
// the sequence finds the result in place, and the busy bit is released last.
void CardUnitDaemon::answer(uint8_t code)
{
    mMailbox[MB_RETURN_CODE] = code;
    mMailbox[MB_SUB_CODE] = 0;
    refreshStatus();
    if (mLog != nullptr) {
        std::fprintf(mLog, "cmd 0x%02x arg 0x%08x ret 0x%02x\n", unsigned(mPending),
                     unsigned(mPendingArgument), unsigned(code));
        std::fflush(mLog);
    }
    mPending = -1;
    // The daemon's own step is recorded as seen; otherwise the next poll would take it for a new
    // command. The cast wraps 65535 to 0.
    mSeenSequence = uint16_t(mSeenSequence + 1);
    storeSequence(mMailbox, mSeenSequence);
    dropControlBit(mMailbox, CONTROL_DAEMON_BUSY);
}

bool CardUnitDaemon::readCard(sCardFileHeader* header, uint8_t* image) const
{
    if (mCardName.empty())
        return false;
    const std::string path = mFolder + "/" + mCardName;
    HostFile file;
    if (file.open(path.c_str(), HostFile::MODE_READ) != HostFile::RESULT_OK || !file.isRegular())
        return false;
    uint8_t bytes[kMAX_CARD_FILE];
    size_t done = 0;
    if (file.read(bytes, sizeof bytes, &done) != HostFile::RESULT_OK)
        return false;
    // load takes every size but 1828 for the older form, so other sizes have to be turned away
    // here. Both accepted sizes leave exactly 1808 bytes after the header, which image must have
    // room for.
    if (done != sCardFileHeader::kFILE_SIZE && done != sCardFileHeader::kOLD_FILE_SIZE)
        return false;
    uint32_t offset = 0;
    if (!header->load(bytes, done, done, &offset))
        return false;
    std::memcpy(image, bytes + offset, sCardFileHeader::kIMAGE_SIZE);
    return true;
}

bool CardUnitDaemon::writeCard(const sCardFileHeader& header, const uint8_t* image) const
{
    if (mCardName.empty())
        return false;
    uint8_t bytes[sCardFileHeader::kFILE_SIZE];
    header.store(bytes);
    std::memcpy(bytes + sCardFileHeader::kSIZE, image, sCardFileHeader::kIMAGE_SIZE);
    const std::string path = mFolder + "/" + mCardName;
    return HostFile::replace(path.c_str(), bytes, sizeof bytes, true) == HostFile::RESULT_OK;
}

void CardUnitDaemon::showCard(const sCardFileHeader& header)
{
    storeLE<uint32_t>(mMailbox + MB_CARD_ID, header.cardId);
    // Four 16-bit counters lie side by side: 0 and 1 always show zero, 2 belongs to the daemon,
    // and 3 is the card's writes left.
    for (int n = 0; n < 2; ++n)
        storeLE<uint16_t>(mMailbox + MB_COUNTERS + 2 * n, 0);
    storeLE<uint16_t>(mMailbox + MB_COUNTERS + 4, mCounter2);
    storeLE<uint16_t>(mMailbox + MB_COUNTERS + 6, header.writesLeft);
    storeLE<uint32_t>(mMailbox + MB_FLAG_WORD, header.flagWord);
    storeLE<uint32_t>(mMailbox + MB_UPDATE_STAMP, header.updateStamp);
    storeLE<uint16_t>(mMailbox + MB_GENERATION, header.generation);
}

uint8_t CardUnitDaemon::drawout()
{
    if (!mCardName.empty())
        return RET_DONE; // a card is in already
    if (mStock <= 0)
        return RET_STOCK_EMPTY;
    char name[64];
    // With unit000.crd and unit001.crd present and mNextName at 0, the loop stops at 2 and the
    // card becomes unit002.crd. The break skips the loop's own increment, so the one after it
    // makes the next search start at 3.
    for (int tries = 0; tries < 1000; ++tries, ++mNextName) {
        std::snprintf(name, sizeof name, "unit%03d.crd", mNextName % 1000);
        if (!HostFile::exists((mFolder + "/" + name).c_str()))
            break;
    }
    ++mNextName;
    sCardFileHeader header;
    header.cardId = nextRandom() & 0x7FFFFFFF;
    header.writesLeft = sCardFileHeader::kNEVER_WRITTEN;
    const std::vector<uint8_t> blank(sCardFileHeader::kIMAGE_SIZE, 0);
    // writeCard builds its path from mCardName, so the name is set first and taken back on
    // failure. The stock drops only once the file is written.
    mCardName = name;
    if (!writeCard(header, blank.data())) {
        mCardName.clear();
        return RET_NOT_READY;
    }
    --mStock;
    showCard(header);
    return RET_NEW_CARD;
}

// Turns the mailbox image, stored column by column from the bottom up, into canvas rows from the
// top down. The source is addressed by position on the whole card, not within the area. For u 3
// and c 10 it reads bit 4 of the column's byte 0 and sets mask 0x20 in byte 1 of row kPRINT_HEIGHT
// - 4.
void CardUnitDaemon::printArea(int line, int x, int h, int w, bool first, bool last)
{
    if (first)
        std::fill(mCanvas.begin(), mCanvas.end(), uint8_t(0));
    const uint8_t* image = mMailbox + MB_PRINT_IMAGE;
    // Both loops clip the area to the canvas. Dots outside it keep what earlier areas drew, while
    // those inside are set or cleared.
    for (int u = line < 0 ? 0 : line; u < line + h && u < kPRINT_HEIGHT; ++u) {
        const int row = kPRINT_HEIGHT - 1 - u;
        for (int c = x < 0 ? 0 : x; c < x + w && c < kPRINT_WIDTH; ++c) {
            const uint8_t byte = image[size_t(c) * kPRINT_COLUMN_BYTES + size_t(u / 8)];
            const bool ink = (byte >> (7 - u % 8)) & 1;
            uint8_t& dst = mCanvas[size_t(row) * kEXPORT_ROW_BYTES + size_t(c / 8)];
            const uint8_t mask = uint8_t(0x80 >> (c % 8));
            dst = ink ? uint8_t(dst | mask) : uint8_t(dst & ~mask);
        }
    }
    storeLE<uint16_t>(mMailbox + MB_PRINT_PROGRESS, 256);
    (void)last;
}

bool CardUnitDaemon::savePrint(uint32_t cardId)
{
    // The running number keeps several prints of one card in separate files.
    ++mPrintCount;
    char name[64];
    std::snprintf(name, sizeof name, "print-%u-%u.pbm", unsigned(cardId), unsigned(mPrintCount));
    char head[32];
    // Binary PBM is a text head followed by packed rows, highest bit leftmost and 1 for black. The
    // canvas already uses that bit order, so it is appended as it is.
    const int n = std::snprintf(head, sizeof head, "P4\n%d %d\n", kPRINT_WIDTH, kPRINT_HEIGHT);
    std::vector<uint8_t> bytes(head, head + n);
    bytes.insert(bytes.end(), mCanvas.begin(), mCanvas.end());
    const std::string path = mFolder + "/" + name;
    return HostFile::replace(path.c_str(), bytes.data(), bytes.size(), false) ==
           HostFile::RESULT_OK;
}

// Returns true once the command has been answered, false while it still waits; poll then calls
// again with the same pending command.
bool CardUnitDaemon::work()
{
    // Cancel matters only to a stalled command or a load without a card. Other commands finish in
    // this call, and a cancel bit left set is dropped by the next poll.
    const bool cancelled = (loadControl(mMailbox) & CONTROL_CANCEL) != 0;
    // Comes before the switch, so a stalled command never takes effect and ends only by a cancel.
    if (mPendingStalled) {
        if (!cancelled)
            return false;
        dropControlBit(mMailbox, CONTROL_CANCEL);
        answer(mPending == CMD_LOAD ? RET_NO_CARD : RET_NOT_CARRIED_OUT);
        return true;
    }

    const uint32_t argument = mPendingArgument;
    sCardFileHeader header;
    std::vector<uint8_t> image(sCardFileHeader::kIMAGE_SIZE, 0);
    uint8_t* cardData = mMailbox + MB_CARD_DATA;
    switch (mPending) {
    case CMD_LOAD:
        if (mCardName.empty()) {
            if (cancelled) {
                dropControlBit(mMailbox, CONTROL_CANCEL);
                answer(RET_NO_CARD);
                return true;
            }
            // mWaitShown limits the log to one line per wait, however many polls it lasts.
            if (!mWaitShown && mLog != nullptr) {
                std::fprintf(mLog, "cmd 0x%02x arg 0x%08x waiting\n", unsigned(mPending),
                             unsigned(argument));
                std::fflush(mLog);
            }
            mWaitShown = true;
            return false; // waits for a card
        }
        if (!readCard(&header, image.data())) {
            answer(RET_NOT_READABLE);
            return true;
        }
        showCard(header);
        answer(RET_DONE);
        return true;
    case CMD_READ_HEADER:
        if (!readCard(&header, image.data())) {
            answer(mCardName.empty() ? RET_NOT_READY : RET_NOT_READABLE);
            return true;
        }
        showCard(header);
        // The order ranks the states: a card both void and interim answers void. A card counts as
        // new only with a zero stamp and an all-zero image.
        if (header.voidMarker != 0)
            answer(RET_VOID);
        else if (header.interimMarker != 0)
            answer(RET_INTERIM_CARD);
        else if (header.updateStamp == 0 && allZero(image.data(), image.size()))
            answer(RET_NEW_CARD);
        else
            answer(RET_DONE);
        return true;
    case CMD_READ:
        if (!readCard(&header, image.data())) {
            answer(RET_NOT_CARRIED_OUT);
            return true;
        }
        // Clears the whole area first, so that any bytes past the image do not keep earlier data.
        std::memset(cardData, 0, kCARD_DATA_SIZE);
        std::memcpy(cardData, image.data(), image.size());
        answer(RET_DONE);
        return true;
    case CMD_WRITE:
    case CMD_REWRITE:
    case CMD_INHERIT: {
        // The card is read first because the file is replaced as a whole: units outside the range,
        // the card id and the markers must carry over.
        if (!readCard(&header, image.data())) {
            answer(RET_NOT_CARRIED_OUT);
            return true;
        }
        // Ranges count in units of 8 bytes. For CMD_WRITE, argument 0x00020301 means 2 units from
        // unit 3 with option bits 1, which replaces bytes 24 to 39. The other two commands take
        // the whole image with no options, so they are never counted.
        uint32_t first = 0, units = kCARD_IMAGE_SIZE / 8, options = 0;
        if (mPending == CMD_WRITE) {
            units = (argument >> 16) & 0xFF;
            first = (argument >> 8) & 0xFF;
            options = argument & 0xFF;
        }
        // Both values fit in 8 bits for CMD_WRITE, so the sum cannot overflow. A range ending
        // exactly at the image's end is accepted.
        if (units == 0 || (first + units) * 8 > kCARD_IMAGE_SIZE) {
            answer(RET_NOT_CARRIED_OUT);
            return true;
        }
        std::memcpy(image.data() + first * 8, cardData + first * 8, units * 8);
        header.flagWord = loadLE<uint32_t>(mMailbox + MB_FLAG_WORD);
        header.updateStamp = loadLE<uint32_t>(mMailbox + MB_UPDATE_STAMP);
        if (mPending != CMD_REWRITE)
            header.generation = loadLE<uint16_t>(mMailbox + MB_GENERATION);
        if ((options & kWRITE_OPTION_COUNTED) != 0)
            header.countWrite();
        if (!writeCard(header, image.data())) {
            answer(kRET_WRITE_FAILED);
            return true;
        }
        showCard(header);
        answer(RET_DONE);
        return true;
    }
    case CMD_WRITE_FLAG:
    case CMD_VOID:
    case CMD_MAKE_INTERIM: {
        if (!readCard(&header, image.data())) {
            answer(RET_NOT_CARRIED_OUT);
            return true;
        }
        uint8_t code = RET_DONE;
        if (mPending == CMD_WRITE_FLAG) {
            header.flagWord = loadLE<uint32_t>(mMailbox + MB_FLAG_WORD);
            header.updateStamp = loadLE<uint32_t>(mMailbox + MB_UPDATE_STAMP);
        } else if (mPending == CMD_VOID) {
            // Voiding a void card answers RET_VOID and leaves the file untouched.
            if (header.voidMarker != 0) {
                answer(RET_VOID);
                return true;
            }
            header.voidMarker = 1;
        } else {
            header.interimMarker = 0xFFFF;
            header.writesLeft = sCardFileHeader::kCOUNTED;
            code = RET_INTERIM_CARD;
        }
        if (!writeCard(header, image.data())) {
            answer(kRET_WRITE_FAILED);
            return true;
        }
        // Reached only after the file was written, so a failed write does not show its changed
        // header in the mailbox.
        showCard(header);
        answer(code);
        return true;
    }
    case CMD_EJECT:
        // Only the name is forgotten. The file stays in the folder, and an "insert" line can bring
        // the card back.
        mCardName.clear();
        answer(RET_DONE);
        return true;
    case CMD_DRAWOUT:
        answer(drawout());
        return true;
    case CMD_PRINT_AREA: {
        // The fields are unsigned 16-bit values, so none is negative and line + h fits easily in
        // an int.
        const int line = loadLE<uint16_t>(mMailbox + MB_PRINT_AREA + 0);
        const int x = loadLE<uint16_t>(mMailbox + MB_PRINT_AREA + 2);
        const int h = loadLE<uint16_t>(mMailbox + MB_PRINT_AREA + 4);
        const int w = loadLE<uint16_t>(mMailbox + MB_PRINT_AREA + 6);
        // Bit 0 of the argument clears the canvas before drawing and bit 1 saves it afterwards. A
        // print in three strips uses 1, 0 and 2; a single area uses 3.
        const bool last = (argument & 2) != 0;
        printArea(line, x, h, w, (argument & 1) != 0, last);
        // The id comes from the mailbox, not the card file, so printing works without a card
        // inserted.
        if (last && !savePrint(loadLE<uint32_t>(mMailbox + MB_CARD_ID))) {
            answer(kRET_WRITE_FAILED);
            return true;
        }
        answer(RET_DONE);
        return true;
    }
    case CMD_PRINT_WHOLE:
        printArea(0, 0, kPRINT_HEIGHT, kPRINT_WIDTH, true, true);
        answer(savePrint(loadLE<uint32_t>(mMailbox + MB_CARD_ID)) ? uint8_t(RET_DONE) : kRET_WRITE_FAILED);
        return true;
    case CMD_COUNTER:
        // Counter 2 steps by one (the only counter a command moves here).
        if ((argument & 3) == 2) {
            ++mCounter2;
            storeLE<uint16_t>(mMailbox + MB_COUNTERS + 4, mCounter2);
        }
        // Other selectors are answered as done too, with no counter moved.
        answer(RET_DONE);
        return true;
    case CMD_STOP:
        if (argument != kSTOP_GUARD) {
            answer(RET_NOT_CARRIED_OUT);
            return true;
        }
        answer(RET_DONE);
        // poll does nothing once this is set, so the answer has to go out in the same call.
        mFinished = true;
        return true;
    case CMD_INITIALIZE:
    case CMD_PRINT_MODE:
    case CMD_STOCKER_TEST:
    case CMD_CLOSE_SHUTTER:
    case CMD_CLEAN_STOCKER:
    case CMD_CLEAN_PRINTER:
        // Accepted with no effect on the card or the canvas.
        answer(RET_DONE);
        return true;
    default:
        // An unknown command needs an answer too: without one it would stay pending, keep the busy
        // bit and block every later command.
        answer(RET_NOT_CARRIED_OUT);
        return true;
    }
}

} // namespace cardunit
