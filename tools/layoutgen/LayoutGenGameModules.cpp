/*
 * Turns plain parameter structs into the word-by-word records that the game's layout modules read,
 * and builds fuzz seeds from those records. Each writer chains its fields onto a ParamBlock in
 * record order; variable-length parts are built as separate blocks, joined by countedList and
 * attached with ptr. The writers hold no shared state and check no values, so NaN or extreme
 * numbers pass straight into the record. appendGameModuleSeeds feeds ordinary and extreme
 * parameters through the writers, then adds raw zero and wild records from a table of module ids.
 * It changes the same parameter objects from seed to seed, so the order of its statements decides
 * what each seed contains.
 */
#include "tools/layoutgen/LayoutGenGameModules.h"

#include <cstdio>
#include <limits>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"

namespace layoutgen {

namespace {

constexpr uint32_t kGAME_KIND_FONT = 4; // on the text table slot
constexpr uint32_t kGAME_KIND_QUAD = 8; // on the texture slot

// The game's module ids with their record lengths in words and the leaf kind they draw on.
struct GameModuleShape
{
    // The length covers the fixed record only, with a counted list taking the one word of its
    // pointer. It must agree with the writer of the same id, because the zero and wild seeds are
    // sized from here and not from the writer.
    uint32_t id, words, kind;
};
// Example of a length: counterBlock writes 18 words up to the alignment, then one value word and
// the list pointer, 20 for 2025; the split value makes it 21 for 2049.
constexpr GameModuleShape kGameModules[] = {
    {2002, 5, kGAME_KIND_QUAD}, {2004, 6, kGAME_KIND_QUAD}, {2013, 9, kGAME_KIND_QUAD},
    {2025, 20, kGAME_KIND_QUAD}, {2028, 0, kGAME_KIND_QUAD}, {2029, 18, kGAME_KIND_QUAD},
    {2033, 33, kGAME_KIND_QUAD}, {2034, 3, kGAME_KIND_QUAD}, {2036, 13, kGAME_KIND_QUAD},
    {2037, 5, kGAME_KIND_QUAD}, {2038, 16, kGAME_KIND_QUAD}, {2039, 11, kGAME_KIND_QUAD},
    {2040, 11, kGAME_KIND_QUAD}, {2042, 1, kGAME_KIND_QUAD}, {2044, 13, kGAME_KIND_QUAD},
    {2045, 6, kGAME_KIND_QUAD}, {2046, 19, kGAME_KIND_FONT}, {2049, 21, kGAME_KIND_QUAD},
    {2050, 21, kGAME_KIND_FONT}, {2051, 25, kGAME_KIND_FONT}, {2052, 27, kGAME_KIND_FONT},
    {2053, 2, kGAME_KIND_QUAD}, {2060, 6, kGAME_KIND_QUAD}, {2061, 9, kGAME_KIND_QUAD},
    {2062, 30, kGAME_KIND_FONT}, {2063, 13, kGAME_KIND_QUAD}, {2065, 6, kGAME_KIND_QUAD},
};

// One entry of the layer record's motion list. x1 goes in twice, the second time negated, so
// motion 0 gets zeros and motion 1 gets 8 and -8.
ParamBlock motionBlock(const LayerDrawParams& p, int32_t x1)
{
    ParamBlock b;
    b.f(p.duration).s(p.curve).s(p.loop).s(0).s(0).s(x1).s(0).s(-x1);
    b.f(0).f(0).f(0).f(0).f(0).f(90);
    // Three scale pairs (1 to 2, 1 to 0.5, 1 to 1) lengthen the entry from 14 to 20 words. The
    // entry size therefore depends on the module id, and second must match the id the block is
    // used with.
    if (p.second)
        b.f(1).f(2).f(1).f(0.5f).f(1).f(1);
    return b;
}

} // namespace

// The caller must pair extended with id 2049 and its absence with 2025, since nothing in the block
// names its module.
ParamBlock counterBlock(const CounterParams& p)
{
    ParamBlock b;
    b.f(p.cellWidth).f(p.cellHeight).s(p.gridColumns).s(p.gridRows).s(p.zeroMode);
    b.s(p.signEnabled).s(p.plusCell).s(p.minusCell).s(0).s(0).s(p.shadowMode);
    b.f(p.shadowX).f(p.shadowY).f(p.shadowColour[0]).f(p.shadowColour[1]).f(p.shadowColour[2]);
    b.f(p.shadowColour[3]).s(p.align);
    // The split is decimal: 1234567890 becomes 123 and 4567890. Division truncates toward zero, so
    // a negative value puts its sign on both parts, and -5 becomes 0 and -5. Without extended the
    // value is narrowed to 32 bits and has to fit them.
    if (p.extended)
        b.s(int32_t(p.value / 10000000)).s(int32_t(p.value % 10000000));
    else
        b.s(int32_t(p.value));
    std::vector<ParamBlock> digits;
    // One record per digit position. The first gets spacing 0 because it has no digit before it;
    // the others carry the gap. Zero positions give an empty list.
    for (uint32_t k = 0; k < p.positions; ++k)
        digits.push_back(ParamBlock().f(k ? p.spacing : 0).f(0).f(1).f(1).f(1).f(1).f(1).f(1)
                             .s(0).s(-1).s(0));
    return b.ptr(countedList(digits));
}

ParamBlock listDrawBlock(const ListDrawParams& p)
{
    ParamBlock b;
    b.s(0).s(0).s(0).f(p.cellWidth).f(p.cellHeight).f(p.spacingX).f(p.spacingY).s(0);
    b.s(p.direction).s(p.shadow).f(1).f(-1).f(0).f(0).f(0).f(0.5f).s(p.align);
    std::vector<ParamBlock> elements;
    // The last word picks the pattern cell and wraps after ten, so element 12 shows cell 2 and a
    // long list still names cells 0 to 9 only.
    for (uint32_t k = 0; k < p.elements; ++k)
        elements.push_back(
            ParamBlock().f(0).f(0).f(1).f(1).f(1).f(1).f(1).f(1).s(int32_t(k % 10)));
    return b.ptr(countedList(elements));
}

// The four lists must be attached in the order patterns, colours, motions, layers, as the record
// identifies them by position alone. 2044 and 2063 share this 13-word head and differ only inside
// the motion and layer entries.
ParamBlock layerDrawBlock(const LayerDrawParams& p)
{
    ParamBlock b;
    b.s(p.hidden).s(p.gridMode).s(0).s(0).s(0).f(p.cell).f(p.cell).s(0).s(0);
    std::vector<ParamBlock> patterns, colours, motions, layers;
    for (uint32_t k = 0; k < p.patterns; ++k)
        patterns.push_back(ParamBlock().s(0).s(0).f(0).f(0).f(p.patternSize).f(p.patternSize)
                               .s(int32_t(k & 1)).s(0));
    colours.push_back(ParamBlock().f(p.duration).s(1).s(0).s(0).f(1).f(0).f(1).f(1).f(1).f(0)
                          .f(1).f(0.5f).f(1).f(2));
    motions.push_back(motionBlock(p, 0));
    motions.push_back(motionBlock(p, 8));
    for (uint32_t k = 0; k < p.layers; ++k) {
        ParamBlock e;
        // The layers cycle through the patterns: 6 layers over 3 patterns use 0, 1, 2, 0, 1, 2.
        // With no patterns the divisor becomes 1, which avoids a division by zero, and the layers
        // then name pattern 0 of an empty list.
        e.s(int32_t(k % (p.patterns ? p.patterns : 1))).s(int32_t(k & 1)).s(k == 1 ? 0 : -1);
        e.s(int32_t(k == 2)).s(4).s(p.chained).s(int32_t(k)).s(p.offsetX).s(p.offsetY);
        e.f(1).f(1).f(1).f(1);
        if (p.second)
            e.s(p.masked);
        layers.push_back(e);
    }
    return b.ptr(countedList(patterns)).ptr(countedList(colours)).ptr(countedList(motions))
        .ptr(countedList(layers));
}

ParamBlock primitiveDrawBlock(const PrimitiveDrawParams& p)
{
    return ParamBlock().f(p.width).f(p.height).s(p.blendMode).s(0).s(p.sortGroup).s(p.pivot);
}

// The 2061 record is the 2045 record with three words appended, so a change to primitiveDrawBlock
// moves the fields of both.
ParamBlock primitiveDraw2Block(const PrimitiveDrawParams& p)
{
    return primitiveDrawBlock(p).s(p.wrapU).s(p.wrapV).s(p.masked);
}

// Not a prefix of the other two: the mask has no blend mode or sort group, and its wrap words
// follow the pivot directly. blendMode, sortGroup and masked are ignored here.
ParamBlock primitiveDrawMaskBlock(const PrimitiveDrawParams& p)
{
    return ParamBlock().f(p.width).f(p.height).s(0).s(p.pivot).s(p.wrapU).s(p.wrapV);
}

ParamBlock alignDrawBlock(const AlignDrawParams& p)
{
    ParamBlock b;
    b.s(p.cellWidth).s(p.cellHeight).s(p.aligned).s(p.gap).s(p.count).s(p.columnOrder);
    return b.s(p.direction).s(p.alignment).s(0).s(p.pivot).s(p.noCellStep);
}

// Close to alignDrawBlock in length and fields but not in order: here the pivot comes before the
// alignment, there the alignment comes first.
ParamBlock placeDrawBlock(const PlaceDrawParams& p)
{
    ParamBlock b;
    b.s(p.cellWidth).s(p.cellHeight).s(p.gapX).s(p.gapY).s(p.columns).s(p.rows);
    return b.s(p.columnOrder).s(0).s(0).s(p.pivot).s(p.alignment);
}

// Translation, scale and rotation are always written in this sequence; the order word tells the
// module how to combine them and does not rearrange the record.
ParamBlock copyDrawBlock(const CopyDrawParams& p)
{
    ParamBlock b;
    b.s(p.count).s(p.stepMode).s(p.order);
    for (float t : p.translate)
        b.f(t);
    for (float s : p.scale)
        b.f(s);
    for (float r : p.rotate)
        b.f(r);
    return b.s(p.sortStep);
}

ParamBlock shadowDrawBlock(const ShadowDrawParams& p)
{
    ParamBlock b;
    b.f(p.offsetX).f(p.offsetY);
    for (float f : p.factors)
        b.f(f);
    return b;
}

ParamBlock rotateStepBlock(const RotateStepParams& p)
{
    return ParamBlock().s(p.mode).f(p.interval).f(p.step[0]).f(p.step[1]).f(p.step[2]);
}

// The six factors are not grouped by the axis they move: the x and y pair comes first, then both
// by z, then z by x and y.
ParamBlock shearBlock(const ShearParams& p)
{
    return floats({p.xByY, p.yByX, p.xByZ, p.yByZ, p.zByX, p.zByY});
}

ParamBlock rotateSoftBlock(const RotateSoftParams& p)
{
    ParamBlock b;
    for (float a : p.start)
        b.f(a);
    for (float a : p.end)
        b.f(a);
    return b.f(p.rangeStart).f(p.rangeEnd).f(p.value);
}

// Six leading words, 13 for each direction and the restart word make the 33 words of 2033.
ParamBlock fadeSoftBlock(const FadeSoftParams& p)
{
    ParamBlock b;
    b.s(p.mode).f(p.inTime).f(p.outTime).f(p.inDelay).f(p.outDelay).s(p.curve);
    // Writes one direction: its flag, then start scale, end scale, start rotation and end
    // rotation. The values go out even when the flag is 0, which keeps the later fields at fixed
    // places. The array references make the compiler reject anything but three floats.
    auto triples = [&](int32_t flag, const float(&startScale)[3], const float(&endScale)[3],
                       const float(&startRotation)[3], const float(&endRotation)[3]) {
        b.s(flag);
        for (const float* values : {startScale, endScale, startRotation, endRotation})
            for (int k = 0; k < 3; ++k)
                b.f(values[k]);
    };
    triples(p.inTransform, p.inStartScale, p.inEndScale, p.inStartRotation, p.inEndRotation);
    triples(p.outTransform, p.outStartScale, p.outEndScale, p.outStartRotation, p.outEndRotation);
    return b.s(p.restart);
}

// Each goal is written at the length it has, so callers must give every point its three
// coordinates. The goal index is not compared with the number of goals.
ParamBlock translateSoftBlock(const TranslateSoftParams& p)
{
    std::vector<ParamBlock> goals;
    for (const std::vector<float>& g : p.goals)
        goals.push_back(floats(g));
    return ParamBlock().s(p.curve).f(p.power).f(p.duration).s(p.goal).ptr(countedList(goals));
}

ParamBlock transMatrixSoftBlock(const TransMatrixSoftParams& p)
{
    ParamBlock b;
    b.s(p.column).s(p.row).s(p.columnPitch).s(p.rowPitch).s(p.columnGroup).s(p.rowGroup);
    b.s(p.columnGap).s(p.rowGap).s(p.columns).s(p.rows).s(0).f(p.transition).s(p.curve);
    return b.s(p.fade).s(p.blink).s(p.blinkPeriod);
}

ParamBlock positionSoftBlock(float x, float y, float z)
{
    return floats({x, y, z});
}

ParamBlock drawParamBlock(int32_t visible, int32_t sortGroup)
{
    return ints({visible, sortGroup});
}

ParamBlock primitiveShaderBlock(int32_t shaderId)
{
    return ints({shaderId});
}

ParamBlock sortGroupOffsetBlock(int32_t offset)
{
    return ints({offset});
}

ParamBlock olfDrawBlock(const OlfDrawParams& p)
{
    ParamBlock b;
    b.s(0).u(p.fontSlot).s(p.staticTextNo).s(p.sortGroup).u(p.glyphWidth).u(p.glyphHeight).s(0);
    b.s(p.align).s(p.bold).s(p.slant).s(p.edge).s(p.yOffset).s(p.shadow).s(p.shadowX);
    b.s(p.shadowY).f(p.shadowColour[0]).f(p.shadowColour[1]).f(p.shadowColour[2]);
    return b.f(p.shadowIntensity);
}

// Writes two layouts, 21 words for 2050 and 27 for 2052. Both the head and the element entries
// change with extended, so the flag has to suit the module id.
ParamBlock olfArrayBlock(const OlfArrayParams& p)
{
    ParamBlock b;
    b.s(0).u(p.fontSlot).s(p.sortGroup).s(p.stepX).s(p.stepY).u(p.glyphWidth).u(p.glyphHeight);
    b.s(0).s(p.align).s(p.bold);
    // More than extra words: the extended layout puts yOffset before edge, while the short one
    // puts edge first. Merging the branches would swap those two fields in one of the modules.
    if (p.extended) {
        b.s(p.boldWeight).s(p.slant).s(p.yOffset).s(p.edge).u(p.edgeWidth);
        b.f(p.edgeColour[0]).f(p.edgeColour[1]).f(p.edgeColour[2]).f(p.edgeIntensity);
    } else {
        b.s(p.slant).s(p.edge).s(p.yOffset);
    }
    b.s(p.shadow).s(p.shadowX).s(p.shadowY);
    b.f(p.shadowColour[0]).f(p.shadowColour[1]).f(p.shadowColour[2]).f(p.shadowIntensity);
    std::vector<ParamBlock> elements;
    for (const OlfArrayElement& e : p.elements) {
        ParamBlock r;
        r.s(e.staticTextNo).s(0).s(e.posX).s(e.posY).s(e.useShared).s(0).s(0);
        r.u(e.glyphWidth).u(e.glyphHeight).s(0).s(e.align).s(e.bold);
        // The elements follow the same two orders as the head, 18 words each when extended and 16
        // otherwise. The edge colour exists only in the head.
        if (p.extended)
            r.s(e.boldWeight).s(e.slant).s(e.yOffset).s(e.edge).u(e.edgeWidth).s(e.shadow);
        else
            r.s(e.slant).s(e.edge).s(e.yOffset).s(e.shadow);
        elements.push_back(r);
    }
    return b.ptr(countedList(elements));
}

// Appends to out and leaves its existing entries alone. The values are fixed, so repeated runs
// give the same seeds in the same order.
void appendGameModuleSeeds(std::vector<Variant>& out)
{
    auto add = [&](const std::string& name, uint32_t id, uint32_t kind, const ParamBlock& block) {
        out.push_back({name, moduleFuzzInput(id, kind, 0, block)});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    CounterParams counter;
    counter.value = 1234567;
    counter.positions = 7;
    counter.shadowMode = 1;
    counter.shadowX = 1;
    counter.shadowY = -1;
    add("game_counter", 2025, kGAME_KIND_QUAD, counterBlock(counter));
    // A copy, so that the extreme values do not leak into the extended seeds below, which start
    // again from the ordinary counter.
    CounterParams wildCounter = counter;
    wildCounter.value = std::numeric_limits<int32_t>::min();
    wildCounter.positions = 40;
    wildCounter.cellWidth = nan;
    wildCounter.signEnabled = 1;
    wildCounter.zeroMode = 2;
    wildCounter.align = 99;
    add("game_counter_wild", 2025, kGAME_KIND_QUAD, counterBlock(wildCounter));
    CounterParams ex = counter;
    ex.extended = true;
    ex.value = 1234567890;
    ex.positions = 10;
    add("game_counter_ex", 2049, kGAME_KIND_QUAD, counterBlock(ex));
    // ex keeps its ten positions and extended layout from the seed before; only the cell width,
    // value and sign change.
    ex.cellWidth = 1e30f;
    ex.value = -5;
    ex.signEnabled = 1;
    add("game_counter_ex_huge_cell", 2049, kGAME_KIND_QUAD, counterBlock(ex));

    ListDrawParams list;
    list.elements = 8;
    list.spacingX = 2;
    list.shadow = 1;
    add("game_list", 2029, kGAME_KIND_QUAD, listDrawBlock(list));
    list.elements = 300;
    list.cellWidth = 0;
    list.spacingX = nan;
    list.align = -3;
    add("game_list_wild", 2029, kGAME_KIND_QUAD, listDrawBlock(list));

    LayerDrawParams layers;
    layers.patterns = 3;
    layers.layers = 6;
    layers.chained = 1;
    layers.offsetX = 10;
    add("game_layers", 2044, kGAME_KIND_QUAD, layerDrawBlock(layers));
    LayerDrawParams grid = layers;
    grid.gridMode = 1;
    grid.cell = 2;
    grid.loop = 1;
    grid.curve = 3;
    add("game_layers_grid", 2044, kGAME_KIND_QUAD, layerDrawBlock(grid));
    // The duration goes into the colour entry and both motion entries, so 0 here, like NaN further
    // down, reaches three records at once. The loop flag stays set from the seed before.
    grid.cell = 100;
    grid.duration = 0;
    grid.curve = 7;
    add("game_layers_no_cells", 2044, kGAME_KIND_QUAD, layerDrawBlock(grid));
    LayerDrawParams second = layers;
    second.second = true;
    second.masked = 1;
    add("game_layers_second", 2063, kGAME_KIND_QUAD, layerDrawBlock(second));
    second.duration = nan;
    second.patternSize = 1e30f;
    add("game_layers_second_nan", 2063, kGAME_KIND_QUAD, layerDrawBlock(second));

    PrimitiveDrawParams quad;
    quad.width = 16;
    quad.height = 8;
    quad.masked = 1;
    add("game_primitive", 2045, kGAME_KIND_QUAD, primitiveDrawBlock(quad));
    add("game_primitive_mask", 2060, kGAME_KIND_QUAD, primitiveDrawMaskBlock(quad));
    add("game_primitive_masked", 2061, kGAME_KIND_QUAD, primitiveDraw2Block(quad));
    quad.width = nan;
    quad.height = -1e30f;
    quad.pivot = -5;
    quad.blendMode = 77;
    add("game_primitive_wild", 2061, kGAME_KIND_QUAD, primitiveDraw2Block(quad));

    OlfDrawParams text;
    text.shadow = 1;
    text.shadowColour[0] = 1;
    add("game_text", 2046, kGAME_KIND_FONT, olfDrawBlock(text));
    OlfArrayParams array;
    array.stepY = 20;
    OlfArrayElement own;
    own.staticTextNo = 1;
    own.useShared = 0;
    own.align = 8;
    OlfArrayElement none;
    none.staticTextNo = -1;
    array.elements = {OlfArrayElement(), own, none};
    add("game_text_array", 2050, kGAME_KIND_FONT, olfArrayBlock(array));
    array.extended = true;
    add("game_text_array_ex", 2052, kGAME_KIND_FONT, olfArrayBlock(array));
    OlfArrayParams wildArray = array;
    // With a step per element index, either limit leaves the 32-bit range from index 2 on, and the
    // 300 elements go far beyond that.
    wildArray.stepX = std::numeric_limits<int32_t>::min();
    wildArray.stepY = std::numeric_limits<int32_t>::max();
    wildArray.elements.assign(300, none);
    wildArray.elements[0].staticTextNo = std::numeric_limits<int32_t>::max();
    wildArray.elements[1].glyphWidth = 0xFFFFFFFFu;
    wildArray.elements[1].useShared = 0;
    add("game_text_array_ex_wild", 2052, kGAME_KIND_FONT, olfArrayBlock(wildArray));
    // The same values again in the short layout, where bold weight, edge width and edge colour are
    // dropped.
    wildArray.extended = false;
    add("game_text_array_wild", 2050, kGAME_KIND_FONT, olfArrayBlock(wildArray));

    PlaceDrawParams cells;
    cells.gapX = cells.gapY = 4;
    cells.columns = 3;
    cells.rows = 2;
    cells.alignment = 4;
    add("game_place", 2039, kGAME_KIND_QUAD, placeDrawBlock(cells));
    cells.columns = std::numeric_limits<int32_t>::max();
    cells.rows = -3;
    cells.gapX = std::numeric_limits<int32_t>::min();
    add("game_place_wild", 2039, kGAME_KIND_QUAD, placeDrawBlock(cells));
    CopyDrawParams copies;
    copies.count = 3;
    copies.translate[0] = 10;
    copies.rotate[2] = 90;
    copies.order = 2;
    add("game_copies", 2036, kGAME_KIND_QUAD, copyDrawBlock(copies));
    // A sort step other than 0 selects the drawing of each copy on its own, so the large count and
    // the NaN scale take that path and not the one of the seed above.
    copies.sortStep = -5;
    copies.count = 5000;
    copies.scale[0] = nan;
    add("game_copies_divided_wild", 2036, kGAME_KIND_QUAD, copyDrawBlock(copies));
    AlignDrawParams row;
    row.count = 3;
    row.gap = 2;
    row.alignment = 4;
    add("game_align", 2040, kGAME_KIND_QUAD, alignDrawBlock(row));

    // Every game module: a zero record of its length, and one of wild words.
    const uint32_t wild[] = {0x7FC00000u, 0xFFFFFFF0u, 0x7FFFFFFFu, 0x80000000u,
                             0x4F000000u, 0xFFFFFFFFu, 0x00010000u, 0x7F800000u};
    for (const GameModuleShape& m : kGameModules) {
        char name[48];
        ParamBlock zero;
        for (uint32_t w = 0; w < m.words; ++w)
            zero.u(0);
        std::snprintf(name, sizeof name, "game_%u_zero", unsigned(m.id));
        add(name, m.id, m.kind, zero);
        ParamBlock bad;
        // Starting at the id modulo 8 gives neighbouring ids different words in the same field:
        // 2002 begins at index 2, 2013 at index 5. Records longer than eight words repeat the
        // sequence. For 2028, with no words, the zero and wild records are both empty.
        for (uint32_t w = 0; w < m.words; ++w)
            bad.u(wild[(w + m.id) % (sizeof wild / sizeof wild[0])]);
        std::snprintf(name, sizeof name, "game_%u_wild", unsigned(m.id));
        add(name, m.id, m.kind, bad);
    }

    // The model blend on a model leaf (its model from motionSetResources) and on a quad leaf,
    // which has none: placed by the leaf, in front of the camera, and wild words.
    constexpr uint32_t kGAME_KIND_MODEL = 0;
    add("game_blend", 2043, kGAME_KIND_MODEL, ParamBlock().s(0).s(0).f(50));
    add("game_blend_facing", 2043, kGAME_KIND_MODEL, ParamBlock().s(3).s(1).f(100));
    add("game_blend_no_model", 2043, kGAME_KIND_QUAD, ParamBlock().s(0).s(1).f(100));
    add("game_blend_wild", 2043, kGAME_KIND_MODEL, ParamBlock().u(0x80000000u).s(-1).f(nan));
    // One word where the other blend seeds have three, so the record ends before its remaining
    // fields.
    add("game_blend_short", 2043, kGAME_KIND_MODEL, ParamBlock().s(0));
}

} // namespace layoutgen
