// The resource lists of the car resource reports on the in-memory cars: the body texture file,
// corner and single model files by the id's top bits, and colour files in lower case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/cResourceChecker.h"
#include "render/objects/cResourceStorage.h"
#include "tests/devtools/cars/CarsFixture.h"

namespace {

// Copies the names out in list order and checks each entry's type on the way, so every comparison
// made through it covers the types too. EXPECT is used because ASSERT cannot stand in a function
// that returns a value.
std::vector<std::string> names(const cResourceList& list)
{
    std::vector<std::string> out;
    for (unsigned long i = 0; i < list.getResourceNumber(); ++i) {
        out.push_back(list.getResourceName(i));
        EXPECT_EQ(list.getResourceType(i), cResourceList::kTYPE_SCENE_DATA_BASE) << out.back();
    }
    return out;
}

TEST(ResourceChecker, ListsNameTheCarsSceneFiles)
{
    carsfixture::ScopedCarDB db;
    cCarData& car = db.db.makers[1].cars[0]; // 0x0100, folder "OA"
    car.prefix = "AbC9";
    // The first two ids sit on either side of a boundary: 0x3FFF is the last id with both top bits
    // clear and gets four corner files, 0x4000 gets one file, as does 0xC101. With the texture
    // file that makes 1 + 4 + 1 + 1 = 7 names; 0xFC01 adds none.
    car.parts = {carsfixture::part(0x3FFF, "Wheel", "wheel", 0),
                 carsfixture::part(0x4000, "Body", "body", 0),
                 carsfixture::part(0xC101, "Plate", "plate", 0),
                 carsfixture::part(0xFC01, "No model", "", 0)};
    cCarColor c;
    car.colors = {c, c, c};

    cResourceList list;
    cResourceChecker::initializeResourceList(&list, 0x0100, false);
    EXPECT_EQ(names(list), (std::vector<std::string>{
                               "./data/CAR/AbC9/texture.efo", "./data/CAR/AbC9/wheel_FL.efo",
                               "./data/CAR/AbC9/wheel_FR.efo", "./data/CAR/AbC9/wheel_RL.efo",
                               "./data/CAR/AbC9/wheel_RR.efo", "./data/CAR/AbC9/body.efo",
                               "./data/CAR/AbC9/plate.efo"}));
    cResourceChecker::initializeResourceList(&list, 0x0100, true);
    const std::vector<std::string> withColours = names(list);
    ASSERT_EQ(withColours.size(), 10u) << "the list is emptied before it is filled";
    // Three colours follow the seven names, at indices 7 to 9. They are numbered by position, and
    // only here is the prefix in lower case; the car's own folder keeps "AbC9".
    EXPECT_EQ(withColours[7], "./data/CAR/COLOR/abc9_C00.efo");
    EXPECT_EQ(withColours[9], "./data/CAR/COLOR/abc9_C02.efo");

    cResourceChecker::initializeColorResourceList(&list, 0x0100);
    EXPECT_EQ(names(list), (std::vector<std::string>{
                               "./data/CAR/AbC9/texture.efo", "./data/CAR/COLOR/abc9_C00.efo",
                               "./data/CAR/COLOR/abc9_C01.efo", "./data/CAR/COLOR/abc9_C02.efo"}));

    // A car without parts or colours: the texture file alone in both lists.
    for (bool colours : {false, true}) {
        cResourceChecker::initializeResourceList(&list, 0x0002, colours);
        EXPECT_EQ(names(list), (std::vector<std::string>{"./data/CAR/EMP/texture.efo"}));
    }
    cResourceChecker::initializeColorResourceList(&list, 0x0002);
    EXPECT_EQ(names(list), (std::vector<std::string>{"./data/CAR/EMP/texture.efo"}));
    // The list still holds the texture name of the call before, so an empty result shows that an
    // unknown car clears it as well.
    cResourceChecker::initializeResourceList(&list, 0x7700, true);
    EXPECT_TRUE(names(list).empty()) << "no such car";
    list.destroy();
}

} // namespace
