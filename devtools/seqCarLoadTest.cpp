/*
 * Gives each part of car 0x0000 that has a file a model object, draws them together and frees them
 * at exit. onCreate fills partModels, onDraw and loadedModels walk it, and onExit empties it, so a
 * destructor that runs afterwards finds nothing to delete. Without the database or the car the
 * list stays empty and the tool still runs until the exit key.
 */
#include "devtools/seqCarLoadTest.h"

#include <string>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "devtools/DevCamera.h"
#include "devtools/DevToolRegistry.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "render/objects/cModelObject.h"

namespace {

const DevToolRegistrar kCarLoadTestTool(21, "seqCarLoadTest", []() -> cSequence* { return new seqCarLoadTest; });

constexpr const char* kDATA = "./data/";

} // namespace

seqCarLoadTest::~seqCarLoadTest()
{
    for (cModelObject* model : partModels)
        delete model;
}

void seqCarLoadTest::onCreate(void*)
{
    if (cTimer* timers = cTimer::_pInstance)
        timer = timers->createTimer();
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(0x0000) : nullptr;
    if (car) {
        // The first car's own folder: its parts are the ones listed.
        const std::string folder = std::string(kDATA) + "CAR/" + car->prefix + "/";
        for (const cCarParts& part : car->parts) {
            // Ids from 0xFC00 have no model file.
            if ((part.id & 0xFC00) == 0xFC00)
                continue;
            // An id with bit 14 or 15 set has a single file: 0x4123 loads stem + ".efo". An id
            // with both bits clear, such as 0x0123, loads just its "_FL" file.
            const bool single = (part.id & 0xC000) != 0;
            const std::string path = folder + part.stem + (single ? ".efo" : "_FL.efo");
            cModelObject* model = new cModelObject;
            model->load(path.c_str(), nullptr, nullptr);
            // The object is kept whether or not its file loaded; loadedModels tells the two apart.
            partModels.push_back(model);
        }
    }
    viewerCameraSlot = DevCamera::addViewer(DevCamera::mainChannel());
}

void seqCarLoadTest::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(cUi::KEY_EXIT))
        kill();
}

void seqCarLoadTest::onUpdate(void*) {}

void seqCarLoadTest::onDraw(void*)
{
    for (cModelObject* model : partModels)
        model->draw(nullptr);
}

void seqCarLoadTest::onExit(void*)
{
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    timer = -1;
    for (cModelObject* model : partModels) {
        model->destroy();
        delete model;
    }
    partModels.clear();
    DevCamera::remove(DevCamera::mainChannel(), viewerCameraSlot);
}

size_t seqCarLoadTest::loadedModels() const
{
    size_t n = 0;
    for (const cModelObject* model : partModels)
        n += model->isLoaded() ? 1 : 0;
    return n;
}
