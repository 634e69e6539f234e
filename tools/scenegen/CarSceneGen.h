#pragma once
// Car folders for the car model's tests: the scene files of a small car (a body whose bones are
// the locator nodes of plate, plate light, sticker, two head lamps with their lamp settings file,
// a lamp cover and a muffler; a window, a team-sticker part, a driver, four wheels and a
// caliper), two colour files, the fixed models every car uses and the plate glyph sheets, below
// "data/CAR" of a folder. Every part is a camera-facing quad drawn by the car shader in its
// material's colour (white vertices); plate, inspection sticker and team sticker also show their
// textures, the team sticker just in front of the body. The body also carries the two head-lamp
// glare points.
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <cstdint>
#include <string>
#include <vector>

namespace scenegen {

struct CarPart
{
    uint16_t id;
    std::string stem; // file stem below the car's folder; empty: none
    bool operator==(const CarPart&) const = default;
};

struct CarFolder
{
    std::string prefix = "CARGEN";
    // 0xAARRGGBB of the body's material, of the two colour files' paint, of the other parts.
    uint32_t body = 0xFFFF0000u;
    uint32_t colours[2] = {0xFF00FF00u, 0xFF0000FFu};
    uint32_t wheel = 0xFFFFFF00u;
    uint32_t sticker = 0xFF00FFFFu;
    // Sizes of the home-city and numeric glyph sheets (plate glyph cells lie inside them).
    uint16_t homeCityWidth = 720, homeCityHeight = 512;
    uint16_t numericWidth = 512, numericHeight = 240;
    // The game's own cars instead of the tests' quads: a body of boxes with its cabin, windows,
    // head and tail lamps, round wheels, in the same files and with the same bones, states and
    // shape names, so that a player sees a car from every camera.
    bool shaped = false;
};

// The parts the folder holds, with their ids as the car database lists them: body 0x4001 (with
// locators), window 0x8501, team sticker 0x8880, lamp cover 0x5001, muffler 0x7C01, driver
// 0xA501, wheel 0x0101, caliper 0x9401.
std::vector<CarPart> carFolderParts();
// The grey level of glyph sheet pixel (x, y) (top row first), for tests that compose plates.
uint8_t homeCityLevel(int x, int y);
uint8_t numericLevel(int x, int y);
// The sticker sheet's pixel (x, y) as 0xAARRGGBB.
uint32_t stickerTexel(int x, int y);
// A TGA of the given size from a level function (32 bits per pixel, rows bottom-up).
std::vector<uint8_t> greyTga(uint16_t width, uint16_t height, uint8_t (*level)(int, int));

// Writes the files below root/data/CAR; false on any failure.
bool writeCarFolder(const std::string& root, const CarFolder& folder);

// A car of the database whose folder is written whole: the generated car folder under its prefix,
// and a quad of its own colour for every further part stem (four corner files "_FL" .. "_RR" for
// ids below 0x4000, none for an empty stem).
struct FixtureCar
{
    std::string prefix;
    std::vector<CarPart> parts;
    bool shaped = false; // as CarFolder::shaped
};
bool writeFixtureCar(const std::string& root, const FixtureCar& car);
// The colour files "data/CAR/COLOR/<stem>.efo" of the given material stems, each its own paint;
// `lit` gives them the highlight, edge and shadow colour of the shaped cars' paint.
bool writeColourFiles(const std::string& root, const std::vector<std::string>& stems,
                      bool lit = false);
// The paint (0xAARRGGBB) of the index-th colour file writeColourFiles writes.
uint32_t colourFilePaint(size_t index);
// The tuning shop's models "data/CAR/SHOP_MODEL/TUNING/<name>.efo", each a quad of its own colour.
bool writeShopModels(const std::string& root, const std::vector<std::string>& names);
// The tuning shop's own models below "data/CAR/SHOP_MODEL/TUNING": the parts window's backdrop
// "TUNE_BG" and the tuning parts whose names give them a pose of their own.
std::vector<std::string> shopSceneNames();
// "data/CAR/garage.efo": the garage's room, one quad of its own colour, 16 m wide: turned with
// the car view's placement it still fills the menus' camera's view around the car.
bool writeGarageScene(const std::string& root);
// "data/SPRITEBG/Common_inst_dialog_temp_m.efo": the selection scenes' dialog template, one quad.
bool writeDialogTemplate(const std::string& root);
// "data/SPRITEBG/RAC000_wait_sync_m.efo": the online race's waiting banner, one quad.
bool writeWaitSyncBanner(const std::string& root);
// "<root>/sticker.txt": a team sticker of layout 1 with two text lines.
bool writeStickerText(const std::string& root);
// The colour files the game's car tables name: "col_00" to "col_07" (the full set's cars have
// four to eight colours).
constexpr int kGAME_COLOURS = 8;
// The game's car data after the car tables below root/data/CAR/eng_info_csv: a shaped folder
// (its parts as its parts table lists them) for every car of the last maker and the first car of
// every other maker, a link to its maker's first car's folder for each of that maker's other cars
// (a folder of its own when its parts table differs), the colour files, the tuning shop's models, the garage, the selection
// scenes' dialog template and the team sticker text. False when the tables are missing or a
// file cannot be written. `only`, when not empty, limits the folders to the cars of those
// prefixes (a test's few).
bool writeGameCars(const std::string& root, const std::vector<std::string>& only = {});
constexpr const char* kSTICKER_TEXT = "layout=1\nbgtype=1\ncolor0=2040c0\ntext0=HINOWA\n"
                                      "fgcolor0=ffffff\ntext1=WORKS\nfont1=1\n";

} // namespace scenegen
