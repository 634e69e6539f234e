// The cue-sheet description: the name hash, the lookup by hash and name, and the stream through
// the object system as tools/cuegen writes it.
#include "media/audio/CACueSheet.h"
#include "media/audio/caCueSheet.h"
#include "tools/cuegen/CueGen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A description built in memory, released at the end.
struct Sheet
{
    CAudio::CACueSheet* object = CAudio::CACueSheet::_create();
    ~Sheet()
    {
        if (object != nullptr)
            object->unlink();
    }
};

TEST(CACueSheet, TheHashIsTheSignedByteSumModulo1225)
{
    EXPECT_EQ(CAudio::hashCueName(""), 0);
    EXPECT_EQ(CAudio::hashCueName("A"), 65);
    // "SE:DECIDE": 83+69+58+68+69+67+73+68+69 = 624.
    EXPECT_EQ(CAudio::hashCueName("SE:DECIDE"), 624);
    EXPECT_EQ(CAudio::hashCueName("SE:DECIDE"), CAudio::hashCueName("ES:DECIDE"));
    // Past 1225 the sum wraps: 20 bytes of 'z' (122) sum to 2440 = 1225 + 1215.
    EXPECT_EQ(CAudio::hashCueName("zzzzzzzzzzzzzzzzzzzz"), 1215);
    // A byte above 127 counts negative: 'A' then 0xFF (-1) gives 64.
    EXPECT_EQ(CAudio::hashCueName("A\xFF"), 64);
    // From 0 a negative byte leaves a negative remainder, kept as its 16-bit pattern.
    EXPECT_EQ(CAudio::hashCueName("\xFF"), 65535);
}

TEST(CACueSheet, GetCueIdNeedsHashAndName_TheFirstOfEqualNamesWins)
{
    Sheet s;
    ASSERT_NE(s.object, nullptr);
    EXPECT_EQ(s.object->getCueID("SE:DECIDE"), -1) << "an empty list";
    s.object->addCue("ES:DECIDE", 7);
    s.object->addCue("SE:DECIDE", 3);
    s.object->addCue("SE:DECIDE", 9);
    s.object->addCue("", 11);
    EXPECT_EQ(s.object->getCueID("SE:DECIDE"), 3) << "same hash as the anagram, told apart by name";
    EXPECT_EQ(s.object->getCueID("ES:DECIDE"), 7);
    EXPECT_EQ(s.object->getCueID(""), 11) << "the empty name matches the empty entry";
    EXPECT_EQ(s.object->getCueID("se:decide"), -1) << "case counts";
    EXPECT_EQ(s.object->getCueID(nullptr), -1);
    // An entry whose stored hash is wrong is never found.
    s.object->_cuelist[1].hash = 1;
    s.object->_cuelist[2].hash = 1;
    EXPECT_EQ(s.object->getCueID("SE:DECIDE"), -1);
    // An empty stored name with a hash other than 0 does not match "".
    s.object->_cuelist[3].hash = 5;
    EXPECT_EQ(s.object->getCueID(""), -1);
    // A stored number beyond the signed range names no cue (found by the cue_sheet fuzz target:
    // it read as a negative answer other than -1).
    s.object->addCue("big", 0x80000000u);
    s.object->addCue("top", 0x7FFFFFFFu);
    EXPECT_EQ(s.object->getCueID("big"), -1);
    EXPECT_EQ(s.object->getCueID("top"), 0x7FFFFFFF);
}

TEST(CACueSheet, AStreamCarriesImageNamesAndNumbers)
{
    const std::string stream = cuegen::describe({{"one", 5}, {"", 0}, {"three", 0}});
    ASSERT_FALSE(stream.empty());
    struct Probe : caCueSheet
    {
        int getsheetmode() const override { return 9; }
    } probe;
    ASSERT_EQ(probe.readMemory(stream.data(), unsigned(stream.size())), 0);
    ASSERT_NE(probe.description, nullptr);
    EXPECT_EQ(probe.getCueID("one"), 0);
    EXPECT_EQ(probe.getCueID("three"), 2);
    EXPECT_EQ(probe.description->_cuelist.getSize(), 2) << "unnamed cues have no entry";
    const std::string image = cuegen::sheetImage({5, 0, 0});
    ASSERT_EQ(probe.description->_cuesheetbin.getSize(), image.size());
    EXPECT_EQ(std::memcmp(probe.description->_cuesheetbin.getData(), image.data(), image.size()), 0);
    // Not a stream, and a stream cut short: no description.
    EXPECT_EQ(probe.readMemory("QCUE", 4), -1);
    EXPECT_EQ(probe.description, nullptr);
    probe.readMemory(stream.data(), unsigned(stream.size() / 2));
    EXPECT_EQ(probe.description, nullptr);
}

} // namespace
