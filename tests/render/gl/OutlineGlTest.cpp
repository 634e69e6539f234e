// Outline quads from tools/scenegen (a box's edges with their opposite vertices) drawn through
// the edge group: only the silhouette is inked, outside the box's outline, and the ink thins with
// the distance from the camera.
#include "tests/render/gl/RenderGlSupport.h"

#include "engine/render/gl/sShader.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using rendergl::RenderGlTest;
using rendergl::Scene;

// The runs of pixels in row y near the colour, as (first, length).
std::vector<std::pair<int, int>> runsInRow(int y, uint32_t colour)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 256; ++x) {
        if (!gltest::colourNear(gltest::readPixel(x, y), colour, 2))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

TEST_F(RenderGlTest, OutlineQuadsInkTheSilhouetteOnlyAndThinWithDistance)
{
    scenegen::SceneSpec spec;
    spec.bones = 0;
    spec.textureTexels = {rendergl::texels(0xFF2040C0u)};
    spec.stateShaderNames = {"edge"};
    scenegen::ShapeLook look;
    look.outlineBox = true;
    look.boxHalf = 1.0f;
    look.cullMode = 2;
    spec.shapeLooks = {look};
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "edge");
    ASSERT_EQ(scene.state(0)->preDrawCallback, &cEdgeShader::_onRenderShape);
    cEdgeShader& edge = *s_groups->edge;
    const float thickness = edge.getLineThickness(), scale = edge.getLineThicknessScale();
    edge.setLineThickness(0.1f);
    edge.setLineThicknessScale(0.01f);
    edge.setStrokeMap(scene.texture(0));
    frame.setViewportClearMode(true, true, _sSerial::_sColor8(0xFFFFFFFFu));
    _sModel* box = scene.model(0);
    int widths[2] = {};
    const float distances[2] = {4.0f, 8.0f};
    for (int i = 0; i < 2; ++i) {
        const float d = distances[i];
        SCOPED_TRACE(d);
        lookFrom(d);
        draw({box});
        const float width = edge.getLineWidth(d) * 128.0f; // device units to pixels
        // The front face's sides, at depth d - 1, on screen.
        const float side = 128.0f / ((d - 1.0f) * std::tan(0.5235988f));
        const std::vector<std::pair<int, int>> runs = runsInRow(128, 0xFF2040C0u);
        ASSERT_EQ(runs.size(), 2u) << "the left and right silhouette only: no back edge, no "
                                      "diagonal";
        EXPECT_NEAR(float(runs[0].second), width, 1.0f);
        EXPECT_NEAR(float(runs[1].second), width, 1.0f);
        EXPECT_NEAR(float(runs[0].first + runs[0].second), 128.0f - side, 1.0f) << "outside";
        EXPECT_NEAR(float(runs[1].first), 128.0f + side, 1.0f) << "outside";
        EXPECT_TRUE(gltest::colourNear(centre(), 0xFFFFFFFFu, 2)) << "the front diagonal is not inked";
        widths[i] = runs[0].second;
    }
    EXPECT_GT(widths[0], widths[1]) << "thinner with distance";
    edge.setLineThickness(thickness);
    edge.setLineThicknessScale(scale);
    edge.setStrokeMap(nullptr);
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace
