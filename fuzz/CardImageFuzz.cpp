// Fuzz target: a card image as a card hands it over (the input, cut or padded to 1808 bytes),
// with the card state and the course count taken from the input's tail. The image is checked,
// classified, converted, unpacked into a fresh record and packed again. Checked: every count
// the record took from the image is within its bounds, and the repacked image still classifies.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "carmodel/spec/cCarDBLink.h"
#include "fuzz/FuzzSupport.h"
#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"

namespace {

using fuzzsupport::check;

// Cars of makers 0 to 3 with a low byte below 16 exist; every part is known.
bool findCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    if ((carId >> 8) >= 4 || (carId & 0xFF) >= 16)
        return false;
    if (flags != nullptr)
        *flags = 0;
    if (enabled != nullptr)
        *enabled = true;
    return true;
}

bool findPart(uint16_t, uint16_t, const uint16_t** members)
{
    if (members != nullptr)
        *members = nullptr;
    return true;
}

class FuzzCard : public cCardIF
{
public:
    int left = 0;
    int getLeftCount() override { return left; }
    int getCardID() override { return 0x1234; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCarDBLink::findCar = &findCar;
    cCarDBLink::findPart = &findPart;
    static cCourseDB courses;
    static FuzzCard card;
    cCourseDB::_pInstance = &courses;
    cCardIF::pInstance = &card;

    uint8_t tail[3] = {};
    for (size_t i = 0; i < 3 && cCardIF::kIMAGE_SIZE + i < size; ++i)
        tail[i] = data[cCardIF::kIMAGE_SIZE + i];
    card.cardState = tail[0] & 7;
    card.left = tail[1] & 1;
    courses.count = int32_t(tail[2]) - 8; // below 0 to far beyond the twelve stored courses

    cPlayerData record;
    cGameConfig config;
    config.init();
    cPlayerDataManager manager(&record);
    manager.gameConfig = &config;
    manager.initialize();
    std::memset(manager.image, 0, sizeof manager.image);
    std::memcpy(manager.image, data, size < sizeof manager.image ? size : sizeof manager.image);

    const uint32_t bad = manager.checkCRC();
    check((bad & ~0x3Eu) == 0);
    const size_t words = size / 2 < 904 ? size / 2 : 904;
    cCardIF::CalcCRC(manager.image, manager.image + 2 * words);
    const int32_t kind = manager.checkCardData();
    check(kind >= 0 && kind <= 12);
    manager.checkIssuedCard();
    manager.checkInterimCard();
    manager.updateCardVersion();
    if (manager.applyCardData()) {
        check(manager.applyCardDataEx());
        check(record.homeArea < cPlayerData::kNUM_HOME_AREAS);
        check(record.garage.carCount <= cGarage::kMAX_CARS);
        check(record.garage.carCount == 0
              || (record.garage.currentCar >= 0
                  && record.garage.currentCar < record.garage.carCount));
        check(std::strlen(record.name) <= size_t(cPlayerDataManager::kNAME_BYTES));
        check(record.storyRounds >= 0 && record.storyRounds <= cPlayerData::kSTORY_ROUNDS_MAX);
        check(record.points >= 0 && record.points <= cPlayerData::kPOINTS_MAX);
        check(record.driverClass.classNo >= 0 && record.driverClass.classNo <= 16);
    }
    manager.syncCardData(tail[1] & 2 ? 0x3E : 0);
    check(manager.image[86] <= cPlayerDataManager::kMAX_STORED_CARS);
    cCardIF::CalcAllCRC(manager.image);
    check(manager.checkCRC() == 0);
    manager.checkCardData();
    manager.mergePlayerData(cPlayerDataManager::MERGE_MODE(tail[1] >> 7), true, false);

    cCardIF::pInstance = nullptr;
    cCourseDB::_pInstance = nullptr;
    cCarDBLink::findCar = nullptr;
    cCarDBLink::findPart = nullptr;
    return 0;
}
