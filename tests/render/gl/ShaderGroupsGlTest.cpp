// The six shader groups on the programs tools/shadergen writes: every program loads, every shader
// of the groups' tables is registered with its constants resolved, and materials of generated
// scenes draw through a frame scene manager into the window and read back the colour the test
// computes from the program's row.
#include "tests/render/gl/RenderGlSupport.h"

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/gl/sGpuProgram.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/system/sSystem.h"
#include "render/shaders/cShaderUtility.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using rendergl::argb;
using rendergl::QuadSpec;
using rendergl::RenderGlTest;
using rendergl::Scene;

// Returns an empty list when the folder cannot be opened, and otherwise the full paths in whatever
// order readdir gives, so callers must neither rely on the order nor take an empty result for
// success.
std::vector<std::string> programFiles()
{
    std::vector<std::string> names;
    const std::string folder = std::string(RC_RENDER_DATA) + "/data/Shader";
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The extension is 8 characters long. Asking for more than 8 keeps the unsigned
            // subtraction from wrapping on short entries such as "." and "..", and rejects a bare
            // extension. For "vlampG.asm_kvx", 14 characters, the comparison starts at 6.
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".asm_kvx") == 0)
                names.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    return names;
}

// Takes one 8-bit channel as 0 to 1; shift 16 is red, 8 green and 0 blue in the 0xAARRGGBB colours
// used here. For 0xFF80C0FF, shift 16 gives 128/255, about 0.502, and shift 8 gives 192/255, about
// 0.753.
float channelOf(uint32_t colour, int shift)
{
    return float((colour >> shift) & 0xFF) / 255.0f;
}

TEST_F(RenderGlTest, EveryGeneratedProgramLoadsIntoTheDriver)
{
    const std::vector<std::string> files = programFiles();
    // Keeps the loop from passing without testing anything: a wrong data path gives an empty list,
    // and the test would then succeed on zero programs.
    ASSERT_GT(files.size(), 400u);
    for (const std::string& path : files) {
        char* text = nullptr;
        ASSERT_TRUE(cShaderUtility::deserializeShaderCode(path.c_str(), &text, nullptr)) << path;
        // The text's own header chooses the target, not the file name. A text that does not begin
        // with these 10 characters is loaded as a fragment program.
        const bool vertex = std::strncmp(text, "!!ARBvp1.0", 10) == 0;
        bool accepted = false;
        const uint32_t program =
            _sGpuProgram::load(vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB, text,
                               &accepted);
        // The streamed part is evaluated when the expectation fails, so the driver's error string
        // is read right after the load it belongs to, before the next program can replace it.
        EXPECT_TRUE(accepted) << path << ": "
                              << reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        // The GL call takes an array of names, so the returned id goes into a variable whose
        // address can be passed with a count of 1.
        GLuint name = program;
        glDeleteProgramsARB(1, &name);
        // deserializeShaderCode hands over an array the caller must free with delete[]; the driver
        // has its own copy once the program is loaded.
        delete[] text;
    }
    // The loop made and deleted programs without going through the shader manager, so what the
    // manager remembers about the current shader is dropped before anything else draws.
    _sShaderManager::clearShadowingShader();
}

TEST_F(RenderGlTest, EveryShaderOfTheGroupsIsRegisteredWithItsConstants)
{
    // Pairs a group with the rows expected in it. The rows are pointers into the static shader
    // tables, so nothing is copied and they stay valid for the whole test.
    struct Table
    {
        const char* group;
        cShaderGroup* owner;
        std::vector<const cShaderGroup::ShaderCompileInfo*> rows;
    };
    // The pushes below address these entries by position: 0 car, 1 shadow, 3 toon, 4 edge, 5
    // effect. Entry 2, course, keeps its rows empty because its shaders also have variant names,
    // which are checked separately. Reordering the list means changing the indices too.
    std::vector<Table> tables = {{"car", s_groups->car, {}},     {"shadow", s_groups->shadow, {}},
                                 {"course", s_groups->course, {}}, {"toon", s_groups->toon, {}},
                                 {"edge", s_groups->edge, {}},   {"effect", s_groups->effect, {}}};
    for (const auto& row : cCarShader::siiHeavy)
        tables[0].rows.push_back(&row);
    for (const auto& row : cShadowMapShader::s_aVariant)
        tables[1].rows.push_back(&row);
    for (const auto& row : cSorvelShader::s_aShader)
        tables[3].rows.push_back(&row);
    for (const auto& row : cEdgeShader::s_aShader)
        tables[4].rows.push_back(&row);
    for (const auto& row : cEffectShader::siiHeavy)
        tables[5].rows.push_back(&row);
    for (const auto& row : cEffectShader::siiLight)
        tables[5].rows.push_back(&row);
    // Each course row stands for its plain name and one name per variant suffix: "road", for
    // example, also gives "road_N", "road_R" and "road_NR".
    std::vector<std::string> courseNames;
    for (const auto* table : {&cCourseShader::siiHeavy[0], &cCourseShader::siiLight[0]}) {
        // The loop variable is a bare pointer that has lost the array's size, so the row counts
        // are spelled out and must follow the tables. 38 + 2 = 40 rows, each with its plain name
        // and three variants, make the 160 names expected below.
        const std::size_t n = table == cCourseShader::siiHeavy ? 38 : 2;
        for (std::size_t i = 0; i < n; ++i) {
            courseNames.push_back(table[i].name);
            for (const char* suffix : cCourseShader::s_aszVariantSuffix)
                courseNames.push_back(std::string(table[i].name) + "_" + suffix);
        }
    }
    EXPECT_EQ(courseNames.size(), 160u);
    for (const std::string& name : courseNames)
        EXPECT_NE(s_groups->course->getShader(name.c_str()), nullptr) << name;
    // Looking names up shows that none is lacking; comparing the totals also shows that the group
    // holds no shaders beyond the expected number.
    EXPECT_EQ(s_groups->course->getShaders().size(), 160u);
    EXPECT_EQ(s_groups->car->getShaders().size(), 31u);
    EXPECT_EQ(s_groups->effect->getShaders().size(), 30u);

    // For course this loop has no rows to visit. For the other groups it checks the lookup in both
    // directions: the group finds the name, and the manager leads from the name back to the same
    // group, which fails if another group answers to that name first.
    for (const Table& table : tables) {
        for (const cShaderGroup::ShaderCompileInfo* row : table.rows) {
            const _sShader* shader = table.owner->getShader(row->name);
            ASSERT_NE(shader, nullptr) << table.group << " " << row->name;
            EXPECT_EQ(s_groups->manager.getShaderGroupByName(row->name), table.owner) << row->name;
        }
    }
    // Every group constant a program declares sits in its slot at the program's register.
    for (const Table& table : tables) {
        // Goes through the registered shaders rather than the table rows, so the course shaders
        // and their variants are covered here as well.
        for (const _sShader* shader : table.owner->getShaders()) {
            for (const cShaderGroup::ShaderGroupConst& c : table.owner->getShaderGroupConsts()) {
                // A group constant belongs to one stage, and its flag decides whether the pixel or
                // the vertex program's table is asked. The register cached in the group's slot
                // must equal the index that table reports for the name.
                const _sShaderConstantTable* constants =
                    c.pixel ? shader->getPixelShader()->getShaderConstTable()
                            : shader->getVertexShader()->getShaderConstTable();
                _sShaderConstantTable::ShaderParam declared;
                constants->getParameter(c.name, &declared);
                EXPECT_EQ(cShaderGroup::getRegister(shader, c.pixel, c.slotId), declared.index)
                    << table.group << " " << shader->getName() << " " << c.name;
            }
            // Slot 0 of the vertex stage has to resolve to register 0 in every shader, whichever
            // group owns it.
            EXPECT_EQ(cShaderGroup::getRegister(shader, false, 0), 0)
                << shader->getName() << ": mtxWorldViewProj at registers 0 to 3";
        }
    }
    // Compares the objects, not their names: the two shaders must share one pixel program instead
    // of each holding a copy.
    EXPECT_EQ(s_groups->car->getShader("carSFR")->getPixelShader(),
              s_groups->car->getShader("carSF")->getPixelShader());
    // The std::string makes this a comparison of characters; two plain C strings would be compared
    // by address.
    EXPECT_EQ(s_groups->car->getShader("glass")->getVertexShader()->getName(),
              std::string("vcarDC1F"));
    EXPECT_EQ(s_groups->car->getShader("lampG")->getVertexShader()->getName(),
              std::string("vlampG"));
}

TEST_F(RenderGlTest, TheOcclusionProxyComesThroughCreateShaderFromItsCache)
{
    char cwd[4096];
    // The shader paths below are relative to the data folder, so the working directory is changed
    // for the two calls and the old one is kept for going back.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(RC_RENDER_DATA), 0);
    rendertest::DebugMessages messages;
    _sShader* shader = cShaderUtility::createShader(
        "OcclusionProxy", "vd_P", "vOcclusionProxy", "./data/Shader/OcclusionProxy_v.fx",
        "pOcclusionProxy", "./data/Shader/OcclusionProxy_p.fx", CG_PROFILE_UNKNOWN,
        CG_PROFILE_UNKNOWN, true);
    const char* lines[] = {"#define PROXY 1\r\n"};
    // The same programs are asked for again under another shader name and with a define line. The
    // pixel program must be the object the first call registered, as the last expectation checks.
    _sShader* defined = cShaderUtility::createShader(
        "OcclusionProxyDefined", "vd_P", "vOcclusionProxy", "./data/Shader/OcclusionProxy_v.fx",
        "pOcclusionProxy", "./data/Shader/OcclusionProxy_p.fx", lines, 1, CG_PROFILE_UNKNOWN,
        CG_PROFILE_UNKNOWN);
    // Goes back before the results are asserted: an ASSERT that fails returns from the test at
    // once and would leave later tests in the wrong folder.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->getName(), "OcclusionProxy");
    EXPECT_STREQ(shader->getVertexShader()->getName(), "vOcclusionProxy");
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->getPixelShader(), shader->getPixelShader());
}

TEST_F(RenderGlTest, AProgramWhoseTextIsMissingIsLoggedOnceAndCounted)
{
    // The count is kept across calls and tests, so it starts from zero here; otherwise programs
    // found missing earlier would be added to the 2 expected below.
    cShaderUtility::resetMissingPrograms();
    const std::string folder = std::string(RC_RENDER_DATA) + "/data/Shader/";
    testing::internal::CaptureStderr();
    // Asked twice for the same absent vertex program, once for an absent pixel program, and
    // once for a program that is there.
    EXPECT_FALSE(cShaderUtility::addVertexShader("vNoSuchProgram", nullptr, "vd_P", nullptr,
                                                 folder.c_str(), nullptr, CG_PROFILE_UNKNOWN, true));
    EXPECT_FALSE(cShaderUtility::addVertexShader("vNoSuchProgram", nullptr, "vd_P", nullptr,
                                                 folder.c_str(), nullptr, CG_PROFILE_UNKNOWN, true));
    EXPECT_FALSE(cShaderUtility::addPixelShader("pNoSuchProgram", nullptr, nullptr, folder.c_str(),
                                                nullptr, CG_PROFILE_UNKNOWN, true));
    EXPECT_TRUE(cShaderUtility::addVertexShader("vOcclusionProxy", nullptr, "vd_P", nullptr,
                                                folder.c_str(), nullptr, CG_PROFILE_UNKNOWN, true));
    const std::string log = testing::internal::GetCapturedStderr();
    // Three requests fail but they name two programs, so the count goes by distinct name and not
    // by request.
    EXPECT_EQ(cShaderUtility::getMissingProgramCount(), 2u);
    const std::string line = "[shader] missing program vNoSuchProgram: " + folder
                             + "vNoSuchProgram.asm_kvx cannot be read\n";
    // This has to be an ASSERT. If the line were absent, find would give npos, npos + 1 would wrap
    // to 0, and the search below would again find nothing, so the "logged once" check would pass
    // for a line never written.
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once: " << log;
    EXPECT_NE(log.find("missing program pNoSuchProgram"), std::string::npos) << log;
    EXPECT_EQ(log.find("vOcclusionProxy"), std::string::npos) << log;
    cShaderUtility::resetMissingPrograms();
    EXPECT_EQ(cShaderUtility::getMissingProgramCount(), 0u);
}

TEST_F(RenderGlTest, FogGrowsWithDepthTowardsTheFogColour)
{
    Scene scene(rendergl::quadScene(
        {{"carDF", {{"nuvoSA_color", 1.0f, 0.5f, 0.25f, 1.0f}}, {}, 0xFF808080u}},
        {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    // The material's colour is multiplied by the shadow map's, so a white map leaves the fog as
    // the one thing that changes the result.
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->car->setFogColor({0.0f, 0.0f, 1.0f});
    s_groups->car->setFogScale(0.05f);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    // A material that cannot be attached is given the carError shader instead, so the name is
    // checked before any colour is judged.
    ASSERT_STREQ(scene.state(0)->shader->getName(), "carDF");
    _sModel* model = scene.model(0);
    const float grey = 128.0f / 255.0f;
    for (float depth : {4.0f, 8.0f}) {
        SCOPED_TRACE(depth);
        lookFrom(depth);
        draw({model});
        // The fog share grows linearly: 0.2 at depth 4 and 0.4 at depth 8. Red goes from 0.502 to
        // 0.402 and then 0.301, while blue rises from 0.125 to 0.300 and then 0.475, since the fog
        // is pure blue.
        const float f = 0.05f * depth;
        const float c[3] = {grey, grey * 0.5f, grey * 0.25f};
        const float fog[3] = {0.0f, 0.0f, 1.0f};
        EXPECT_TRUE(gltest::colourNear(centre(),
                                       argb(c[0] + (fog[0] - c[0]) * f, c[1] + (fog[1] - c[1]) * f,
                                            c[2] + (fog[2] - c[2]) * f),
                                       2));
    }
    // The group keeps its fog colour after the test, so the blue must not be left behind for the
    // tests that follow.
    s_groups->car->setFogColor({0.390625f, 0.5742189884185791f, 0.6679689884185791f});
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, TheConfigurationChoosesTheShadowMap)
{
    // Two materials alike in everything, both white, so the colour read back is that of the shadow
    // map each one samples.
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 1, 1, 1}}, {}, 0xFFFFFFFFu},
                                     {"carSF", {{"nuvoSA_color", 1, 1, 1, 1}}, {}, 0xFFFFFFFFu}},
                                    {0xFFFF4020u, 0xFF20C040u}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->car->setShadowMap(1, scene.texture(1));
    cShaderConfig second;
    second.setS32(cCarShader::s_szConfig_ShadowMapIndex, 1);
    // Attached one state at a time because each needs its own configuration; a null configuration
    // selects map 0.
    s_groups->manager.attachShaderGroup(scene.state(0), nullptr);
    s_groups->manager.attachShaderGroup(scene.state(1), &second);
    EXPECT_EQ(scene.state(0)->extraShaderDesc, 0u);
    EXPECT_EQ(scene.state(1)->extraShaderDesc, 1u);
    // The stage is looked up by sampler name instead of being assumed. A negative answer would
    // index outside the texture list, hence the ASSERT that follows.
    const int32_t stage =
        cShaderUtility::getTextureStage(scene.state(1)->shader->getPixelShader(), "s2Shadow");
    ASSERT_GE(stage, 0);
    EXPECT_EQ(scene.state(1)->texture[stage], scene.texture(1));

    // Clears the group's count first, so that the 2 expected below comes from these two draws, one
    // for each shadow map.
    s_groups->car->clearStatus();
    draw({scene.model(0)});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFFFF4020u, 2)) << "shadow map 0";
    draw({scene.model(1)});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF20C040u, 2)) << "shadow map 1";
    EXPECT_EQ(s_groups->car->getShadowmapMatrixSetNumber(), 2);
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, ADiscardedShaderOrAMissingTextureDrawsAsCarError)
{
    rendertest::DebugMessages messages;
    // The second material differs from the carSF one that attaches in the test above by naming
    // nuvoSA_glare in place of nuvoSA_color, and that alone sends it to the error shader.
    Scene scene(rendergl::quadScene({{"lampG", {}, {0}, 0xFFFFFFFFu},
                                     {"carSF", {{"nuvoSA_glare", 1, 1, 1, 1}}, {}, 0xFFFFFFFFu}},
                                    {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The replacement is complete: the stored name, the shader and the texture list all
        // change, while the car group's own callback stays in place so the shape still draws.
        EXPECT_STREQ(scene.state(i)->shaderName.getText(), "carError");
        EXPECT_STREQ(scene.state(i)->shader->getName(), "carError");
        EXPECT_EQ(scene.state(i)->texture.getSize(), 0);
        EXPECT_EQ(scene.state(i)->preDrawCallback, &cCarShader::_onRenderShape);
    }
    // Each message carries the name of what was at fault, the shader for the first material and
    // the parameter for the second.
    EXPECT_TRUE(messages.contains("(lampG)"));
    EXPECT_TRUE(messages.contains("(nuvoSA_glare)"));
    draw({scene.model(0)});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFFFF00FFu, 2));
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, NightAndRainVariantsDarkenTheRoad)
{
    // Base map, second map (specular type lands on s2ColorMap2), the shadow map: all white but
    // the base.
    Scene scene(rendergl::quadScene({{"road", {}, {0, 1}, 0xFFFFFFFFu}},
                                    {0xFF80C0FFu, 0xFFFFFFFFu}, {1, 5}));
    ASSERT_NE(scene.db, nullptr);
    // The texture types decide which sampler a texture is bound to, so they are confirmed before
    // the bindings are tested.
    ASSERT_EQ(scene.texture(0)->textureType, 1u);
    ASSERT_EQ(scene.texture(1)->textureType, 5u);
    s_groups->course->setShadowMap(0, scene.texture(1));
    s_groups->course->setShadowMap(1, scene.texture(1));
    struct Case
    {
        const char* name;
        int night, rain;
        const char* shader;
        float factor;
    };
    // The two effects multiply: 0.5 x 0.75 = 0.375. The base's red of 128 thus becomes 64 at
    // night, 96 in rain and 48 with both.
    const Case cases[] = {{"plain", 0, 0, "road", 1.0f},
                          {"night", 1, 0, "road_N", 0.5f},
                          {"rain", 0, 1, "road_R", 0.75f},
                          {"night and rain", 1, 1, "road_NR", 0.375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cShaderConfig config;
        config.setS32(cCourseShader::s_szConfig_Night, c.night);
        config.setS32(cCourseShader::s_szConfig_Rain, c.rain);
        // Attaches again without detaching in between, so each pass also checks that a new
        // configuration replaces the variant chosen by the one before.
        s_groups->manager.attachShaderGroup(scene.state(0), &config);
        ASSERT_STREQ(scene.state(0)->shader->getName(), c.shader);
        ASSERT_GE(scene.state(0)->texture.getSize(), 2);
        EXPECT_EQ(scene.state(0)->texture[0], scene.texture(0));
        EXPECT_EQ(scene.state(0)->texture[1], scene.texture(1));
        draw({scene.model(0)});
        // The base's blue is 0xFF, that is 1.0, so its expected value is the factor itself.
        EXPECT_TRUE(gltest::colourNear(
            centre(), argb(channelOf(0xFF80C0FFu, 16) * c.factor, channelOf(0xFF80C0FFu, 8) * c.factor,
                           c.factor),
            2));
    }
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, TheSkyWritesNoDepthAndTheBackgroundCallbackDraws)
{
    // The sky quad nearer than the background quad: without its depth the background covers it.
    Scene scene(rendergl::quadScene({{"bgSky", {}, {0}, 0xFFFFFFFFu},
                                     {"bgV", {}, {1}, 0xFFFFFFFFu}},
                                    {0xFF2040FFu, 0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->course->setShadowMap(0, scene.texture(1));
    s_groups->course->setShadowMap(1, scene.texture(1));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    EXPECT_EQ(scene.state(0)->preDrawCallback, &cCourseShader::_onRenderShape_bgSky);
    EXPECT_EQ(scene.state(1)->preDrawCallback, &cCourseShader::_onRenderShape_bgV);
    _sModel* sky = scene.model(0, 0.0f, 0.0f, 1.0f);
    draw({sky});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF2040FFu, 2)) << "the sky alone";
    // Starts as false so that the expectation can pass only if the getter really reports writes as
    // enabled.
    bool write = false;
    _sRender::getEnableWriteDepth(&write);
    EXPECT_TRUE(write) << "the sky callback gives the depth writes back";

    _sModel* background = scene.model(1);
    s_groups->course->setDistanceScale(0.1f);
    // The sky is given first and lies nearer. Had it written its depth, the background would fail
    // the depth test and the centre would stay the sky's blue.
    draw({sky, background});
    // Scattering: lerp(white, Rayleigh, clamp(distance scale x distance from the eye)), made at
    // the vertices: every corner of the quad lies sqrt(48) from the eye.
    _sSerial::_sVector3d rayleigh;
    s_groups->course->getRayleighColor(rayleigh);
    // About 0.693, below 1, so the clamp does not act. All corners have the same distance, so
    // interpolation leaves the value even over the quad and the centre can be compared directly.
    const float f = 0.1f * std::sqrt(48.0f);
    EXPECT_TRUE(gltest::colourNear(centre(),
                                   argb(1.0f + (rayleigh.x - 1.0f) * f, 1.0f + (rayleigh.y - 1.0f) * f,
                                        1.0f + (rayleigh.z - 1.0f) * f),
                                   2))
        << "the farther background drawn over the sky";
    s_groups->course->setDistanceScale(0.014322999864816666f);
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, BlinkingEffectFollowsTheFrameCounter)
{
    Scene scene(rendergl::quadScene({{"efBlinkA", {}, {0}, 0xFFFFFFFFu, 2}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    scene.state(0)->diffuse = _sSerial::_sColor8(0xFFFF8000u);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_EQ(scene.state(0)->preDrawCallback, &cEffectShader::_onRenderShape_Blink);
    _sModel* model = scene.model(0);
    model->enableForcedAlpha(true);
    // The frame counter is global; it is set by hand for each case and put back at the end.
    const uint32_t saved = _sSystem::ulCount;
    struct Case
    {
        uint32_t frame;
        float alpha;
    };
    // The three cases fit a sine with a period of 60 frames, 0.5 + 0.5 sin(2 pi x frame / 60): 0.5
    // at frame 0, the peak of 1 at 15 and the low of 0 at 45.
    for (const Case& c : {Case{0, 0.5f}, Case{15, 1.0f}, Case{45, 0.0f}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_NEAR(cEffectShader::getBlinkFactor(c.frame), c.alpha, 1e-6f);
        // The factor was checked above from an explicit frame; here the draw callback has to take
        // the frame from the global counter and reach the same alpha.
        _sSystem::ulCount = c.frame;
        draw({model});
        // The quad's colour is scaled by alpha over black: at 0.5 the red is 0.5 and the green 0.5
        // x 128/255, about 0.251.
        EXPECT_TRUE(gltest::colourNear(centre(), argb(c.alpha, c.alpha * 128.0f / 255.0f, 0.0f), 2));
    }
    _sSystem::ulCount = saved;
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, ToonTonesFollowTheLight)
{
    Scene scene(rendergl::quadScene({{"sorvelS", {}, {0}, 0xFFFFFFFFu}}, {0xFFC08040u, 0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    // No camera light and no rim: the tone alone; the shadow map stores the far depth.
    cSorvelShader& toon = *s_groups->toon;
    // The toon group keeps its settings after the test, so the values changed below are read first
    // and written back at the end.
    const float cameraLight = toon.getCameraLightIntensity(), bias = toon.getFresnelBias();
    _sSerial::_sVector3d fresnel;
    toon.getFresnelColor(fresnel);
    toon.setCameraLightIntensity(0.0f);
    toon.setFresnelColor({0.0f, 0.0f, 0.0f});
    toon.setShadowMap(scene.texture(1));
    toon.setWorld2ShadowMapMatrix(&toMap);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "sorvelS");
    _sModel* model = scene.model(0);
    toon.setAmbientLightVector({0.0f, 0.0f, -1.0f});
    draw({model});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFFC08040u, 2)) << "lit side";
    toon.setAmbientLightVector({0.0f, 0.0f, 1.0f});
    draw({model});
    // Dividing by 510 instead of 255 is half the texture's colour: 0xC0 / 510 is about 0.376, or
    // 96 of 255. Turning the light round must halve the lit tone.
    EXPECT_TRUE(gltest::colourNear(centre(), argb(0xC0 / 510.0f, 0x80 / 510.0f, 0x40 / 510.0f), 2))
        << "shadow side";
    toon.setAmbientLightVector({0.0f, -1.0f, 0.0f});
    toon.setCameraLightIntensity(cameraLight);
    toon.setFresnelColor(fresnel);
    toon.setFresnelBias(bias);
    toon.setShadowMap(nullptr);
    toon.setWorld2ShadowMapMatrix(nullptr);
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace
