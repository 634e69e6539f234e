// The UV key-frame module headless on the rig's 4 x 4 texture: key frames moving or holding,
// resting keys, one key per call, the program's single-key selection, flips and the pivots of
// the leaf's quad.
#include <gtest/gtest.h>

#include <vector>

#include "layout/VldRecords.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

using layoutgen::ParamBlock;

// The order of the calls is the record's layout: four floats for position and size in pixels, then
// the two flip words.
ParamBlock uvRect(float x, float y, float w, float h, int32_t flipU = 0, int32_t flipV = 0)
{
    return ParamBlock().f(x).f(y).f(w).f(h).s(flipU).s(flipV);
}
// The parameter order is not the record order: next is the last word written but comes before
// exponent and easeIn here, so that tests can set it alone. With next at 0 the key rests; 1 goes
// on.
ParamBlock uvKey(int32_t rect, int32_t interpolation, float duration, int32_t next = 1,
                 float exponent = 1, int32_t easeIn = 0)
{
    return ParamBlock().s(rect).s(interpolation).f(duration).f(exponent).s(easeIn).s(next);
}
// interpolate is 1 to move between rectangles and 0 to hold. The default pivot 4 centres the quad.
// The rectangle list comes before the key list.
ParamBlock uvRecord(int32_t interpolate, const std::vector<ParamBlock>& rects,
                    const std::vector<ParamBlock>& keys, int32_t pivot = 4, float su = 1,
                    float sv = 1)
{
    return ParamBlock().s(0).s(0).s(interpolate).f(su).f(sv).s(pivot)
        .ptr(layoutgen::countedList(rects)).ptr(layoutgen::countedList(keys));
}

class UVCases : public GameModuleRig
{
protected:
    _vlmUVSet* makeUV(const ParamBlock& record)
    {
        load(layoutgen::paramMom(_vlmUVSet::GetId(), record));
        return make<_vlmUVSet>();
    }
    // The cell (left, top, right, bottom in pixels) after each of n frames of step 1.
    std::vector<std::vector<float>> cells(_vlmUVSet* m, int n, const ZrMatrix* matrix = nullptr)
    {
        // Entry i is the cell at time i + 1, so c[4] in the tests is time 5.
        std::vector<std::vector<float>> out;
        for (int i = 0; i < n; ++i) {
            newFrame();
            frame(m, 1.0f, matrix);
            out.push_back({m->left, m->top, m->right, m->bottom});
        }
        return out;
    }
    const float* quad() const { return data->_pCurrentLeaf->quad; }
};

// A key's duration is the time taken to reach its rectangle. At time 5 the right edge is (4 + 2) /
// 2 = 3; after the last key the list starts over, now coming from B instead of the whole texture.
TEST_F(UVCases, LinearKeysMoveFromTheWholeTextureToEachRectangleInTurn)
{
    auto* m = makeUV(uvRecord(1, {uvRect(0, 0, 2, 2), uvRect(2, 2, 2, 2)},
                              {uvKey(0, 1, 10), uvKey(1, 1, 10)}));
    const auto c = cells(m, 25);
    EXPECT_EQ(m->width, 4.0f);
    EXPECT_EQ(c[4], (std::vector<float>{0, 0, 3, 3})) << "time 5: halfway from the whole to A";
    EXPECT_EQ(c[9], (std::vector<float>{0, 0, 2, 2})) << "time 10: A";
    EXPECT_EQ(c[14], (std::vector<float>{1, 1, 3, 3})) << "time 15: halfway from A to B";
    EXPECT_EQ(c[24], (std::vector<float>{1, 1, 3, 3})) << "time 25: halfway from B back to A";
}

// The same keys as in the moving test, but a rectangle appears only when its key's time is over:
// the whole texture up to 10, then A, then B from 20.
TEST_F(UVCases, HoldShowsEachRectangleThroughTheFollowingKey)
{
    auto* m = makeUV(uvRecord(0, {uvRect(0, 0, 2, 2), uvRect(2, 2, 2, 2)},
                              {uvKey(0, 1, 10), uvKey(1, 1, 10)}));
    const auto c = cells(m, 25);
    EXPECT_EQ(c[4], (std::vector<float>{0, 0, 4, 4}));
    EXPECT_EQ(c[14], (std::vector<float>{0, 0, 2, 2}));
    EXPECT_EQ(c[24], (std::vector<float>{2, 2, 4, 4}));
}

TEST_F(UVCases, AKeyWithoutNextRestsOnItsRectangleAndOneKeyPassesPerCall)
{
    auto* m = makeUV(uvRecord(1, {uvRect(0, 0, 2, 2), uvRect(2, 2, 2, 2)},
                              {uvKey(0, 1, 2, 0), uvKey(1, 1, 2)}));
    const auto c = cells(m, 8);
    EXPECT_EQ(c[7], (std::vector<float>{0, 0, 2, 2}));
    EXPECT_EQ(m->player.index, 0);
    // The rig's module list is emptied before a second record is loaded; m is not used beyond this
    // point.
    modules.clear();
    auto* big = makeUV(uvRecord(1, {uvRect(0, 0, 2, 2), uvRect(2, 2, 2, 2)},
                                {uvKey(0, 1, 1), uvKey(1, 1, 1), uvKey(0, 1, 1)}));
    newFrame();
    // Carrying the whole step over three keys of length 1 would end at index 5 - 3 = 2, so index 1
    // shows that the rest of the step did not pass further keys.
    frame(big, 5.0f);
    EXPECT_EQ(big->player.index, 1) << "a step of five keys' time passes one";
}

TEST_F(UVCases, OneKeyShowsTheRectangleTheProgramSelects)
{
    auto* m = makeUV(uvRecord(1, {uvRect(0, 0, 1, 1), uvRect(1, 0, 1, 1), uvRect(2, 0, 1, 1),
                                  uvRect(3, 0, 1, 2)},
                              {uvKey(0, 1, 10)}));
    cells(m, 1);
    // Word 0 of a key is its rectangle number. The record is changed after a first frame, and the
    // very next frame must follow it without waiting for the key's duration of 10.
    ASSERT_TRUE(m->writeRecordWord(VlmList::at(m->param(), _vlmUVSet::kKEYS).itemRef(0), 0, 3));
    EXPECT_EQ(cells(m, 1)[0], (std::vector<float>{3, 0, 4, 2})) << "the fourth rectangle";
    ASSERT_TRUE(m->writeRecordWord(VlmList::at(m->param(), _vlmUVSet::kKEYS).itemRef(0), 0, 9));
    EXPECT_EQ(cells(m, 1)[0], (std::vector<float>{0, 0, 1, 1})) << "past the list: one pixel";
}

// The quad is the cell's size divided by the matrix scale: 64 x 32 at scale 2 gives 32 x 16. Pivot
// 4 puts the origin in the middle, 0 and 8 at opposite corners, and 9, past the last pivot, gives
// an empty quad.
TEST_F(UVCases, PivotsPlaceThePixelSizedQuadAroundTheOrigin)
{
    const struct
    {
        int32_t pivot;
        float quad[4];
    } rows[] = {{4, {-16, -8, 16, 8}}, {0, {0, -16, 32, 0}}, {8, {-32, 0, 0, 16}}, {9, {0, 0, 0, 0}}};
    ZrMatrix scaled;
    ZrMatrixInit(&scaled);
    scaled.m[0][0] = scaled.m[1][1] = scaled.m[2][2] = 2;
    for (const auto& row : rows) {
        // The rectangle is larger than the 4 x 4 texture; the quad's size comes from the rectangle
        // alone.
        auto* m = makeUV(uvRecord(1, {uvRect(0, 0, 64, 32)}, {uvKey(0, 1, 10)}, row.pivot));
        cells(m, 1, &scaled);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(quad()[i], row.quad[i]) << "pivot " << row.pivot << " " << i;
        modules.clear();
    }
}

// One pixel of four is 0.25 in u and two are 0.5 in v. Only the u flip is set, so entries 0 and 2
// change places while 1 and 3 keep their order.
TEST_F(UVCases, FlipsSwapTheTextureCoordinates)
{
    auto* m = makeUV(uvRecord(1, {uvRect(0, 0, 1, 2, 1, 0)}, {uvKey(0, 1, 10)}));
    cells(m, 1);
    EXPECT_FLOAT_EQ(leaf.uvRect[0], 0.25f);
    EXPECT_FLOAT_EQ(leaf.uvRect[2], 0.0f);
    EXPECT_FLOAT_EQ(leaf.uvRect[1], 0.0f);
    EXPECT_FLOAT_EQ(leaf.uvRect[3], 0.5f);
}

TEST_F(UVCases, NoKeysKeepTheLeafRectangle)
{
    auto* m = makeUV(uvRecord(1, {uvRect(0, 0, 1, 1)}, {}));
    // A marker written after the module is made; with no key to show, two frames must leave it
    // alone.
    leaf.uvRect[2] = 0.75f;
    cells(m, 2);
    EXPECT_FLOAT_EQ(leaf.uvRect[2], 0.75f);
}

} // namespace
} // namespace gamemodtest
