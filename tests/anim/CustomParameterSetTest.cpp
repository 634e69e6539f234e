// Custom parameter sets: the name index (first of a name, the empty name), values by id and by
// name at a frame or at the set's frame, copies, and ids, names and curves that are not there.
#include "anim/CustomParameterSet.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "anim/CustomParameter.h"
#include "tests/anim/AnimTestSupport.h"

using animtest::customParameter;
using animtest::customParameterSet;
using animtest::Owned;
using pelo::CustomParameterSet;
using pelo::CustomParameterSetProperty;

namespace {

// Five parameters give four map entries because the second "a" is not indexed. It keeps its id, 2,
// and can be reached by that alone.
TEST(CustomParameterSet, IndexesTheFirstOfEachNameAndTheEmptyName)
{
    Owned<CustomParameterSetProperty> stored(customParameterSet(
        "set", {customParameter("a", 1.0f), customParameter("b", 2.0f), customParameter("a", 3.0f),
                customParameter("", 4.0f), customParameter("ab", 5.0f)}));
    CustomParameterSet set(stored.get());
    EXPECT_EQ(set.getProperty(), stored.get());
    EXPECT_EQ(set._frame, 0.0f);
    ASSERT_NE(set.getNameMap(), nullptr);
    EXPECT_EQ(set.getNameMap()->size(), 4u);
    EXPECT_EQ(set.getID("a"), 0u) << "the lower id keeps a shared name";
    EXPECT_EQ(set.getID("b"), 1u);
    EXPECT_EQ(set.getID(""), 3u);
    EXPECT_EQ(set.getID("ab"), 4u);
    EXPECT_EQ(set.getID("A"), CustomParameterSet::kINVALID_ID) << "case counts";
    EXPECT_EQ(set.getValue("a"), 1.0f);
    EXPECT_EQ(set.getValue(std::string()), 4.0f);
    // The cast selects the overload that takes an id rather than a name.
    EXPECT_EQ(set.getValue(uint16_t(2)), 3.0f) << "the later one by id";

    Owned<CustomParameterSetProperty> none(customParameterSet("empty", {}));
    CustomParameterSet empty(none.get());
    // A set without parameters still has a map, just an empty one, so callers get a pointer they
    // can search.
    EXPECT_TRUE(empty.getNameMap()->empty());
    EXPECT_EQ(empty.getParameterNumber(), 0u);
}

// The plotted curve has one value per frame, 0, 10 and 20, and is read linearly between them:
// frame 1.5 gives 15 and frame 0.5 gives 5. The default of 9 is never returned while the curve
// plays.
TEST(CustomParameterSet, ValuesComeFromTheCurveWhenAnimatedElseTheDefault)
{
    pelo::CustomParameter* unanimated =
        customParameter("still", 7.0f, animtest::rampCurve(0, 8, 2));
    unanimated->_bHasAnim = false; // a curve that is not to be played
    Owned<CustomParameterSetProperty> stored(customParameterSet(
        "set", {customParameter("ramp", 9.0f, animtest::plotCurve(0.0f, {0.0f, 10.0f, 20.0f})),
                unanimated}));
    CustomParameterSet set(stored.get());
    EXPECT_EQ(set.getValue(uint16_t(0)), 0.0f) << "frame 0 right after construction";
    EXPECT_EQ(set.getValue(uint16_t(0), 1.5f), 15.0f);
    EXPECT_EQ(set.getValue("ramp", 2.0f), 20.0f);
    // Calls without a frame use this field, so changing it moves their result with no further
    // update.
    set._frame = 0.5f;
    EXPECT_EQ(set.getValue("ramp"), 5.0f);
    for (float frame : {0.0f, 1.0f, 99.0f})
        EXPECT_EQ(set.getValue("still", frame), 7.0f) << frame;
}

// Three stored entries make 0 to 2 the ids in range. Lookups beyond that, and the null entry
// inside it, answer 0, whereas a parameter that exists but has no curve falls back to its own
// default.
TEST(CustomParameterSet, MissingIdsNamesAndCurvesAreBounded)
{
    pelo::CustomParameter* curveless = customParameter("curveless", 6.0f);
    curveless->_bHasAnim = true; // animated, but its curve list is empty
    // A null entry in the stored list (damaged or edited data) at id 2.
    Owned<CustomParameterSetProperty> stored(
        customParameterSet("set", {customParameter("a", 1.0f), curveless, nullptr}));
    CustomParameterSet set(stored.get());
    EXPECT_EQ(set.getValue("curveless"), 6.0f) << "no first curve: the default";
    EXPECT_EQ(set.getValue(uint16_t(2)), 0.0f) << "a null entry";
    EXPECT_EQ(set.getValue(uint16_t(3)), 0.0f) << "at the count";
    EXPECT_EQ(set.getValue(CustomParameterSet::kINVALID_ID), 0.0f);
    EXPECT_EQ(set.getValue("missing"), 0.0f) << "a missing name is the invalid id";
    EXPECT_EQ(set.getValue("missing", 3.0f), 0.0f);
}

TEST(CustomParameterSet, CopiesAreIndependentAndShareTheStoredSet)
{
    Owned<CustomParameterSetProperty> stored(customParameterSet(
        "set", {customParameter("x", 1.0f, animtest::plotCurve(0.0f, {0.0f, 4.0f})),
                customParameter("y", 2.0f)}));
    // Taken before either set exists, so the comparison at the end covers both the making and the
    // destruction of the source and its copy.
    const int links = stored->getReferenceCount();
    // On the heap so that it can be destroyed while the copy is still in use.
    auto* source = new CustomParameterSet(stored.get());
    source->_frame = 0.5f;
    // Clone builds the copy in raw memory, with no constructor run beforehand, so the buffer must
    // have the type's size and alignment.
    alignas(CustomParameterSet) unsigned char storage[sizeof(CustomParameterSet)];
    auto* copy = reinterpret_cast<CustomParameterSet*>(storage);
    source->clone(copy);
    EXPECT_EQ(copy->getProperty(), stored.get());
    EXPECT_EQ(copy->_frame, 0.5f);
    EXPECT_NE(copy->getNameMap(), source->getNameMap());
    EXPECT_EQ(copy->getValue("x"), source->getValue("x"));
    EXPECT_EQ(copy->getValue("y"), 2.0f);
    delete source;
    // Frame 0.5 on a curve from 0 to 4 gives 2. Had the map been shared, this lookup by name would
    // read freed memory.
    EXPECT_EQ(copy->getValue("x"), 2.0f) << "the copy's map outlives its source";
    EXPECT_EQ(copy->getID("y"), 1u);
    // Called explicitly because the object lives in a local buffer: delete would try to free that
    // buffer, and leaving the call out would leak the copy's map.
    copy->~CustomParameterSet();
    EXPECT_EQ(stored->getReferenceCount(), links) << "neither set takes or drops a link";
}

} // namespace
