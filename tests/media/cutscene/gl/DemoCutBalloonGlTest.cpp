// A cut's balloon drawn for real into the screen scene manager and read back, before and after
// new data for its record moves it.
#include <gtest/gtest.h>

// Has to come before GL/gl.h, which declares the extension functions only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>
#include <map>
#include <string>

#include "app/cPrimitive.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoDatabase.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tools/demogen/DemoFiles.h"

namespace {

using demogen::DemoBytes;
using gltest::colourNear;
using gltest::readPixelTopLeft;

constexpr uint32_t kPICTURE = 0xFFFF00FFu; // the balloon picture, 32 x 32 magenta
constexpr uint32_t kBACKGROUND = 0xFF000000u;

// Draws into the screen scene manager with one 32 x 32 picture registered as BLN_A. The static
// picture map is swapped for the fixture's own, so the tests neither see nor leave entries in the
// previous one.
class DemoCutBalloonGl : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            startFrame(cDemoDatabase::kSCREEN_MANAGER, kBACKGROUND, 1 << 16, 64));
        cPrimitive::initialize();
        savedMap = cDemoDatabase::pBlnTexMap;
        cDemoDatabase::pBlnTexMap = &pictures;
        picture = _sSerial::_sTexture::_create();
        ASSERT_NE(picture, nullptr);
        _sScene::createTexture(picture, 32, 32, _sScene::kTEXFORMAT_ARGB8);
        auto* texels = static_cast<uint32_t*>(picture->lockImage(nullptr, 0));
        ASSERT_NE(texels, nullptr);
        for (int i = 0; i < 32 * 32; ++i)
            texels[i] = kPICTURE;
        picture->unlockImage(0);
        cDemoDatabase::addBalloonTexture("BLN_A", picture);
    }
    void TearDown() override
    {
        expectNoGlError();
        cDemoDatabase::pBlnTexMap = savedMap;
        // SetUp may have stopped before the picture existed. The map has been put back first, so
        // the static pointer no longer leads to the texture destroyed here.
        if (picture != nullptr) {
            _sScene::destroyTexture(picture);
            picture->unlink();
        }
        cPrimitive::terminate();
        endFrame();
    }

    // One game tick of the cut at frame f: play, the update phase's draw, the draw phase.
    void show(cDemoCut& cut, int32_t f)
    {
        cut.play(f);
        // The order counts: beginUpdate has to open the update phase before draw queues into it,
        // and pixels can be read only once drawPhase has run.
        m_frame.beginUpdate();
        cut.draw();
        gltest::drawPhase();
    }

    static bool pictureAt(int x, int y) { return colourNear(readPixelTopLeft(x, y), kPICTURE, 3); }

    std::map<std::string, _sSerial::_sTexture*> pictures;
    std::map<std::string, _sSerial::_sTexture*>* savedMap = nullptr;
    _sSerial::_sTexture* picture = nullptr;
};

TEST_F(DemoCutBalloonGl, TheBalloonShowsWhereItsRecordPutsItAndMovesWithAnUpdate)
{
    cDemoCut cut;
    cut.initialize(nullptr, nullptr, 0.0f);
    ASSERT_TRUE(cut.balloons.create(
        demogen::balloonFileOf({}, {}, {demogen::balloonRecordOf(0, 40, "BLN_A", 20.0f, 30.0f)})
            .b));
    ASSERT_EQ(cut.balloons.balloons.size(), 1u);
    // create resolves the record's picture name through the map, so the picture has to be
    // registered by then.
    ASSERT_EQ(cut.balloons.balloons[0]->texture, picture);
    show(cut, 5);
    // The picture covers x 20 to 52 and y 30 to 62: (36, 46) is its middle and (54, 64) lies just
    // outside.
    EXPECT_TRUE(pictureAt(36, 46)) << std::hex << readPixelTopLeft(36, 46);
    EXPECT_TRUE(pictureAt(21, 31)) << "the picture's top-left corner at (20, 30)";
    EXPECT_FALSE(pictureAt(54, 64)) << "32 pixels across";
    EXPECT_FALSE(pictureAt(166, 136));

    // Frames 0 to 40 at (150, 120) now.
    cDemoCut::BALLOON_UPDATE update{};
    update.index = 0;
    const DemoBytes moved = demogen::balloonRecordOf(0, 40, "BLN_A", 150.0f, 120.0f);
    // An update carries a record as raw bytes, in the same layout as in the balloon file; index 0
    // picks the balloon to replace.
    std::memcpy(update.balloon, moved.b.data(), sizeof update.balloon);
    ASSERT_TRUE(cut.updateBalloon(update));
    show(cut, 6);
    EXPECT_TRUE(pictureAt(166, 136)) << std::hex << readPixelTopLeft(166, 136);
    EXPECT_FALSE(pictureAt(36, 46)) << "gone from its old place";

    // Past its last frame it is not drawn.
    show(cut, 41);
    EXPECT_FALSE(pictureAt(166, 136));
    cut.terminate();
}

// The picture's texels: its left half magenta, its right half green, so the flip shows.
TEST_F(DemoCutBalloonGl, ThePictureIsFlippedUnlessMirroredAndTintedByTheBalloonColour)
{
    // The registered texture is repainted in place, so the cuts below find it under the same name.
    auto* texels = static_cast<uint32_t*>(picture->lockImage(nullptr, 0));
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 32 * 32; ++i)
        texels[i] = i % 32 < 16 ? kPICTURE : 0xFF00FF00u;
    picture->unlockImage(0);
    const uint32_t savedColour = cDemoDatabase::balloonColor;
    // The tint lowers blue to 240 = 0xF0: magenta 0xFF00FF becomes 0xFF00F0, while green has no
    // blue to lose.
    cDemoDatabase::balloonColor = cDemoDatabase::balloonColorTbl[0]; // blue 240

    const struct
    {
        const char* name;
        uint32_t flags;
        uint32_t left, right; // on screen, tinted
    } cases[] = {
        {"as the text runs, right to left", 0u, 0xFF00FF00u, 0xFFFF00F0u},
        {"mirrored: as drawn", 1u, 0xFFFF00F0u, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cDemoCut cut;
        cut.initialize(nullptr, nullptr, 0.0f);
        DemoBytes record = demogen::balloonRecordOf(0, 40, "BLN_A", 20.0f, 30.0f);
        // The flags are the 32-bit word at byte 168 of the record, patched before create reads it;
        // bit 0 is the mirror flag.
        std::memcpy(record.b.data() + 168, &c.flags, sizeof c.flags);
        ASSERT_TRUE(cut.balloons.create(demogen::balloonFileOf({}, {}, {record}).b));
        show(cut, 5);
        // x = 26 is 6 pixels into the left half (20 to 36) and 46 is 10 into the right half, both
        // clear of the seam.
        EXPECT_TRUE(colourNear(readPixelTopLeft(26, 46), c.left, 3))
            << std::hex << readPixelTopLeft(26, 46);
        EXPECT_TRUE(colourNear(readPixelTopLeft(46, 46), c.right, 3))
            << std::hex << readPixelTopLeft(46, 46);
        cut.terminate();
    }
    cDemoDatabase::balloonColor = savedColour;
}

} // namespace
