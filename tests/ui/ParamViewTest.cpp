// The parameter view's bounded writes: words inside the block are written in the loaded data,
// a word past the block is refused, and a writable follow refuses records outside the chunk.
#include <gtest/gtest.h>

#include "tests/ui/LayoutTestSupport.h"

namespace {

TEST(ParamViewWrites, InsideTheBlockOnly)
{
    layoutgen::ParamBlock block;
    block.u(1).u(2).ptr(layoutgen::ints({10, 20})).u(0x7FFFFFF0u); // the last: past the chunk
    layoutgen::MomDesc m = layoutgen::paramMom(2100, block);
    uitest::LoadedLayout layout(uitest::oneListLayout({m}));
    ASSERT_TRUE(layout.select(0));
    _vlkTrunkStatus trunk;
    trunk.dataInst = &layout.inst;
    const VlkMomParamView view = _vlkMomBase::CurrentParam(&trunk);
    ASSERT_EQ(view.size(), 4u);

    EXPECT_TRUE(view.setU32(1, 99));
    EXPECT_EQ(view.u32(1), 99u);
    EXPECT_TRUE(view.setF32(0, 0.5f));
    EXPECT_EQ(view.f32(0), 0.5f);
    EXPECT_FALSE(view.setU32(4, 7)); // past the block
    EXPECT_FALSE(view.setS32(1000, 7));

    int32_t* values = view.followWritable<int32_t>(2, 2);
    ASSERT_NE(values, nullptr);
    values[1] = 21;
    EXPECT_EQ(view.follow<int32_t>(2, 2)[1], 21);
    EXPECT_EQ(view.followWritable<int32_t>(2, 1 << 20), nullptr); // longer than the chunk
    EXPECT_EQ(view.followWritable<uint32_t>(3), nullptr);          // an offset past the chunk
    EXPECT_EQ(view.followWritable<uint32_t>(4), nullptr);          // a word past the block
    EXPECT_EQ(view.recordAt<uint32_t>(2), nullptr);                // misaligned
    EXPECT_EQ(view.recordAt<uint32_t>(0), nullptr);                // null

    const VlkMomParamView empty;
    EXPECT_FALSE(empty.setU32(0, 1));
    EXPECT_EQ(empty.followWritable<uint32_t>(0), nullptr);
}

} // namespace
