#include <gtest/gtest.h>

#include <GL/glx.h>

#include <vector>

#include "engine/render/sScene.h"
#include "engine/system/X11proc.h"
#include "engine/system/sSystem.h"

namespace {

std::vector<int> attributes()
{
    int list[20];
    const int n = sWinProc_BuildVisualAttributes(list, 20, _sScene::ulFSAASample);
    EXPECT_GT(n, 0);
    EXPECT_EQ(list[n], 0);
    return std::vector<int>(list, list + n);
}

class WindowAttributes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFlags = _sSystem::ulFlags;
        savedSamples = _sScene::ulFSAASample;
    }
    void TearDown() override
    {
        _sSystem::ulFlags = savedFlags;
        _sScene::ulFSAASample = savedSamples;
    }
    uint32_t savedFlags = 0;
    uint32_t savedSamples = 0;
};

TEST_F(WindowAttributes, DefaultListHasStencilAndNoSamples)
{
    _sSystem::ulFlags = 0;
    _sScene::ulFSAASample = 0;
    const std::vector<int> expected = {GLX_RGBA,         GLX_DOUBLEBUFFER,
                                       GLX_RED_SIZE,     8,
                                       GLX_GREEN_SIZE,   8,
                                       GLX_BLUE_SIZE,    8,
                                       GLX_ALPHA_SIZE,   8,
                                       GLX_STENCIL_SIZE, 8,
                                       GLX_DEPTH_SIZE,   24};
    EXPECT_EQ(attributes(), expected);
}

TEST_F(WindowAttributes, SamplesEndTheListAndStencilCanBeLeftOut)
{
    _sSystem::ulFlags = _sSystem::kFLAG_NO_STENCIL_VISUAL;
    _sScene::ulFSAASample = 4;
    const std::vector<int> expected = {GLX_RGBA,
                                       GLX_DOUBLEBUFFER,
                                       GLX_RED_SIZE,
                                       8,
                                       GLX_GREEN_SIZE,
                                       8,
                                       GLX_BLUE_SIZE,
                                       8,
                                       GLX_ALPHA_SIZE,
                                       8,
                                       GLX_DEPTH_SIZE,
                                       24,
                                       GLX_SAMPLE_BUFFERS_ARB,
                                       1,
                                       GLX_SAMPLES_ARB,
                                       4};
    EXPECT_EQ(attributes(), expected);
    int small[4];
    EXPECT_EQ(sWinProc_BuildVisualAttributes(small, 4, _sScene::ulFSAASample), -1);
}

TEST(WindowModes, FirstModeOfTheWindowSizeIsTaken)
{
    // The full-screen switch and its undoing over real lists are run by the engine entry's tests.
    const sWinProc_ModeSize modes[] = {
        {1024, 768, 65000}, {800, 600, 40000}, {800, 600, 50000}, {800, 768, 45000}};
    struct Row
    {
        const char* what;
        int count;
        int width;
        int height;
        int expected;
    };
    const Row rows[] = {
        {"two modes of the size: the first listed", 3, 800, 600, 1},
        {"the size listed first of several", 4, 1024, 768, 0},
        {"only 1024 by 768 listed", 1, 800, 600, -1},
        {"an empty list", 0, 800, 600, -1},
        {"width alone is no match", 4, 800, 480, -1},
        {"height alone is no match", 4, 640, 768, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sWinProc_FindMode(modes, row.count, row.width, row.height), row.expected)
            << row.what;

    EXPECT_EQ(sWinProc_FindDesktopMode(modes, 3, {800, 600, 50000}), 2)
        << "the dot clock tells equal sizes apart";
    EXPECT_EQ(sWinProc_FindDesktopMode(modes, 3, {800, 600, 45000}), -1);
    EXPECT_EQ(sWinProc_FindDesktopMode(modes, 3, {640, 480, 25000}), -1);
}

} // namespace
