#include "tools/scenegen/CarSceneGen.h"

#include <algorithm>
#include <filesystem>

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

bool writeBody(const std::filesystem::path& path, const CarFolder& folder)
{
    SceneSpec spec = quad("body", "paint", "shadow_body", folder.body, 1.0f);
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
    ok = ok && write(own / "cover.efo", writeScene(quad("cover", "cover", "cover", 0xFF808080u, 0.2f)));
    ok = ok && write(own / "muffler.efo",
                     writeScene(quad("muffler", "muffler", "muffler", 0xFF404040u, 0.1f)));
    ok = ok && write(own / "driver.efo",
                     writeScene(quad("driver", "driver", "driver", 0xFFFF00FFu, 0.25f)));
    const char* suffixes[] = {"FL", "FR", "RL", "RR"};
    for (const char* suffix : suffixes)
        ok = ok && write(own / (std::string("wheel_") + suffix + ".efo"),
                         writeScene(quad("wheel", "tyre", "shadow_tyre", folder.wheel, 0.3f)));
    ok = ok && write(own / "caliper.efo",
                     writeScene(quad("caliper", "caliper", "CALIPER_Fr_Shape", 0xFF202020u, 0.1f)));
    const char* colourNames[] = {"RED", "BLUE"};
    for (int c = 0; c < 2; ++c)
        ok = ok && write(car / "COLOR" / (std::string(colourNames[c]) + ".efo"),
                         writeScene(quad(colourNames[c], "paint", "paint", folder.colours[c], 1.0f)));
    // The static shadow lies behind the body's plane: at the body's own place (a car without a
    // viewer keeps it there) it would cover the body whenever it is drawn after it.
    ok = ok && write(car / "CircleShadow.efo",
                     writeScene(quad("shadow", "circle", "noshadow_circle", 0x80000000u, 1.0f,
                                     "carSF", 0, 4, -0.05f)));
    ok = ok && write(car / "MirroredCar.efo",
                     writeScene(quad("mirrored", "mirror", "noshadow_mirror", 0xFF101010u, 1.0f)));
    for (const char* light : {"LightMapBlue", "LightMapYellow"})
        ok = ok && write(car / "LIGHT" / (std::string(light) + ".efo"),
                         writeScene(quad(light, "map", "map", 0xFFFFFFFFu, 1.0f)));
    for (const char* cone : {"LightConeBlueDry", "LightConeBlueRain", "LightConeYellowDry",
                             "LightConeYellowRain"})
        ok = ok && write(car / "LIGHT" / (std::string(cone) + ".efo"),
                         writeScene(quad(cone, "cone", "noshadow_cone", 0xFFFFFFFFu, 0.5f)));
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
        const SceneSpec spec = quad(part.stem, "part", part.stem.c_str(), ownColour(i), 0.2f);
        if (part.id < 0x4000) {
            for (const char* suffix : suffixes)
                ok = ok && write(own / (part.stem + suffix + ".efo"), writeScene(spec));
        } else {
            ok = ok && write(own / (part.stem + ".efo"), writeScene(spec));
        }
    }
    return ok;
}

bool writeColourFiles(const std::string& root, const std::vector<std::string>& stems)
{
    const std::filesystem::path colour = std::filesystem::path(root) / "data" / "CAR" / "COLOR";
    bool ok = true;
    for (size_t i = 0; i < stems.size() && ok; ++i)
        ok = write(colour / (stems[i] + ".efo"),
                   writeScene(quad(stems[i], "paint", "paint", ownColour(100 + i), 1.0f)));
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
                 writeScene(quad("garage", "garage", "garage", ownColour(300), 4.0f)));
}

bool writeDialogTemplate(const std::string& root)
{
    return write(std::filesystem::path(root) / "data" / "SPRITEBG"
                     / "Common_inst_dialog_temp_m.efo",
                 writeScene(quad("inst_dialog", "dialog", "dialog", ownColour(301), 1.0f)));
}

bool writeStickerText(const std::string& root)
{
    const std::string text = kSTICKER_TEXT;
    return write(std::filesystem::path(root) / "sticker.txt", Bytes(text.begin(), text.end()));
}

} // namespace scenegen
