/*
 * Looks up the drivers of a car in tables indexed by flat car number and puts up to two faces with
 * their texts on an effect of its own. The effect lives as long as the object and is hidden until
 * start shows it; calc then follows the highlighted car and decide switches the list. All three
 * end in setCharacterFace, which writes both places in full, so nothing of the previous car
 * remains.
 */
#include "ui/screens/cVeloCarSelectRival.h"

#include <cstdio>

#include "app/TextHelpers.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/CarOrder.h"
#include "ui/screens/SelectScreen.h"

namespace {

// Faces by flat car index: the first story character who drives the model, and a second.
constexpr long character_table0[car_order::kCARS] = {1,  26, 0,  34, 63, 11, 43, 24, 16,
                                                     2,  8,  9,  40, 41, 42, 19, 18, 63,
                                                     63, 29, 63, 17, 32, 63, 63, 10};
// Car 16 is the one row with a second face: 18 in the first table and 25 here.
constexpr long character_table1[car_order::kCARS] = {63, 63, 63, 63, 63, 63, 63, 63, 63,
                                                     63, 63, 63, 63, 63, 63, 63, 25, 63,
                                                     63, 63, 63, 63, 63, 63, 63, 63};
// Display names of the characters (placeholders of the story's cast, by face number). A row
// without a character holds " ".
const char* const character_text0_jp[car_order::kCARS] = {
    "キャラクター01", "キャラクター26", "キャラクター00", "キャラクター34", " ",
    "キャラクター11", "キャラクター43", "キャラクター24", "キャラクター16", "キャラクター02",
    "キャラクター08", "キャラクター09", "キャラクター40", "キャラクター41", "キャラクター42",
    "キャラクター19", "キャラクター18", " ",              " ",              "キャラクター29",
    " ",              "キャラクター17", "キャラクター32", " ",              " ",
    "キャラクター10"};
// Rows run parallel to character_table0: car 3 has face 34 and "Character 34", and where the face
// is 63 the name is a blank. A new car needs its row at the same index in each table.
const char* const character_text0_en[car_order::kCARS] = {
    "Character 01", "Character 26", "Character 00", "Character 34", " ",
    "Character 11", "Character 43", "Character 24", "Character 16", "Character 02",
    "Character 08", "Character 09", "Character 40", "Character 41", "Character 42",
    "Character 19", "Character 18", " ",            " ",            "Character 29",
    " ",            "Character 17", "Character 32", " ",            " ",
    "Character 10"};

// Guards every table read: getCurrentCar of the car list gives -1 when the list is empty, and that
// must end as no face and a blank name.
bool inTable(long car) { return car >= 0 && car < car_order::kCARS; }

} // namespace

long cVeloCarSelectRival::firstFace(long car)
{
    // Face 0 is a real driver (car 2), so compare the result with kNO_FACE and not with zero.
    return inTable(car) ? character_table0[car] : kNO_FACE;
}

long cVeloCarSelectRival::secondFace(long car)
{
    return inTable(car) ? character_table1[car] : kNO_FACE;
}

const char* cVeloCarSelectRival::firstName(long car, bool japanese)
{
    if (!inTable(car))
        return " ";
    return japanese ? select_screen::sjis(character_text0_jp[car]) : character_text0_en[car];
}

const char* cVeloCarSelectRival::secondName(long, bool)
{
    return " "; // no model has a named second character
}

cVeloCarSelectRival::cVeloCarSelectRival()
    : effect(new cVeloEffect(VELO_GAMEPATH("CAR020_type_rivaltype_m")))
{
    effect->initialize(0);
    select_screen::hide(*effect);
}

cVeloCarSelectRival::~cVeloCarSelectRival()
{
    effect->destroy();
    delete effect;
}

void cVeloCarSelectRival::start(long car)
{
    select_screen::show(*effect);
    select_screen::listSwitch(*effect, 0, 0, 1);
    setCharacterFace(car);
}

void cVeloCarSelectRival::calc(long car)
{
    setCharacterFace(car);
}

void cVeloCarSelectRival::decide(long car)
{
    select_screen::listSwitch(*effect, 0, 0, 3);
    setCharacterFace(car);
}

void cVeloCarSelectRival::setCharacterFace(long car)
{
    // Read on each call, so a change of language shows at the next one.
    const bool japanese = isLanguageJapanese();
    struct Driver
    {
        long face;
        const char* name;
        long faceCode, uvA, uvB, nameCode;
    };
    const Driver drivers[2] = {
        {firstFace(car), firstName(car, japanese), kCODE_FACE0, kCODE_UV0_A, kCODE_UV0_B, kCODE_NAME0},
        {secondFace(car), secondName(car, japanese), kCODE_FACE1, kCODE_UV1_A, kCODE_UV1_B, kCODE_NAME1},
    };
    for (const Driver& d : drivers) {
        effect->setPatternList(d.faceCode, 0, d.face, true);
        const bool shown = d.face != kNO_FACE;
        effect->setUvControl(d.uvA, shown ? 1 : 0, true);
        effect->setUvControl(d.uvB, shown ? 1 : 0, true);
        char text[kNAME_SIZE] = " ";
        // Car 0 in English gives "Character 01's Car Model"; car 4 has no face and keeps the
        // blank. A longer text is cut at 127 bytes and still terminated.
        if (shown)
            std::snprintf(text, sizeof text, "%s%s", d.name,
                          japanese ? select_screen::sjis(" 搭乗車種") : "'s Car Model");
        effect->setOlfTextEx(d.nameCode, text, true);
    }
}
