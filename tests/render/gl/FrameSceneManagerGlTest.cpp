// The frame scene manager and the group manager on the generated programs: passes that do not
// draw, punch-through shapes merged into the opaque group, the depth passes, one world-view-
// projection per model, layout primitives' presets, immediate primitives through the presets
// and without one, and the manager's attach rules.
#include "tests/render/gl/RenderGlSupport.h"

#include <set>
#include <vector>

#include "engine/render/gl/sShader.h"
#include "engine/scene/scene/sAttribute.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

namespace {

using rendergl::argb;
using rendergl::RenderGlTest;
using rendergl::Scene;

// Collects what the begin and end callbacks see. A test that needs the call count alone leaves
// frame null, and groups then stays empty.
struct Counter
{
    int calls = 0;
    std::vector<uint32_t> groups;
    cFrameSceneManager* frame = nullptr;
};

// Reaches its Counter through the untyped pointer given at registration. The cast is unchecked, so
// that pointer has to be a Counter, and the Counter has to outlive the draws made while the
// callback is set.
void countCall(void* data)
{
    auto* counter = static_cast<Counter*>(data);
    ++counter->calls;
    if (!counter->frame)
        return;
    // Emptied on each call, so groups describes the latest list. Without this the second draw of
    // the punch-through test would compare four entries instead of two.
    counter->groups.clear();
    // The shift by 60 keeps the top four bits of the 64-bit key, which hold the group: a key of
    // 0x1000000000000000 gives 1. Packets of other types are skipped because the group is checked
    // for models.
    for (uint32_t i = 0; i < counter->frame->getPacketNumber(); ++i)
        if (counter->frame->getPacketList()[i]->type == scenePacket::kTYPE_MODEL)
            counter->groups.push_back(uint32_t(counter->frame->getPacketList()[i]->key >> 60));
}

TEST_F(RenderGlTest, ANoDrawPassDrawsNothingAndCallsNoCallback)
{
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 0, 0, 1}}, {}, 0xFFFFFFFFu}},
                                    {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    // Set before the attach, because the car group puts the shadow map among the material's
    // textures when it binds it.
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    // Separate counters tell a missing begin call from a missing end call.
    Counter begin, end;
    frame.setExecutePacketListBeginCallback(&countCall, &begin);
    frame.setExecutePacketListEndCallback(&countCall, &end);
    // Green is neither the quad's red nor the black of a cleared frame, so a pixel that is still
    // green shows that the pass touched nothing.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The flag is or-ed in and later masked out, so the frame's other internal flags keep their
    // values.
    frame.setInternalFlag(frame.getInternalFlag() | _sSceneManager::kFLAG_NO_EXECUTE);
    draw({scene.model(0)});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF00FF00u, 0)) << "nothing drawn, not even cleared";
    EXPECT_EQ(begin.calls, 0);
    EXPECT_EQ(end.calls, 0);
    frame.setInternalFlag(frame.getInternalFlag() & ~_sSceneManager::kFLAG_NO_EXECUTE);
    // The same model is drawn with the same callbacks and just the one flag changed, so the counts
    // going from 0 to 1 are due to that flag.
    draw({scene.model(0)});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFFFF0000u, 2));
    EXPECT_EQ(begin.calls, 1);
    EXPECT_EQ(end.calls, 1);
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, PunchThroughShapesMergeIntoTheOpaqueGroupWhenAsked)
{
    // The last value of each quad selects its kind of shape: 0 lands in the opaque group here and
    // 1 in the punch-through group. The depth test further down uses 2 for its transparent glass.
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 0, 0, 1}}, {}, 0xFFFFFFFFu, 0},
                                     {"carSF", {{"nuvoSA_color", 0, 0, 1, 1}}, {}, 0xFFFFFFFFu, 1}},
                                    {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    Counter end;
    end.frame = &frame;
    frame.setExecutePacketListEndCallback(&countCall, &end);
    // The punch-through quad is nearer, so its blue covers the red in either drawing order. The
    // colour therefore can't reveal the order, and the group numbers are compared instead.
    _sModel* opaque = scene.model(0, 0.0f, 0.0f, -1.0f);
    _sModel* punch = scene.model(1, 0.0f, 0.0f, 1.0f);
    draw({opaque, punch});
    EXPECT_EQ(end.groups, (std::vector<uint32_t>{0, 1})) << "drawn after the opaque shapes";
    // With the later punch-through pass off, its packet is keyed into group 0. The expected {0, 0}
    // also shows that both packets are still in the list, neither lost nor drawn twice.
    frame.setEnablePostrenderPunchThrough(false);
    draw({opaque, punch});
    EXPECT_EQ(end.groups, (std::vector<uint32_t>{0, 0}));
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF0000FFu, 2)) << "the nearer punch-through quad";
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, OneWorldViewProjectionPerModelAndOneCarUploadPerModel)
{
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 1, 1, 1}}, {}, 0xFFFFFFFFu}},
                                    {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    // Three shapes of one model in a row, then another model: two products, two uploads.
    _sModel* first = scene.model(0);
    _sModel* second = scene.model(0, 0.0f, 0.0f, 0.5f);
    // This count is static and the car group's is shared between tests, so both are cleared right
    // before the queueing. Otherwise earlier draws would be included.
    cFrameSceneManager::resetWorldViewProjNumber();
    s_groups->car->clearStatus();
    frame.beginPacketList();
    // The same shape is queued three times under one model. A product or upload made per packet
    // would give 4 below, while one made per change of model gives 2.
    frame.addShapeList(first, 0, 1, 0.1f, 0);
    frame.addShapeList(first, 0, 1, 0.2f, 0);
    frame.addShapeList(first, 0, 1, 0.3f, 0);
    frame.addShapeList(second, 0, 1, 0.4f, 0);
    // Both counts grow while the packets are executed, so they are read after the drawing.
    gltest::drawPhase();
    EXPECT_EQ(cFrameSceneManager::getWorldViewProjNumber(), 2u);
    EXPECT_EQ(s_groups->car->getWorldMatrixSetNumber(), 2);
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, TheDepthPassesWriteDepthAndNoColour)
{
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 0, 0, 1}}, {}, 0xFFFFFFFFu, 0},
                                     {"carSF", {{"nuvoSA_color", 0, 1, 0, 1}}, {}, 0xFFFFFFFFu, 2}},
                                    {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    // The two quads lie at different depths on the same pixel, which lets the depth value alone
    // tell which of them wrote last.
    _sModel* opaque = scene.model(0, 0.0f, 0.0f, -1.0f);
    _sModel* glass = scene.model(1, 0.0f, 0.0f, 1.0f);

    // The pre-pass lays the opaque depth first; the colour is drawn by the packets after it.
    frame.setEnablePrerenderOpaqueDepth(true);
    // The depth shader is borrowed from the shadow group and has to be in place before the first
    // draw with the pre-pass enabled.
    frame.setDepthShader(s_groups->shadow->getShader("shadowMap"));
    draw({opaque});
    // Red here shows that the colour packets still get through the depth the pre-pass has already
    // laid at the same place.
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFFFF0000u, 2));
    float depth = 0.0f;
    // Reads back one pixel in the middle of the quad. OpenGL clears depth to 1.0 by default, so a
    // value below 1 means that something wrote there.
    glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_LT(depth, 1.0f) << "depth written";
    frame.setEnablePrerenderOpaqueDepth(false);

    // Transparent depth afterwards: the glass's depth replaces the opaque one, its colour does
    // not come twice.
    frame.setEnableWriteAlphaDepth(true);
    // Smaller depth is nearer, so the glass has to bring the value below the one the opaque quad
    // left in the first draw.
    draw({opaque, glass});
    float after = 0.0f;
    glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &after);
    EXPECT_LT(after, depth) << "the nearer glass's depth";
    // The depth pass turns colour writing off through the group manager. If it stayed off, the
    // draws after it would leave no colour.
    EXPECT_TRUE(s_groups->manager.isEnableWriteColor()) << "the colour switch is given back";
    // Without any transparent packet the pass runs over the whole list.
    draw({opaque});
    float only = 0.0f;
    glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &only);
    // The opaque quad stands where it stood in the first draw, so the depth must match that one.
    // It also shows that the glass's nearer depth from the frame before is gone.
    EXPECT_FLOAT_EQ(only, depth);
    frame.setEnableWriteAlphaDepth(false);
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, LayoutPrimitivesTakeTheirPresetsByTextureName)
{
    // One texture name and the preset id expected for it, where -1 means that the name selects no
    // preset.
    struct Case
    {
        const char* name;
        int32_t id;
    };
    // A valid name is an exclamation mark and exactly two digits whose value is inside the table.
    // "!18" gives the last id, 18, while "!19" is one too high. "!7" has one digit, "!a7" has a
    // letter, "07" lacks the mark and "!99x" has a character too many.
    const Case cases[] = {{"!07", 7},  {"!18", 18}, {"!19", -1}, {"!7", -1},
                          {"!a7", -1}, {"07", -1},  {"!", -1},   {"!99x", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(cFrameSceneManager::getPresetIdOfName(c.name), c.id) << c.name;
    // Null is asked apart from the table, whose names are also streamed into the failure message.
    EXPECT_EQ(cFrameSceneManager::getPresetIdOfName(nullptr), -1);

    Scene scene(rendergl::quadScene({{"", {}, {0}}}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    // The names are given after the scene is built, and the lookup reads them when a primitive is
    // added. The three cover a valid preset, a plain name and a well-formed name whose id, 42, is
    // outside the table.
    scene.texture(0)->name.set("!07");
    scene.texture(1)->name.set("plain");
    scene.texture(2)->name.set("!42");
    // Each row is a position followed by texture coordinates, five floats in all. The vertex
    // format given to the primitives has to describe this layout.
    const float quad[4][5] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
    frame.beginPacketList();
    // The replacement of states by texture name applies to primitives added between this call and
    // the matching end call.
    frame.beginEntryVelotraPrimitive();
    // Preset 3 is a state that none of the names selects, so a replaced state, an untouched one
    // and a cleared one can be told apart afterwards.
    _sSerial::_sState* marker = s_groups->presets.getState(3);
    for (int i = 0; i < 4; ++i) {
        // The primitive dies at the end of each turn, yet its attribute is read from the packet
        // list later, so the list depends on addPrimitive keeping its own copy.
        _sPrimitive primitive(_sSceneState::kPRIMITIVE_QUADS, 0x21, 4, quad, nullptr);
        primitive.attribute.ulVertexFormat = 0x21;
        // The fourth primitive has no texture, which is a case of its own: its state becomes null
        // instead of staying the marker.
        primitive.attribute.pTexture = i < 3 ? scene.texture(i) : nullptr;
        primitive.attribute.pState = marker;
        frame.addPrimitive(&primitive);
    }
    frame.endEntryVelotraPrimitive();
    // Nothing has been drawn or sorted yet, so the states come in the order in which the
    // primitives were added, and states[i] belongs to turn i.
    std::vector<const _sSerial::_sState*> states;
    for (uint32_t i = 0; i < frame.getPacketNumber(); ++i)
        if (frame.getPacketList()[i]->type == scenePacket::kTYPE_PRIMITIVE)
            states.push_back(frame.getPacketList()[i]->pAttribute->pState);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0], s_groups->presets.getState(7)) << "\"!07\" is preset 7";
    EXPECT_EQ(states[1], marker) << "a plain name leaves the attribute";
    EXPECT_EQ(states[2], marker) << "an id outside the table leaves the attribute";
    EXPECT_EQ(states[3], nullptr) << "no texture, no preset";
    // The snapshot is the reference for isPrimitivePacketChange. It reports no change until the
    // texture of the first packet is exchanged below.
    frame.snapshotPrimitivePacket();
    EXPECT_FALSE(frame.isPrimitivePacketChange());
    EXPECT_FALSE(frame.hasInvalidPrimitvePacket());
    frame.getPacketList()[0]->pAttribute->pTexture = scene.texture(1);
    EXPECT_TRUE(frame.isPrimitivePacketChange());
    // Empties the list undrawn. Its packets point at textures of the local scene, which goes away
    // when the test returns.
    frame.initializePacketList();
}

TEST_F(RenderGlTest, EveryPresetDrawsAsAnImmediatePrimitive)
{
    Scene scene(rendergl::quadScene({{"", {}, {0}}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    // Both textures are static on the effect shader, for the presets that read the screen. The
    // white texture serves for both, and they are reset at the end because it belongs to this
    // test's scene.
    cEffectShader::setScreenMap(scene.texture(0));
    cEffectShader::setPreviousFrameBuffer(scene.texture(0));
    // Position, a white vertex colour, texture coordinates.
    struct Vertex
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // The corners reach from -2 to 2, so the quad covers the pixel that centre() reads.
    const Vertex quad[4] = {{-2, -2, 0, 0xFFFFFFFFu, 0, 0},
                            {2, -2, 0, 0xFFFFFFFFu, 1, 0},
                            {2, 2, 0, 0xFFFFFFFFu, 1, 1},
                            {-2, 2, 0, 0xFFFFFFFFu, 0, 1}};
    for (uint32_t id = 0; id < cPrimitiveShaderPreset::kSHADER_ID_NUMBER; ++id) {
        // The composer needs its three planes: the movie sequence's drawing tests show it.
        if (id == cPrimitiveShaderPreset::kYUV_COMPOSER)
            continue;
        // Puts the preset's name into each failure message of this turn, since the checks are the
        // same for every id.
        SCOPED_TRACE(cPrimitiveShaderPreset::s_aszShaderName[id]);
        _sSerial::_sState* preset = s_groups->presets.getState(id);
        ASSERT_NE(preset, nullptr);
        ASSERT_NE(preset->shader, nullptr);
        // The id indexes both the preset table and the name table, so the two must stay in the
        // same order.
        EXPECT_STREQ(preset->shader->getName(), cPrimitiveShaderPreset::s_aszShaderName[id]);
        EXPECT_EQ(preset->preDrawCallback, &cEffectShader::onRenderPrimitive);
        // These two presets are expected with the blend flag for true, the others with the one for
        // false. The callback receives that flag as its argument.
        const bool ownBlend = id == cPrimitiveShaderPreset::kNEGAPOSI_A
                              || id == cPrimitiveShaderPreset::kBRILLIANCY_A;
        EXPECT_EQ(preset->preDrawArgument, s_groups->effect->getMaterialBlendFlag(ownBlend));
        // A new list for each preset keeps the previous turn's primitive out of the pixel that is
        // checked.
        frame.beginPacketList();
        _sPrimitive primitive(_sSceneState::kPRIMITIVE_QUADS, 0x29, 4, quad, nullptr);
        primitive.attribute.ulVertexFormat = 0x29;
        primitive.attribute.pTexture = scene.texture(0);
        primitive.attribute.pState = preset;
        // Red, green and blue all differ (33, 66, CC), so exchanged channels would show in the
        // result.
        primitive.attribute.Color = _sSerial::_sColor8(0xFF3366CCu);
        primitive.attribute.isAlphaBlend = true;
        frame.addPrimitive(&primitive);
        gltest::drawPhase();
        // Colour = the attribute's colour x the white texture, blended over black: the alpha
        // blend of kind 0 keeps it, the negative's (1 - destination) x source + (1 - source) x
        // destination too, the brilliance's destination x source + destination leaves black.
        const uint32_t want =
            id == cPrimitiveShaderPreset::kBRILLIANCY_A ? 0xFF000000u : 0xFF3366CCu;
        EXPECT_TRUE(gltest::colourNear(centre(), want, 2));
    }
    cEffectShader::setScreenMap(nullptr);
    cEffectShader::setPreviousFrameBuffer(nullptr);
}

TEST_F(RenderGlTest, APrimitiveWithoutAPresetDrawsItsVertexColourWhateverWasDrawnBefore)
{
    // A preset whose program takes no vertex colour (the smoke's), then a layout primitive
    // without a preset: the second is drawn by the fixed pipeline with its vertex colour, not by
    // the programs the first left bound.
    Scene scene(rendergl::quadScene({{"", {}, {0}}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    struct Vertex
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // Builds a square from -half to half with one colour at its corners. Both sizes used below
    // cover the centre.
    const auto quadOf = [](uint32_t colour, float half) {
        return std::vector<Vertex>{{-half, -half, 0, colour, 0, 0},
                                   {half, -half, 0, colour, 1, 0},
                                   {half, half, 0, colour, 1, 1},
                                   {-half, half, 0, colour, 0, 1}};
    };
    // Named vectors keep the vertices alive until drawPhase, since the primitives are given
    // pointers into them.
    const std::vector<Vertex> under = quadOf(0xFFFFFFFFu, 2.0f), over = quadOf(0xFF00FF00u, 1.0f);
    frame.beginPacketList();
    _sPrimitive smoke(_sSceneState::kPRIMITIVE_QUADS, 0x29, 4, under.data(), nullptr);
    smoke.attribute.ulVertexFormat = 0x29;
    smoke.attribute.pTexture = scene.texture(0);
    smoke.attribute.pState = s_groups->presets.getState(cPrimitiveShaderPreset::kSMOKE);
    ASSERT_NE(smoke.attribute.pState, nullptr);
    smoke.attribute.Color = _sSerial::_sColor8(0xFF3366CCu);
    // Sort group 1 against 2 makes the smoke draw first. In the other order nothing would be left
    // bound before the plain primitive, and the test would prove nothing.
    smoke.attribute.usSortGroup = 1;
    frame.addPrimitive(&smoke);
    _sPrimitive plain(_sSceneState::kPRIMITIVE_QUADS, 0x29, 4, over.data(), nullptr);
    plain.attribute.ulVertexFormat = 0x29;
    plain.attribute.pTexture = scene.texture(0);
    plain.attribute.pState = nullptr;
    plain.attribute.usSortGroup = 2;
    frame.addPrimitive(&plain);
    gltest::drawPhase();
    // Green can come from nothing but the second quad's vertices: the first quad's are white and
    // its attribute colour is 3366CC.
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF00FF00u, 2)) << std::hex << centre();
}

TEST_F(RenderGlTest, PresetsCloneAndTheirBlends)
{
    _sSerial::_sState* monochrome = s_groups->presets.getState(13);
    ASSERT_NE(monochrome, nullptr);
    EXPECT_STREQ(monochrome->shader->getName(), "monochrome");
    EXPECT_EQ(monochrome->preDrawArgument, s_groups->effect->getMaterialBlendFlag(false));
    // Valid ids end at 18, so 19 is the first one outside the table and gives null.
    EXPECT_EQ(s_groups->presets.getState(19), nullptr);
    // The clone has a user object of its own, so it does not share the one of preset 10, while the
    // blend settings are carried over.
    _sSerial::_sState* clone = s_groups->presets.createClonedState(10);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->userObject, nullptr);
    EXPECT_NE(clone->userObject, s_groups->presets.getState(10)->userObject);
    // Together these give (1 - destination) x source + (1 - source) x destination. With source 0.4
    // over destination 0.5 that is 0.2 + 0.3 = 0.5, and over black it is the source itself.
    EXPECT_EQ(clone->blendMode, _sSceneState::kBLENDMODE_ADD);
    EXPECT_EQ(clone->blendSrc, _sSceneState::kBLENDFACTOR_INVDSTCOLOR);
    EXPECT_EQ(clone->blendDst, _sSceneState::kBLENDFACTOR_INVSRCCOLOR);
    s_groups->presets.destroyClonedState(clone);

    // A table of its own, so that destroying it leaves the shared presets intact for other tests.
    // After destroy the lookup answers null instead of an old state.
    cPrimitiveShaderPreset own;
    own.initialize(&s_groups->manager);
    EXPECT_EQ(own.getShaderGroupManager(), &s_groups->manager);
    own.destroy();
    EXPECT_EQ(own.getShaderGroupManager(), nullptr);
    EXPECT_EQ(own.getState(0), nullptr);
}

TEST_F(RenderGlTest, TheManagersAttachRules)
{
    // The first material has one parameter the car group knows and one it doesn't. The second
    // names a shader that no group has.
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 1, 1, 1}, {"unknown", 1, 1, 1, 1}}, {}},
                                     {"noSuchShader", {}, {0}}},
                                    {0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 2}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    _sSerial::_sState* car = scene.state(0);
    s_groups->manager.attachShaderGroup(car, nullptr);
    // The cast relies on the manager having stored a cShaderState in userObject during the attach.
    auto* shaderState = static_cast<cShaderState*>(car->userObject);
    ASSERT_NE(shaderState, nullptr);
    const uint32_t runs = shaderState->getPixelConsts().ulRunNumber;
    EXPECT_EQ(runs, 1u) << "only the group's constant is registered";
    // Attaching again has to start the constant runs afresh. Adding to them would give 2 runs
    // instead of 1.
    s_groups->manager.attachShaderGroup(car, nullptr);
    EXPECT_EQ(car->userObject, shaderState) << "one shader state, kept";
    EXPECT_EQ(shaderState->getPixelConsts().ulRunNumber, runs) << "registered again from scratch";

    _sSerial::_sState* stranger = scene.state(1);
    // With no group for the shader name, the attach leaves the material without a user object or
    // callback, so nothing has to be undone later.
    s_groups->manager.attachShaderGroup(stranger, nullptr);
    EXPECT_EQ(stranger->userObject, nullptr);
    EXPECT_EQ(stranger->preDrawCallback, nullptr);
    EXPECT_FALSE(s_groups->manager.isUseForPointSprite("noSuchShader"));
    EXPECT_TRUE(s_groups->manager.isUseForPointSprite("spDust"));
    EXPECT_FALSE(s_groups->manager.isUseForPointSprite("road"));

    // A model list whose shapes share one material binds it once.
    _sModel* a = scene.model(0);
    _sModel* b = scene.model(0);
    std::vector<_sModel*> models = {a, b};
    std::set<_sSerial::_sState*> states;
    // Both models come from the same header and so lead to the same material. The set keeps it
    // once, and the detach of the list below clears it for both.
    cShaderGroupManager::enumState(models, states);
    EXPECT_EQ(states.size(), 1u);
    s_groups->manager.detachShaderGroup(models);
    EXPECT_EQ(car->userObject, nullptr);
    EXPECT_EQ(car->preDrawCallback, nullptr);
    EXPECT_NE(car->shader, nullptr) << "the bound shader stays";
    s_groups->manager.detachShaderGroup(car); // never attached now: nothing else happens
    EXPECT_EQ(car->userObject, nullptr);
}

TEST_F(RenderGlTest, TexturesMoveToTheirSamplersAndTheRestIsDropped)
{
    // Types base, specular and bump on a car material: base to s2ColorMap, specular to
    // s2GrossMap (which this program lacks: dropped), bump dropped.
    Scene scene(rendergl::quadScene({{"carDSC1F", {{"nuvoSA_color", 1, 1, 1, 1}}, {0, 1, 2}}},
                                    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {2, 1, 5}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(2));
    _sSerial::_sState* state = scene.state(0);
    s_groups->manager.attachShaderGroup(state, nullptr);
    // Looks up the unit that the pixel program gives the sampler. The texture's place in the
    // material follows from this unit, not from the order in the file.
    const int32_t base = cShaderUtility::getTextureStage(state->shader->getPixelShader(), "s2ColorMap");
    ASSERT_EQ(base, 0);
    // The base texture was second in the material and has moved from slot 1 to slot 0, the unit of
    // s2ColorMap.
    EXPECT_EQ(state->texture[0], scene.texture(1));
    for (int i = 0; i < state->texture.getSize(); ++i)
        EXPECT_NE(state->texture[i], scene.texture(0)) << "the bump texture is dropped";
    // A sampler at unit 2 grows a one-texture array to three, the units between left empty.
    _sSerial::_sState* bare = _sSerial::_sState::_create();
    bare->shader = state->shader;
    // Growth is to the unit plus one: unit 2 needs 3 slots, and the texture already in slot 0 must
    // survive it.
    bare->texture.setArraySize(1);
    bare->texture.setItem(0, scene.texture(1));
    EXPECT_TRUE(cShaderUtility::setTextureBySamplerName(bare, "s2Shadow", scene.texture(2)));
    EXPECT_EQ(bare->texture.getSize(), 3);
    EXPECT_EQ(bare->texture[0], scene.texture(1));
    EXPECT_EQ(bare->texture[1], nullptr);
    // A sampler the program doesn't have is reported by false.
    EXPECT_FALSE(cShaderUtility::setTextureBySamplerName(bare, "s2Nothing", scene.texture(2)));
    EXPECT_EQ(cShaderUtility::getTextureBySamplerName(bare, "s2Shadow"), scene.texture(2));
    // The shader was borrowed from the scene's material, which still needs it for the detach
    // below, so it is taken out before this state is released.
    bare->shader = nullptr;
    bare->unlink();
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace
