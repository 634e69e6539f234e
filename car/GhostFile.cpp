/*
 * Converts ghost recordings between the bytes of a .gst file and structures in memory, and builds
 * the default path for a new one. Decoding is a single call: it reads the version word, derives
 * the header size from it, checks the counts against the file size, and only then fills header and
 * records, upgrading older layouts on the way. Encoding is done in pieces, one call for the header
 * and one for each record, always in the current layout. Every field sits at a fixed little-endian
 * offset, so each encoder and its decoder must change together. Nothing is shared between calls;
 * results go to the caller's buffers and objects.
 */
#include "car/GhostFile.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/nuvoset/ByteOrder.h"

namespace ghostfile {

namespace {

// Header offsets of the current layout; the older ones are its prefixes, but for the oldest,
// whose car set-ups are 100 bytes.
constexpr size_t kSPEC_AT = 16;
// With 96-byte set-ups and 172-byte player blocks: 16 + 2 * 96 = 208, then 208 + 2 * 172 = 552.
constexpr size_t kINFO_AT = kSPEC_AT + 2 * kCAR_SPEC_SIZE;      // 208
constexpr size_t kSTICKER_AT = kINFO_AT + 2 * kPLAYER_INFO_SIZE; // 552
// Stops the build when a block size changes without the header size following it.
static_assert(kSTICKER_AT + 2 * kSTICKER_SIZE == kHEADER_SIZE);
constexpr size_t kOLDEST_HEADER_SIZE = kSPEC_AT + 2 * kOLD_CAR_SPEC_SIZE; // 216

// None of these accessors checks bounds; the caller must have established that the offset lies
// within the buffer. Floats travel as their bit pattern, so no rounding occurs.
void putU16(uint8_t* out, size_t at, uint16_t v) { nuvo::storeLE<uint16_t>(out + at, v); }
void putU32(uint8_t* out, size_t at, uint32_t v) { nuvo::storeLE<uint32_t>(out + at, v); }
void putF32(uint8_t* out, size_t at, float v) { putU32(out, at, std::bit_cast<uint32_t>(v)); }
uint16_t getU16(const uint8_t* in, size_t at) { return nuvo::loadLE<uint16_t>(in + at); }
uint32_t getU32(const uint8_t* in, size_t at) { return nuvo::loadLE<uint32_t>(in + at); }
float getF32(const uint8_t* in, size_t at) { return std::bit_cast<float>(getU32(in, at)); }

// A text field read from a file: its last two bytes zeroed, so it ends within the field even
// when a double-byte character would otherwise run over its end.
template <size_t N>
void getText(const uint8_t* in, size_t at, char (&text)[N])
{
    static_assert(N >= 2);
    std::memcpy(text, in + at, N);
    text[N - 2] = 0;
    text[N - 1] = 0;
}

// Copies the whole array, including whatever follows the terminator, so the field always fills its
// N bytes.
template <size_t N>
void putText(uint8_t* out, size_t at, const char (&text)[N])
{
    std::memcpy(out + at, text, N);
}

// Keeps at most N - 2 bytes of the value, so an 8-byte field takes 6. Clearing first leaves the
// tail and the last two bytes zero, as getText does. The value must not be null.
template <size_t N>
void setText(char (&text)[N], const char* value)
{
    std::memset(text, 0, N);
    const size_t length = std::strlen(value);
    std::memcpy(text, value, length < N - 2 ? length : N - 2);
}

// Takes 44 bytes: time at 0, position at 4, rotation at 16, steer at 32, brake at 36 and flags at
// 40.
void decodeRecord(const uint8_t* in, RECORD* r)
{
    r->time = int32_t(getU32(in, 0));
    for (int i = 0; i < 3; ++i)
        r->pos[i] = getF32(in, 4 + 4 * size_t(i));
    for (int i = 0; i < 4; ++i)
        r->rot[i] = getF32(in, 16 + 4 * size_t(i));
    r->steer = getF32(in, 32);
    r->brake = getF32(in, 36);
    r->flags = getU32(in, 40);
}

// Covers the float fields only; time and flags accept any bit pattern.
bool isFinite(const RECORD& r)
{
    for (float v : {r.pos[0], r.pos[1], r.pos[2], r.rot[0], r.rot[1], r.rot[2], r.rot[3], r.steer, r.brake})
        if (!std::isfinite(v))
            return false;
    return true;
}

// A hand-edited or damaged file may hold any four finite values; playback needs a rotation.
// Finite floats may still overflow when squared, so the length is taken in double.
void normaliseRotation(float* q)
{
    const double n2 = double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3];
    if (std::fabs(n2 - 1.0) <= 1e-5)
        return; // unit as recorded: kept bit for bit
    // Written as a negated comparison so that NaN also lands here. Four zeros have no direction to
    // scale, so they become the identity rotation, with the 1 in the last element.
    if (!(n2 > 0.0) || !std::isfinite(n2)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    // For example 0, 0, 0, 2 has a squared length of 4, is divided by 2 and becomes 0, 0, 0, 1.
    const double n = std::sqrt(n2);
    for (int i = 0; i < 4; ++i)
        q[i] = float(q[i] / n);
}

} // namespace

const char* describe(Load result)
{
    switch (result) {
    case Load::OK: return "loaded";
    case Load::SHORT_HEADER: return "shorter than its header";
    case Load::BAD_FRAME_COUNT: return "frame count outside 1 to 21600";
    case Load::BAD_CARS: return "cars per frame other than 1 or 2";
    case Load::BAD_SIZE: return "size does not match its counts";
    case Load::NOT_FINITE: return "a record holds a value that is not finite";
    }
    // Reached only for a value that is none of the enumerators.
    return "unknown";
}

// The tests run from the oldest version upwards, so the first match decides and the thresholds
// must stay in ascending order. Size does not grow steadily with version: the oldest header takes
// 216 bytes, the next one 208, because its set-ups shrank from 100 to 96 bytes. Any version above
// the last threshold, even an unknown one, is read as the current layout.
size_t headerSize(uint32_t version)
{
    if (version <= kVERSION_OLD_SPEC)
        return kOLDEST_HEADER_SIZE;
    if (version <= kVERSION_NO_PLAYER)
        return kINFO_AT;
    if (version <= kVERSION_NO_STICKER)
        return kSTICKER_AT;
    return kHEADER_SIZE;
}

void encodeCarSpec(const cCarSpec& s, uint8_t* out)
{
    putU16(out, 0, s.carId);
    putU16(out, 2, s.bodyColor);
    putU16(out, 4, s.tuning);
    putU16(out, 6, s.optionFlag);
    putU32(out, 8, s.carFlag);
    putU32(out, 12, s.raceCounter);
    putU16(out, 16, s.vsCount);
    putU16(out, 18, s.vsWin);
    putU16(out, 20, s.value);
    putU16(out, 22, s.reserved);
    out[24] = s.plate.area;
    out[25] = s.plate.kana;
    // Signed fields pass through the unsigned type of the same width, which keeps the bits of
    // negative values for the cast back on decoding.
    putU16(out, 26, uint16_t(s.plate.classNumber));
    putU32(out, 28, uint32_t(s.plate.serial));
    for (int i = 0; i < cCarSpec::kLIST_SLOTS; ++i)
        putU16(out, 32 + 2 * size_t(i), s.parts[i]);
}

void decodeCarSpec(const uint8_t* in, cCarSpec* s)
{
    s->carId = getU16(in, 0);
    s->bodyColor = getU16(in, 2);
    s->tuning = getU16(in, 4);
    s->optionFlag = getU16(in, 6);
    s->carFlag = getU32(in, 8);
    s->raceCounter = getU32(in, 12);
    s->vsCount = getU16(in, 16);
    s->vsWin = getU16(in, 18);
    s->value = getU16(in, 20);
    s->reserved = getU16(in, 22);
    s->plate.area = in[24];
    s->plate.kana = in[25];
    s->plate.classNumber = int16_t(getU16(in, 26));
    s->plate.serial = int32_t(getU32(in, 28));
    for (int i = 0; i < cCarSpec::kLIST_SLOTS; ++i)
        s->parts[i] = getU16(in, 32 + 2 * size_t(i));
}

// The old layout spaces its fields differently, so the offsets drift from those of decodeCarSpec:
// the option flag is at 8 instead of 6 and the parts start at 36 instead of 32. init must come
// first, because the race counter, the value, the reserved word and the slots after the end marker
// are not read here and keep what it sets.
void decodeOldCarSpec(const uint8_t* in, cCarSpec* s)
{
    s->init();
    s->carId = getU16(in, 0);
    s->bodyColor = getU16(in, 2);
    // Only the bits in the mask are carried over from the old word; the others are dropped.
    s->tuning = uint16_t(getU16(in, 4) & kOLD_OPTION_MASK);
    s->optionFlag = getU16(in, 8);
    s->carFlag = getU32(in, 12);
    s->vsCount = getU16(in, 20);
    s->vsWin = getU16(in, 22);
    s->plate.area = in[28];
    s->plate.kana = in[29];
    s->plate.classNumber = int16_t(getU16(in, 30));
    s->plate.serial = int32_t(getU32(in, 32));
    // Up to and including the first end marker; the slots after it keep the default marker.
    for (int i = 0; i < cCarSpec::kLIST_SLOTS; ++i) {
        const uint16_t id = getU16(in, 36 + 2 * size_t(i));
        // The marker itself is stored before the loop ends: a list of 7, 9, end, 5 gives 7, 9,
        // end, and the 5 is ignored.
        s->parts[i] = id;
        if (id == cCarSpec::kLIST_END)
            break;
    }
}

void encodePlayerInfo(const PLAYERINFO& p, uint8_t* out)
{
    putU32(out, 0, p.version);
    putU32(out, 4, uint32_t(p.winCount));
    putU32(out, 8, p.flags);
    putText(out, 12, p.homeArea);
    putText(out, 20, p.storeName);
    putText(out, 84, p.driverName);
    putText(out, 100, p.teamName);
    putText(out, 132, p.className);
    putText(out, 140, p.battleComment);
}

void decodePlayerInfo(const uint8_t* in, PLAYERINFO* p)
{
    p->version = getU32(in, 0);
    p->winCount = int32_t(getU32(in, 4));
    p->flags = getU32(in, 8);
    getText(in, 12, p->homeArea);
    getText(in, 20, p->storeName);
    getText(in, 84, p->driverName);
    getText(in, 100, p->teamName);
    getText(in, 132, p->className);
    getText(in, 140, p->battleComment);
}

void encodeSticker(const cUserTeamStickerData& s, uint8_t* out)
{
    // Bytes that no field covers are written as zero instead of whatever the buffer held.
    std::memset(out, 0, kSTICKER_SIZE);
    putU32(out, 0, s.reserved);
    putU16(out, 4, uint16_t(s.layout));
    putU16(out, 6, uint16_t(s.background));
    for (int i = 0; i < 3; ++i)
        putU32(out, 8 + 4 * size_t(i), s.colors[i]);
    for (int i = 0; i < cUserTeamStickerData::kNUM_ITEMS; ++i) {
        // Items are 44 bytes apart after a 20-byte head, so item 1 starts at 64 and its text at
        // 76.
        const size_t at = 20 + 44 * size_t(i);
        putU32(out, at, s.items[i].flags);
        putU32(out, at + 4, s.items[i].color);
        putU32(out, at + 8, s.items[i].decoColor);
        std::memcpy(out + at + 12, s.items[i].text, sizeof s.items[i].text);
    }
}

void decodeSticker(const uint8_t* in, cUserTeamStickerData* s)
{
    s->reserved = getU32(in, 0);
    s->layout = int16_t(getU16(in, 4));
    s->background = int16_t(getU16(in, 6));
    for (int i = 0; i < 3; ++i)
        s->colors[i] = getU32(in, 8 + 4 * size_t(i));
    for (int i = 0; i < cUserTeamStickerData::kNUM_ITEMS; ++i) {
        const size_t at = 20 + 44 * size_t(i);
        s->items[i].flags = getU32(in, at);
        s->items[i].color = getU32(in, at + 4);
        s->items[i].decoColor = getU32(in, at + 8);
        std::memcpy(s->items[i].text, in + at + 12, sizeof s->items[i].text);
    }
    // The texture pointer exists only in memory and has no bytes in the file.
    s->texture = nullptr;
}

void encodeRecord(const RECORD& r, uint8_t* out)
{
    putU32(out, 0, uint32_t(r.time));
    for (int i = 0; i < 3; ++i)
        putF32(out, 4 + 4 * size_t(i), r.pos[i]);
    for (int i = 0; i < 4; ++i)
        putF32(out, 16 + 4 * size_t(i), r.rot[i]);
    putF32(out, 32, r.steer);
    putF32(out, 36, r.brake);
    putU32(out, 40, r.flags);
}

// Writes the current layout whatever h.version says, so that version must lie above
// kVERSION_NO_STICKER; otherwise decode would look for the records at the wrong offset. The buffer
// must hold kHEADER_SIZE bytes, and both car slots are written even for a one-car recording.
void encodeHeader(const sGhostHeader& h, uint8_t* out)
{
    std::memset(out, 0, kHEADER_SIZE);
    putU32(out, 0, h.version);
    putU32(out, 4, h.courseCode);
    putU32(out, 8, uint32_t(h.frameCount));
    putU32(out, 12, uint32_t(h.carsPerFrame));
    for (size_t i = 0; i < 2; ++i) {
        encodeCarSpec(h.spec[i], out + kSPEC_AT + i * kCAR_SPEC_SIZE);
        encodePlayerInfo(h.info[i], out + kINFO_AT + i * kPLAYER_INFO_SIZE);
        encodeSticker(h.sticker[i], out + kSTICKER_AT + i * kSTICKER_SIZE);
    }
}

void initHeader(sGhostHeader* h)
{
    // The zeroing has to precede the two init calls, or it would wipe the default set-ups. Version
    // and counts stay 0 until the caller fills them in.
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    h->spec[0].init();
    h->spec[1].init();
}

// The class name, win count and flags are left empty or zero; only the other five texts get the
// placeholder.
void initUnknownPlayer(PLAYERINFO* p)
{
    std::memset(p, 0, sizeof *p);
    p->version = PLAYERINFO::kVERSION;
    setText(p->homeArea, kUNKNOWN_TEXT);
    setText(p->storeName, kUNKNOWN_TEXT);
    setText(p->driverName, kUNKNOWN_TEXT);
    setText(p->teamName, kUNKNOWN_TEXT);
    setText(p->battleComment, kUNKNOWN_TEXT);
}

// Both outputs are reset first, so nothing from an earlier load survives. Records are non-empty
// only when the result is OK, but after a later failure the header may already hold values from
// the file, so callers must go by the result.
Load decode(const uint8_t* bytes, size_t size, sGhostHeader* h, std::vector<RECORD>* records)
{
    initHeader(h);
    records->clear();
    if (bytes == nullptr || size < 4)
        return Load::SHORT_HEADER;
    const uint32_t version = getU32(bytes, 0);
    const size_t headerBytes = headerSize(version);
    if (size < headerBytes)
        return Load::SHORT_HEADER;

    // A current-layout header keeps its word, so that a rewrite gives back the file it read; an
    // older one is converted and carries the current word from here on.
    h->version = version > kVERSION_NO_STICKER ? version : kVERSION;
    h->courseCode = getU32(bytes, 4);
    // A stored count of 2^31 or more turns negative here and is rejected by the lower limit below.
    h->frameCount = int32_t(getU32(bytes, 8));
    h->carsPerFrame = int32_t(getU32(bytes, 12));
    if (h->frameCount < 1 || h->frameCount > kMAX_FRAMES)
        return Load::BAD_FRAME_COUNT;
    if (h->carsPerFrame < 1 || h->carsPerFrame > kMAX_CARS)
        return Load::BAD_CARS;
    const size_t count = size_t(h->frameCount) * size_t(h->carsPerFrame);
    // The size must match exactly, with neither missing nor trailing bytes. 600 frames of 2 cars
    // in the oldest layout need 216 + 1200 * kRECORD_SIZE bytes. Passing this test is what keeps
    // all later reads inside the buffer and bounds the resize by the real file size.
    if (size != headerBytes + count * kRECORD_SIZE)
        return Load::BAD_SIZE;

    if (version <= kVERSION_OLD_SPEC) {
        // Slots past the cars of the file keep the default set-up.
        for (int32_t i = 0; i < h->carsPerFrame; ++i)
            decodeOldCarSpec(bytes + kSPEC_AT + size_t(i) * kOLD_CAR_SPEC_SIZE, &h->spec[i]);
    } else {
        for (size_t i = 0; i < 2; ++i)
            decodeCarSpec(bytes + kSPEC_AT + i * kCAR_SPEC_SIZE, &h->spec[i]);
    }
    // From here both slots are handled regardless of the car count, since the header always
    // reserves room for two. Stickers absent from older layouts stay zeroed by initHeader.
    for (size_t i = 0; i < 2; ++i) {
        if (version <= kVERSION_NO_PLAYER)
            initUnknownPlayer(&h->info[i]);
        else
            decodePlayerInfo(bytes + kINFO_AT + i * kPLAYER_INFO_SIZE, &h->info[i]);
        if (version > kVERSION_NO_STICKER)
            decodeSticker(bytes + kSTICKER_AT + i * kSTICKER_SIZE, &h->sticker[i]);
    }

    records->resize(count);
    for (size_t i = 0; i < count; ++i) {
        RECORD& r = (*records)[i];
        decodeRecord(bytes + headerBytes + i * kRECORD_SIZE, &r);
        // Must run before the rotation is normalised, which would turn a NaN rotation into the
        // identity and hide the damage. One bad record discards them all.
        if (!isFinite(r)) {
            records->clear();
            return Load::NOT_FINITE;
        }
        normaliseRotation(r.rot);
    }
    return Load::OK;
}

// A null course name counts as empty. Each byte other than an ASCII letter, digit or underscore
// becomes one underscore, so "C1 in" gives "C1_in" and a double-byte character may give two.
std::string defaultName(const char* courseName, uint32_t courseCode, int64_t unixTime)
{
    std::string name = "./data/GHOST/";
    for (const char* c = courseName ? courseName : ""; *c != 0; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_';
        name += kept ? char(b) : '_';
    }
    name += '_';
    // Each letter depends on one bit of the course code: 0x10100000 has bits 28 and 20 set and 24
    // clear, which gives "BDN".
    name += (courseCode & (1u << 28)) ? 'B' : 'F';
    name += (courseCode & (1u << 24)) ? 'W' : 'D';
    name += (courseCode & (1u << 20)) ? 'N' : 'D';
    name += '_';
    const std::time_t when = std::time_t(unixTime);
    std::tm local{};
    // These zeros remain in the name when the time cannot be converted.
    char stamp[32] = "000000_000000";
    // Two-digit year, month, day, then hour, minute and second of the local time.
    if (localtime_r(&when, &local) != nullptr)
        std::snprintf(stamp, sizeof stamp, "%02d%02d%02d_%02d%02d%02d", (local.tm_year + 1900) % 100,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    name += stamp;
    name += ".gst";
    return name;
}

} // namespace ghostfile
