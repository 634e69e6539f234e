// The motion set drawn for real: tools/layoutgen's fixture plays a model leaf (a white 2 x 2 quad
// on bone 0 of a scenegen model) through the layout system, seen orthographically at ten pixels
// a world unit. The set plays the motion "slide" (bone 0 from x 0 to 6 over 60 frames), then
// "lift" (y 0 to 4 over 30) and holds lift's last frame; the quad is read back where the motion
// has put it at chosen frames, and the trunk's message callback receives both motion ends.
// After detaching, no GL object of the resources stays.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

#include "layout/adaptor/OvModel.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"

namespace motionsetgltest {

using gltest::colourNear;

class MotionSetGl : public layoutgltest::ModuleView
{
protected:
    struct Report
    {
        uint32_t kind;
        intptr_t a;
        int32_t b;
        int frame;
    };
    static inline std::vector<Report> reports;
    static inline const int* current = nullptr;
    static void record(uint32_t kind, float, intptr_t a, int32_t b)
    {
        reports.push_back({kind, a, b, current ? *current + 1 : 0});
    }
};

TEST_F(MotionSetGl, TheModelMovesAsItsMotionsPlay)
{
    reports.clear();
    current = &played;
    start(layoutgen::motionSetFixtureVld(), layoutgen::motionSetResources());
    trunk->SetMessageCallBack(&record);
    const float slideX = 6.0f;
    const float liftY = 4.0f;
    // The frame the set applies at trunk frame n, through the flat-tangent ramp of each motion.
    auto ramp = [](float frame, float frames, float to) {
        const float t = frame / frames;
        return to * (3.0f * t * t - 2.0f * t * t * t);
    };
    const struct
    {
        int frame;
        float x, y;
    } checks[] = {
        {1, 0.0f, 0.0f},  {31, ramp(30, 60, slideX), 0.0f}, {60, ramp(59, 60, slideX), 0.0f},
        {61, 0.0f, 0.0f}, {76, 0.0f, ramp(15, 30, liftY)},  {95, 0.0f, ramp(29, 30, liftY)},
    };
    for (const auto& c : checks) {
        playTo(c.frame);
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        const uint32_t white = 0xFFFFFFFFu;
        EXPECT_TRUE(colourNear(at(c.x, c.y), white, 24)) << "the quad's centre";
        EXPECT_TRUE(colourNear(at(c.x + 0.8f, c.y), white, 24)) << "inside its right edge";
        EXPECT_TRUE(colourNear(at(c.x + 1.3f, c.y), kBlack)) << "right of its edge";
        EXPECT_TRUE(colourNear(at(c.x - 1.3f, c.y), kBlack)) << "left of its edge";
        EXPECT_TRUE(colourNear(at(c.x, c.y + 1.3f), kBlack)) << "above its edge";
    }
    ASSERT_EQ(reports.size(), 2u) << "slide's end and lift's end";
    EXPECT_EQ(reports[0].frame, 60);
    EXPECT_EQ(reports[1].frame, 90);
    for (const Report& r : reports) {
        EXPECT_EQ(r.kind, 3u);
        EXPECT_EQ(r.a, 11);
        EXPECT_EQ(r.b, 22);
    }
    expectReleased({layoutgltest::slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)
                        ->GetSceneDatabase(),
                    layoutgltest::slotAs<OvModel>(*data, layoutgen::kMOTION_SET_SLOT_MODEL)
                        ->GetSceneDatabase()});
    current = nullptr;
}

} // namespace motionsetgltest
