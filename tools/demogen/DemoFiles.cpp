/*
 * Builds cut-scene files in memory as runs of little-endian words and fixed-width name fields,
 * with counts near the start and the data behind them. Packs, captions and scenario programs work
 * out where their data will lie before writing it; cut and balloon files write zero slots and
 * patch them as each block is appended. Offsets are bytes from the start of the file being built,
 * except in scenario programs, which count words. Tracks and balloon records are built on their
 * own and copied in unchanged.
 */
#include "tools/demogen/DemoFiles.h"

#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoResource.h"

namespace demogen {

std::vector<uint8_t> packFile(const std::vector<PackScene>& scenes)
{
    DemoBytes records;
    std::vector<uint32_t> offsets;
    // The records grow in their own buffer, so each position there is shifted by the head's size.
    // With two scenes the head is 8 + 4 * 2 = 16 bytes and the first offset is 16.
    const uint32_t head = 8 + 4 * uint32_t(scenes.size());
    for (const PackScene& s : scenes) {
        offsets.push_back(head + records.here());
        records.name(s.name, cDemoPack::kNAME_BYTES).u32(uint32_t(s.boxes.size()));
        for (const PackBox& b : s.boxes) {
            records.name(b.name, cDemoPack::kBOX_NAME_BYTES).u32(uint32_t(b.cuts.size()));
            for (uint32_t c : b.cuts)
                records.u32(c);
            // The second array is never read; a marker shows where it lies.
            for (size_t i = 0; i < b.cuts.size(); ++i)
                records.u32(0xEEEEEEEEu);
        }
    }
    DemoBytes out;
    out.u32(0).u32(uint32_t(scenes.size()));
    for (uint32_t o : offsets)
        out.u32(o);
    out.b.insert(out.b.end(), records.b.begin(), records.b.end());
    return out.b;
}

DemoBytes cameraTrack(int32_t frames)
{
    DemoBytes d;
    d.i32(frames);
    for (int32_t f = 0; f < frames; ++f)
        d.floats({0.0f, 1.5f, 5.0f - 0.01f * float(f), 0.0f, 1.5f, 0.0f, 0.8f});
    return d;
}

DemoBytes cutFileOf(const CutSpec& spec)
{
    DemoBytes d;
    d.u32(0).u32(0).u32(uint32_t(spec.people.size())).u32(0).u32(uint32_t(spec.layouts.size()));
    while (d.here() < cDemoCutPack::kHEADER_BYTES)
        d.u32(0);
    // An entry is 128 name bytes and two offset slots, 136 bytes; kENTRY_BYTES must agree, or the
    // patches below land in the wrong place.
    for (const CutPerson& p : spec.people)
        d.name(p.name, 128).u32(0).u32(0);
    const size_t layoutTable = d.here();
    for (size_t i = 0; i < spec.layouts.size(); ++i)
        d.u32(0);
    // The slot must already be in the buffer, since patch overwrites and does not grow it. The
    // offset is taken before the append, so it names the track's first byte.
    const auto place = [&d](size_t at, const DemoBytes& track) {
        d.patch(at, d.here());
        d.b.insert(d.b.end(), track.b.begin(), track.b.end());
    };
    if (!spec.camera.b.empty())
        place(cDemoCutPack::kCAMERA_AT, spec.camera);
    else if (spec.cameraFrames > 0)
        place(cDemoCutPack::kCAMERA_AT, cameraTrack(spec.cameraFrames));
    if (spec.light) {
        DemoBytes light;
        light.i32(1).u32(1).floats({0.0f, -1.0f, 0.0f});
        place(cDemoCutPack::kLIGHT_AT, light);
    }
    // These have no empty test, unlike the optional tracks: a person without an anim or shape
    // still gets a nonzero offset, to wherever the next data begins.
    for (size_t i = 0; i < spec.people.size(); ++i) {
        const size_t entry = cDemoCutPack::kHEADER_BYTES + i * cDemoCutPack::kENTRY_BYTES;
        place(entry + 128, spec.people[i].anim);
        place(entry + 132, spec.people[i].shape);
    }
    for (size_t i = 0; i < spec.layouts.size(); ++i)
        place(layoutTable + 4 * i, spec.layouts[i]);
    if (!spec.voice.b.empty())
        place(cDemoCutPack::kVOICE_AT, spec.voice);
    if (!spec.sound.b.empty())
        place(cDemoCutPack::kSOUND_AT, spec.sound);
    if (!spec.car.b.empty())
        place(cDemoCutPack::kCAR_AT, spec.car);
    return d;
}

DemoBytes audioTrack(const std::vector<AudioClip>& clips)
{
    DemoBytes d;
    d.u32(0).i32(int32_t(clips.size()));
    for (const AudioClip& c : clips)
        d.i32(c.frame).u32(0).name(c.name, 64);
    return d;
}

std::vector<uint8_t> preloadList(const std::vector<std::string>& names)
{
    DemoBytes d;
    d.u32(uint32_t(names.size()));
    for (const std::string& n : names)
        d.name(n, cDemoPack::kNAME_BYTES);
    return d.b;
}

DemoBytes balloonRecordOf(int32_t first, int32_t last, const std::string& picture, float x, float y,
                          const std::vector<BalloonChar>& chars, float textX, float textY,
                          const std::vector<std::pair<int32_t, int32_t>>& shakes, int32_t popIn)
{
    DemoBytes d;
    d.i32(first).i32(last).u32(uint32_t(chars.size())).name(picture, 64);
    d.floats({x, y, textX, textY});
    for (int i = 0; i < 17; ++i)
        d.u32(0);
    d.u32(uint32_t(shakes.size())).i32(popIn).u32(0);
    // The head above is 172 bytes, so with three characters of 8 bytes the shakes begin at 196.
    // The code takes the low half of its word: code 10 with flags 1 gives 0x0001000A.
    for (const BalloonChar& c : chars)
        d.i32(c.appear).u32(uint32_t(c.code) | uint32_t(c.flags) << 16);
    for (const auto& s : shakes)
        d.i32(s.first).i32(s.second).u32(0).u32(0);
    return d;
}

DemoBytes balloonFileOf(const std::vector<std::pair<int32_t, int32_t>>& shakes,
                        const std::vector<FadeRecord>& fades,
                        const std::vector<DemoBytes>& balloons)
{
    DemoBytes d;
    d.u32(uint32_t(shakes.size())).u32(uint32_t(fades.size())).u32(uint32_t(balloons.size()));
    const size_t table = d.here();
    for (size_t i = 0; i < balloons.size(); ++i)
        d.u32(0);
    for (const auto& s : shakes)
        d.i32(s.first).i32(s.second).u32(0).u32(0);
    for (const FadeRecord& f : fades)
        d.i32(f.first).i32(f.last).u32(f.flags);
    // With one shake, one fade and two balloons, the table is at 12, the shake at 20, the fade at
    // 36 and the first balloon at 48.
    for (size_t i = 0; i < balloons.size(); ++i) {
        d.patch(table + 4 * i, d.here());
        d.b.insert(d.b.end(), balloons[i].b.begin(), balloons[i].b.end());
    }
    return d;
}

std::vector<uint8_t> captionFile(const std::vector<std::vector<std::string>>& pages)
{
    constexpr uint32_t kHEAD = 12, kENTRY = 8;
    DemoBytes d;
    d.u32(0).u32(0).u32(uint32_t(pages.size()));
    uint32_t text = kHEAD + kENTRY * uint32_t(pages.size());
    // Pages of 2, 0 and 1 lines give offsets 36, 0 and 36 + 2 * kLINE_BYTES. The text loop below
    // must keep this page order, or the offsets point at other captions.
    for (const std::vector<std::string>& page : pages) {
        d.u32(page.empty() ? 0 : text).i32(int32_t(page.size()));
        text += uint32_t(page.size() * cDemoCaptionResource::kLINE_BYTES);
    }
    for (const std::vector<std::string>& page : pages)
        for (const std::string& line : page)
            d.name(line, cDemoCaptionResource::kLINE_BYTES);
    return d.b;
}

DemoBytes contentsFileOf(const ContentsSpec& spec)
{
    DemoBytes d;
    d.u32(uint32_t(spec.people.size())).u32(uint32_t(spec.extras.size()));
    d.u32(uint32_t(spec.layouts.size())).u32(0);
    for (const std::string* n : {&spec.camera, &spec.light, &spec.car})
        d.name(*n, 128);
    d.name("background", 128).name(spec.voice, 128).name(spec.music, 128);
    // No count of names is written per person or extra, so each must bring exactly the names the
    // reader expects; one too few shifts everything after it.
    for (const auto& p : spec.people) {
        d.u32(0);
        for (const std::string& n : p)
            d.name(n, 128);
    }
    for (const auto& e : spec.extras)
        for (const std::string& n : e)
            d.name(n, 128);
    for (const std::string& n : spec.layouts)
        d.name(n, 128);
    return d;
}

std::vector<uint8_t> scenarioProgram(const std::vector<ScenarioEntry>& entries)
{
    DemoBytes d;
    d.u32(uint32_t(entries.size()));
    // Starts are counted in words from the first code word. Entries of 5 and 3 words start at 0
    // and 5, and a jump to 2 in the second becomes 7.
    uint32_t start = 0;
    for (const ScenarioEntry& e : entries) {
        d.name(e.name, 64).u32(start);
        start += uint32_t(e.code.size());
    }
    start = 0;
    for (const ScenarioEntry& e : entries) {
        // The jumps are moved in a copy, as the entries are const. An index beyond the code is
        // skipped, and one listed twice would be moved twice.
        std::vector<uint32_t> code = e.code;
        for (size_t at : e.jumpOperands)
            if (at < code.size())
                code[at] += start;
        for (uint32_t w : code)
            d.u32(w);
        start += uint32_t(code.size());
    }
    return d.b;
}

} // namespace demogen
