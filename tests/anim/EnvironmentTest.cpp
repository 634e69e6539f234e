// The frame clock settings of playback, and the library every stored animation class belongs to.
#include "AnimTestSupport.h"

#include "anim/Environment.h"
#include "anim/Libpelo.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectSystem.h"
#include "engine/system/sSystem.h"

#include <gtest/gtest.h>

// Checks the static playback clock settings through a table of rate and swap interval pairs, then
// looks up stored classes by name in the global object system and compares their superclass and
// library. The clock and the interval count are process-wide state, so the first test puts the
// interval back when it ends. The second test brackets its lookups with the database's initialize
// and terminate.
TEST(Environment, DependOnTimeTakesTheRateOrSixtyOverTheSwapInterval)
{
    const uint32_t savedInterval = _sSystem::ulIntervalCount;
    struct Row
    {
        const char* name;
        unsigned short argument;
        uint32_t interval;
        uint16_t expected;
    };
    // An argument of 0 derives the rate as 60 divided by the interval: 2 gives 30. An interval of
    // 0 is taken as 1, so nothing divides by zero, and 200, where integer division gives 0, still
    // yields a rate of 1.
    const Row rows[] = {
        {"given rate", 30, 1, 30},
        {"given rate, interval ignored", 24, 3, 24},
        {"every frame", 0, 1, 60},
        {"every second frame", 0, 2, 30},
        {"no swap wait counts as every frame", 0, 0, 60},
        {"an interval beyond 60 keeps a rate", 0, 200, 1},
    };
    for (const Row& row : rows) {
        // Cleared on each pass, or the mode left at 1 by the row before would hide a call that
        // does not set it.
        pelo::Environment::_updateMode = 0;
        _sSystem::ulIntervalCount = row.interval;
        pelo::Environment::dependOnTime(row.argument);
        EXPECT_EQ(pelo::Environment::_framePerSecond, row.expected) << row.name;
        EXPECT_EQ(pelo::Environment::_updateMode, 1u) << row.name;
    }
    pelo::Environment::dependOnFrame();
    EXPECT_EQ(pelo::Environment::_updateMode, 0u);
    _sSystem::ulIntervalCount = savedInterval;
}

TEST(Libpelo, EveryStoredClassIsRegisteredInThePeloLibrary)
{
    pelo::AnimDatabase::initialize(pelo::AnimDatabase::kDEFAULT_MAX_NUM);
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLibraryByName("pelo"), pelo::Libpelo::getLibrary());
    struct Row
    {
        const char* name;
        const char* super;
    };
    const Row rows[] = {
        {"pelo::AnimDatabase", "morvane::Object"},
        {"pelo::SceneProperty", "morvane::Object"},
        {"pelo::SceneElementProperty", "morvane::Object"},
        {"pelo::SceneNodeProperty", "pelo::SceneElementProperty"},
        {"pelo::ModelNodeProperty", "pelo::SceneNodeProperty"},
        {"pelo::CameraProperty", "pelo::SceneElementProperty"},
        {"pelo::CustomParameter", "pelo::SceneElementProperty"},
        {"pelo::CustomParameterSetProperty", "morvane::Object"},
        {"pelo::AnimCurve", "morvane::Object"},
        {"pelo::AnimCurveFloat", "pelo::AnimCurve"},
        {"pelo::AnimCurveFloatPlot", "pelo::AnimCurve"},
        {"pelo::AnimCurveShort", "pelo::AnimCurve"},
        {"pelo::AnimCurveShortPlot", "pelo::AnimCurve"},
        {"pelo::_fovYField", "morvane::PrimitiveField<float>"},
        {"pelo::_sceneNodePrimitiveVectorField",
         "morvane::ArrayField<pelo::SceneNodePropertyPrimitive>"},
    };
    for (const Row& row : rows) {
        const morvane::ClassObject* classObject = system->getClassByName(row.name);
        ASSERT_NE(classObject, nullptr) << row.name;
        // The superclass is dereferenced on the next line, so a missing one has to stop the test
        // here.
        ASSERT_NE(classObject->getSuperClass(), nullptr) << row.name;
        EXPECT_STREQ(classObject->getSuperClass()->getClassName(), row.super) << row.name;
        EXPECT_EQ(classObject->getLibrary(), pelo::Libpelo::getLibrary()) << row.name;
    }
    // The abstract curve creates nothing.
    EXPECT_EQ(pelo::AnimCurve::_create(), nullptr);
    pelo::AnimDatabase::terminate();
}
