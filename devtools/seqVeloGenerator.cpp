/*
 * Plays one trunk of one layout on a private timer and registers itself as developer tool 25. The
 * constructor checks the two texts, loads the layout into its own resource storage, lends the
 * loaded data to the holder and initializes the layout object on that holder. onUpdate then turns
 * timer milliseconds into frame steps for the object, and the destructor takes the chain down from
 * its user to its owner.
 */
#include "devtools/seqVeloGenerator.h"

#include <cstring>
#include <vector>

#include "app/base/cTimer.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/Platform.h"
#include "devtools/DevToolRegistry.h"
#include "engine/scene/math/sMatrix34.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloObject.h"

namespace {

// -d 25 STEM TRUNK: the words after the id are the generator's two texts.
const DevToolRegistrar kVeloGeneratorTool(25, "seqVeloGenerator", []() -> cSequence* {
    std::vector<std::string> words;
    if (const cApplication* app = cApplication::pInst)
        words = app->developerWords;
    // Pads missing words with empty ones and drops extra ones. The vector dies when this function
    // returns, so the constructor may use the two pointers but must not keep them.
    words.resize(2);
    return new seqVeloGenerator(words[0].empty() ? nullptr : words[0].data(),
                                words[1].empty() ? nullptr : words[1].data());
});

constexpr size_t kMAX_STEM = 64;

} // namespace

bool seqVeloGenerator::isStem(const char* text)
{
    if (!text)
        return false;
    // Looks at 65 characters at most, enough to tell a text that is too long without reading to
    // its end.
    const size_t length = strnlen(text, kMAX_STEM + 1);
    if (length == 0 || length > kMAX_STEM)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

bool seqVeloGenerator::readTrunk(const char* text, long* out)
{
    if (!text || text[0] == '\0')
        return false;
    long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so value is at most 2559 here and cannot overflow: "256"
        // passes at 25 and is refused at 256. On failure *out stays untouched.
        if (value > kMAX_TRUNK)
            return false;
    }
    *out = value;
    return true;
}

seqVeloGenerator::seqVeloGenerator(char* layoutStem, char* trunkIndex)
    : data(new cVeloData), object(new cVeloObject)
{
    if (cTimer* timers = cTimer::_pInstance)
        timer = timers->createTimer();
    if (trunkIndex && !readTrunk(trunkIndex, &trunk)) {
        nuvo::Platform::printf("[seqVeloGenerator] trunk \"%.16s\" is not 0 to %ld: trunk 0\n",
                               trunkIndex, kMAX_TRUNK);
        trunk = 0;
    }
    if (layoutStem && !isStem(layoutStem)) {
        nuvo::Platform::printf("[seqVeloGenerator] layout stem refused: letters, digits and _ only\n");
    } else if (layoutStem) {
        stem = VELO_GAMEPATH(layoutStem);
        cResourceList list;
        list.initialize();
        list.appendFile(stem.c_str(), cResourceList::kTYPE_VELOTRA);
        storage = new cResourceStorage;
        storage->initialize(&list);
        storage->load(true);
        list.destroy();
        // Looked up by the same path text that was appended to the list. The storage must outlive
        // this borrowed pointer.
        data->_pDataInst = storage->getVlkDataInst(stem.c_str());
        data->loaded = data->_pDataInst ? 1 : 0;
        if (!data->_pDataInst)
            nuvo::Platform::printf("[seqVeloGenerator] %s did not load\n", stem.c_str());
    }
    // Runs even when no layout was loaded, so the object is initialized before any tick, update or
    // draw.
    object->initialize(data, trunk);
}

seqVeloGenerator::~seqVeloGenerator()
{
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    // The object goes before the holder it was initialized on, and the storage goes last.
    object->destroy();
    delete object;
    data->_pDataInst = nullptr; // the storage's to free
    data->destroy();
    delete data;
    if (storage) {
        storage->destroy();
        delete storage;
    }
}

void seqVeloGenerator::makeName()
{
    setName("seqVeloGenerator");
}

void seqVeloGenerator::onTick(void*)
{
    object->setMatrix(_sSerial::_sMatrix34::unit);
    object->timeScale = 1.0f;
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(cUi::KEY_EXIT))
        kill();
}

void seqVeloGenerator::onUpdate(void*)
{
    previousElapsedMs = elapsedMs;
    if (timer >= 0 && cTimer::_pInstance)
        elapsedMs = cTimer::_pInstance->updateTimer(timer);
    // Converts milliseconds to sixtieths of a second: 50 ms gives 3.0. Without a timer both times
    // stay equal, the step is 0 and the layout gets no time.
    lastStep = float(elapsedMs - previousElapsedMs) * 0.001f * 60.0f;
    object->onUpdate(lastStep);
}

void seqVeloGenerator::onDraw(void*)
{
    object->onDraw();
}
