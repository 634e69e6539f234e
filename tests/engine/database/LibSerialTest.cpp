#include "engine/serial/Lib_sSerial.h"

#include "core/morvane/Object.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using _sSerial::Lib_sSerial;

namespace {

TEST(LibSerial, NameAndVersion)
{
    morvane::LibraryBase* library = Lib_sSerial::getLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library->getLibraryName(), "_sSerial");
    EXPECT_EQ(library->getVersion(), 0x20061117);
}

TEST(LibSerial, AcceptsExactlyTheStreamVersionRange)
{
    struct Case
    {
        const char* name;
        int version;
        bool accepted;
    };
    const Case cases[] = {
        {"just below the first", 0x20050221, false},
        {"the first", 0x20050222, true},
        {"between", 0x20060101, true},
        {"the last", 0x20061117, true},
        {"just above the last", 0x20061118, false},
        {"zero", 0, false},
        {"negative", -1, false},
        {"most negative", INT_MIN, false},
        {"largest", INT_MAX, false},
    };
    const morvane::LibraryBase* library = Lib_sSerial::getLibrary();
    ASSERT_NE(library, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(library->testVersion(c.version), c.accepted) << c.name;
}

TEST(LibSerial, OneInstanceRegisteredWithTheObjectSystem)
{
    morvane::LibraryBase* first = Lib_sSerial::getLibrary();
    Lib_sSerial::registerLibrary();
    morvane::LibraryBase* second = Lib_sSerial::getLibrary();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Lib_sSerial::_pLibrary, first);
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLibraryByName("_sSerial"), first);
    EXPECT_GE(first->getLibraryIndex(), 0);
}

int liveHandlers(const char* extension)
{
    int count = 0;
    for (int i = 0; i < morvane::Serializer::getNumHandler(); ++i) {
        const char* listed = morvane::Serializer::getHandlerExtension(i);
        if (morvane::Serializer::getHandler(i) && listed && std::strcmp(listed, extension) == 0)
            ++count;
    }
    return count;
}

void expectServed()
{
    for (const char* extension : {"efo", "efs", "efz"})
        EXPECT_EQ(liveHandlers(extension), 1) << extension;
    morvane::SerializeHandler* efo = morvane::Serializer::getHandlerByExtension("efo");
    morvane::SerializeHandler* efs = morvane::Serializer::getHandlerByExtension("efs");
    morvane::SerializeHandler* efz = morvane::Serializer::getHandlerByExtension("efz");
    EXPECT_NE(dynamic_cast<morvane::SerializeHandlerBinary*>(efo), nullptr);
    EXPECT_NE(dynamic_cast<morvane::SerializeHandlerBinary*>(efs), nullptr);
    EXPECT_NE(efo, efs);
    EXPECT_NE(dynamic_cast<morvane::SerializeHandlerBinaryLZW*>(efz), nullptr);
}

TEST(LibSerial, ServesTheThreeSceneExtensionsOnce)
{
    Lib_sSerial::getLibrary();
    Lib_sSerial::getLibrary();
    expectServed();
}

TEST(LibSerial, RemovingTheExtensionsKeepsTheLibrary)
{
    morvane::LibraryBase* library = Lib_sSerial::getLibrary();
    Lib_sSerial::registerExtensions(true);
    Lib_sSerial::registerExtensions(true);
    EXPECT_EQ(Lib_sSerial::getLibrary(), library);
    EXPECT_EQ(morvane::Object::getObjectSystem()->getLibraryByName("_sSerial"), library);
    for (const char* extension : {"efo", "efs", "efz"}) {
        EXPECT_EQ(morvane::Serializer::getHandlerByExtension(extension), nullptr) << extension;
        EXPECT_EQ(liveHandlers(extension), 0) << extension;
    }
    Lib_sSerial::registerExtensions(false);
    expectServed();
    Lib_sSerial::registerExtensions(false); // replaces, never doubles
    expectServed();
}

} // namespace
