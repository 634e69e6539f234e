/*
 * Turns plain parameter structs into the word-and-pointer records of the modules, and supplies the
 * textures, texts and motion that fixtures share. The block writers append fields strictly in
 * record order, so the sequence of calls is the format. Nested data goes through a few small
 * helpers: floats and ints make flat runs of words, valueRecord puts one pointer in front of them,
 * and countedList builds variable-length lists from such records. paramMom finally wraps a
 * finished block into a module entry with its type and time span.
 */
#include "tools/layoutgen/LayoutGenParams.h"

#include "tools/scenegen/SceneGen.h"

namespace layoutgen {

// The ids 10 to 14 differ from the positions 0 to 4, so mixing up id and index shows at once.
TextTableDesc moduleTextTable()
{
    TextTableDesc desc;
    desc.name = "moduleTexts";
    desc.texts = {{10, "AB"}, {11, "ABCDE"}, {12, "A $[0]"}, {13, ""}, {14, "E$C1D"}};
    DefaultDesc value;
    value.id = 1;
    value.type = 0;
    value.intValue = 42;
    desc.defaults = {value};
    return desc;
}

Bytes twoSurfaceTextureStream(const std::string& name)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = 2;
    spec.textureSize = 4;
    std::vector<uint32_t> columns;
    // Each surface takes 4 x 4 = 16 texels, row after row. Repeating one row four times gives
    // upright stripes; the repeat count and the 16 below must follow textureSize if it changes.
    for (int row = 0; row < 4; ++row)
        columns.insert(columns.end(), std::begin(kColumnTexels), std::end(kColumnTexels));
    spec.textureTexels = {columns, std::vector<uint32_t>(16, kSecondSurfaceTexel)};
    return scenegen::writeScene(spec);
}

// The position in this vector is the slot that leaf lists refer to (texture 0, table 1, slide 2),
// while 600 to 602 are the virtual ids. Reordering the entries breaks the slot constants, and
// motionSetResources counts on there being three.
std::vector<ResourceDesc> moduleResources()
{
    return {
        {"texture", twoSurfaceTextureStream("moduleTexture"), 600},
        {"table", textTableStream(moduleTextTable()), 601},
        {"slide", motionStream("slide", 60, {{"bone0", 0, 0.0f, 6.0f}}), 602},
    };
}

ParamBlock floats(const std::vector<float>& values)
{
    ParamBlock b;
    for (float v : values)
        b.f(v);
    return b;
}

ParamBlock ints(const std::vector<int32_t>& values)
{
    ParamBlock b;
    for (int32_t v : values)
        b.s(v);
    return b;
}

// Two entries: an unused word, written as 0, then the pointer to the data. An lvalue argument is
// copied, so the caller's block stays intact; pass a temporary or std::move to avoid the copy.
ParamBlock valueRecord(ParamBlock data)
{
    ParamBlock r;
    r.u(0).ptr(std::move(data));
    return r;
}

// From the list to an item's words there are three pointers to follow: list to array, array to
// value record, record to item. Two items give [2][-> array], the array holding two pointers, each
// to its own [0][-> item]. An empty input gives [0][null] with no array at all.
ParamBlock countedList(const std::vector<ParamBlock>& items)
{
    ParamBlock list;
    list.u(uint32_t(items.size()));
    if (items.empty())
        return list.null();
    ParamBlock array;
    for (const ParamBlock& item : items)
        array.ptr(valueRecord(item));
    return list.ptr(std::move(array));
}

MomDesc paramMom(uint32_t typeId, const ParamBlock& block, float start, float end, uint32_t flags)
{
    MomDesc m;
    m.typeId = typeId;
    m.start = start;
    m.end = end;
    m.flags = flags;
    // The block is copied to the heap, so the caller may change or drop its own afterwards. Copies
    // of the returned entry share this one block.
    m.block = std::make_shared<ParamBlock>(block);
    return m;
}

ParamBlock texScreenBlock(const TexScreenParams& p)
{
    ParamBlock b;
    b.s(p.anchorMode).s(p.sortGroupOffset).u(p.blendMode).u(p.half).u(p.stateCode);
    b.f(p.uScroll).f(p.vScroll).s(p.scrollStart).s(p.scrollEnd).f(p.depth);
    b.f(p.left).f(p.top).f(p.right).f(p.bottom);
    for (int k = 0; k < 4; ++k) {
        // A missing corner still takes its place as a null pointer; skipping it would move the
        // later corners and useLeafColour forward.
        if (p.cornerMissing[k]) {
            b.null();
            continue;
        }
        const TexScreenCorner& c = p.corners[k];
        ParamBlock key;
        key.f(c.x0).f(c.y0).f(c.x1).f(c.y1).s(c.moveStart).s(c.moveEnd);
        for (float v : c.colourFrom)
            key.f(v);
        for (float v : c.colourTo)
            key.f(v);
        key.s(c.fadeStart).s(c.fadeEnd);
        // The record allows a list of keys per corner, but this writer always makes it one key
        // long.
        b.ptr(countedList({key}));
    }
    return b.u(p.useLeafColour);
}

// Same shape as countedList with a single item, built by hand: [1][-> array of one pointer], then
// [0][-> r, g, b].
ParamBlock colourList(int32_t r, int32_t g, int32_t b)
{
    // [unused][-> array of item pointers]; an item [unused][-> r, g, b].
    ParamBlock array;
    array.ptr(valueRecord(ints({r, g, b})));
    ParamBlock list;
    return list.u(1).ptr(std::move(array));
}

ParamBlock fontSetBlock(const FontSetParams& p)
{
    ParamBlock b;
    b.s(p.text).s(p.x).s(p.y).f(p.depth).f(p.opacity).f(p.scaleX).f(p.scaleY).s(p.shadow);
    for (const auto& rgb : p.rgb)
        b.ptr(colourList(rgb[0], rgb[1], rgb[2]));
    return b;
}

namespace {

// Writes the 17 leading words that both text box records share. Many neighbouring arguments have
// the same type, so two swapped ones still compile and only show up in the output.
void textBoxCommon(ParamBlock& b, int32_t text, uint32_t slot, int32_t vertical, int32_t x,
                   int32_t y, int32_t width, int32_t height, float depth, float opacity,
                   float scaleX, float scaleY, float lineSpacing, float letterSpacing,
                   int32_t shadow, int32_t alignment, int32_t kinsoku, int32_t blend)
{
    b.s(text).u(slot).s(vertical).s(x).s(y).s(width).s(height);
    b.f(depth).f(opacity).f(scaleX).f(scaleY).f(lineSpacing).f(letterSpacing);
    b.s(shadow).s(alignment).s(kinsoku).s(blend);
}

} // namespace

ParamBlock textBoxBlock(const TextBoxParams& p)
{
    ParamBlock b;
    textBoxCommon(b, p.text, p.slot, p.vertical, p.x, p.y, p.width, p.height, p.depth, p.opacity,
                  p.scaleX, p.scaleY, p.lineSpacing, p.letterSpacing, p.shadow, p.alignment,
                  p.kinsoku, p.blend);
    // The record has room for exactly 16 palette pointers: unused places become null, and palette
    // entries past the sixteenth are not written.
    for (size_t i = 0; i < 16; ++i) {
        if (i >= p.palette.size()) {
            b.null();
            continue;
        }
        // [unused][-> four corner colour lists]
        ParamBlock corners;
        for (size_t c = 0; c < 4; ++c) {
            // Corners without a colour of their own reuse corner 0: an entry with two colours
            // yields 0, 1, 0, 0. Each entry therefore needs at least one colour, and each colour
            // at least three values.
            const std::vector<int32_t>& rgb = p.palette[i][c < p.palette[i].size() ? c : 0];
            corners.ptr(colourList(rgb[0], rgb[1], rgb[2]));
        }
        b.ptr(valueRecord(std::move(corners)));
    }
    return b;
}

ParamBlock textBoxEasyBlock(const TextBoxEasyParams& p)
{
    ParamBlock b;
    textBoxCommon(b, p.text, p.slot, p.vertical, p.x, p.y, p.width, p.height, p.depth, p.opacity,
                  p.scaleX, p.scaleY, p.lineSpacing, p.letterSpacing, p.shadow, p.alignment,
                  p.kinsoku, p.blend);
    std::vector<ParamBlock> items;
    for (const std::vector<int32_t>& entry : p.palette)
        items.push_back(ints(entry));
    b.ptr(countedList(items));
    // The shared 17 words and the palette pointer make 18, so a longer record is wanted only above
    // that. The sort group likewise follows only above 26.
    if (p.words > 18) {
        b.s(p.fitWidth).s(p.fitHeight).s(p.wordWrap).s(p.frameKind);
        for (int32_t v : p.frame)
            b.s(v);
    }
    if (p.words > 26)
        b.s(p.sortGroup);
    // Cuts the tail to reach lengths between or below those steps. With words = 20 the whole
    // middle group is appended first, then trimmed until fitWidth and fitHeight are its last
    // survivors; below 18 the palette pointer goes too.
    while (b.size() > p.words)
        b.words.pop_back();
    return b;
}

// Array members are written at their full length in the middle of the record, so resizing one in
// ParticleParams shifts all fields behind it. The two lists at the end are pointers even when
// empty, each then leading to a list of count 0.
ParamBlock particleBlock(const ParticleParams& p)
{
    ParamBlock b;
    b.u(p.textureIndex).u(p.leafColour).u(p.blendMode).f(p.timeOffset).s(p.count);
    b.f(p.birthSpan).f(p.endBirth).f(p.life).f(p.lifeRange).u(p.evenBirths).u(p.birthEndFade);
    b.s(p.birthType).f(p.radius);
    for (float v : p.box)
        b.f(v);
    b.u(p.radial);
    for (float v : p.velocity)
        b.f(v);
    for (float v : p.velocityRange)
        b.f(v);
    b.f(p.radialSpeed).f(p.radialSpeedRange).f(p.elevation).f(p.elevationRange);
    for (float v : p.acceleration)
        b.f(v);
    b.f(p.plusV0).f(p.resistance).u(p.converge).f(p.spin).f(p.spinRange);
    b.u(p.velocityWorld).u(p.accelerationWorld).u(p.cellTable).u(p.cells).f(p.cellTime);
    b.f(p.size).f(p.sizeRange).f(p.growth).f(p.ratio).f(p.rotationRange).f(p.rotationSpeed);
    b.s(p.rotationPattern).f(p.rotationStep);
    for (float v : p.colourBirth)
        b.f(v);
    for (float v : p.colourIn)
        b.f(v);
    // This flag sits between the second and third colour, so the four colour loops cannot be
    // merged into one.
    b.u(p.useMiddle2);
    for (float v : p.colourOut)
        b.f(v);
    for (float v : p.colourDeath)
        b.f(v);
    b.f(p.fadeIn).f(p.fadeOut).s(p.windMode).u(p.windLoop);
    std::vector<ParamBlock> winds;
    for (const WindSetting& w : p.winds) {
        ParamBlock s;
        s.s(w.source).u(w.accumulate).f(w.x[0]).f(w.x[1]).f(w.y[0]).f(w.y[1]).f(w.z[0]).f(w.z[1]);
        s.f(w.duration[0]).f(w.duration[1]).s(w.curve).f(w.power[0]).f(w.power[1]).u(w.slowStart);
        winds.push_back(std::move(s));
    }
    b.ptr(countedList(winds));
    std::vector<ParamBlock> emitters;
    for (const Emitter& e : p.emitters) {
        ParamBlock s;
        for (float v : e.translate)
            s.f(v);
        for (float v : e.rotate)
            s.f(v);
        for (float v : e.scale)
            s.f(v);
        emitters.push_back(std::move(s));
    }
    return b.ptr(countedList(emitters));
}

namespace {

ParamBlock thunderPoint(const ThunderPoint& p)
{
    ParamBlock b;
    for (float v : p.jitter)
        b.f(v);
    // Value and range alternate per channel: colour[0], range[0], colour[1], range[1] and so on.
    // The keys in thunderBlock pair position and range in the same way.
    for (int i = 0; i < 4; ++i)
        b.f(p.colour[i]).f(p.range[i]);
    return valueRecord(std::move(b));
}

} // namespace

// Six plain words come first, then seven pointers: width, the start, middle and end points, the
// intervals, the sections and the key list. The first six lead to single value records, the last
// to a counted list.
ParamBlock thunderBlock(const ThunderParams& p)
{
    ParamBlock b;
    b.u(p.segments).f(p.cameraOffset).u(p.groups).s(p.groupRepeat).s(p.blendMode).s(p.colourBlend);
    b.ptr(valueRecord(floats({p.width, p.widthRange})));
    b.ptr(thunderPoint(p.start)).ptr(thunderPoint(p.middle)).ptr(thunderPoint(p.end));
    b.ptr(valueRecord(floats({p.positionInterval, p.colourInterval})));
    ParamBlock sections;
    // Built by hand because the sections are unsigned integers; floats() would store them as
    // floating-point words.
    sections.u(p.startSection).u(p.endSection);
    b.ptr(valueRecord(std::move(sections)));
    std::vector<ParamBlock> keys;
    for (const ThunderKey& k : p.keys) {
        ParamBlock key;
        key.f(k.time).s(k.space).s(k.node);
        for (int i = 0; i < 3; ++i)
            key.f(k.position[i]).f(k.range[i]);
        for (float v : k.shape)
            key.f(v);
        keys.push_back(std::move(key));
    }
    return b.ptr(countedList(keys));
}

} // namespace layoutgen
