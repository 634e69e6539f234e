// Fuzz target: a part scene file read by the scene database's checked path, then its locator
// nodes read into locator and lamp records. Checked: at most 64 locator records, each id carrying
// its index below the wildcard bits, names terminated, and every functional record pointing at
// one of the locators.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelParts.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sSkeleton.h"
#include "fuzz/FuzzScene.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
    fuzzsupport::requireClasses({_sSerial::_sSceneDatabase::__pClassObject});
    fuzzsupport::silenceOutput();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    morvane::Serializer serializer;
    _sSerial::_sSceneDatabase* db = fuzzsupport::readScene(serializer, data, size);
    if (!db)
        return 0;
    std::vector<cCarModelParts*> locators, functionals;
    bool retractable = false;
    cCarModel::createLocatorParts(0x0102, db, nullptr, nullptr, locators, functionals, retractable);
    check(locators.size() <= cCarModelParts::kMAX_LOCATORS);
    for (size_t i = 0; i < locators.size(); ++i) {
        const cCarModelParts* r = locators[i];
        check((r->id >> 16) == 0x0102);
        check((r->id & 0x3F) == i && (r->id & 0xFF00) == 0xFD00);
        check(std::memchr(r->name, 0, sizeof r->name) != nullptr);
    }
    for (const cCarModelParts* f : functionals) {
        bool found = false;
        for (const cCarModelParts* l : locators)
            found = found || l->partId() == f->targetPartId;
        check(found && (f->partId() & 0xF800) == 0xF800);
    }
    for (cCarModelParts* r : locators)
        delete r;
    for (cCarModelParts* r : functionals)
        delete r;
    db->unlink();
    return 0;
}
