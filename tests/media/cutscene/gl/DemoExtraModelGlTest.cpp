// A cut's extra models on a generated scene file: one model per shape header with the plain
// alpha-blended shaders, moved by the node named before "_Shape", and material opacities.
#include "tests/render/gl/RenderGlSupport.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "media/cutscene/cDemoExtraModel.h"
#include "tools/demogen/DemoBytes.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using demogen::DemoBytes;

// Two headers "door_Shape" (untextured) and "lid_Shape" (textured), states "m_door", "m_lid".
std::string writeProps()
{
    scenegen::SceneSpec spec;
    spec.name = "props";
    spec.shapeHeaders = 2;
    spec.bones = 0;
    spec.textures = 1;
    spec.stateNames = {"m_door", "m_lid"};
    spec.stateTextures = {{5}, {0}};
    spec.shapeLooks = {scenegen::flatQuad(-1, -1, 1, 1, false, 0xFFFF0000u),
                       scenegen::flatQuad(-1, -1, 1, 1, true, 0xFF00FF00u)};
    _sSerial::_sSceneDatabase* built = scenegen::buildScene(spec);
    if (built == nullptr)
        return "";
    // Renamed before serializing, because the bytes written to disk are taken from the built scene
    // and the node match relies on the part before "_Shape".
    built->getShapeHeader(0)->name.set("door_Shape");
    built->getShapeHeader(1)->name.set("lid_Shape");
    const scenegen::Bytes bytes = scenegen::serializeScene(built);
    built->unlink();
    // mkdtemp replaces the X's in place, so this must be a writable array; dir then points into
    // it, and path copies the text before the array goes out of scope.
    char pattern[] = "/tmp/demo_props_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr)
        return "";
    const std::string path = std::string(dir) + "/props.efo";
    return scenegen::writeFile(path, bytes) ? path : "";
}

// Nodes "lid", "ghost", "door"; node n of frame f at x = 10 f + n.
DemoBytes propTrack(int32_t frames)
{
    DemoBytes d;
    // The node order deliberately differs from the header order (door, lid), and "ghost" has no
    // model, so a mapping by position instead of by name would show.
    d.i32(frames).i32(3).u32(0).name("lid", 64).name("ghost", 64).name("door", 64);
    for (int f = 0; f < frames; ++f)
        for (int n = 0; n < 3; ++n)
            d.floats({float(10 * f + n), 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    return d;
}

// "m_door" fades 1, 0.5, 0 over three frames; "m_lid" has colours only; "m_none" matches nothing.
DemoBytes propMaterials()
{
    DemoBytes d;
    d.i32(3).i32(3);
    // Offset of the first record: two counts (8), three offsets (12) and three 64-byte names (192)
    // make 212. The first record takes 4 + 3 x 4 = 16 bytes and the second 4 + 9 x 4 = 40, so the
    // others start at 228 and 268.
    const uint32_t table = 8 + 3 * 4 + 3 * 64;
    d.u32(table).u32(table + 16).u32(table + 16 + 40);
    d.name("m_door", 64).name("m_lid", 64).name("m_none", 64);
    d.u32(1).floats({1.0f, 0.5f, 0.0f});
    // The leading number sets the record's width here: 1 goes with one float a frame, 2 with
    // three.
    d.u32(2).floats({0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f});
    d.u32(1).floats({0.25f, 0.25f, 0.25f});
    return d;
}

using DemoExtraModelGlTest = rendergl::RenderGlTest;

TEST_F(DemoExtraModelGlTest, NodesMoveTheirModelsAndMaterialsFade)
{
    const std::string path = writeProps();
    ASSERT_FALSE(path.empty());
    // The scene's folder goes with the test, however it ends.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> folder(
        &path, [](const std::string* file) {
            // The error_code overload keeps remove_all from reporting a failure by exception,
            // which must not leave a deleter. The guard only borrows path, so path has to be
            // declared before it.
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(*file).parent_path(), ignored);
        });
    cDemoExtraModelAnimated props;
    const DemoBytes track = propTrack(3);
    const DemoBytes materials = propMaterials();
    ASSERT_TRUE(props.initialize(path.c_str(), track.b.data(), track.b.size(), materials.b.data(),
                                 materials.b.size()));
    ASSERT_EQ(props.getModelCount(), 2);
    EXPECT_STREQ(props.database->getState(0)->shaderName.getText(), "cstmP_A");
    EXPECT_STREQ(props.database->getState(1)->shaderName.getText(), "cstmPT_A");
    for (int i = 0; i < 2; ++i) {
        const _sSerial::_sState* s = props.database->getState(i);
        EXPECT_EQ(s->fillType, 2);
        EXPECT_EQ(s->blendMode, 0);
        EXPECT_EQ(s->blendSrc, 4);
        EXPECT_EQ(s->blendDst, 5);
        EXPECT_NE(s->shader, nullptr) << "bound to its shader group";
    }
    // Indexed by track node, holding the model's index: "lid" is header 1, "ghost" has none and
    // gives -1, "door" is header 0.
    EXPECT_EQ(props.nodeMap, (std::vector<int32_t>{1, -1, 0}));
    // One entry per material record, in record order, null where no state of the scene has that
    // name.
    ASSERT_EQ(props.states.size(), 3u);
    EXPECT_EQ(props.states[0], props.database->getState(0));
    EXPECT_EQ(props.states[2], nullptr);

    // Opacity is the fade times 255 with the fraction dropped: 0.5 gives 127.5, kept as 127. The
    // fourth row steps back to the start, and the last asks beyond the three frames and is held at
    // frame 2.
    const struct
    {
        int32_t asked, shown;
        uint8_t doorOpacity;
    } frames[] = {{0, 0, 255}, {1, 1, 127}, {2, 2, 0}, {0, 0, 255}, {7, 2, 0}};
    const uint8_t lidBefore = props.database->getState(1)->opacity;
    for (const auto& f : frames) {
        EXPECT_EQ(props.update(f.asked), f.shown) << f.asked;
        // Element [0][3] is the x translation. "door" is node 2 of the track, hence the + 2, while
        // "lid" is node 0 and adds nothing; at frame 1 they stand at 12 and 10.
        EXPECT_EQ(props.getModel(0)->getWorldMatrix()->m[0][3], float(10 * f.shown + 2));
        EXPECT_EQ(props.getModel(1)->getWorldMatrix()->m[0][3], float(10 * f.shown));
        EXPECT_EQ(props.database->getState(0)->opacity, f.doorOpacity) << f.asked;
        EXPECT_EQ(props.database->getState(1)->opacity, lidBefore) << "colours change nothing";
    }
    // The loop's last request was frame 7, past the end of the track, so the flag is set here
    // until resetFrame clears it.
    EXPECT_NE(props.flags & cDemoExtraModelAnimated::kENDED, 0u);
    props.resetFrame();
    EXPECT_EQ(props.flags & cDemoExtraModelAnimated::kENDED, 0u);

    // Drawn for real: at frame 0 the lid stands before the camera.
    props.update(0);
    frame.beginPacketList();
    props.draw(&frame);
    gltest::drawPhase();
    int lit = 0;
    // Every fourth pixel each way gives 64 x 64 = 4096 samples, of which more than 20 must differ
    // from black.
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4)
            lit += gltest::colourNear(gltest::readPixel(x, y), 0xFF000000u, 8) ? 0 : 1;
    EXPECT_GT(lit, 20) << "the props draw";
    props.terminate();
    EXPECT_EQ(props.getModelCount(), 0);
    EXPECT_EQ(props.database, nullptr);

    cDemoExtraModelAnimated missing;
    EXPECT_FALSE(
        missing.initialize("/nonexistent/props.efo", track.b.data(), track.b.size(), nullptr, 0));
    // A failed load leaves an object that can still be updated: with no track to limit it, the
    // frame comes back as asked.
    EXPECT_EQ(missing.getModelCount(), 0);
    EXPECT_EQ(missing.update(1), 1);
    cDemoExtraModelAnimated noTrack;
    EXPECT_FALSE(noTrack.initialize(path.c_str(), nullptr, 0, nullptr, 0));
    // The scene is loaded even though the missing track makes initialize return false, so failure
    // does not imply an empty object.
    EXPECT_EQ(noTrack.getModelCount(), 2);
    std::remove(path.c_str());
}

} // namespace
