/*
 * Builds small scenes that exercise one module per cell, together with the results expected of
 * them. The cell functions pair a module's record with the texels expected at t = 0 and t = 20, or
 * with the positions expected of a batch of leaves, and pass the finished list through placed for
 * its grid positions. familyFixtureVld then makes one quad leaf per cell in a single branch, and
 * cameraFixtureVld puts camera driver leaves or a turn module beside one subject quad. Expected
 * values are written by hand from the parameters, so the two must change together.
 */
#include "tools/layoutgen/LayoutGenFamilyFixtures.h"

#include <cmath>

#include "tools/layoutgen/LayoutGenMotion.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"

namespace layoutgen {
namespace {

// The first and last columns of the texture are red and white, which is why an unmoved quad is
// expected to show red on its left and white on its right.
constexpr uint32_t kRED = kColumnTexels[0];
constexpr uint32_t kBLUE = kColumnTexels[2];
constexpr uint32_t kWHITE = kColumnTexels[3];
constexpr uint32_t kYELLOW = kSecondSurfaceTexel;

// The expected texels come in time order: left and right at the first moment, then left and right
// at the second.
FamilyCell cell(const char* name, uint32_t id, const ParamBlock& block, uint32_t left0,
                uint32_t right0, uint32_t left1, uint32_t right1)
{
    FamilyCell c;
    c.name = name;
    c.id = id;
    c.block = block;
    c.left[0] = left0;
    c.right[0] = right0;
    c.left[1] = left1;
    c.right[1] = right1;
    return c;
}

// Grey of that level over a white texel, and the red texel times it.
uint32_t grey(float level)
{
    // Level must lie in 0 to 1, or the bits spill into the next channel. Halves round away from
    // zero: 0.5 gives 127.5, then 128, so the result is 0xFF808080.
    const uint32_t v = uint32_t(std::lround(level * 255.0f));
    return 0xFF000000u | v << 16 | v << 8 | v;
}
uint32_t redTimes(float level)
{
    return 0xFF000000u | uint32_t(std::lround(level * 255.0f)) << 16;
}

// A colour cell of a level at t = 0 and at t = 20.
FamilyCell colourCell(const char* name, uint32_t id, const ColorParams& p, float at0, float at20)
{
    return cell(name, id, colorBlock(id, p), redTimes(at0), grey(at0), redTimes(at20), grey(at20));
}

// Cell n of the grid, row by row from the top left.
std::vector<FamilyCell> placed(std::vector<FamilyCell> cells)
{
    for (size_t n = 0; n < cells.size(); ++n) {
        // Three cells to a row. Cell 4 has column 1 and row 1, so it stands at x = 0, y = 3. The
        // row comes from an integer division made before the conversion to float.
        cells[n].x = -8.4f + 8.4f * float(n % 3);
        cells[n].y = 9.0f - 6.0f * float(n / 3);
    }
    return cells;
}

// A leaf with no quad and no texture; it is there for the modules it carries.
LeafDesc driverLeaf(std::vector<MomDesc> moms)
{
    LeafDesc leaf;
    leaf.kind = 7;
    leaf.nearMin = 1.0f;
    MomListDesc list;
    list.listId = 1;
    list.moms = std::move(moms);
    leaf.momLists = {list};
    return leaf;
}

MomDesc translate(MotionKind kind, float x, float y, float z, uint32_t type)
{
    MotionParams p;
    p.vector[0] = x;
    p.vector[1] = y;
    p.vector[2] = z;
    p.transType = type;
    // The id and the block are built from the same family and kind, which keeps the record's
    // layout matched to its module.
    return paramMom(motionId(MotionFamily::kTRANSLATE, kind),
                    motionBlock(MotionFamily::kTRANSLATE, kind, p));
}

MomDesc senderAdd(float rate)
{
    SendParams p;
    p.rate[0] = rate;
    return paramMom(701, sendBlock(701, p));
}

// A quad leaf of 2 half x 2 half on the modules' texture (listed `textures` times), with moms.
LeafDesc quadLeaf(float half, uint32_t leaves, int textures, std::vector<MomDesc> moms)
{
    LeafDesc leaf;
    leaf.kind = 8;
    leaf.nearMin = leaf.nearMax = float(leaves);
    leaf.quad[0] = leaf.quad[1] = -half;
    leaf.quad[2] = leaf.quad[3] = half;
    // Repeating one texture gives the leaf several valid list entries that look alike.
    leaf.lists[0].assign(size_t(textures), int32_t(kMODULE_SLOT_TEXTURE));
    MomListDesc list;
    list.listId = 1;
    list.moms = std::move(moms);
    leaf.momLists = {list};
    return leaf;
}

// One trunk of the branch, its leaves made at the start.
Bytes playingVld(const BranchDesc& branch)
{
    TrunkDesc trunk;
    trunk.branches = {branch};
    VldDesc desc;
    desc.trunks = {trunk};
    return writePlayingVld(desc, LeafMaking{});
}

} // namespace

std::vector<FamilyCell> textureFixtureCells()
{
    std::vector<FamilyCell> out;
    TextureFrame first, second;
    // The first frame lasts 10, so t = 0 falls in it and t = 20 falls in the second, which lasts
    // until 110.
    first.duration = 10;
    second.duration = 100;
    second.surface = 1;
    out.push_back(cell("surface timeline", 250, textureTimelineBlock({first, second}, 0, 0), kRED,
                       kWHITE, kYELLOW, kYELLOW));
    // Reuses the two frames for the next cell, so the surface set on the second one has to go back
    // to 0. Cells 0 and 3 of a 4 by 1 grid are the red and white columns.
    first.columns = second.columns = 4;
    first.rows = second.rows = 1;
    first.cell = 0;
    second.surface = 0;
    second.cell = 3;
    out.push_back(
        cell("pattern timeline", 251, textureTimelineBlock({first, second}, 0, 0), 0, 0, 0, 0));
    // One column fills the whole quad here, so the expectation is a single colour at the centre
    // and the left and right texels stay 0.
    out.back().centre[0] = kRED;
    out.back().centre[1] = kWHITE;
    out.push_back(cell("surface run", 253, ParamBlock{}.f(15).s(0).s(0).s(0).s(1).u(0).u(0), kRED,
                       kWHITE, kYELLOW, kYELLOW));
    TexturePatternEasy run;
    // At 10 per cell, t = 20 has moved on two cells, from red to blue.
    run.timePerCell = 10;
    run.rows = 1;
    run.loop = 0;
    out.push_back(cell("cell run", 254, texturePatternEasyBlock(run), 0, 0, 0, 0));
    out.back().centre[0] = kRED;
    out.back().centre[1] = kBLUE;
    TextureFrame a, b;
    a.duration = 10;
    b.duration = 100;
    // Entry 1 of the leaf's list is the same texture again, so the picture is expected not to
    // change.
    b.texture = 1;
    out.push_back(
        cell("texture list", 255, textureTimelineBlock({a, b}, 0, 0), kRED, kWHITE, kRED, kWHITE));
    return placed(out);
}

std::vector<FamilyCell> colourFixtureCells()
{
    std::vector<FamilyCell> out;
    ColorParams fixed;
    fixed.colour[0] = fixed.colour[1] = fixed.colour[2] = 0.5f;
    out.push_back(colourCell("normal", 200, fixed, 0.5f, 0.5f));

    // The swing: trough 0 at t = 0, halfway at a quarter period.
    ColorParams swing;
    // With a phase of -90 degrees the sine starts at -1, the trough. After 20 of 80 it reaches 0,
    // halfway between 0 and 1. Equal ends in each pair let the random form share the same
    // expectation.
    swing.period[0] = swing.period[1] = 80;
    swing.phase[0] = swing.phase[1] = -90;
    for (int c = 0; c < 3; ++c) {
        swing.crest[c][0] = swing.crest[c][1] = 1.0f;
        swing.trough[c][0] = swing.trough[c][1] = 0.0f;
    }
    // Crest and trough of channel 3 are both 1, so only the colour swings.
    swing.crest[3][0] = swing.crest[3][1] = swing.trough[3][0] = swing.trough[3][1] = 1.0f;
    out.push_back(colourCell("sin", 201, swing, 0.0f, 0.5f));
    out.push_back(colourCell("random sin", 203, swing, 0.0f, 0.5f));

    ColorParams drawn;
    for (int c = 0; c < 3; ++c)
        drawn.lowest[c] = drawn.highest[c] = 0.25f;
    drawn.lowest[3] = drawn.highest[3] = 1.0f;
    out.push_back(colourCell("random normal", 202, drawn, 0.25f, 0.25f));

    ColorParams goal;
    for (int c = 0; c < 3; ++c)
        goal.keys[c] = {{{0, 0}, 0, {40, 40}, {1, 1}, 0, 0, -1}};
    goal.keys[3] = {{{1, 1}, 0, {0, 0}, {1, 1}, 0, 0, -1}};
    out.push_back(colourCell("goal", 204, goal, 1.0f, 0.5f));
    out.push_back(colourCell("random goal", 205, goal, 1.0f, 0.5f));

    ColorParams distance;
    // Both ends of the table hold the same colour, so the result does not depend on where between
    // them the camera stands.
    distance.table = {{0, {0.75f, 0.75f, 0.75f, 1}}, {1000, {0.75f, 0.75f, 0.75f, 1}}};
    out.push_back(colourCell("by camera distance", 206, distance, 0.75f, 0.75f));
    return placed(out);
}

std::vector<FamilyCell> uvFixtureCells()
{
    const uint32_t green = kColumnTexels[1];
    std::vector<FamilyCell> out;
    UvParams scroll;
    // 0.0125 times 20 is 0.25, one of four columns, so the left side goes from red to green.
    scroll.speed[0] = 0.0125f;
    out.push_back(cell("scroll", 301, uvBlock(301, scroll), kRED, kWHITE, green, 0));
    UvParams swing;
    // The swing between 0 and 0.5 starts in the middle at 0.25, green, and after a quarter period
    // stands at 0.5, blue.
    swing.period = 80;
    swing.endsU[1] = 0.5f;
    out.push_back(cell("swing", 302, uvBlock(302, swing), green, 0, kBLUE, 0));
    out.push_back(cell("set", 303, uvBlock(303, UvParams{}), kRED, kWHITE, green, 0));
    SendParams add;
    add.rate[0] = 0.0125f;
    // Module 701 supplies the moving value at the same rate as the scroll cell, so the same texels
    // are expected.
    out.back().before = {paramMom(701, sendBlock(701, add))};
    return placed(out);
}

std::vector<FamilyCell> placeFixtureCells()
{
    std::vector<FamilyCell> out;
    auto placeCell = [&](const char* name, uint32_t id, const ParamBlock& block,
                         std::vector<std::pair<float, float>> batch) {
        FamilyCell c;
        c.name = name;
        c.id = id;
        c.block = block;
        c.batch = std::move(batch);
        out.push_back(c);
    };
    placeCell("fan", 60, ParamBlock{}.u(2).s(0).s(0).f(2.0f).u(0),
              {{2, 0}, {0, 2}, {-2, 0}, {0, -2}});
    // Four leaves share three gaps over a length of 4, so each step is 4/3.
    placeCell("line", 61, floats({-2, 0, 0, 2, 0, 0}),
              {{-2, 0}, {-2.0f / 3.0f, 0}, {2.0f / 3.0f, 0}, {2, 0}});
    // A square of side 4, so its outline is 16 long and four evenly spaced leaves are 4 apart, one
    // per corner.
    const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    std::vector<ParamBlock> locations, vertices;
    for (const auto& k : corners) {
        locations.push_back(floats({k[0], k[1], 0, 0, 0, 0, 1, 1, 1}));
        vertices.push_back(ParamBlock{}.f(k[0]).f(k[1]).f(0).s(0).u(0));
    }
    placeCell("select", 62, ParamBlock{}.ptr(countedList(locations)).u(0),
              {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});
    // Closed, spaced by length: leaf 0 stands 0.1 along the first edge, the others on corners.
    placeCell("polygon", 63, ParamBlock{}.u(1).u(0).u(2).ptr(countedList(vertices)),
              {{-1.9f, -2}, {2, -2}, {2, 2}, {-2, 2}});
    return placed(out);
}

Bytes familyFixtureVld(const std::vector<FamilyCell>& cells)
{
    BranchDesc branch;
    branch.flags = 0x01;
    branch.branchId = 1;
    for (const FamilyCell& c : cells) {
        // Order matters: first the move to the cell's place, then any modules that prepare input,
        // and last the module under test.
        std::vector<MomDesc> moms = {translate(MotionKind::kNORMAL, c.x, c.y, 0, 1)};
        moms.insert(moms.end(), c.before.begin(), c.before.end());
        moms.push_back(paramMom(c.id, c.block));
        const bool batch = !c.batch.empty();
        // Batch leaves are half the size. Neighbours in the line are 4/3 apart and 1 wide, so they
        // do not overlap, and a radius of 2 plus 0.5 stays inside the 8.4 by 6 grid step. The two
        // texture entries are needed by the texture list cell.
        branch.leaves.push_back(
            quadLeaf(batch ? 0.5f : 1.0f, batch ? uint32_t(c.batch.size()) : 1u, 2, moms));
    }
    return playingVld(branch);
}

Bytes cameraFixtureVld(CameraFixture which, float subjectX)
{
    BranchDesc branch;
    branch.flags = 0x01;
    branch.branchId = 1;
    switch (which) {
    case CameraFixture::kEYE_AND_TARGET:
        // Both drivers move by the same 0.1 along x and start 10 apart in z, so the offset between
        // them stays constant while they travel.
        branch.leaves.push_back(driverLeaf({translate(MotionKind::kNORMAL, 0, 0, 10, 2),
                                            translate(MotionKind::kADD, 0.1f, 0, 0, 1),
                                            paramMom(450, ParamBlock{}.s(0))}));
        branch.leaves.push_back(driverLeaf({translate(MotionKind::kNORMAL, 0, 0, 0, 2),
                                            translate(MotionKind::kADD, 0.1f, 0, 0, 1),
                                            paramMom(451, ParamBlock{}.s(0))}));
        break;
    case CameraFixture::kROLL:
        branch.leaves.push_back(driverLeaf({senderAdd(4.5f), paramMom(452, ParamBlock{}.s(0))}));
        break;
    case CameraFixture::kFIELD_OF_VIEW:
        branch.leaves.push_back(driverLeaf({senderAdd(1.5f), paramMom(550, ParamBlock{})}));
        break;
    // This case has no driver leaf; its module goes on the subject itself, after the move that
    // places it.
    case CameraFixture::kTURN:
        break;
    }
    std::vector<MomDesc> moms = {translate(MotionKind::kNORMAL, subjectX, 0, 0, 1)};
    if (which == CameraFixture::kTURN)
        moms.push_back(paramMom(150, ParamBlock{}.s(0).f(5.0f).s(0)));
    // The subject comes after any driver leaf, so its index in the branch depends on the fixture:
    // 2 for eye and target, 1 for roll and field of view, 0 for the turn.
    branch.leaves.push_back(quadLeaf(1.0f, 1, 1, moms));
    return playingVld(branch);
}

} // namespace layoutgen
