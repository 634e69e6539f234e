#include "tools/scenegen/CarSceneGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/morvane/Object.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sParameter.h"
#include "engine/database/sShape.h"
#include "engine/database/sSkeleton.h"
#include "tools/scenegen/SceneGen.h"

namespace scenegen {

namespace {

struct Locator
{
    const char* name;
    long target, mounted, parameter;
    float x, y, z;
};

// The body's locator nodes: plate with its light on the body (wildcard target), sticker, two
// head lamps described by the settings file, the lamp cover and the muffler.
const Locator kBodyLocators[] = {
    {"Locator_License", 0x40FF, 0xF801, 0, 0.0f, -0.5f, -1.5f},
    {"Locator_MOT", 0x4001, 0xF802, 0, 0.6f, 0.6f, 0.9f},
    {"Locator_HeadL_L", 0x4001, 0xF8FF, 0, 0.6f, 0.0f, 1.8f},
    {"Locator_HeadL_R", 0x4001, 0xF8FF, 0, -0.6f, 0.0f, 1.8f},
    {"Locator_RetracL", 0x4001, 0x5001, 90, 0.0f, 0.5f, 1.5f},
    {"Locator_Muffler", 0x4001, 0xF815, 0, 0.4f, -0.3f, -2.0f},
};

// One camera-facing quad of half-size `half`, z in front of its origin, in one colour, drawn by `shader`, with
// the state and shape names given; textured with a uniform texture of the same colour. The car
// programs multiply the vertex colour by the material's, so the colour is the material's alone
// (vertices white, with the colour's alpha): a painted body then shows its paint.
SceneSpec quad(const std::string& name, const char* state, const char* shape, uint32_t colour,
               float half, const char* shader = "carSF", uint8_t fillType = 0,
               uint32_t textureSize = 4, float z = 0.0f)
{
    SceneSpec spec;
    spec.name = name;
    spec.bones = 0;
    spec.textureSize = textureSize;
    if (textureSize == 4)
        spec.textureTexels.push_back(std::vector<uint32_t>(16, colour));
    spec.stateShaderNames.push_back(shader);
    spec.stateNames.push_back(state);
    spec.shapeNames.push_back(shape);
    const float r = float((colour >> 16) & 0xFF) / 255.0f, g = float((colour >> 8) & 0xFF) / 255.0f,
                b = float(colour & 0xFF) / 255.0f;
    spec.stateUserParameters.push_back({{"nuvoSA_color", r, g, b, 1.0f}});
    spec.stateTextures.push_back({0});
    ShapeLook look = flatQuad(-half, -half, half, half, true, (colour & 0xFF000000u) | 0x00FFFFFFu);
    look.fillType = fillType;
    look.z = z;
    spec.shapeLooks.push_back(look);
    return spec;
}

bool write(const std::filesystem::path& path, const Bytes& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    return !bytes.empty() && writeFile(path.string(), bytes);
}

bool saveScene(const std::filesystem::path& path, _sSerial::_sSceneDatabase* db)
{
    if (!db)
        return false;
    const Bytes bytes = serializeScene(db);
    db->unlink();
    return write(path, bytes);
}

// A quad scene whose first texture (and its image) are renamed.
bool writeNamedTexture(const std::filesystem::path& path, const SceneSpec& spec,
                       const char* textureName, const char* imageName)
{
    _sSerial::_sSceneDatabase* db = buildScene(spec);
    if (!db)
        return false;
    if (textureName && db->texture.getSize() > 0 && db->texture[0])
        db->texture[0]->name.set(textureName);
    if (imageName && db->textureImage.getSize() > 0 && db->textureImage[0])
        db->textureImage[0]->name.set(imageName);
    return saveScene(path, db);
}

// ---- The shaped car: metres, x to the car's left, y up, z forward; the body's origin at its
// middle, the wheels' at their hubs (the car model places them by the tyre matrices). ----

// Shading baked into the vertex colours (the car programs light by the material alone): the
// paint's full colour on top, a little darker on the sides, darker still front and back.
constexpr uint32_t kTOP = 0xFFFFFFFFu, kSIDE = 0xFFC4C4C4u, kEND = 0xFF9A9A9Au,
                   kUNDER = 0xFF505050u;

uint32_t scaled(uint32_t colour, uint32_t shade)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((colour >> shift) & 0xFF) * ((shade >> shift) & 0xFF)) / 255u) << shift;
    return out;
}

void addQuad(ShapeLook& look, const float (&c)[4][3], float nx, float ny, float nz, uint32_t colour)
{
    const uint16_t base = uint16_t(look.meshVertices.size());
    for (int i = 0; i < 4; ++i)
        look.meshVertices.push_back({c[i][0], c[i][1], c[i][2], nx, ny, nz, colour,
                                     i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f});
    for (uint16_t k : {0, 1, 2, 0, 2, 3})
        look.meshIndices.push_back(uint16_t(base + k));
}

// A box whose top may be narrower and shorter than its bottom (a cabin), each face flat in its
// shade of colour; `windows` darkens the four slanted or upright sides, as glass.
void addBox(ShapeLook& look, float x, float y0, float y1, float z0, float z1, float topX,
            float topZ0, float topZ1, uint32_t colour, bool windows = false)
{
    const float b[4][3] = {{-x, y0, z0}, {x, y0, z0}, {x, y0, z1}, {-x, y0, z1}};
    const float t[4][3] = {{-topX, y1, topZ0}, {topX, y1, topZ0}, {topX, y1, topZ1},
                           {-topX, y1, topZ1}};
    const uint32_t side = windows ? 0xFF2A3038u : scaled(colour, kSIDE);
    const uint32_t end = windows ? 0xFF303844u : scaled(colour, kEND);
    const float top[4][3] = {{t[0][0], t[0][1], t[0][2]}, {t[3][0], t[3][1], t[3][2]},
                             {t[2][0], t[2][1], t[2][2]}, {t[1][0], t[1][1], t[1][2]}};
    addQuad(look, top, 0, 1, 0, scaled(colour, kTOP));
    const float under[4][3] = {{b[0][0], b[0][1], b[0][2]}, {b[1][0], b[1][1], b[1][2]},
                               {b[2][0], b[2][1], b[2][2]}, {b[3][0], b[3][1], b[3][2]}};
    addQuad(look, under, 0, -1, 0, scaled(colour, kUNDER));
    const float front[4][3] = {{b[2][0], b[2][1], b[2][2]}, {b[3][0], b[3][1], b[3][2]},
                               {t[3][0], t[3][1], t[3][2]}, {t[2][0], t[2][1], t[2][2]}};
    addQuad(look, front, 0, 0, 1, end);
    const float back[4][3] = {{b[0][0], b[0][1], b[0][2]}, {b[1][0], b[1][1], b[1][2]},
                              {t[1][0], t[1][1], t[1][2]}, {t[0][0], t[0][1], t[0][2]}};
    addQuad(look, back, 0, 0, -1, end);
    const float left[4][3] = {{b[1][0], b[1][1], b[1][2]}, {b[2][0], b[2][1], b[2][2]},
                              {t[2][0], t[2][1], t[2][2]}, {t[1][0], t[1][1], t[1][2]}};
    addQuad(look, left, 1, 0, 0, side);
    const float right[4][3] = {{b[3][0], b[3][1], b[3][2]}, {b[0][0], b[0][1], b[0][2]},
                               {t[0][0], t[0][1], t[0][2]}, {t[3][0], t[3][1], t[3][2]}};
    addQuad(look, right, -1, 0, 0, side);
}

// A wheel about the x axis: the tread dark, the sidewalls a little lighter, a light hub disc.
ShapeLook wheelMesh()
{
    constexpr int kSEGMENTS = 16;
    constexpr float kRADIUS = 0.32f, kHALF_WIDTH = 0.12f, kHUB = 0.19f;
    ShapeLook look;
    for (int i = 0; i < kSEGMENTS; ++i) {
        const float a0 = 6.2831853f * float(i) / kSEGMENTS, a1 = 6.2831853f * float(i + 1) / kSEGMENTS;
        const float y0 = kRADIUS * std::cos(a0), z0 = kRADIUS * std::sin(a0);
        const float y1 = kRADIUS * std::cos(a1), z1 = kRADIUS * std::sin(a1);
        const float am = (a0 + a1) * 0.5f;
        const float tread[4][3] = {{-kHALF_WIDTH, y0, z0}, {kHALF_WIDTH, y0, z0},
                                   {kHALF_WIDTH, y1, z1}, {-kHALF_WIDTH, y1, z1}};
        addQuad(look, tread, 0, std::cos(am), std::sin(am), 0xFF262626u);
        for (int sideSign : {-1, 1}) {
            const float x = float(sideSign) * kHALF_WIDTH;
            const float hy0 = kHUB * std::cos(a0), hz0 = kHUB * std::sin(a0);
            const float hy1 = kHUB * std::cos(a1), hz1 = kHUB * std::sin(a1);
            // Outward facing on either side: the winding follows the side.
            const float wall[4][3] = {{x, hy0, hz0}, {x, y0, z0}, {x, y1, z1}, {x, hy1, hz1}};
            const float wallBack[4][3] = {{x, hy1, hz1}, {x, y1, z1}, {x, y0, z0}, {x, hy0, hz0}};
            addQuad(look, sideSign > 0 ? wallBack : wall, float(sideSign), 0, 0, 0xFF3A3A3Au);
            const float hub[4][3] = {{x, 0, 0}, {x, 0, 0}, {x, hy1, hz1}, {x, hy0, hz0}};
            const float hubBack[4][3] = {{x, hy0, hz0}, {x, hy1, hz1}, {x, 0, 0}, {x, 0, 0}};
            addQuad(look, sideSign > 0 ? hubBack : hub, float(sideSign), 0, 0, 0xFFB4B8BCu);
        }
    }
    return look;
}

// The lighting a game car's material carries (the car programs read every one of them, and a
// material without them draws with whatever the material before it left): a mild highlight on
// what faces the viewer, a lighter edge, and the colour the body takes in shadow.
void addPaintLighting(SceneSpec& spec)
{
    auto& parameters = spec.stateUserParameters[0];
    parameters.push_back({"nuvoSA_spec", 0.16f, 0.16f, 0.16f, 16.0f});
    parameters.push_back({"nuvoSA_fresnel", 0.10f, 0.12f, 0.14f, 1.0f});
    parameters.push_back({"nuvoSA_shadowColor", 0.55f, 0.55f, 0.6f, 1.0f});
}

// A shaped part's scene: one mesh in one state, its material white unless given.
SceneSpec meshPart(const std::string& name, const char* state, const char* shape, const ShapeLook& mesh,
                   uint32_t colour = 0xFFFFFFFFu)
{
    SceneSpec spec = quad(name, state, shape, colour, 1.0f);
    addPaintLighting(spec);
    ShapeLook look = mesh;
    look.color = (colour & 0xFF000000u) | 0x00FFFFFFu;
    look.cullMode = 2; // both sides: a strip's joins flip the winding of what follows them
    look.meshStrip = true;
    spec.shapeLooks[0] = look;
    return spec;
}

// A flat part lying on its origin's ground: x +-halfWidth (at z1; nearWidth times that at z0),
// z from z0 to z1, facing up, in one colour, fill type as given (2 blends).
SceneSpec flatPart(const std::string& name, const char* state, const char* shape, float halfWidth,
                   float z0, float z1, uint32_t colour, uint8_t fillType, float nearWidth = 1.0f)
{
    ShapeLook look;
    const float w0 = halfWidth * nearWidth, w1 = halfWidth;
    const float c[4][3] = {{-w0, 0.0f, z0}, {-w1, 0.0f, z1}, {w1, 0.0f, z1}, {w0, 0.0f, z0}};
    addQuad(look, c, 0, 1, 0, colour);
    SceneSpec spec = meshPart(name, state, shape, look, colour);
    spec.shapeLooks[0].fillType = fillType;
    spec.shapeLooks[0].color = colour;
    return spec;
}

// The body: lower body, bonnet and boot, and the cabin with its windows, in the paint; the lamps
// a second shape in a state of their own, which the paint leaves alone.
SceneSpec shapedBody(const CarFolder& folder)
{
    ShapeLook body;
    addBox(body, 0.86f, -0.32f, 0.16f, -2.1f, 2.05f, 0.84f, -2.06f, 2.0f, 0xFFFFFFFFu);
    addBox(body, 0.80f, 0.16f, 0.24f, -2.02f, 1.95f, 0.78f, -1.98f, 1.9f, 0xFFFFFFFFu);
    addBox(body, 0.74f, 0.24f, 0.72f, -1.35f, 0.55f, 0.62f, -1.0f, 0.05f, 0xFFFFFFFFu, true);
    addBox(body, 0.64f, 0.72f, 0.74f, -1.0f, 0.05f, 0.62f, -0.98f, 0.03f, 0xFFFFFFFFu);
    ShapeLook lamps;
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 0.6f;
        // Tail lamps just behind the rear face, head lamps just ahead of the front.
        ShapeLook tail, head;
        addBox(tail, 0.16f, -0.04f, 0.1f, -2.13f, -2.09f, 0.16f, -2.13f, -2.09f, 0xFFE01818u);
        addBox(head, 0.16f, -0.02f, 0.1f, 2.04f, 2.08f, 0.16f, 2.04f, 2.08f, 0xFFFFF4C8u);
        for (ShapeLook* part : {&tail, &head}) {
            const uint16_t base = uint16_t(lamps.meshVertices.size());
            for (MeshVertex v : part->meshVertices) {
                v.x += x;
                lamps.meshVertices.push_back(v);
            }
            for (uint16_t k : part->meshIndices)
                lamps.meshIndices.push_back(uint16_t(base + k));
        }
    }
    SceneSpec spec = meshPart("body", "paint", "shadow_body", body, folder.body);
    spec.shapesPerHeader = 2;
    spec.stateShaderNames.push_back("carSF");
    spec.stateNames.push_back("lamp");
    spec.shapeNames.push_back("noshadow_lamp");
    // Lamps are lit from within: no highlight, edge or shadow.
    spec.stateUserParameters.push_back({{"nuvoSA_color", 1.0f, 1.0f, 1.0f, 1.0f},
                                        {"nuvoSA_spec", 0.0f, 0.0f, 0.0f, 1.0f},
                                        {"nuvoSA_fresnel", 0.0f, 0.0f, 0.0f, 1.0f},
                                        {"nuvoSA_shadowColor", 1.0f, 1.0f, 1.0f, 1.0f}});
    spec.stateTextures.push_back({0});
    lamps.cullMode = 2;
    lamps.meshStrip = true;
    spec.shapeLooks.push_back(lamps);
    return spec;
}

bool writeBody(const std::filesystem::path& path, const CarFolder& folder)
{
    SceneSpec spec = folder.shaped ? shapedBody(folder)
                                   : quad("body", "paint", "shadow_body", folder.body, 1.0f);
    const size_t locators = sizeof kBodyLocators / sizeof kBodyLocators[0];
    spec.bones = uint32_t(1 + locators);
    spec.boneLooks.push_back({0, 0.0f, 0.0f, 0.0f});
    _sSerial::_sSceneDatabase* db = buildScene(spec);
    if (!db || db->skeleton.getSize() == 0)
        return false;
    _sSerial::_sSkeleton* skeleton = db->skeleton[0];
    for (size_t i = 0; i < locators; ++i) {
        const Locator& l = kBodyLocators[i];
        _sSerial::_sBone* bone = skeleton->bone[int(i + 1)];
        bone->name.set(l.name);
        bone->userParameter.setArraySize(4);
        const long values[4] = {l.target, l.mounted, 0, l.parameter};
        for (int p = 0; p < 4; ++p)
            bone->userParameter[p].setValue(_sSerial::_sVariant(values[p]));
        _sSerial::_sMatrix34 local = _sSerial::_sMatrix34::unit;
        local.setTranslation({l.x, l.y, l.z});
        bone->mtxLocal = local;
        bone->mtxDefault = local;
    }
    return saveScene(path, db);
}

const char kBodyLamps[] = "[ glare_effect_Locator_HeadL_L ]\n"
                          "color_type = 2\n"
                          "trs_x = 0.1\n"
                          "[ irradiate_effect_Locator_HeadL_L ]\n"
                          "color_type = 2\n"
                          "trs_z = 0.2\n"
                          "[ glare_effect_Locator_HeadL_R ]\n"
                          "color_type = 2\n"
                          "[ irradiate_effect_Locator_HeadL_R ]\n"
                          "color_type = 2\n"
                          "[ tail_lamp_effect_Locator_HeadL_R ]\n"
                          "thickness_type = 2\n";

} // namespace

std::vector<CarPart> carFolderParts()
{
    return {{0x4001, "body"},   {0x8501, "window"}, {0x8880, "teamst"}, {0x5001, "cover"},
            {0x7C01, "muffler"}, {0xA501, "driver"}, {0x0101, "wheel"},  {0x9401, "caliper"}};
}

uint8_t homeCityLevel(int x, int y)
{
    return uint8_t(((x / 3) + (y / 5)) % 2 ? 255 : (x * 7 + y * 3) % 200);
}

uint8_t numericLevel(int x, int y)
{
    return uint8_t((x + 2 * y) % 9 < 4 ? 0 : 255 - (x % 64));
}

uint32_t stickerTexel(int x, int y)
{
    return 0xFF000000u | uint32_t((x * 4) & 0xFF) << 16 | uint32_t((y * 4) & 0xFF) << 8
           | uint32_t(((x / 64) * 64 + (y / 64) * 16) & 0xFF);
}

std::vector<uint8_t> greyTga(uint16_t width, uint16_t height, uint8_t (*level)(int, int))
{
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = uint8_t(width);
    b[13] = uint8_t(width >> 8);
    b[14] = uint8_t(height);
    b[15] = uint8_t(height >> 8);
    b[16] = 32;
    b[17] = 8;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint8_t v = level(x, y);
            b.insert(b.end(), {v, v, v, 0xFF});
        }
    return b;
}

bool writeCarFolder(const std::string& root, const CarFolder& folder)
{
    const std::filesystem::path car = std::filesystem::path(root) / "data" / "CAR";
    const std::filesystem::path own = car / folder.prefix;
    bool ok = write(own / "texture.efo", writeScene(SceneSpec{}));
    ok = ok && writeBody(own / "body.efo", folder);
    ok = ok && write(own / "body.ini", Bytes(kBodyLamps, kBodyLamps + sizeof kBodyLamps - 1));
    ok = ok && write(own / "window.efo",
                     writeScene(quad("window", "glass", "WIN_glass", 0x80FFFFFFu, 0.3f, "carSF", 2)));
    ok = ok && writeNamedTexture(own / "teamst.efo",
                                 quad("teamst", "sticker", "teamst_Si_Shape", folder.sticker, 0.2f,
                                      "carDC1F", 0, 4, 0.05f),
                                 "Tx_cmn_teamST_dummy", nullptr);
    ShapeLook coverMesh;
    // Flat on the bonnet below its locator.
    addBox(coverMesh, 0.3f, -0.27f, -0.25f, -0.2f, 0.2f, 0.3f, -0.2f, 0.2f, 0xFF808080u);
    ok = ok && write(own / "cover.efo",
                     writeScene(folder.shaped ? meshPart("cover", "cover", "cover", coverMesh, 0xFF808080u)
                                              : quad("cover", "cover", "cover", 0xFF808080u, 0.2f)));
    ok = ok && write(own / "muffler.efo",
                     writeScene(quad("muffler", "muffler", "muffler", 0xFF404040u, 0.1f)));
    ok = ok && write(own / "driver.efo",
                     writeScene(quad("driver", "driver", "driver", 0xFFFF00FFu, 0.25f)));
    const char* suffixes[] = {"FL", "FR", "RL", "RR"};
    const SceneSpec wheel = folder.shaped ? meshPart("wheel", "tyre", "shadow_tyre", wheelMesh())
                                          : quad("wheel", "tyre", "shadow_tyre", folder.wheel, 0.3f);
    for (const char* suffix : suffixes)
        ok = ok && write(own / (std::string("wheel_") + suffix + ".efo"), writeScene(wheel));
    ok = ok && write(own / "caliper.efo",
                     writeScene(quad("caliper", "caliper", "CALIPER_Fr_Shape", 0xFF202020u, 0.1f)));
    const char* colourNames[] = {"RED", "BLUE"};
    for (int c = 0; c < 2; ++c) {
        SceneSpec paint = quad(colourNames[c], "paint", "paint", folder.colours[c], 1.0f);
        if (folder.shaped)
            addPaintLighting(paint);
        ok = ok && write(car / "COLOR" / (std::string(colourNames[c]) + ".efo"), writeScene(paint));
    }
    if (folder.shaped) {
        // The static shadow lies on the ground of its matrix (the car model sets it between the
        // wheels, a wheel's radius down), the reflection likewise; the head lamps' cones reach
        // ahead along the road, faint, added to what they light.
        ok = ok && write(car / "CircleShadow.efo",
                         writeScene(flatPart("shadow", "circle", "noshadow_circle", 1.05f, -2.4f, 2.4f,
                                             0x90000000u, 2)));
        ok = ok && write(car / "MirroredCar.efo",
                         writeScene(flatPart("mirrored", "mirror", "noshadow_mirror", 0.9f, -2.1f, 2.05f,
                                             0xFF101010u, 0)));
    } else {
        // The static shadow lies behind the body's plane: at the body's own place (a car without a
        // viewer keeps it there) it would cover the body whenever it is drawn after it.
        ok = ok && write(car / "CircleShadow.efo",
                         writeScene(quad("shadow", "circle", "noshadow_circle", 0x80000000u, 1.0f,
                                         "carSF", 0, 4, -0.05f)));
        ok = ok && write(car / "MirroredCar.efo",
                         writeScene(quad("mirrored", "mirror", "noshadow_mirror", 0xFF101010u, 1.0f)));
    }
    for (const char* light : {"LightMapBlue", "LightMapYellow"})
        ok = ok && write(car / "LIGHT" / (std::string(light) + ".efo"),
                         writeScene(quad(light, "map", "map", 0xFFFFFFFFu, 1.0f)));
    for (const char* cone : {"LightConeBlueDry", "LightConeBlueRain", "LightConeYellowDry",
                             "LightConeYellowRain"})
        ok = ok && write(car / "LIGHT" / (std::string(cone) + ".efo"),
                         writeScene(folder.shaped ? flatPart(cone, "cone", "noshadow_cone", 2.2f, 2.2f, 14.0f,
                                                             0x30FFF4D0u, 2, 0.6f)
                                                  : quad(cone, "cone", "noshadow_cone", 0xFFFFFFFFu, 0.5f)));
    ok = ok && writeNamedTexture(car / "NUMBER_PLATE" / "LicensePlate.efo",
                                 quad("plate", "plate", "noshadow_plate", 0xFFFFFFFFu, 0.3f, "carDC1F",
                                      0, 256),
                                 "Tx_plate_dummy", nullptr);
    ok = ok && write(car / "NUMBER_PLATE" / "LicensePlateLight.efo",
                     writeScene(quad("plateLight", "light", "noshadow_light", 0xFFFFFFFFu, 0.1f)));
    ok = ok && write(car / "NUMBER_PLATE" / "lp_homecity_k.tga",
                     greyTga(folder.homeCityWidth, folder.homeCityHeight, homeCityLevel));
    ok = ok && write(car / "NUMBER_PLATE" / "lp_numeric_k.tga",
                     greyTga(folder.numericWidth, folder.numericHeight, numericLevel));
    ok = ok && writeNamedTexture(car / "MOT" / "MOT.efo",
                                 quad("mot", "mot", "noshadow_mot", 0xFFFFFFFFu, 0.1f, "carDC1F", 0, 64),
                                 nullptr, "mot_all_k");
    std::vector<uint8_t> sheet(18, 0);
    sheet[2] = 2;
    sheet[12] = 0;
    sheet[13] = 1; // 256 wide
    sheet[14] = 0;
    sheet[15] = 1; // 256 high
    sheet[16] = 32;
    sheet[17] = 8;
    for (int y = 255; y >= 0; --y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t t = stickerTexel(x, y);
            sheet.insert(sheet.end(), {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24)});
        }
    ok = ok && write(car / "MOT" / "mot_all_k.tga", sheet);
    return ok;
}

namespace {

// A colour of its own for the n-th generated file, fully opaque.
uint32_t ownColour(size_t n)
{
    const uint32_t k = uint32_t(n) * 2654435761u;
    return 0xFF000000u | (k >> 8 & 0x00FFFFFFu) | 0x00202020u;
}

} // namespace

bool writeFixtureCar(const std::string& root, const FixtureCar& car)
{
    CarFolder folder;
    folder.prefix = car.prefix;
    folder.shaped = car.shaped;
    bool ok = writeCarFolder(root, folder);
    std::vector<std::string> written;
    for (const CarPart& part : carFolderParts())
        written.push_back(part.stem);
    const std::filesystem::path own = std::filesystem::path(root) / "data" / "CAR" / car.prefix;
    const char* suffixes[] = {"_FL", "_FR", "_RL", "_RR"};
    for (size_t i = 0; i < car.parts.size() && ok; ++i) {
        const CarPart& part = car.parts[i];
        if (part.stem.empty()
            || std::find(written.begin(), written.end(), part.stem) != written.end())
            continue;
        written.push_back(part.stem);
        // A shaped car's wheel parts (category 0x01, one file a corner) are round wheels; its
        // other corner parts sit small inside the hubs, where they hide no wheel.
        const bool wheel = car.shaped && (part.id >> 8) == 0x01;
        const float half = car.shaped && part.id < 0x4000 ? 0.05f : 0.2f;
        const SceneSpec spec = wheel ? meshPart(part.stem, "tyre", "shadow_tyre", wheelMesh())
                                     : quad(part.stem, "part", part.stem.c_str(), ownColour(i), half);
        if (part.id < 0x4000) {
            for (const char* suffix : suffixes)
                ok = ok && write(own / (part.stem + suffix + ".efo"), writeScene(spec));
        } else {
            ok = ok && write(own / (part.stem + ".efo"), writeScene(spec));
        }
    }
    return ok;
}

uint32_t colourFilePaint(size_t index)
{
    return ownColour(100 + index);
}

bool writeColourFiles(const std::string& root, const std::vector<std::string>& stems, bool lit)
{
    const std::filesystem::path colour = std::filesystem::path(root) / "data" / "CAR" / "COLOR";
    bool ok = true;
    for (size_t i = 0; i < stems.size() && ok; ++i) {
        SceneSpec spec = quad(stems[i], "paint", "paint", colourFilePaint(i), 1.0f);
        if (lit)
            addPaintLighting(spec);
        ok = write(colour / (stems[i] + ".efo"), writeScene(spec));
    }
    return ok;
}

bool writeShopModels(const std::string& root, const std::vector<std::string>& names)
{
    const std::filesystem::path shop =
        std::filesystem::path(root) / "data" / "CAR" / "SHOP_MODEL" / "TUNING";
    bool ok = true;
    for (size_t i = 0; i < names.size() && ok; ++i)
        ok = write(shop / (names[i] + ".efo"),
                   writeScene(quad(names[i], "tuning", "tuning", ownColour(200 + i), 1.0f)));
    return ok;
}

std::vector<std::string> shopSceneNames()
{
    return {
        "TUNE_BG",         "LIGHTWEIGHT_LV2",    "SPOT",
        "PORT_POLISH",     "PORT_POLISH_ROTARY", "BOA_UP",
        "LIGHTWEIGHT_LV1", "SIDE_PORT_TUNING",   "RACE_ENGINE",
        "SUPER_CHARGER",
    };
}

bool writeGarageScene(const std::string& root)
{
    return write(std::filesystem::path(root) / "data" / "CAR" / "garage.efo",
                 writeScene(quad("garage", "garage", "garage", ownColour(300), 8.0f)));
}

bool writeDialogTemplate(const std::string& root)
{
    return write(std::filesystem::path(root) / "data" / "SPRITEBG"
                     / "Common_inst_dialog_temp_m.efo",
                 writeScene(quad("inst_dialog", "dialog", "dialog", ownColour(301), 1.0f)));
}

bool writeWaitSyncBanner(const std::string& root)
{
    return write(std::filesystem::path(root) / "data" / "SPRITEBG" / "RAC000_wait_sync_m.efo",
                 writeScene(quad("wait_sync", "banner", "banner", ownColour(302), 1.0f)));
}

bool writeStickerText(const std::string& root)
{
    const std::string text = kSTICKER_TEXT;
    return write(std::filesystem::path(root) / "sticker.txt", Bytes(text.begin(), text.end()));
}

namespace {

// The records of a car table ("// comment", "count;", then one "a,b,c;" record a line) as
// fields; an unreadable file gives none.
std::vector<std::vector<std::string>> tableRecords(const std::string& path)
{
    std::vector<std::vector<std::string>> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0 || line.find(',') == std::string::npos)
            continue;
        const size_t end = line.find(';');
        std::vector<std::string> fields(1);
        for (char c : line.substr(0, end))
            if (c == ',')
                fields.emplace_back();
            else
                fields.back().push_back(c);
        records.push_back(fields);
    }
    return records;
}

} // namespace

bool writeGameCars(const std::string& root, const std::vector<std::string>& only)
{
    const std::string tables = root + "/data/CAR/eng_info_csv/";
    const auto makers = tableRecords(tables + "car_maker_info.txt");
    if (makers.empty() || makers.back().size() < 2)
        return false;
    bool ok = true;
    // Every car a player can be given or buy is drawn: the last maker's cars (the car tools'
    // fixtures) each have a folder of their own, and so does the first car of every other maker
    // that is written. The other cars of a maker look like its first one (the same parts table,
    // the same generated model) and their folders are links to its folder: the data stays small,
    // and the boot's model cache, which builds a folder once for all the cars that share it
    // (about a second a car under a software renderer), does not grow with the cars.
    const std::filesystem::path carRoot = std::filesystem::path(root) / "data" / "CAR";
    for (size_t m = 0; m < makers.size(); ++m) {
        if (makers[m].size() < 2)
            continue;
        const bool fixtures = m + 1 == makers.size();
        const auto cars = tableRecords(tables + makers[m][1] + "_car_info.txt");
        std::string shared;
        std::vector<CarPart> sharedParts;
        for (const auto& car : cars) {
            // A disabled car (flag 1) is offered to no one; the fixtures are written whole.
            const bool disabled = !fixtures && car.size() >= 4
                                  && (std::strtoul(car[3].c_str(), nullptr, 10) & 1u) != 0;
            if (car.size() < 3 || disabled
                || (!only.empty() && std::find(only.begin(), only.end(), car[2]) == only.end()))
                continue;
            FixtureCar fixture;
            fixture.prefix = car[2];
            // The game's data: cars a player can see from every camera.
            fixture.shaped = true;
            for (const auto& part : tableRecords(tables + fixture.prefix + "_car_parts_info.txt"))
                if (part.size() >= 3)
                    fixture.parts.push_back(
                        {uint16_t(std::strtoul(part[0].c_str(), nullptr, 10)), part[2]});
            const std::filesystem::path own = carRoot / fixture.prefix;
            std::error_code error;
            std::filesystem::remove_all(own, error);
            if (!fixtures && !shared.empty() && fixture.parts == sharedParts) {
                std::filesystem::create_directory_symlink(shared, own, error);
                ok = ok && !error;
                continue;
            }
            ok = ok && writeFixtureCar(root, fixture);
            if (shared.empty()) {
                shared = fixture.prefix;
                sharedParts = fixture.parts;
            }
        }
    }
    // The colour tables' material stems "col_00" on and the tunings' "TUNE_<category>_<step>"
    // of the generated tables: eight colours, three steps (the engine's and the body's steps name
    // posed models, written with the shop's scenes below).
    std::vector<std::string> stems, shopModels;
    char name[32];
    for (int k = 0; k < kGAME_COLOURS; ++k) {
        std::snprintf(name, sizeof name, "col_%02d", k);
        stems.push_back(name);
    }
    for (int category = 0; category < 5; ++category)
        for (int step = 0; step < 3; ++step) {
            std::snprintf(name, sizeof name, "TUNE_%d_%d", category, step);
            shopModels.push_back(name);
        }
    // The shop's backdrop and posed tuning parts, and the garage's room.
    for (const std::string& shopScene : shopSceneNames())
        shopModels.push_back(shopScene);
    return ok && writeColourFiles(root, stems, true) && writeShopModels(root, shopModels)
           && writeGarageScene(root) && writeDialogTemplate(root) && writeWaitSyncBanner(root)
           && writeStickerText(root);
}

} // namespace scenegen
