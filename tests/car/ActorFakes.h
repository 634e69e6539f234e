#pragma once
// Test doubles for the race participant: a controller and a driver that log what is asked of
// them, a car-model hook table over fake models, and a car database built in memory.
#include <string>
#include <vector>

#include "car/cCarProgram.h"
#include "car/sActorHooks.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "player/cCharacter.h"
#include "player/database/cCarDB.h"

namespace actortest {

// Everything the fakes are asked, in order.
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

class FakeProgram : public cCarProgram
{
public:
    int ticks = 0;
    unsigned long lastClock = 0;
    unsigned long initClock = ~0ul;
    bool* destroyed = nullptr;

    FakeProgram() { kind = KIND_TOLVA; }
    ~FakeProgram() override
    {
        calls().push_back("~program");
        if (destroyed != nullptr)
            *destroyed = true;
    }
    void init(unsigned long raceClockMs) override
    {
        initClock = raceClockMs;
        calls().push_back("init");
    }
    // Writes the tick count into the speed, so the history shows which frame it copied.
    void tick(unsigned long clockMs) override
    {
        ++ticks;
        lastClock = clockMs;
        if (cCarState* state = getCarState())
            state->speed = float(ticks);
        calls().push_back("tick");
    }
    void exit() override { calls().push_back("exit"); }
    void customUpdate() override
    {
        calls().push_back("customUpdate");
        eventFlags |= 0x80; // raised here, cleared by the participant
    }
    void customDraw() override { calls().push_back("customDraw"); }
    void changeCondition(long condition) override
    {
        calls().push_back("changeCondition(" + std::to_string(condition) + ")");
    }
};

class FakeDriver : public cCharacter
{
public:
    cCarSpec spec{};
    uint32_t id = 0x00001234;

    explicit FakeDriver(uint16_t carId = 0x0000) : cCharacter(KIND_PLAYER)
    {
        spec.init();
        spec.carId = carId;
    }
    uint32_t getCharaID() override { return id; }
    cCarSpec* getCurrentCar() override { return &spec; }
    const char* getName() override { return "driver"; }
    const char* getTeamName() override { return "team"; }
};

// A fake car model; the hooks cast it to and from the opaque model type.
struct FakeModel
{
    long slot = -1;
    long lighting = -1;
    const char* mufflerText = nullptr; // text of part 0xF820, null when it has none
    const cCarState* lastPose = nullptr;
    int draws = 0;
};

inline FakeModel* fake(const cCarModel* model)
{
    return reinterpret_cast<FakeModel*>(const_cast<cCarModel*>(model));
}

struct ModelHooks
{
    static inline int created = 0;
    static inline int deleted = 0;
    static inline const char* nextMuffler = nullptr;
    static inline long specularSlot = -1;
    static inline bool specularOn = false;

    static cCarModel* create(const cCarSpec*, long slot, _sSerial::_sTexture*, long lighting, long)
    {
        ++created;
        FakeModel* model = new FakeModel;
        model->slot = slot;
        model->lighting = lighting;
        model->mufflerText = nextMuffler;
        return reinterpret_cast<cCarModel*>(model);
    }
    static void destroy(cCarModel* model)
    {
        ++deleted;
        calls().push_back("deleteModel");
        delete fake(model);
    }
    static const char* partText(const cCarModel* model, uint16_t partId)
    {
        return partId == 0xF820 ? fake(model)->mufflerText : nullptr;
    }
    static void update(cCarModel* model, const cCarState* state)
    {
        fake(model)->lastPose = state;
        calls().push_back("modelUpdate");
    }
    static void draw(cCarModel* model)
    {
        ++fake(model)->draws;
        calls().push_back("modelDraw");
    }
    static void drawSpecular(cCarModel*) { calls().push_back("specularDraw"); }
    static void headLightOff(cCarModel*) { calls().push_back("headLightOff"); }
    static void specularMap(long slot, bool on)
    {
        specularSlot = slot;
        specularOn = on;
    }

    // Installs every entry for the lifetime of the object, then empties the table again.
    ModelHooks()
    {
        created = deleted = 0;
        nextMuffler = nullptr;
        specularSlot = -1;
        specularOn = false;
        g_actorHooks = {create, destroy, partText, update, draw, drawSpecular, headLightOff,
                        specularMap, nullptr};
    }
    ~ModelHooks() { g_actorHooks = {}; }
    ModelHooks(const ModelHooks&) = delete;
    ModelHooks& operator=(const ModelHooks&) = delete;
};

// A car database of makers and cars given directly; geometry values as given, the rest 0.
class MemoryCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }

    void addCar(int maker, std::vector<float> geometry)
    {
        if (int(makers.size()) <= maker)
            makers.resize(size_t(maker) + 1);
        cCarData car;
        for (size_t i = 0; i < geometry.size() && i < size_t(cCarData::kPARAMETERS); ++i)
            car.parameters[i] = geometry[i];
        makers[size_t(maker)].cars.push_back(std::move(car));
        makerCount = int32_t(makers.size());
    }

    // Stands in for the process's database while it lives, then gives the previous one back
    // (the generated data's database of the other suites in the same process).
    MemoryCarDB() : _previous(_pInstance) { _pInstance = this; }
    ~MemoryCarDB() override
    {
        if (_pInstance == this)
            _pInstance = _previous;
    }
    MemoryCarDB(const MemoryCarDB&) = delete;
    MemoryCarDB& operator=(const MemoryCarDB&) = delete;

private:
    cCarDB* _previous;
};

// Geometry of a plausible car: half track, (unused), axle distances, body half widths, body
// lengths, tyre radii, body height and suspension values.
inline std::vector<float> geometry(float scale = 1.0f)
{
    return {0.75f * scale, 0.74f, 1.3f * scale, 1.25f * scale, 0.86f * scale, 0.88f * scale,
            2.1f * scale, 2.2f * scale, 0.31f, 0.32f, 0.25f, 0.03f, 0.05f, 0.03f};
}

} // namespace actortest
