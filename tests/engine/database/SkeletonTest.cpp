// Skeletons and bones: field tables, defaults, name lookups, createBone, copies, ownership, the
// hierarchy check that refuses skeletons the scene tree could not build, and skeletons whose list
// has entries without a bone, which every lookup and walk passes over.

#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sParameter.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tools/scenegen/SceneGen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using _sSerial::_sBone;
using _sSerial::_sShapeHeader;
using _sSerial::_sSkeleton;
using morvanetest::make;
using morvanetest::own;

namespace {

// One expected entry of a class's field table. The rows are compared with the class's chain of
// field objects, so a row holds the name, the class name of the field object, the requirement
// number and the stored size as the field reports them.
struct FieldRow
{
    const char* name;
    const char* fieldClass;
    int requirement;
    int storageSize;
};

// Steps through the linked field chain and the rows together, so order counts as much as content:
// two swapped fields fail although both exist. An ASSERT here leaves only this helper, and the
// calling test goes on with its next check.
void expectFields(const morvane::ClassObject* classObject, const std::vector<FieldRow>& rows)
{
    ASSERT_NE(classObject, nullptr);
    const morvane::FieldObject* field = classObject->getFirstField();
    for (const FieldRow& row : rows) {
        ASSERT_NE(field, nullptr) << "missing field " << row.name;
        EXPECT_STREQ(field->getFieldName(), row.name);
        ASSERT_NE(field->getRTTI(), nullptr);
        EXPECT_STREQ(field->getRTTI()->getClassName(), row.fieldClass) << row.name;
        EXPECT_EQ(field->getFieldRequirement(), row.requirement) << row.name;
        EXPECT_EQ(field->getStorageSize(), row.storageSize) << row.name;
        field = field->getNext();
    }
    // Once the rows are used up the chain must be at its end. Without this a field added to the
    // class but not to the table would go unnoticed.
    EXPECT_EQ(field, nullptr) << "more fields than the table";
}

// A skeleton of count bones named b0, b1 ...; the caller sets the hierarchy.
morvanetest::Owned<_sSkeleton> skeletonOf(int count)
{
    // The bones come out of createBone with parentIndex 0 and blendIndex 0. Until a caller sets
    // them the skeleton does not pass checkHierarchy, because a first bone with parentIndex 0
    // counts as a root that has a parent.
    auto skeleton = make<_sSkeleton>();
    skeleton->createBone(static_cast<unsigned long>(count));
    for (int i = 0; i < count; ++i) {
        std::string name = "b";
        name += std::to_string(i);
        skeleton->bone[i]->name.set(name.c_str());
    }
    return skeleton;
}

// A well-formed chain root <- b1 <- b2 with child and sibling links, 2 blend slots.
morvanetest::Owned<_sSkeleton> chain()
{
    // By the indices and links set here, b1 and b2 are both children of b0: b0's child is b1, and
    // b1's sibling leads on to b2. The blend indices 0 and 1 fill the two slots, and -1 on the
    // root means it uses none. The hierarchy tests damage one value of this shape at a time, so
    // each value here matters to their expected results.
    auto skeleton = skeletonOf(3);
    skeleton->blendBoneNumber = 2;
    _sBone* b0 = skeleton->bone[0];
    _sBone* b1 = skeleton->bone[1];
    _sBone* b2 = skeleton->bone[2];
    b0->parentIndex = -1;
    b1->parentIndex = 0;
    b2->parentIndex = 0;
    b0->blendIndex = -1;
    b1->blendIndex = 0;
    b2->blendIndex = 1;
    b1->parent = b0;
    b2->parent = b0;
    b0->child = b1;
    b1->sibling = b2;
    return skeleton;
}

// Four entries with the third empty: root b0 <- b1, b0 <- b3, child and sibling links around
// the hole, 2 blend slots.
morvanetest::Owned<_sSkeleton> holed()
{
    // Emptying entry 2 drops the list's link to b2 but keeps the list at four entries. b3
    // therefore stays at position 3, and parent indices go on counting the empty entry.
    auto skeleton = skeletonOf(4);
    skeleton->bone.setItem(2, nullptr);
    skeleton->blendBoneNumber = 2;
    _sBone* b0 = skeleton->bone[0];
    _sBone* b1 = skeleton->bone[1];
    _sBone* b3 = skeleton->bone[3];
    b0->parentIndex = -1;
    b1->parentIndex = 0;
    b3->parentIndex = 0;
    b0->blendIndex = -1;
    b1->blendIndex = 0;
    b3->blendIndex = 1;
    b1->parent = b0;
    b3->parent = b0;
    b0->child = b1;
    b1->sibling = b3;
    return skeleton;
}

// The holed skeleton with its first entry emptied too: b1 becomes the root and b3 its child.
void emptyTheRoot(_sSkeleton& s)
{
    // The list is not closed up, so b1 keeps position 1 and that is the number b3 gets as its
    // parent index. The sibling link from b1 to b3 has to go as well, since b3 is now reached as
    // b1's child.
    _sBone* b1 = s.bone[1];
    _sBone* b3 = s.bone[3];
    b1->parentIndex = -1;
    b1->parent = nullptr;
    b1->sibling = nullptr;
    b1->child = b3;
    b3->parentIndex = 1;
    b3->parent = b1;
    // This comes last, after b1 and b3 have stopped naming b0. The bone links take no reference,
    // so once the list lets go of b0 a remaining parent pointer would lead to a destroyed bone.
    s.bone.setItem(0, nullptr);
}

// Serializes an object tree into memory and returns the bytes as a copy, because the write buffer
// belongs to the local stream. The check inside is an EXPECT, as gtest's ASSERT macros cannot be
// used in a function that returns a value; callers assert that the result is not empty before they
// read it back.
std::vector<unsigned char> writeStream(morvane::Object* root, const char* fileName = "skeleton.efo")
{
    morvane::Serializer serializer;
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    EXPECT_TRUE(serializer.serialize(root, fileName, nullptr, &stream));
    const auto& buffer = stream.getWriteBuffer();
    // An empty buffer has no element 0 to take a pointer from, so it is turned into an empty
    // vector first.
    if (buffer.getSize() == 0)
        return {};
    return std::vector<unsigned char>(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

} // namespace

TEST(Skeleton, FieldTablesAreTheStoredForm)
{
    // The size column is the size in the stored form, not in memory. The bone list reports 0,
    // while blendBoneNumber reports 4 and is the one field of the two with requirement 1.
    expectFields(_sSkeleton::getClassObject(),
                 {
                     {"bone", "_sSerial::boneField", 0, 0},
                     {"blendBoneNumber", "_sSerial::blendBoneNumberField", 1, 4},
                 });
    // The sizes follow the stored values: a 3 by 4 float matrix takes 12 * 4 = 48, a three-float
    // vector 12 and the quaternion 4 * 4 = 16. The four object references report 2 each, which is
    // less than a pointer. Text and the parameter array report 0.
    expectFields(_sBone::getClassObject(),
                 {
                     {"shapeHeader", "_sSerial::shapeHeaderField", 1, 2},
                     {"parentName", "_sSerial::parentNameField", 0, 0},
                     {"vertexBlendTarget", "_sSerial::vertexBlendTargetField", 0, 1},
                     {"mtxLocal", "_sSerial::mtxLocalField", 0, 48},
                     {"mtxDefault", "_sSerial::mtxDefaultField", 0, 48},
                     {"parentIndex", "_sSerial::parentIndexField", 0, 4},
                     {"blendIndex", "_sSerial::blendIndexField", 0, 4},
                     {"shapeHeaderIndex", "_sSerial::shapeHeaderIndexField", 0, 4},
                     {"isInstance", "_sSerial::isInstanceField", 0, 1},
                     {"parent", "_sSerial::parentField", 0, 2},
                     {"child", "_sSerial::childField", 0, 2},
                     {"sibling", "_sSerial::siblingField", 0, 2},
                     {"userParameter", "_sSerial::userParameterField", 0, 0},
                     {"scale", "_sSerial::scaleField", 0, 12},
                     {"rotation", "_sSerial::rotationField", 0, 12},
                     {"quaternion", "_sSerial::quaternionField", 0, 16},
                     {"translation", "_sSerial::translationField", 0, 12},
                 });
    EXPECT_STREQ(_sSkeleton::getClassObject()->getClassName(), "_sSerial::_sSkeleton");
    EXPECT_STREQ(_sBone::getClassObject()->getClassName(), "_sSerial::_sBone");
    EXPECT_EQ(_sBone::getClassObject()->getSuperClass(), _sSerial::_sResource::getClassObject());
}

TEST(Skeleton, LinksAreStrongForTheListAndWeakForTheBoneReferences)
{
    // The skeleton owns its bones through the list, while bones refer to each other without
    // owning. If parent and child were both strong, b0 and b1 would hold each other and their
    // reference counts could never fall to zero.
    const auto* bones =
        morvanetest::field<morvane::ObjectArrayFieldAbstract>(_sSkeleton::getClassObject(), "bone");
    ASSERT_NE(bones, nullptr);
    EXPECT_TRUE(bones->isStrongLink());
    EXPECT_TRUE(bones->isTypeSafe(_sBone::getClassObject()));
    for (const char* name : {"shapeHeader", "parent", "child", "sibling"}) {
        const auto* ref =
            morvanetest::field<morvane::ObjectFieldAbstract>(_sBone::getClassObject(), name);
        ASSERT_NE(ref, nullptr) << name;
        EXPECT_FALSE(ref->isStrongLink()) << name;
    }
    const auto* header =
        morvanetest::field<morvane::ObjectFieldAbstract>(_sBone::getClassObject(), "shapeHeader");
    EXPECT_TRUE(header->isTypeSafe(_sShapeHeader::getClassObject()));
    const auto* parent =
        morvanetest::field<morvane::ObjectFieldAbstract>(_sBone::getClassObject(), "parent");
    EXPECT_TRUE(parent->isTypeSafe(_sBone::getClassObject()));
}

TEST(Skeleton, NewBoneHoldsTheDefaults)
{
    // The index defaults matter most to callers: 0 is a real entry and a real blend slot, so code
    // that builds a skeleton has to write -1 itself for a root or for a bone without a slot.
    auto bone = make<_sBone>();
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->shapeHeader, nullptr);
    EXPECT_TRUE(bone->parentName.isEmpty());
    EXPECT_FALSE(bone->vertexBlendTarget);
    // The matrices are compared byte by byte with the unit matrix, so the match is exact: even a
    // negative zero in place of a zero would fail.
    EXPECT_EQ(
        std::memcmp(&bone->mtxLocal, &_sSerial::_sMatrix34::unit, sizeof(_sSerial::_sMatrix34)), 0);
    EXPECT_EQ(
        std::memcmp(&bone->mtxDefault, &_sSerial::_sMatrix34::unit, sizeof(_sSerial::_sMatrix34)),
        0);
    EXPECT_EQ(bone->parentIndex, 0) << "a new bone's parent index is 0, not -1";
    EXPECT_EQ(bone->blendIndex, 0) << "a new bone's blend index is 0, not -1";
    EXPECT_EQ(bone->shapeHeaderIndex, 0);
    EXPECT_FALSE(bone->isInstance);
    EXPECT_EQ(bone->parent, nullptr);
    EXPECT_EQ(bone->child, nullptr);
    EXPECT_EQ(bone->sibling, nullptr);
    EXPECT_EQ(bone->userParameter.getSize(), 0);
    // Scale is one and the quaternion is (0, 0, 0, 1), so a bone that nobody has touched leaves
    // its geometry unscaled and unrotated.
    EXPECT_EQ(bone->scale.x, 1.0f);
    EXPECT_EQ(bone->scale.y, 1.0f);
    EXPECT_EQ(bone->scale.z, 1.0f);
    EXPECT_EQ(bone->rotation.x, 0.0f);
    EXPECT_EQ(bone->quaternion.x, 0.0f);
    EXPECT_EQ(bone->quaternion.y, 0.0f);
    EXPECT_EQ(bone->quaternion.z, 0.0f);
    EXPECT_EQ(bone->quaternion.w, 1.0f);
    EXPECT_EQ(bone->translation.z, 0.0f);

    auto skeleton = make<_sSkeleton>();
    EXPECT_EQ(skeleton->bone.getSize(), 0);
    EXPECT_EQ(skeleton->blendBoneNumber, 0u);
}

TEST(Skeleton, LookupsAreExactAndFindTheFirst)
{
    // With no entries to walk, both lookups return null, even for the empty text that would match
    // an unnamed bone.
    auto empty = make<_sSkeleton>();
    EXPECT_EQ(empty->getBoneByName("b0"), nullptr);
    EXPECT_EQ(empty->getBoneByFullName(""), nullptr);

    // The five bones end up with these short and full names: 0 is "Arm" and "root/Arm", 1 has both
    // empty, 2 is "Arm" with no full name, 3 is "ArmLong" with no full name, and 4 has no short
    // name but the full name "Leg".
    auto skeleton = skeletonOf(5);
    skeleton->bone[0]->name.set("Arm");
    skeleton->bone[0]->fullName.set("root/Arm");
    skeleton->bone[1]->name.set("");
    skeleton->bone[2]->name.set("Arm"); // a second bone of the same name
    skeleton->bone[3]->name.set("ArmLong");
    skeleton->bone[4]->name.set("");
    skeleton->bone[4]->fullName.set("Leg");

    struct Case
    {
        const char* what;
        bool full;
        const char* text;
        int expected; // position, -1 for none
    };
    // Expected positions follow from walking the list from the front. The empty text gives 1 in
    // both lookups: bone 0 has a short and a full name, so bone 1 is the first with either one
    // empty, though bone 4 also has an empty short name.
    const Case cases[] = {
        {"the earlier of two equal names", false, "Arm", 0},
        {"letter case counts", false, "arm", -1},
        {"a prefix is not a match", false, "Ar", -1},
        {"a longer name is found whole", false, "ArmLong", 3},
        {"the empty text finds the first empty name", false, "", 1},
        {"the short lookup ignores full names", false, "root/Arm", -1},
        {"the full lookup finds by full name", true, "root/Arm", 0},
        {"the full lookup ignores short names", true, "ArmLong", -1},
        {"the full lookup of the empty text", true, "", 1},
        {"a full name after empty ones", true, "Leg", 4},
    };
    for (const Case& c : cases) {
        _sBone* found =
            c.full ? skeleton->getBoneByFullName(c.text) : skeleton->getBoneByName(c.text);
        // The position is turned into a pointer here, so that finding the other bone called "Arm"
        // at position 2 counts as a failure although its name is equal.
        _sBone* expected = c.expected < 0 ? nullptr : skeleton->bone[c.expected];
        EXPECT_EQ(found, expected) << c.what;
    }
    // Null and empty text are different questions: the empty text has just found bone 1, while
    // null matches nothing, not even a bone without a name.
    EXPECT_EQ(skeleton->getBoneByName(nullptr), nullptr) << "a null text finds nothing";

    // An empty slot is passed over.
    skeleton->bone.setItem(0, nullptr);
    // With entry 0 empty the walk goes on to position 2, which holds the second "Arm".
    EXPECT_EQ(skeleton->getBoneByName("Arm"), skeleton->bone[2]);
}

TEST(Skeleton, CreateBoneReplacesTheList)
{
    auto skeleton = skeletonOf(5);
    skeleton->blendBoneNumber = 7;
    skeleton->name.set("body");
    // This bone is the witness for the replacement. It gets a parent index of 4, so a list that
    // reused or copied old bones would show it.
    _sBone* kept = skeleton->bone[1];
    kept->link(); // held elsewhere: survives the replacement
    kept->parentIndex = 4;

    skeleton->createBone(3);
    ASSERT_EQ(skeleton->bone.getSize(), 3);
    for (int i = 0; i < 3; ++i) {
        _sBone* b = skeleton->bone[i];
        ASSERT_NE(b, nullptr);
        // The comparison means something because the extra link keeps the old bone alive; its
        // memory cannot have been handed to one of the new bones.
        EXPECT_NE(b, kept);
        EXPECT_EQ(b->getReferenceCount(), 1) << "the list holds the only link";
        EXPECT_EQ(b->parentIndex, 0);
        EXPECT_EQ(b->blendIndex, 0);
        EXPECT_EQ(b->scale.x, 1.0f);
        EXPECT_EQ(b->quaternion.w, 1.0f);
        EXPECT_EQ(b->parent, nullptr);
        EXPECT_TRUE(b->name.isEmpty());
        EXPECT_EQ(b->userParameter.getSize(), 0);
    }
    // Replacing the bones touches nothing else of the skeleton. The blend slot count stays at 7
    // although only three bones remain, so a caller that changes the bones has to set it as well.
    EXPECT_EQ(skeleton->blendBoneNumber, 7u);
    EXPECT_STREQ(skeleton->name.getText(), "body");
    // The list gave up its link and the one taken above is left, so the unlink below releases the
    // bone for good.
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_EQ(kept->parentIndex, 4);
    kept->unlink();

    // A count of zero is a valid request: it empties the list and leaves no item array behind,
    // hence the null from getItems.
    skeleton->createBone(0);
    EXPECT_EQ(skeleton->bone.getSize(), 0);
    EXPECT_EQ(skeleton->bone.getItems(), nullptr);

    // A number no list count can hold leaves no bones instead of a wrapped count.
    skeleton->createBone(2);
    // 0x80000000 is 2147483648, one more than a signed 32-bit count can hold; converted without a
    // check it would become -2147483648. The two bones made just before must be gone as well, so
    // the refusal still clears the list.
    skeleton->createBone(0x80000000ul);
    EXPECT_EQ(skeleton->bone.getSize(), 0);

    auto same = skeletonOf(2);
    _sBone* first = same->bone[0];
    // destroyBone leaves the list as it was: the size is still 2 and entry 0 is the same object.
    // Code that wants the bones gone calls createBone(0) instead.
    same->destroyBone();
    EXPECT_EQ(same->bone.getSize(), 2);
    EXPECT_EQ(same->bone[0], first);
}

TEST(Skeleton, CopiesShareOrCloneBonesAndKeepBoneLinksAsTheyAre)
{
    // The source carries each kind of content a copy treats differently: owned bones, references
    // between them, a reference to an outside shape header, text, and an array of parameters.
    auto source = chain();
    auto header = make<_sShapeHeader>();
    source->bone[1]->shapeHeader = header.get();
    source->bone[1]->parentName.set("b0");
    source->bone[1]->userParameter.setArraySize(1);
    source->bone[1]->userParameter[0].setName("gloss");
    // The count is taken after the source refers to the header, so the later comparison measures
    // only what the deep copy adds.
    const int headerCount = header->getReferenceCount();

    auto deep = own(static_cast<_sSkeleton*>(morvane::ClassObject::clone(source.get(), true)));
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->bone.getSize(), 3);
    EXPECT_EQ(deep->blendBoneNumber, 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(deep->bone[i], source->bone[i]) << "a deep copy makes new bones";
        // One link on each side shows that the clone's list owns its new bones alone and that
        // neither skeleton holds on to the other's.
        EXPECT_EQ(deep->bone[i]->getReferenceCount(), 1);
        EXPECT_EQ(source->bone[i]->getReferenceCount(), 1);
        EXPECT_EQ(deep->bone[i]->parentIndex, source->bone[i]->parentIndex);
        // References are copied as plain pointers and not redirected to the new bones. The clone's
        // bone 1 thus has the source's b0 as its parent, and these links are good only as long as
        // the source's bones live.
        EXPECT_EQ(deep->bone[i]->parent, source->bone[i]->parent)
            << "links still name the source's bones";
        EXPECT_EQ(deep->bone[i]->child, source->bone[i]->child);
        EXPECT_EQ(deep->bone[i]->sibling, source->bone[i]->sibling);
    }
    EXPECT_EQ(deep->bone[1]->shapeHeader, header.get());
    EXPECT_STREQ(deep->bone[1]->parentName.getText(), "b0");
    ASSERT_EQ(deep->bone[1]->userParameter.getSize(), 1);
    EXPECT_STREQ(deep->bone[1]->userParameter[0].name.getText(), "gloss");
    EXPECT_EQ(header->getReferenceCount(), headerCount) << "a weak reference takes no link";

    auto shallow = own(static_cast<_sSkeleton*>(morvane::ClassObject::clone(source.get(), false)));
    ASSERT_NE(shallow, nullptr);
    ASSERT_EQ(shallow->bone.getSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shallow->bone[i], source->bone[i]) << "a shallow copy shares the bones";
        // Each of the two lists holds one link to the same bone, which makes 2. Changing a bone
        // through either skeleton changes it for both.
        EXPECT_EQ(source->bone[i]->getReferenceCount(), 2);
    }
    // Releasing the copy has to give back exactly the links it took. The counts fall from 2 to 1,
    // and the source keeps its bones.
    shallow.reset();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(source->bone[i]->getReferenceCount(), 1);

    // Copying one bone over another that has links changes no count.
    _sBone* target = source->bone[0];
    // The counts are noted before the copy because the target, b0, already has b1 as its child. A
    // copy that treated these references as owning would unlink b1 and link the new ones, and the
    // totals would move.
    const int counts[3] = {source->bone[0]->getReferenceCount(),
                           source->bone[1]->getReferenceCount(),
                           source->bone[2]->getReferenceCount()};
    auto loose = make<_sBone>();
    loose->parent = source->bone[2];
    loose->child = source->bone[1];
    loose->sibling = source->bone[1];
    EXPECT_TRUE(morvane::ClassObject::deepCopy(target, loose.get()));
    EXPECT_TRUE(morvane::ClassObject::shallowCopy(target, loose.get()));
    EXPECT_EQ(target->parent, source->bone[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(source->bone[i]->getReferenceCount(), counts[i]);
}

TEST(Skeleton, DestroyingTheSkeletonReleasesItsBones)
{
    auto skeleton = skeletonOf(3);
    _sBone* held = skeleton->bone[2];
    // Bone 2 now has two links, one from the list and one from here. Releasing the skeleton takes
    // away the first, so the bone can still be read until the unlink at the end.
    held->link();
    skeleton.reset();
    EXPECT_EQ(held->getReferenceCount(), 1) << "a bone held elsewhere survives";
    EXPECT_STREQ(held->name.getText(), "b2");
    held->unlink();
}

TEST(Skeleton, HierarchyCheckNamesTheFirstFault)
{
    // One damage to a fresh chain, with the fault it must give and the entry that must be
    // reported, or -1 when there is no fault.
    struct Case
    {
        const char* what;
        void (*damage)(_sSkeleton& s);
        _sSkeleton::HierarchyFault fault;
        int bone;
    };
    // The chain has two blend slots, so 0 and 1 are valid, -1 means none, and 2 is the first value
    // past the table. Without a table b0 still passes with -1, and b1 with slot 0 is the first to
    // fail. In the second case only the index of b2 changes while its parent link still names b0;
    // that passes, so the check does not demand that the two agree. For loops, the bone whose link
    // closes the loop is reported, which is 2 in all three cases.
    const Case cases[] = {
        {"well formed", [](_sSkeleton&) {}, _sSkeleton::kHIERARCHY_OK, -1},
        {"a later root without parent", [](_sSkeleton& s) { s.bone[2]->parentIndex = -1; },
         _sSkeleton::kHIERARCHY_OK, -1},
        {"root with a parent", [](_sSkeleton& s) { s.bone[0]->parentIndex = 0; },
         _sSkeleton::kHIERARCHY_ROOT_HAS_PARENT, 0},
        {"parent is the bone itself", [](_sSkeleton& s) { s.bone[1]->parentIndex = 1; },
         _sSkeleton::kHIERARCHY_PARENT_ORDER, 1},
        {"parent comes later", [](_sSkeleton& s) { s.bone[1]->parentIndex = 2; },
         _sSkeleton::kHIERARCHY_PARENT_ORDER, 1},
        {"parent past the list", [](_sSkeleton& s) { s.bone[2]->parentIndex = 99; },
         _sSkeleton::kHIERARCHY_PARENT_ORDER, 2},
        {"parent below -1", [](_sSkeleton& s) { s.bone[2]->parentIndex = -2; },
         _sSkeleton::kHIERARCHY_PARENT_ORDER, 2},
        {"blend slot at the table size", [](_sSkeleton& s) { s.bone[2]->blendIndex = 2; },
         _sSkeleton::kHIERARCHY_BLEND_INDEX, 2},
        {"blend slot below -1", [](_sSkeleton& s) { s.bone[1]->blendIndex = -5; },
         _sSkeleton::kHIERARCHY_BLEND_INDEX, 1},
        {"blend slot without a table", [](_sSkeleton& s) { s.blendBoneNumber = 0; },
         _sSkeleton::kHIERARCHY_BLEND_INDEX, 1},
        {"sibling names itself", [](_sSkeleton& s) { s.bone[2]->sibling = s.bone[2]; },
         _sSkeleton::kHIERARCHY_CYCLE, 2},
        {"child loops back to the root", [](_sSkeleton& s) { s.bone[2]->child = s.bone[0]; },
         _sSkeleton::kHIERARCHY_CYCLE, 2},
        {"two bones naming each other", [](_sSkeleton& s) { s.bone[2]->sibling = s.bone[1]; },
         _sSkeleton::kHIERARCHY_CYCLE, 2},
    };
    for (const Case& c : cases) {
        auto skeleton = chain();
        c.damage(*skeleton);
        // The start value 42 is no result the check could give here. It proves that the position
        // is written in every case, including -1 for a sound skeleton.
        int at = 42;
        EXPECT_EQ(skeleton->checkHierarchy(&at), c.fault)
            << c.what << ": " << _sSkeleton::describe(skeleton->checkHierarchy());
        EXPECT_EQ(at, c.bone) << c.what;
    }
    // No bones means no root is demanded: an empty skeleton is well formed.
    auto empty = make<_sSkeleton>();
    EXPECT_EQ(empty->checkHierarchy(), _sSkeleton::kHIERARCHY_OK);

    // Links into another skeleton's bones.
    auto other = chain();
    for (const char* link : {"parent", "child", "sibling"}) {
        auto skeleton = chain();
        _sBone* b = skeleton->bone[2];
        // A reference to the chosen pointer member lets one loop body overwrite any of the three
        // links. The indices of the bone stay valid, so the link is the only thing wrong with it.
        _sBone*& slot = std::strcmp(link, "parent") == 0  ? b->parent
                        : std::strcmp(link, "child") == 0 ? b->child
                                                          : b->sibling;
        // The foreign bone comes from an equal chain and has the same name, b1, as a bone of this
        // skeleton. Only its identity gives it away, so the check has to compare objects and not
        // names.
        slot = other->bone[1];
        int at = 42;
        EXPECT_EQ(skeleton->checkHierarchy(&at), _sSkeleton::kHIERARCHY_FOREIGN_LINK) << link;
        EXPECT_EQ(at, 2) << link;
    }
}

TEST(Skeleton, StreamKeepsAWellFormedSkeletonAndRefusesADamagedOne)
{
    auto good = chain();
    // A value that differs from the unit matrix, so that reading back 5 shows the matrix was
    // stored and not just left at its default.
    good->bone[1]->mtxLocal.m[0][3] = 5.0f;
    good->bone[2]->userParameter.setArraySize(1);
    good->bone[2]->userParameter[0].setName("p");
    const std::vector<unsigned char> bytes = writeStream(good.get());
    ASSERT_FALSE(bytes.empty());
    {
        morvane::Serializer reader;
        auto root = own(_sSkeleton::dynamicCast(
            reader.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                         morvane::Serializer::BUFFER_TYPE_AUTO)));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->bone.getSize(), 3);
        EXPECT_EQ(root->blendBoneNumber, 2u);
        EXPECT_EQ(root->bone[0]->parentIndex, -1);
        // The links are compared with the bones of the skeleton just read. Unlike a clone, a
        // stream round trip yields links that stay inside the new skeleton.
        EXPECT_EQ(root->bone[0]->child, root->bone[1]);
        EXPECT_EQ(root->bone[1]->sibling, root->bone[2]);
        EXPECT_EQ(root->bone[2]->parent, root->bone[0]);
        EXPECT_EQ(root->bone[1]->mtxLocal.m[0][3], 5.0f);
        ASSERT_EQ(root->bone[2]->userParameter.getSize(), 1);
        EXPECT_STREQ(root->bone[2]->userParameter[0].name.getText(), "p");
        EXPECT_STREQ(root->bone[2]->name.getText(), "b2");
    }

    struct Case
    {
        const char* what;
        void (*damage)(_sSkeleton& s);
    };
    // Each of these is also a fault of checkHierarchy, but here the skeleton goes through a
    // stream. Writing does not refuse it, which is why the bytes must not be empty; the refusal
    // comes on reading.
    const Case cases[] = {
        {"parent index out of order", [](_sSkeleton& s) { s.bone[1]->parentIndex = 2; }},
        {"parent index out of range", [](_sSkeleton& s) { s.bone[2]->parentIndex = 1000; }},
        {"blend index past the table", [](_sSkeleton& s) { s.bone[2]->blendIndex = 9; }},
        {"sibling cycle", [](_sSkeleton& s) { s.bone[2]->sibling = s.bone[1]; }},
    };
    for (const Case& c : cases) {
        auto bad = chain();
        c.damage(*bad);
        const std::vector<unsigned char> damaged = writeStream(bad.get());
        ASSERT_FALSE(damaged.empty()) << c.what;
        // The capture has to exist before the read, since the message checked below is printed
        // while the stream is being loaded.
        morvanetest::PrintCapture capture;
        morvane::Serializer reader;
        auto root =
            own(reader.deserializeFromMemory(damaged.data(), static_cast<unsigned>(damaged.size()),
                                             morvane::Serializer::BUFFER_TYPE_AUTO));
        // A fault in the hierarchy fails the whole read: the caller gets null and no partly usable
        // skeleton. The printed text then proves that the skeleton's own check was the cause and
        // not some other read error.
        EXPECT_EQ(root, nullptr) << c.what;
        EXPECT_NE(capture.text().find("postDeserialize rejected by _sSerial::_sSkeleton"),
                  std::string::npos)
            << c.what << ": " << capture.text();
    }
}

TEST(Skeleton, EmptyEntriesAreNoFaultButTheChecksAroundThemHold)
{
    struct Case
    {
        const char* what;
        void (*change)(_sSkeleton& s);
        _sSkeleton::HierarchyFault fault;
        int bone;
    };
    // Parent indices count entries, empty or not. For b3, index 2 is earlier than 3 and inside the
    // list, so it passes the order rule and fails only because the entry holds no bone; index 4 is
    // past the four entries and breaks the order rule itself. The root rule applies to the first
    // bone present. With entry 0 empty that is b1, and a parent index of 0 is reported as a root
    // with a parent, not as an empty parent.
    const Case cases[] = {
        {"an empty entry between bones", [](_sSkeleton&) {}, _sSkeleton::kHIERARCHY_OK, -1},
        {"the first entry empty: the first bone is the root", emptyTheRoot,
         _sSkeleton::kHIERARCHY_OK, -1},
        {"every entry empty",
         [](_sSkeleton& s) {
             // Setting an entry to null does not shrink the list, so getSize stays at 4 and the
             // loop reaches every entry.
             for (int i = 0; i < s.bone.getSize(); ++i)
                 s.bone.setItem(i, nullptr);
         },
         _sSkeleton::kHIERARCHY_OK, -1},
        {"the first bone after an empty entry has a parent",
         [](_sSkeleton& s) {
             emptyTheRoot(s);
             // emptyTheRoot has just set this index to -1, so the damage must come after the call
             // or it would be overwritten.
             s.bone[1]->parentIndex = 0;
         },
         _sSkeleton::kHIERARCHY_ROOT_HAS_PARENT, 1},
        {"a parent index names the empty entry", [](_sSkeleton& s) { s.bone[3]->parentIndex = 2; },
         _sSkeleton::kHIERARCHY_PARENT_EMPTY, 3},
        {"a parent index past the list after the entry",
         [](_sSkeleton& s) { s.bone[3]->parentIndex = 4; }, _sSkeleton::kHIERARCHY_PARENT_ORDER, 3},
        {"a parent later than the bone, across the entry",
         [](_sSkeleton& s) { s.bone[1]->parentIndex = 3; }, _sSkeleton::kHIERARCHY_PARENT_ORDER, 1},
        {"a blend slot past the table after the entry",
         [](_sSkeleton& s) { s.bone[3]->blendIndex = 2; }, _sSkeleton::kHIERARCHY_BLEND_INDEX, 3},
        {"siblings naming each other across the entry",
         [](_sSkeleton& s) { s.bone[3]->sibling = s.bone[1]; }, _sSkeleton::kHIERARCHY_CYCLE, 3},
    };
    for (const Case& c : cases) {
        auto skeleton = holed();
        c.change(*skeleton);
        int at = 42;
        EXPECT_EQ(skeleton->checkHierarchy(&at), c.fault)
            << c.what << ": " << _sSkeleton::describe(skeleton->checkHierarchy());
        EXPECT_EQ(at, c.bone) << c.what;
    }

    // A link to a bone that no entry holds is still refused when the list has holes.
    auto skeleton = holed();
    auto loose = make<_sBone>();
    // The loose bone is alive and valid but stands in no entry. The empty entry 2 must not be
    // taken as a match for it, and the fault belongs to entry 3, which holds the link.
    skeleton->bone[3]->child = loose.get();
    int at = 42;
    EXPECT_EQ(skeleton->checkHierarchy(&at), _sSkeleton::kHIERARCHY_FOREIGN_LINK);
    EXPECT_EQ(at, 3);
}

TEST(Skeleton, LookupsCopiesAndReplacementPassOverEmptyEntries)
{
    auto skeleton = holed();
    skeleton->bone[3]->fullName.set("root/b3");
    EXPECT_EQ(skeleton->getBoneByName("b3"), skeleton->bone[3])
        << "bones after the entry are found";
    EXPECT_EQ(skeleton->getBoneByName("b1"), skeleton->bone[1]);
    // The bone named b2 left with its entry, so its name is unknown although the list still has a
    // position 2.
    EXPECT_EQ(skeleton->getBoneByName("b2"), nullptr);
    EXPECT_EQ(skeleton->getBoneByFullName("root/b3"), skeleton->bone[3]);
    EXPECT_EQ(skeleton->getBoneByName(""), nullptr) << "an empty entry is no bone of empty name";
    // Only b3 has been given a full name, so the first bone without one is b0; once entry 0 is
    // emptied the same question is answered by b1.
    EXPECT_EQ(skeleton->getBoneByFullName(""), skeleton->bone[0]);
    emptyTheRoot(*skeleton);
    EXPECT_EQ(skeleton->getBoneByFullName(""), skeleton->bone[1])
        << "the first bone, past the empty root entry";
    EXPECT_EQ(skeleton->getBoneByName("b0"), nullptr);

    auto source = holed();
    auto deep = own(static_cast<_sSkeleton*>(morvane::ClassObject::clone(source.get(), true)));
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->bone.getSize(), 4);
    EXPECT_EQ(deep->bone[2], nullptr) << "an empty source entry gives an empty entry";
    EXPECT_NE(deep->bone[3], source->bone[3]);
    EXPECT_STREQ(deep->bone[3]->name.getText(), "b3");
    // The deep clone fails only because of its links; its indices and the empty entry are fine.
    // The shallow copy below passes the same check, because it shares the bones and their links
    // therefore lead to entries of its own list.
    EXPECT_EQ(deep->checkHierarchy(), _sSkeleton::kHIERARCHY_FOREIGN_LINK)
        << "the clones' links still name the source's bones";
    auto shallow = own(static_cast<_sSkeleton*>(morvane::ClassObject::clone(source.get(), false)));
    ASSERT_NE(shallow, nullptr);
    ASSERT_EQ(shallow->bone.getSize(), 4);
    EXPECT_EQ(shallow->bone[2], nullptr);
    EXPECT_EQ(shallow->bone[3], source->bone[3]);
    EXPECT_EQ(shallow->checkHierarchy(), _sSkeleton::kHIERARCHY_OK);
    shallow.reset();
    EXPECT_EQ(source->bone[3]->getReferenceCount(), 1);

    // The replacement starts from a list with an empty entry and must still leave only real bones,
    // two new ones in place of the four old entries.
    source->createBone(2);
    ASSERT_EQ(source->bone.getSize(), 2);
    EXPECT_NE(source->bone[0], nullptr);
    EXPECT_NE(source->bone[1], nullptr);
}

TEST(Skeleton, StreamKeepsEmptyEntriesAndStillRefusesTheirFaults)
{
    struct Good
    {
        const char* what;
        void (*change)(_sSkeleton& s);
        int root; // the first entry holding a bone
    };
    // The two shapes differ in where the first bone stands, entry 0 or entry 1, and the checks
    // below use that position as the expected root.
    const Good goods[] = {
        {"an empty entry between bones", [](_sSkeleton&) {}, 0},
        {"the first entry empty", emptyTheRoot, 1},
    };
    for (const Good& g : goods) {
        auto source = holed();
        g.change(*source);
        const std::vector<unsigned char> bytes = writeStream(source.get());
        ASSERT_FALSE(bytes.empty()) << g.what;
        morvane::Serializer reader;
        auto root = own(_sSkeleton::dynamicCast(
            reader.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                         morvane::Serializer::BUFFER_TYPE_AUTO)));
        ASSERT_NE(root, nullptr) << g.what << ": a skeleton with an empty entry was refused";
        ASSERT_EQ(root->bone.getSize(), 4) << g.what;
        // The empty entry must come back at its own position. If the reader closed the gap, b3
        // would move to entry 2 and every stored parent index after the gap could name the wrong
        // bone.
        EXPECT_EQ(root->bone[2], nullptr) << g.what;
        // For a root of 0 this loop does nothing; for a root of 1 it checks that entry 0 came back
        // empty too.
        for (int i = 0; i < g.root; ++i)
            EXPECT_EQ(root->bone[i], nullptr) << g.what;
        _sBone* first = root->bone[g.root];
        _sBone* last = root->bone[3];
        ASSERT_NE(first, nullptr) << g.what;
        ASSERT_NE(last, nullptr) << g.what;
        EXPECT_EQ(first->parentIndex, -1) << g.what;
        // This holds for both shapes: b3's parent is b0 in the first and b1 in the second, after
        // emptyTheRoot has moved it.
        EXPECT_EQ(last->parent, first) << g.what << ": links resolve across the entry";
        EXPECT_EQ(root->getBoneByName("b3"), last) << g.what;
        EXPECT_EQ(root->getBoneByName("b2"), nullptr) << g.what;
        EXPECT_EQ(root->checkHierarchy(), _sSkeleton::kHIERARCHY_OK) << g.what;
    }

    struct Bad
    {
        const char* what;
        void (*damage)(_sSkeleton& s);
    };
    // Each damage leaves the empty entry itself alone, so what is refused is the bad value next to
    // it. The same skeletons without the damage are the ones accepted above.
    const Bad bads[] = {
        {"parent index names the empty entry", [](_sSkeleton& s) { s.bone[3]->parentIndex = 2; }},
        {"parent index out of range", [](_sSkeleton& s) { s.bone[3]->parentIndex = 1000; }},
        {"first bone after the empty root entry has a parent",
         [](_sSkeleton& s) {
             emptyTheRoot(s);
             s.bone[1]->parentIndex = 0;
         }},
        {"sibling cycle across the entry", [](_sSkeleton& s) { s.bone[3]->sibling = s.bone[1]; }},
    };
    for (const Bad& b : bads) {
        auto bad = holed();
        b.damage(*bad);
        const std::vector<unsigned char> damaged = writeStream(bad.get());
        ASSERT_FALSE(damaged.empty()) << b.what;
        morvanetest::PrintCapture capture;
        morvane::Serializer reader;
        auto root =
            own(reader.deserializeFromMemory(damaged.data(), static_cast<unsigned>(damaged.size()),
                                             morvane::Serializer::BUFFER_TYPE_AUTO));
        EXPECT_EQ(root, nullptr) << b.what;
        // The text ties the refusal to the skeleton's check after loading. A null root alone could
        // also come from a stream the reader failed to parse.
        EXPECT_NE(capture.text().find("postDeserialize rejected by _sSerial::_sSkeleton"),
                  std::string::npos)
            << b.what << ": " << capture.text();
    }
}

TEST(Skeleton, SceneFileWithAnEmptyBoneEntryLoadsAndItsLookupsPassItOver)
{
    using _sSerial::_sSceneDatabase;
    scenegen::SceneSpec spec;
    spec.name = "holed";
    spec.bones = 4;
    // Builds the scene afresh on each call, empties bone entry 2 and returns the file bytes. The
    // argument becomes the parent index of the last bone: 0 gives a valid file, 2 names the empty
    // entry. A failed build returns no bytes, which the ASSERT after each call reports.
    auto write = [&spec](int parentOfLast) {
        _sSceneDatabase* db = scenegen::buildScene(spec);
        if (!db)
            return scenegen::Bytes();
        _sSkeleton* skeleton = db->skeleton[0];
        // bone1's sibling was bone2: it moves on to bone3 before the entry is emptied.
        skeleton->bone[1]->sibling = skeleton->bone[3];
        skeleton->bone[3]->parentIndex = parentOfLast;
        // This has to follow the sibling change above. Otherwise bone1 would go on naming a bone
        // that is in no entry, and the skeleton would fail for its link instead of testing the
        // empty entry.
        skeleton->bone.setItem(2, nullptr);
        scenegen::Bytes bytes = scenegen::serializeScene(db);
        // The bytes are complete by now, so the scene built for them can be released.
        db->unlink();
        return bytes;
    };

    const scenegen::Bytes bytes = write(0);
    ASSERT_FALSE(bytes.empty());
    // The file is first judged by verifyFromMemory and then really loaded, so the two paths have
    // to agree that an empty bone entry is acceptable.
    EXPECT_EQ(_sSceneDatabase::verifyFromMemory(bytes.data(), uint32_t(bytes.size())),
              _sSceneDatabase::kLOAD_OK);
    _sSceneDatabase* db = nullptr;
    auto* reader = new morvane::Serializer(); // the database frees it with itself
    ASSERT_EQ(_sSceneDatabase::deserializeFromMemory(&db, reader, bytes.data(),
                                                     uint32_t(bytes.size()), 0, 0),
              _sSceneDatabase::kLOAD_OK);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->skeleton.getSize(), 1);
    const _sSkeleton* skeleton = db->skeleton[0];
    ASSERT_EQ(skeleton->bone.getSize(), 4);
    EXPECT_EQ(skeleton->bone[2], nullptr);
    // These lookups go through the database, not the skeleton, so its own search must get past the
    // empty entry too. The full name is the skeleton's name, a slash and the bone's name.
    EXPECT_EQ(db->getBoneByName("bone3"), skeleton->bone[3]);
    EXPECT_EQ(db->getBoneByFullName("skeleton0/bone3"), skeleton->bone[3]);
    EXPECT_EQ(db->getBoneByName("bone2"), nullptr);
    EXPECT_EQ(skeleton->bone[1]->sibling, skeleton->bone[3]);
    // The skeleton pointer above belongs to this database and must not be used after this call.
    db->kill();

    // The one difference from the first file is bone3's parent index, 2 instead of 0. That it is
    // now refused shows that accepting empty entries does not extend to bones that name one as
    // their parent.
    const scenegen::Bytes orphan = write(2);
    ASSERT_FALSE(orphan.empty());
    morvanetest::PrintCapture quiet; // the refusal prints its reason
    // Any result other than kLOAD_OK will do; the test does not fix which code the database
    // returns for a refused skeleton.
    EXPECT_NE(_sSceneDatabase::verifyFromMemory(orphan.data(), uint32_t(orphan.size())),
              _sSceneDatabase::kLOAD_OK)
        << "a bone whose parent is the empty entry";
}
