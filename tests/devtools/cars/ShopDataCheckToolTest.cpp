// The car shop data check's own arithmetic, headless: the attribute word's debug lines, the
// change messages, the camera presets, the tuning record of an id, the tuning model's placement
// and the parts camera's lens; and the tool run frame by frame without a renderer or data, which
// it survives, ending on Escape with the timers and camera slots as they were.
#include <cmath>
#include <cstring>

#include "carmodel/spec/cCarPartsChangeManager.h"
#include "devtools/editors/cCarPartsShopDataCheckControler.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/seqCarShopDataCheck.h"
#include "player/database/cCarData.h"
#include "render/objects/cModelObject.h"
#include "tests/devtools/DevToolWorld.h"
#include "tests/devtools/cars/CarsFixture.h"

namespace shop_data_check_tool {

using Tool = seqCarShopDataCheck;

TEST(ShopDataCheckLines, TachoGearboxDriveAndChargersOfTheAttributeWord)
{
    const struct
    {
        uint32_t attributes;
        int tacho;
        bool six;
        int fourWd, fr, ff, mr;
    } cases[] = {
        {0x00000000u, 0, false, 0, 0, 0, 0},
        {0x00100005u, 5, false, 0, 0, 0, 0}, // bit 20: bits 0 to 3
        {0x00000050u, 5, false, 0, 0, 0, 0}, // else bits 4 to 7
        {0x00100050u, 0, false, 0, 0, 0, 0},
        {0x00000800u, 0, true, 0, 0, 0, 0},
        {0x00000600u, 0, false, 1, 0, 0, 0}, // bits 9 and 10: four-wheel drive
        {0x00000700u, 0, false, 1, 0, 0, 1},
        {0x00000400u, 0, false, 0, 1, 0, 0}, // bit 10: FR
        {0x00000200u, 0, false, 0, 0, 1, 0}, // bit 9, bit 8 clear: FF
        {0x00000300u, 0, false, 0, 0, 0, 1}, // bit 9 with bit 8: MR, not FF
        {0x00000100u, 0, false, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(Tool::tachoId(c.attributes), c.tacho);
        EXPECT_EQ(Tool::isSixSpeed(c.attributes), c.six);
        const Tool::sDrive d = Tool::drive(c.attributes);
        EXPECT_EQ(d.fourWd, c.fourWd);
        EXPECT_EQ(d.fr, c.fr);
        EXPECT_EQ(d.ff, c.ff);
        EXPECT_EQ(d.mr, c.mr);
    }
}

TEST(ShopDataCheckLines, ChangeMessagesAndCameraPresets)
{
    const char* const messages[] = {"",
                                    "PARTS CHANGE.",
                                    "PARTS CHANGE AND REMOVE CUSTOM.",
                                    "PARTS STOCKER OVERFLOW.",
                                    "PARTS CHANGE AND STOCKER OVERFLOW.",
                                    ""};
    for (int code = 0; code < 6; ++code)
        EXPECT_STREQ(Tool::changeResultText(code), messages[code]) << code;

    const struct
    {
        int row;
        float interest[3], position[3], pitch, head;
    } presets[] = {
        {0, {0, 0, 0}, {0, 0, -20}, 0, 0},
        {2, {0.68f, 0.4f, -0.5f}, {-0.205f, 0.028f, -2.79f}, -0.15f, 3.5f},
        {4, {0, 0, 0}, {3.46f, 0.8f, 1.467f}, 0.21f, 1.17f},
        {9, {-0.42f, 0.45f, -0.09f}, {0.43f, 1.18f, -3.3f}, 0.33f, 2.88f},
        {11, {0.12f, -0.05f, -0.045f}, {1.852f, 1.6f, 1.41f}, 0.63f, 0.87f},
        {12, {-0.11f, 0.51f, -0.165f}, {1.7f, 0.92f, 1.19f}, 0.18f, 0.93f},
        {16, {0, 0, 0}, {0, 0, -20}, 0, 0},
    };
    for (const auto& p : presets) {
        SCOPED_TRACE(p.row);
        const Tool::sCameraPreset& v = Tool::vCam[p.row];
        EXPECT_FLOAT_EQ(v.interest.x, p.interest[0]);
        EXPECT_FLOAT_EQ(v.interest.y, p.interest[1]);
        EXPECT_FLOAT_EQ(v.interest.z, p.interest[2]);
        EXPECT_FLOAT_EQ(v.position.x, p.position[0]);
        EXPECT_FLOAT_EQ(v.position.y, p.position[1]);
        EXPECT_FLOAT_EQ(v.position.z, p.position[2]);
        EXPECT_FLOAT_EQ(v.pitch, p.pitch);
        EXPECT_FLOAT_EQ(v.head, p.head);
    }
}

TEST(ShopDataCheckTuning, AnIdNamesTheFirstRecordOfItsCategoryWithItsTwoNumbers)
{
    cCarData car;
    cCarTuning a, b, c;
    a.level = 1, a.step = 2, a.shopModel = "first";
    b.level = 1, b.step = 2, b.shopModel = "second";
    c.level = 0xF, c.step = 0xF, c.shopModel = "last";
    car.tunings[3] = {a, b, c};
    EXPECT_EQ(Tool::findTuning(&car, 0x0312)->shopModel, "first") << "the first match";
    EXPECT_EQ(Tool::findTuning(&car, 0x03FF)->shopModel, "last");
    EXPECT_EQ(Tool::findTuning(&car, 0x0212), nullptr) << "category 2 has none";
    EXPECT_EQ(Tool::findTuning(&car, 0x0321), nullptr) << "a and b are not swapped";
    EXPECT_EQ(Tool::findTuning(&car, 0x0512), nullptr) << "only five categories";
    EXPECT_EQ(Tool::findTuning(&car, 0xFF12), nullptr);
    EXPECT_EQ(Tool::findTuning(nullptr, 0x0312), nullptr);
}

TEST(ShopDataCheckPlacement, ScaledMovedThenTurnedAboutTheOrigin)
{
    // No turn: the scale on the diagonal, the offsets as they are.
    _sSerial::_sMatrix34 m = Tool::placement(0, 0, 0, 1.5f, 2.0f, -3.0f);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.5f);
    EXPECT_FLOAT_EQ(m.m[1][1], 1.5f);
    EXPECT_FLOAT_EQ(m.m[2][2], 1.5f);
    EXPECT_FLOAT_EQ(m.m[0][3], 2.0f);
    EXPECT_FLOAT_EQ(m.m[1][3], -3.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], 0.0f);
    // 90 degrees about z: x goes to y, and so does the x offset.
    m = Tool::placement(0, 0, 90, 2.0f, 1.0f, 0.0f);
    EXPECT_NEAR(m.m[1][0], 2.0f, 1e-5f);
    EXPECT_NEAR(m.m[0][1], -2.0f, 1e-5f);
    EXPECT_NEAR(m.m[0][3], 0.0f, 1e-5f);
    EXPECT_NEAR(m.m[1][3], 1.0f, 1e-5f);
    // Rz Ry Rx: x turns first. 90 about x takes y to z, which 90 about z keeps; the other order
    // would take y to -x.
    m = Tool::placement(90, 0, 90, 1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(m.m[0][1], 0.0f, 1e-5f);
    EXPECT_NEAR(m.m[1][1], 0.0f, 1e-5f);
    EXPECT_NEAR(m.m[2][1], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[2][3], 1.0f, 1e-5f) << "the y offset turned with it";
    // 90 about y takes z to x; degrees are read with 0.017453292.
    m = Tool::placement(0, 90, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(m.m[0][2], 1.0f, 1e-5f);
    m = Tool::placement(0, 0, 1, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.m[1][0], std::sin(0.017453292f));
}

TEST(ShopDataCheckPlacement, ThePartsCameraFramesTheBoundingSphere)
{
    EXPECT_FLOAT_EQ(Tool::kPARTS_CAMERA_DISTANCE * Tool::kPARTS_CAMERA_DISTANCE, 125.0f);
    EXPECT_FLOAT_EQ(Tool::partsFov(1.5f), 2.0f * std::atan(1.5f / std::sqrt(125.0f)));
    EXPECT_NEAR(Tool::partsFov(1.5f), 0.2667353f, 1e-6f);
    EXPECT_NEAR(Tool::partsFov(std::sqrt(125.0f)), 3.14159265f / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Tool::partsFov(0.0f), 0.0f);
}

// With no renderer, no course and no cars the tool still starts, prints its lines and ends on
// Escape, giving back its timer, its viewer camera and its parts channel.
class ShopDataCheckRun : public devtest::ToolWorld
{};

TEST_F(ShopDataCheckRun, StartsWithoutDataAndEndsOnEscape)
{
    constexpr unsigned kXK_ESCAPE = 0xFF1B;
    cCameraChannel* channel = cameras->getMainChannel();
    const int camerasBefore = usedCameras(channel);
    const int timersBefore = usedTimers();
    auto* tool = new seqCarShopDataCheck;
    const int32_t slot = manager.regist(tool, -1);
    frame();
    EXPECT_EQ(usedTimers(), timersBefore + 1);
    EXPECT_EQ(usedCameras(channel), camerasBefore + 1);
    EXPECT_GE(tool->partsChannel, 0);
    ASSERT_NE(tool->controller, nullptr);
    EXPECT_EQ(tool->controller->carRadio->getItemNumber(), 0u);
    EXPECT_EQ(tool->changeResult, 0);
    EXPECT_EQ(tool->tuningModel->getSceneDatabase(), nullptr);
    EXPECT_GE(frame(), 8u) << "the camera and attribute lines";
    // A and D held together turn the car by A alone, 0.01 a frame.
    const float yaw = tool->carState.yaw;
    _sSystem::g_ucX11KeyTrgList[0x41] = 1;
    _sSystem::g_ucX11KeyTrgList[0x44] = 1;
    frame();
    EXPECT_FLOAT_EQ(tool->carState.yaw, yaw - 0.01f);
    _sSystem::g_ucX11KeyTrgList[0x41] = 0;
    frame();
    EXPECT_FLOAT_EQ(tool->carState.yaw, yaw);
    _sSystem::g_ucX11KeyTrgList[0x44] = 0;
    _sSystem::g_ucX11KeyTrgList[kXK_ESCAPE] = 1;
    frame();
    _sSystem::g_ucX11KeyTrgList[kXK_ESCAPE] = 0;
    EXPECT_NE(manager.get(slot), nullptr) << "port 1's Escape is not its exit";
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedTimers(), timersBefore);
    EXPECT_EQ(usedCameras(channel), camerasBefore);
    for (long i = 0; i < 16; ++i)
        if (i != cameras->mainChannelSlot) {
            EXPECT_EQ(cameras->getChannel(i), nullptr) << "the parts channel is released";
        }
}

} // namespace shop_data_check_tool
