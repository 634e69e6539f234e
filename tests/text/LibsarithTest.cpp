// The font library's registration: name, version and the versions it reads, its two file
// handlers, and the bitmap-font definition library beside it.
#include "core/morvane/Serializer.h"
#include "text/Lib_sFontDef.h"
#include "text/Libsarith.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fonttest {
namespace {

TEST(Libsarith, NameVersionAndTheVersionsItReads)
{
    morvane::LibraryBase* library = sarith::Libsarith::getLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(sarith::Libsarith::getLibrary(), library) << "one library object";
    EXPECT_STREQ(library->getLibraryName(), "sarith");
    EXPECT_EQ(library->getVersion(), 0x20051031);
    struct Row
    {
        int version;
        bool read;
    };
    // The rows sit on both sides of each end of the range: 0x20050322 is refused and 0x20050323
    // read, 0x20051031 read and 0x20051032 refused. Both ends are therefore inclusive, and the
    // upper one equals what getVersion reports, so raising the library's version means moving
    // these rows too.
    const Row rows[] = {{0x20050322, false}, {0x20050323, true},  {0x20050700, true},
                        {0x20051031, true},  {0x20051032, false}, {0, false},
                        {-1, false}};
    for (const Row& row : rows)
        EXPECT_EQ(library->testVersion(row.version), row.read) << std::hex << row.version;
}

TEST(Libsarith, RegistersThePlainAndTheCompressedHandler)
{
    ASSERT_NE(sarith::Libsarith::getLibrary(), nullptr);
    EXPECT_TRUE(sarith::Libsarith::isHandlerRegistered(0));
    EXPECT_TRUE(sarith::Libsarith::isHandlerRegistered(1));
    EXPECT_FALSE(sarith::Libsarith::isHandlerRegistered(2));
    EXPECT_NE(morvane::Serializer::getHandlerByExtension("sfo"), nullptr);
    EXPECT_NE(morvane::Serializer::getHandlerByExtension("sfz"), nullptr);
    // Two non-null answers would also come from one handler registered under both extensions, so
    // the pointers are compared as well.
    EXPECT_NE(morvane::Serializer::getHandlerByExtension("sfo"),
              morvane::Serializer::getHandlerByExtension("sfz"));

    // Taken away and registered again, as at a restart.
    sarith::Libsarith::registerExtensions(true);
    // The argument true takes the handlers out and false puts them in. Removal has to show in both
    // places: the library's own record by index and the serializer's table by extension.
    EXPECT_FALSE(sarith::Libsarith::isHandlerRegistered(0));
    EXPECT_EQ(morvane::Serializer::getHandlerByExtension("sfz"), nullptr);
    // The registration is static state shared by the whole process, so it is put back here; left
    // removed, it would be missing for whatever runs next in this binary.
    sarith::Libsarith::registerExtensions(false);
    EXPECT_TRUE(sarith::Libsarith::isHandlerRegistered(0));
    EXPECT_TRUE(sarith::Libsarith::isHandlerRegistered(1));
}

TEST(Lib_sFontDef, VersionZeroOnly)
{
    morvane::LibraryBase* library = _sFontDef::Lib_sFontDef::getLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(_sFontDef::Lib_sFontDef::getLibrary(), library);
    EXPECT_STREQ(library->getLibraryName(), "_sFontDef");
    EXPECT_EQ(library->getVersion(), 0);
    EXPECT_TRUE(library->testVersion(0));
    EXPECT_FALSE(library->testVersion(1));
    EXPECT_FALSE(library->testVersion(-1));
    EXPECT_EQ(_sFontDef::Lib_sFontDef::_sysVersion, 0x10000);
    _sFontDef::Lib_sFontDef::registerExtensions(false); // nothing to register
    EXPECT_EQ(_sFontDef::Lib_sFontDef::getLibrary(), library);
}

TEST(Lib_sFontDef, AVariantHoldsOneValueOfItsType)
{
    _sFontDef::Variant v;
    EXPECT_EQ(v.type, _sFontDef::kTYPE_SIGNED_INTEGER);
    EXPECT_EQ(v.iValue, 0);
    v.type = _sFontDef::kTYPE_STRING;
    // Assigning the string does not touch type. Whoever fills a Variant sets the tag and the
    // matching value member together, as these two lines do, because a reader has just the tag to
    // tell which member holds the value.
    v.pString = "text";
    EXPECT_STREQ(v.pString, "text");
    EXPECT_EQ(int(_sFontDef::kTYPE_MAX), 4);
    EXPECT_EQ(sizeof(v.iValue), 4u);
}

} // namespace
} // namespace fonttest
