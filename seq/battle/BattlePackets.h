#pragma once
// The two packets the cabinets of a battle send each other directly, online and in a shop: the
// course selection packet of the condition select and the goal packet of the race's end. Both
// are little-endian, packed, behind the 16-byte UDP_HEADER. This file holds their wire forms,
// the packed course choice, and the checks a received one must pass before a screen reads it;
// who may send them is judged by the watchers (cBattlePacketWatchers.h).
//
//     sCourseSelection sel;             // fill choice, phase, boost, music
//     uint8_t bytes[battle::kCOURSE_SELECT_BUFFER];
//     battle::writeCourseSelection(sel, bytes);
//     battle::sendBattlePacket(bytes, battle::kCOURSE_SELECT_BYTES, match, client, peer);
#include <cstdint>

class cCourseDB;
class cHostEntry;
class cMatchInterface;
class cUDPClient;

namespace battle {

constexpr uint16_t kCOURSE_SELECT_TAG = 0x4353; // "SC" in memory order
constexpr long kCOURSE_SELECT_BYTES = 33;
constexpr uint16_t kGOAL_TAG = 0x474C;
constexpr long kGOAL_BYTES = 32;
// Online the body travels in whole cipher blocks: 16 + 32 bytes for a course selection packet.
// Every buffer a course selection packet is built or received in holds that much.
constexpr long kCOURSE_SELECT_BUFFER = 48;
constexpr long kGOAL_BUFFER = 32;

// Offsets of the bodies.
constexpr long kCS_FRAME_TIME = 16;
constexpr long kCS_CHOICE = 20;
constexpr long kCS_PHASE = 24;
constexpr long kCS_BOOST = 25;
constexpr long kCS_MUSIC = 26;
constexpr long kGL_TOTAL0 = 16;
constexpr long kGL_TOTAL1 = 20;
constexpr long kGL_DIFFERENCE = 24;

// Selection phases as sent.
enum Phase : uint8_t {
    PHASE_NONE = 0,
    PHASE_CHOOSING = 1,
    PHASE_COURSE_DECIDED = 2,
    PHASE_SENT_TO_SERVER = 3,
    PHASE_WAITER = 255,
};

// The packed course choice, field by field. A field whose list does not exist yet holds its
// not-chosen value: 0xFF for the course index (its course type then 0xF), 0xF for the others.
struct sCourseChoice
{
    static constexpr uint8_t kNO_COURSE = 0xFF;
    static constexpr uint8_t kNOT_CHOSEN = 0xF;

    uint8_t course = kNO_COURSE;
    uint8_t courseType = kNOT_CHOSEN; // the low four bits of the record's CourseType
    uint8_t time = kNOT_CHOSEN;       // 0 day, 1 night
    uint8_t weather = kNOT_CHOSEN;    // 0 dry, 1 rain
    uint8_t direction = kNOT_CHOSEN;  // 0 DirName0, 1 DirName1
};
// Nothing chosen: 0xFFFF00FF.
constexpr uint32_t kNO_CHOICE = 0xFFFF00FFu;

// Bits 0-7 course, 8-15 zero, 16-19 course type, 20-23 time, 24-27 weather, 28-31 direction.
uint32_t packCourseChoice(const sCourseChoice& choice);
sCourseChoice unpackCourseChoice(uint32_t packed);

// The body of a course selection packet.
struct sCourseSelection
{
    uint32_t frameTime = 0; // the sender's frame clock when built
    uint32_t choice = kNO_CHOICE;
    uint8_t phase = PHASE_NONE;
    bool boost = true;  // the sender's vote
    int32_t music = -1; // a preset's id, or -1
};

struct sGoalRecord
{
    uint32_t total[2] = {}; // actor 0's and actor 1's sums of section times (ms), 0: one missing
    float difference = 0.0f; // as seen from actor 0, metres
};

// Clear the buffer, set tag and size, fill the body (the header's stamp and ids are the UDP
// client's and the match interface's to write).
void writeCourseSelection(const sCourseSelection& selection, uint8_t out[kCOURSE_SELECT_BUFFER]);
void writeGoal(const sGoalRecord& goal, uint8_t out[kGOAL_BUFFER]);
// Read a decoded packet of at least its size; false, out untouched, on a short buffer or a
// wrong tag or size field. They judge nothing else.
bool readCourseSelection(const uint8_t* bytes, long length, sCourseSelection* out);
bool readGoal(const uint8_t* bytes, long length, sGoalRecord* out);

// What a choice from the peer may name: the course records the selection lists (CourseType not
// -1), each with the low bits of its type, and the music presets.
struct sSelectionOffer
{
    static constexpr int kCOURSES = 256;
    static constexpr uint8_t kNOT_OFFERED = 0xFF;

    uint8_t courseType[kCOURSES]; // low four bits of CourseType, kNOT_OFFERED for a course not listed

    sSelectionOffer();
    // From the course database: every record whose CourseType is not -1 and whose enable flag
    // is set (a disabled course is listed but cannot be chosen).
    static sSelectionOffer fromCourseDB(const cCourseDB& db);
    void offer(int32_t index, int32_t type);
};

// Why a received body was refused; the screens count them.
enum SelectionFault : int32_t {
    SELECTION_OK = 0,
    SELECTION_COURSE_NOT_OFFERED = 1, // course index names no offered record, or its type differs
    SELECTION_BAD_NIBBLE = 2,         // time, weather or direction neither 0, 1 nor 0xF; bits 8-15 set
    SELECTION_BAD_MUSIC = 3,          // music neither -1 nor a preset id
};
SelectionFault checkCourseSelection(const sCourseSelection& selection, const sSelectionOffer& offer);
// The music ids a course selection may carry: -1 (no music) and the ids of the music table.
bool isMusicChoice(int32_t id);

// The goal packet's totals: the sum of the first `sections` section times, 0 when any of them is
// missing (0); saturated at the field's range. `sections` outside 1..8 gives 0.
uint32_t sectionTotal(const uint32_t* sectionMs, int32_t sections);
// The sections a goal packet sums: checkpoints - 1, times NumLaps on a lap course (type 3), held
// to the race's table of 8; 0 for a course without checkpoints.
int32_t goalSectionCount(int32_t checkpointCount, int32_t courseType, int32_t lapCount);

// Clear, encode and send: the match interface writes the ids (and online enciphers the body),
// then the packet leaves for host with the length encodePacket reports (the size when it
// reports none). The bytes sent, or -1 when the interface refuses the packet or nothing could be
// sent. packet must hold the enciphered length (kCOURSE_SELECT_BUFFER, kGOAL_BUFFER).
long sendBattlePacket(uint8_t* packet, long size, cMatchInterface* match, cUDPClient* client,
                      const cHostEntry& host);

} // namespace battle
