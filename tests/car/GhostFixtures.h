/*
 * Builds ghost files in memory, field by field, for tests and fuzzing. A plain description of a
 * ghost goes into file(), which writes the counts, both car set-ups, the driver and sticker blocks
 * if the version has them, and then the records. The version in the description selects the car
 * layout as well as the blocks. sample() fills a description with predictable values, golden()
 * adjusts one such description, and seeds() bends others, before or after encoding, into odd
 * cases. Writer only appends, so the order of the calls is the file layout.
 */
#pragma once
// Ghost files of every header version, written field by field from a plain description (not
// through the game's encoder, so that a fault in one is not hidden by the same fault in the
// other), and the seeds of the ghost_file fuzz target made from them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "car/GhostFile.h"

namespace ghostfixture {

using Bytes = std::vector<uint8_t>;

// Values are split by shifts, low byte first, so the result doesn't depend on the byte order of
// the host: u32(0x00010300) appends 00 03 01 00.
struct Writer
{
    Bytes bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v)
    {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void f32(float v)
    {
        // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000 and is
        // appended as 00 00 80 3F.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void text(const char* t, size_t width)
    {
        // Pads with zeros to the full width: "KAI" at width 5 gives 4B 41 49 00 00. A text as long
        // as the width or longer is cut there and gets no terminator.
        for (size_t i = 0; i < width; ++i)
            u8(i < std::strlen(t) ? uint8_t(t[i]) : 0);
    }
    void fill(size_t count, uint8_t v)
    {
        for (size_t i = 0; i < count; ++i)
            u8(v);
    }
};

// The header arrays have two slots whatever carsPerFrame says. The records lie frame by frame with
// the cars side by side, so car c of frame f is records[f * carsPerFrame + c].
struct Ghost
{
    uint32_t version = ghostfile::kVERSION;
    uint32_t courseCode = 0;
    // Written to the file as it stands and never derived from the size of records, which lets a
    // seed claim more frames than it holds.
    int32_t frameCount = 0;
    int32_t carsPerFrame = 0;
    cCarSpec cars[2];
    PLAYERINFO info[2];
    cUserTeamStickerData stickers[2];
    uint32_t stickerTail = 0; // the 4 bytes after each sticker design
    std::vector<RECORD> records;
};

inline void carSpec(Writer& w, const cCarSpec& s, uint32_t version)
{
    // Versions above this limit use the shorter layout. It has the same fields in the same order
    // as the old one, without the two filler words.
    if (version > ghostfile::kVERSION_OLD_SPEC) {
        w.u16(s.carId);
        w.u16(s.bodyColor);
        w.u16(s.tuning);
        w.u16(s.optionFlag);
        w.u32(s.carFlag);
        w.u32(s.raceCounter);
        w.u16(s.vsCount);
        w.u16(s.vsWin);
        w.u16(s.value);
        w.u16(s.reserved);
        w.u8(s.plate.area);
        w.u8(s.plate.kana);
        w.u16(uint16_t(s.plate.classNumber));
        w.u32(uint32_t(s.plate.serial));
        for (uint16_t p : s.parts)
            w.u16(p);
        return;
    }
    // The old 100-byte layout; the bytes the conversion drops hold a pattern.
    w.u16(s.carId);
    w.u16(s.bodyColor);
    w.u16(s.tuning);
    // This word and the one after optionFlag are the whole difference in length: 100 bytes here
    // against 96 in the newer layout. A non-zero pattern makes it visible if a reader takes them
    // for real fields.
    w.u16(0xA5A5);
    w.u16(s.optionFlag);
    w.u16(0xA5A5);
    w.u32(s.carFlag);
    w.u32(s.raceCounter); // old bytes 16 to 19: dropped
    w.u16(s.vsCount);
    w.u16(s.vsWin);
    w.u16(s.value); // old bytes 24 to 27: dropped
    w.u16(s.reserved);
    w.u8(s.plate.area);
    w.u8(s.plate.kana);
    w.u16(uint16_t(s.plate.classNumber));
    w.u32(uint32_t(s.plate.serial));
    for (uint16_t p : s.parts)
        w.u16(p);
}

// Each text must have its terminator inside its field, because text() measures it with strlen.
// file() uses playerInfoRaw() instead, which has no such need.
inline void playerInfo(Writer& w, const PLAYERINFO& p)
{
    w.u32(p.version);
    w.u32(uint32_t(p.winCount));
    w.u32(p.flags);
    w.text(p.homeArea, 8);
    w.text(p.storeName, 64);
    w.text(p.driverName, 16);
    w.text(p.teamName, 32);
    w.text(p.className, 8);
    w.text(p.battleComment, 32);
}

// Texts may fill their fields: written from the field, not up to a terminator.
inline void playerInfoRaw(Writer& w, const PLAYERINFO& p)
{
    w.u32(p.version);
    w.u32(uint32_t(p.winCount));
    w.u32(p.flags);
    // The first pair is spelled out because it fixes the element type of the list; the bare braces
    // after it could not be deduced alone.
    for (const auto& [text, width] : {std::pair<const char*, size_t>{p.homeArea, 8}, {p.storeName, 64},
                                      {p.driverName, 16}, {p.teamName, 32}, {p.className, 8},
                                      {p.battleComment, 32}})
        for (size_t i = 0; i < width; ++i)
            w.u8(uint8_t(text[i]));
}

// Writes the design without its texture pointer, which has no meaning outside the running process.
// The tail comes from the caller, as it is no member of the design.
inline void sticker(Writer& w, const cUserTeamStickerData& s, uint32_t tail)
{
    w.u32(s.reserved);
    w.u16(uint16_t(s.layout));
    w.u16(uint16_t(s.background));
    for (uint32_t c : s.colors)
        w.u32(c);
    for (const auto& item : s.items) {
        w.u32(item.flags);
        w.u32(item.color);
        w.u32(item.decoColor);
        for (char c : item.text)
            w.u8(uint8_t(c));
    }
    w.u32(tail);
}

// Records have one layout for all versions, so nothing here depends on the header.
inline void record(Writer& w, const RECORD& r)
{
    w.u32(uint32_t(r.time));
    for (float v : r.pos)
        w.f32(v);
    for (float v : r.rot)
        w.f32(v);
    w.f32(r.steer);
    w.f32(r.brake);
    w.u32(r.flags);
}

// The file of a ghost in its version's layout; the records as many as the description holds.
inline Bytes file(const Ghost& g)
{
    Writer w;
    w.u32(g.version);
    w.u32(g.courseCode);
    w.u32(uint32_t(g.frameCount));
    w.u32(uint32_t(g.carsPerFrame));
    // Both set-ups are written even for a one-car ghost; carsPerFrame affects only the records.
    for (const cCarSpec& s : g.cars)
        carSpec(w, s, g.version);
    if (g.version > ghostfile::kVERSION_NO_PLAYER)
        for (const PLAYERINFO& p : g.info)
            playerInfoRaw(w, p);
    if (g.version > ghostfile::kVERSION_NO_STICKER)
        for (const cUserTeamStickerData& s : g.stickers)
            sticker(w, s, g.stickerTail);
    for (const RECORD& r : g.records)
        record(w, r);
    return w.bytes;
}

inline void setText(char* field, size_t width, const char* text)
{
    // Clears the whole field first and copies at most width - 2 bytes, so at least two zero bytes
    // always end the text. A field of 8 holds 6 bytes of text.
    std::memset(field, 0, width);
    std::strncpy(field, text, width - 2);
}

// A ghost of `cars` cars over `frames` frames with distinct values in every field.
inline Ghost sample(uint32_t version, int cars, int frames)
{
    // Both header slots are filled even when `cars` is 1. `cars` must not exceed 2 for the records
    // to match the two set-ups.
    Ghost g;
    g.version = version;
    g.courseCode = 0x01000002u + version;
    g.frameCount = frames;
    g.carsPerFrame = cars;
    for (int i = 0; i < 2; ++i) {
        cCarSpec& s = g.cars[i];
        s.init();
        // Gives 0x0201 and 0x0302: the two bytes of each differ, so a swapped byte order shows.
        s.carId = uint16_t(0x0201 + 0x0101 * i);
        s.bodyColor = uint16_t(3 + i);
        s.tuning = uint16_t(0xFFFF - i); // every bit, so the old mask shows
        s.optionFlag = uint16_t(0x0009 + i);
        s.carFlag = 0x12345678u + uint32_t(i);
        s.raceCounter = 77u + uint32_t(i);
        s.vsCount = uint16_t(40 + i);
        s.vsWin = uint16_t(20 + i);
        s.value = uint16_t(500 + i);
        s.reserved = 0;
        s.plate = {uint8_t(10 + i), uint8_t(20 + i), int16_t(300 + i), int32_t(12345 + i)};
        // Car 0 gets five parts and car 1 six; the others keep what init() gave them. Part 2 of
        // car 1 is 0x0301.
        for (int p = 0; p < 5 + i; ++p)
            s.parts[p] = uint16_t(0x0100 * (p + 1) + i);

        PLAYERINFO& p = g.info[i];
        std::memset(&p, 0, sizeof p);
        p.version = PLAYERINFO::kVERSION;
        // The second driver's negative count checks that the sign survives the trip through an
        // unsigned field.
        p.winCount = i == 0 ? 12 : -1;
        p.flags = i == 0 ? 2u : 1u;
        setText(p.homeArea, 8, i == 0 ? "\x93\x8c\x8b\x9e" : "\x81\x7c\x81\x7c");
        setText(p.storeName, 64, i == 0 ? "Store North" : "Torvane");
        setText(p.driverName, 16, i == 0 ? "KAI" : "RIVAL");
        setText(p.teamName, 32, i == 0 ? "Team K" : "Team R");
        setText(p.className, 8, i == 0 ? "A1" : "??");
        setText(p.battleComment, 32, i == 0 ? "go" : "");

        cUserTeamStickerData& st = g.stickers[i];
        std::memset(static_cast<void*>(&st), 0, sizeof st);
        st.layout = int16_t(1 + i);
        st.background = int16_t(2 + i);
        st.colors[0] = 0x112233u;
        st.colors[1] = 0x445566u + uint32_t(i);
        st.colors[2] = 0x778899u;
        for (int k = 0; k < 3; ++k) {
            st.items[k].flags = uint32_t(k);
            st.items[k].color = 0xFF0000u >> (8 * k);
            st.items[k].decoColor = 0x010101u * uint32_t(k);
            setText(st.items[k].text, 32, k == 2 ? (i == 0 ? "TEAM" : "RIVALS") : "x");
        }
    }
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < cars; ++c) {
            RECORD r{};
            // Gives 0, 20, 37, 54: a first step of 20 and then steps of 17, so code that assumes
            // an even spacing is caught.
            r.time = f * 17 + (f > 0 ? 3 : 0);
            r.pos[0] = 10.0f + float(f) * 1.5f + float(c) * 4.0f;
            r.pos[1] = 0.25f * float(c);
            r.pos[2] = -20.0f - float(f) * 0.75f;
            // A turn about y as a unit quaternion, x y z w, which takes the half angle. Frame 2 of
            // car 1 turns by 0.5, giving sin 0.25 = 0.247 and cos 0.25 = 0.969.
            const double angle = 0.1 * f + 0.3 * c;
            r.rot[0] = 0.0f;
            r.rot[1] = float(std::sin(angle / 2));
            r.rot[2] = 0.0f;
            r.rot[3] = float(std::cos(angle / 2));
            r.steer = 0.01f * float(f) - 0.02f * float(c);
            r.brake = (f % 3) == 0 ? 0.0f : 0.5f;
            // The low two bits cycle with frame and car, and 0x100 is missing from frame 0 only.
            // Frame 3 of car 1 has (3 + 1) & 3 = 0 and so 0x100 alone.
            r.flags = uint32_t((f + c) & 3) | (f > 0 ? 0x100u : 0u);
            g.records.push_back(r);
        }
    }
    return g;
}

// The ghost whose header tests/car/data/ghost_header.bin pins.
inline Ghost golden()
{
    // What isn't overwritten below comes from sample(), so changing a header value there changes
    // these bytes too.
    Ghost g = sample(ghostfile::kVERSION, 2, 2);
    g.courseCode = 0x11100003;
    g.cars[0].carId = 0x0102;
    g.cars[1].carId = 0x0305;
    setText(g.info[0].driverName, 16, "ALICE");
    setText(g.info[1].driverName, 16, "BOB");
    g.stickers[0].layout = 2;
    g.stickers[1].layout = 5;
    return g;
}

struct Seed
{
    std::string name;
    Bytes bytes;
};

inline std::vector<Seed> seeds()
{
    std::vector<Seed> out;
    const struct
    {
        const char* name;
        uint32_t version;
    } versions[] = {
        {"v10000", 0x00010000}, {"v10001", 0x00010001}, {"v10100", 0x00010100},
        {"v10101", 0x00010101}, {"v10200", 0x00010200}, {"v10201", 0x00010201},
        {"v10300", 0x00010300},
    };
    // Two cars and one car per version, so the record stride is tried with each header layout.
    for (const auto& v : versions) {
        out.push_back({std::string("gen_") + v.name + "_two_cars", file(sample(v.version, 2, 4))});
        out.push_back({std::string("gen_") + v.name + "_one_car", file(sample(v.version, 1, 3))});
    }
    Ghost oneFrame = sample(ghostfile::kVERSION, 2, 1);
    out.push_back({"gen_one_frame", file(oneFrame)});
    Ghost equal = sample(ghostfile::kVERSION, 1, 4);
    // With one car the record index is the frame number. The times 0, 20, 37, 54 become 0, 20, 20,
    // 0.
    equal.records[2].time = equal.records[1].time;
    equal.records[3].time = equal.records[0].time; // times that fall back
    out.push_back({"gen_equal_and_falling_times", file(equal)});
    Ghost odd = sample(ghostfile::kVERSION, 2, 2);
    // A quaternion of length zero cannot be normalised by division. The next record, car 1 of the
    // same frame, has the opposite trouble: the square of 3e38 overflows a float.
    std::memset(odd.records[0].rot, 0, sizeof odd.records[0].rot);
    odd.records[1].rot[0] = 3e38f;
    odd.records[1].rot[1] = 3e38f;
    odd.cars[0].carId = 0x7F7F; // no such car
    // Fills the field to its last byte, leaving no terminator for a reader to find.
    std::memset(odd.info[0].storeName, 'S', 64);
    out.push_back({"gen_odd_rotation_car_and_text", file(odd)});
    Ghost huge = sample(ghostfile::kVERSION, 1, 3);
    // Each value is finite, but the sign flips per frame, so the difference between neighbours is
    // 6.8e38 and beyond the range of a float.
    for (int f = 0; f < 3; ++f) {
        const float sign = f % 2 == 0 ? 1.0f : -1.0f;
        huge.records[size_t(f)].pos[0] = sign * 3.4e38f;
        huge.records[size_t(f)].pos[2] = -sign * 3.4e38f;
        huge.records[size_t(f)].steer = sign * 3.4e38f;
        huge.records[size_t(f)].brake = -sign * 3.4e38f;
    }
    out.push_back({"gen_huge_values", file(huge)});
    Ghost nan = sample(ghostfile::kVERSION, 1, 2);
    nan.records[1].pos[0] = std::nanf("");
    out.push_back({"gen_nan_position", file(nan)});
    Ghost counts = sample(ghostfile::kVERSION, 2, 2);
    // One more than the 21600 frames a recording has room for, while the file still holds records
    // for two.
    counts.frameCount = 21601;
    out.push_back({"gen_too_many_frames", file(counts)});
    // Long runs along the analysis courses' path of the fuzz target (course index 2; its point i
    // lies i - 10 metres from (10, 0, -20) along (2, 0, -1)): forward from the path's start, and
    // on the reverse course back from near its end.
    Ghost track = sample(ghostfile::kVERSION, 1, 72);
    track.courseCode = 0x00000002;
    out.push_back({"gen_long_track_forward", file(track)});
    Ghost back = track;
    back.courseCode = 0x10000002;
    // Keeps the forward run's spacing: 1.5 and 0.75 per frame make a step of 1.677. t falls from
    // 175 to about 56, and 0.894427 and 0.447214 are (2, 1) scaled to length 1. Rotations and
    // times stay those of the forward run.
    for (size_t f = 0; f < back.records.size(); ++f) {
        const float t = 175.0f - 1.677f * float(f);
        back.records[f].pos[0] = 10.0f + t * 0.894427f;
        back.records[f].pos[2] = -20.0f - t * 0.447214f;
    }
    out.push_back({"gen_long_track_reverse", file(back)});
    Bytes cut = file(sample(ghostfile::kVERSION, 2, 2));
    // Takes off the last record's flags and three of the four bytes of its brake, so the file ends
    // inside a field.
    cut.resize(cut.size() - 7);
    out.push_back({"gen_cut_record", cut});
    return out;
}

} // namespace ghostfixture
