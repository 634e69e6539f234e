// The game's shaped cars (tools/scenegen's car folder with its body of boxes, lamps and round
// wheels) in a day race on the generated mountain road, drawn through the renderer's whole frame
// and read back: the chase camera sees the player's car as a solid body in its paint, the
// combined car keeps the body, and the lamps keep their own colour.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "render/objects/cCarObject.h"
#include "tests/race/frame_gl/RaceGlRig.h"

namespace {

class RaceCarGl : public race_gl::RaceGlRig
{
public:
    static void SetUpTestSuite()
    {
        s_shapedCars = true;
        RaceGlRig::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RaceGlRig::TearDownTestSuite();
        s_shapedCars = false;
    }
    RaceCarGl() { night = false; }
};

// A pixel of the paint (the generated car's first colour file is green) shaded by the body's
// faces: green well above red and blue.
bool isPaint(uint32_t c)
{
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return g > 90 && g > r + 60 && g > b + 60;
}

const char* stateName(const _sSerial::_sShape* shape)
{
    return shape && shape->state ? shape->state->name.getText() : "";
}

} // namespace

TEST_F(RaceCarGl, TheChaseCameraSeesTheCarsSolidBodyInItsPaint)
{
    // The other car far behind, out of the view.
    ASSERT_NO_FATAL_FAILURE(makeRace(100.0f, 40.0f));
    // The combined car holds the body's paint and its lamps as shapes of their own: a body
    // whose index range did not span its vertices was left out of it.
    cCarObject* combined = model(0).getCombinedObject();
    ASSERT_NE(combined, nullptr);
    _sSerial::_sSceneDatabase* db = combined->getSceneDatabase();
    ASSERT_NE(db, nullptr);
    ASSERT_GT(db->shapeHeader.getSize(), 0);
    bool paint = false, lamp = false;
    const _sSerial::_sShapeHeader* header = db->shapeHeader[0];
    for (int32_t k = 0; k < header->shape.getSize(); ++k) {
        paint = paint || std::strcmp(stateName(header->shape[k]), "paint") == 0;
        lamp = lamp || std::strcmp(stateName(header->shape[k]), "lamp") == 0;
    }
    EXPECT_TRUE(paint) << "the body";
    EXPECT_TRUE(lamp) << "the lamps";

    // Past the countdown and its fade.
    ready(-3016);
    step();
    jumpTo(0);
    for (int i = 0; i < 70; ++i)
        step(i > 66);
    // The body stands in the lower middle of the view, 6 m ahead of the camera: a solid block
    // of paint there, not the translucent haze of a material drawn with another's constants.
    int painted = 0, looked = 0;
    for (int y = 170; y < 250; y += 4)
        for (int x = 100; x < 156; x += 4, ++looked)
            painted += isPaint(gltest::readPixelTopLeft(x, y)) ? 1 : 0;
    EXPECT_GT(painted, looked / 2) << painted << " of " << looked;
    // The sky above the road stays the sky's.
    const uint32_t sky = gltest::readPixelTopLeft(128, 4);
    EXPECT_FALSE(isPaint(sky)) << std::hex << sky;
}
