/*
 * Builds and reads the two battle packets byte by byte at fixed offsets, so the wire form does not
 * depend on struct layout. Outgoing data goes through a write function and then sendBattlePacket.
 * Incoming bytes pass a read function, which tests just length, tag and size, and a course
 * selection then goes to checkCourseSelection, which compares it with an sSelectionOffer built
 * from the course database. The section helpers at the end supply the totals a goal packet
 * carries.
 */
#include "seq/battle/BattlePackets.h"

#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "net/cHostEntry.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "seq/timeattack/TimeAttackRules.h"
#include "ui/screens/cVeloBGMSelect.h"

namespace battle {
namespace {

// The float travels as its bit pattern; memcpy takes the bits without breaking the aliasing rules.
void putFloat(uint8_t* at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    nuvo::storeLE<uint32_t>(at, bits);
}

float getFloat(const uint8_t* at)
{
    const uint32_t bits = nuvo::loadLE<uint32_t>(at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void writeHeader(uint8_t* out, uint16_t tag, long size)
{
    nuvo::storeLE<uint16_t>(out + UDP_HEADER::kTAG, tag);
    nuvo::storeLE<uint16_t>(out + UDP_HEADER::kSIZE, uint16_t(size));
}

// The length is tested before the header is read, so a short buffer is never read past its end. A
// longer one passes, since an enciphered body is padded: 48 bytes may arrive for a size field of
// 33.
bool hasHeader(const uint8_t* bytes, long length, uint16_t tag, long size)
{
    return bytes != nullptr && length >= size
           && nuvo::loadLE<uint16_t>(bytes + UDP_HEADER::kTAG) == tag
           && nuvo::loadLE<uint16_t>(bytes + UDP_HEADER::kSIZE) == size;
}

bool isListNibble(uint8_t v)
{
    return v == 0 || v == 1 || v == sCourseChoice::kNOT_CHOSEN;
}

} // namespace

uint32_t packCourseChoice(const sCourseChoice& c)
{
    return ta_rules::courseCode(c.course, c.courseType, c.time, c.weather, c.direction);
}

// For example 0x01030005 gives course 5, type 3, time 0, weather 1 and direction 0. Bits 8-15 are
// dropped here, so a check on them must use the packed word.
sCourseChoice unpackCourseChoice(uint32_t packed)
{
    sCourseChoice c;
    c.course = uint8_t(packed & 0xFFu);
    c.courseType = uint8_t((packed >> 16) & 0xFu);
    c.time = uint8_t((packed >> 20) & 0xFu);
    c.weather = uint8_t((packed >> 24) & 0xFu);
    c.direction = uint8_t((packed >> 28) & 0xFu);
    return c;
}

void writeCourseSelection(const sCourseSelection& s, uint8_t out[kCOURSE_SELECT_BUFFER])
{
    // Clears the whole 48 bytes and not just the 33 used, so the cipher padding holds no stale
    // memory.
    std::memset(out, 0, size_t(kCOURSE_SELECT_BUFFER));
    writeHeader(out, kCOURSE_SELECT_TAG, kCOURSE_SELECT_BYTES);
    nuvo::storeLE<uint32_t>(out + kCS_FRAME_TIME, s.frameTime);
    nuvo::storeLE<uint32_t>(out + kCS_CHOICE, s.choice);
    out[kCS_PHASE] = s.phase;
    out[kCS_BOOST] = s.boost ? 1 : 0;
    // Sent as one signed byte: -1 becomes 0xFF and reads back as -1. An id must lie within
    // -128..127 to survive the trip.
    out[kCS_MUSIC] = uint8_t(int8_t(s.music));
}

void writeGoal(const sGoalRecord& g, uint8_t out[kGOAL_BUFFER])
{
    std::memset(out, 0, size_t(kGOAL_BUFFER));
    writeHeader(out, kGOAL_TAG, kGOAL_BYTES);
    nuvo::storeLE<uint32_t>(out + kGL_TOTAL0, g.total[0]);
    nuvo::storeLE<uint32_t>(out + kGL_TOTAL1, g.total[1]);
    putFloat(out + kGL_DIFFERENCE, g.difference);
}

bool readCourseSelection(const uint8_t* bytes, long length, sCourseSelection* out)
{
    if (out == nullptr || !hasHeader(bytes, length, kCOURSE_SELECT_TAG, kCOURSE_SELECT_BYTES))
        return false;
    out->frameTime = nuvo::loadLE<uint32_t>(bytes + kCS_FRAME_TIME);
    out->choice = nuvo::loadLE<uint32_t>(bytes + kCS_CHOICE);
    out->phase = bytes[kCS_PHASE];
    out->boost = bytes[kCS_BOOST] == 1;
    out->music = int8_t(bytes[kCS_MUSIC]);
    return true;
}

bool readGoal(const uint8_t* bytes, long length, sGoalRecord* out)
{
    if (out == nullptr || !hasHeader(bytes, length, kGOAL_TAG, kGOAL_BYTES))
        return false;
    out->total[0] = nuvo::loadLE<uint32_t>(bytes + kGL_TOTAL0);
    out->total[1] = nuvo::loadLE<uint32_t>(bytes + kGL_TOTAL1);
    // Any bit pattern is accepted, NaN and infinity included; mergeGoal tests for those.
    out->difference = getFloat(bytes + kGL_DIFFERENCE);
    return true;
}

sSelectionOffer::sSelectionOffer()
{
    // 0xFF cannot collide with an offered type, because offer() keeps four bits and so stores 0x0F
    // at most.
    std::memset(courseType, kNOT_OFFERED, sizeof courseType);
}

void sSelectionOffer::offer(int32_t index, int32_t type)
{
    if (index >= 0 && index < kCOURSES)
        courseType[index] = uint8_t(uint32_t(type) & 0xFu);
}

sSelectionOffer sSelectionOffer::fromCourseDB(const cCourseDB& db)
{
    sSelectionOffer offer;
    for (size_t i = 0; i < db.records.size() && i < size_t(kCOURSES); ++i) {
        const cCourseData& record = db.records[i];
        // Listed and enabled as the selection lists do it: a record with model files.
        if (record.courseType == cCourseData::kCOURSE_TYPE_HIDDEN || record.modelSets[0].files[0][0] == '\0')
            continue;
        // The index is the record's position in the database, so skipped records leave gaps and do
        // not shift later courses.
        offer.offer(int32_t(i), record.courseType);
    }
    return offer;
}

bool isMusicChoice(int32_t id)
{
    for (const sBGMInfo& info : s_aBGMTable)
        if (info.id == id)
            return true;
    return id == -1;
}

// Returns the first fault found, so a selection with several is reported under one code.
SelectionFault checkCourseSelection(const sCourseSelection& s, const sSelectionOffer& offer)
{
    if ((s.choice & 0xFF00u) != 0)
        return SELECTION_BAD_NIBBLE;
    const sCourseChoice c = unpackCourseChoice(s.choice);
    // Without a course the type must be 0xF too. Otherwise the 8-bit index always fits the
    // 256-entry table, and the type must equal the offered one, which is stored with the same four
    // bits.
    if (c.course == sCourseChoice::kNO_COURSE) {
        if (c.courseType != sCourseChoice::kNOT_CHOSEN)
            return SELECTION_COURSE_NOT_OFFERED;
    } else if (offer.courseType[c.course] == sSelectionOffer::kNOT_OFFERED
               || offer.courseType[c.course] != c.courseType) {
        return SELECTION_COURSE_NOT_OFFERED;
    }
    if (!isListNibble(c.time) || !isListNibble(c.weather) || !isListNibble(c.direction))
        return SELECTION_BAD_NIBBLE;
    if (!isMusicChoice(s.music))
        return SELECTION_BAD_MUSIC;
    return SELECTION_OK;
}

// One missing section voids the whole sum, since a partial sum would pass for a faster time:
// 30000, 31000, 0 gives 0, not 61000.
uint32_t sectionTotal(const uint32_t* sectionMs, int32_t sections)
{
    if (sectionMs == nullptr || sections < 1 || sections > cRace::kMAX_SECTIONS)
        return 0;
    uint64_t total = 0;
    for (int32_t i = 0; i < sections; ++i) {
        if (sectionMs[i] == 0)
            return 0;
        total += sectionMs[i];
    }
    // Saturates because a wrapped sum would look like a very short time, or like the 0 that means
    // missing.
    return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

// Three checkpoints make 2 sections; on a lap course with 3 laps that is 6, and with 5 laps the 10
// are cut to 8. The product is formed in 64 bits so a large lap count cannot overflow before the
// cut.
int32_t goalSectionCount(int32_t checkpointCount, int32_t courseType, int32_t lapCount)
{
    if (checkpointCount < 2)
        return 0;
    int64_t sections = int64_t(checkpointCount) - 1;
    if (courseType == cCourseData::kCOURSE_TYPE_LAPS)
        sections *= lapCount < 0 ? 0 : lapCount;
    return sections > cRace::kMAX_SECTIONS ? cRace::kMAX_SECTIONS : int32_t(sections);
}

// The packet is encoded in place, so the buffer may hold an enciphered body afterwards; write it
// anew before sending again. With a null match it leaves as built, with the given size.
long sendBattlePacket(uint8_t* packet, long size, cMatchInterface* match, cUDPClient* client,
                      const cHostEntry& host)
{
    if (packet == nullptr || client == nullptr || !host.isSet())
        return -1;
    long length = size;
    if (match != nullptr) {
        const long encoded = match->encodePacket(packet);
        if (encoded < 0)
            return -1;
        if (encoded > 0)
            length = encoded;
    }
    return client->send(packet, length, &host);
}

} // namespace battle
