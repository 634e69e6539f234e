// The generated members as the scene classes use them: resizing strong and weak lists, shallow
// and deep copies with their link counts, strong and weak references, casts across scene classes,
// repeated registration, and the two field classes named "_sSerial::stateField".

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/ObjectSystem.h"
#include "tests/core/morvane/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace _sSerial;
using morvanetest::make;
using morvanetest::own;

namespace {

// Goes through the reflected field instead of the typed member, so the tests exercise the generic
// list interface. A test that checks the result with ASSERT_NE stops there instead of calling
// through a null field.
const morvane::ObjectArrayFieldAbstract* listField(const morvane::ClassObject* c, const char* name)
{
    return morvanetest::field<morvane::ObjectArrayFieldAbstract>(c, name);
}

// Same lookup for a member that holds one reference instead of a list.
const morvane::ObjectFieldAbstract* refField(const morvane::ClassObject* c, const char* name)
{
    return morvanetest::field<morvane::ObjectFieldAbstract>(c, name);
}

// n shapes held by the caller as well as by the header: each count is 2.
std::vector<morvanetest::Owned<_sShape>> shapesIn(_sShapeHeader& header, int n)
{
    const auto* field = listField(_sShapeHeader::getClassObject(), "shape");
    // The list is sized first because setByIndex fills slots that already exist.
    field->setArraySize(&header, n);
    std::vector<morvanetest::Owned<_sShape>> shapes;
    for (int i = 0; i < n; ++i) {
        // The vector holds the first link to the shape and the strong slot adds the second. The
        // caller can therefore still read the count after the header has let go.
        shapes.push_back(make<_sShape>());
        field->setByIndex(&header, i, shapes.back().get());
    }
    return shapes;
}

} // namespace

// Resizing a strong list drops its old contents whether it shrinks or grows. Code that wants to
// keep elements across a resize has to put them back itself.
TEST(SceneClassMembers, ResizingAStrongListReleasesItsElements)
{
    const auto* field = listField(_sShapeHeader::getClassObject(), "shape");
    ASSERT_NE(field, nullptr);
    auto header = make<_sShapeHeader>();
    auto shapes = shapesIn(*header, 3);
    // One link belongs to the vector and one to the list, which is the starting point for the drop
    // to 1 below.
    for (auto& s : shapes)
        EXPECT_EQ(s->getReferenceCount(), 2);

    field->setArraySize(header.get(), 0);
    // Size zero gives up the storage as well as the elements, so the item pointer is null and not
    // a pointer to an empty block.
    EXPECT_EQ(header->shape.getSize(), 0);
    EXPECT_EQ(header->shape.getItems(), nullptr);
    for (auto& s : shapes)
        EXPECT_EQ(s->getReferenceCount(), 1)
            << "the list gave its link back (last link: destroyed)";

    // Growing from two to three: three empty slots, the old elements released.
    auto grow = make<_sShapeHeader>();
    auto two = shapesIn(*grow, 2);
    field->setArraySize(grow.get(), 3);
    ASSERT_EQ(field->getArraySize(grow.get()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(field->getByIndex(static_cast<const morvane::Object*>(grow.get()), i), nullptr);
    for (auto& s : two)
        EXPECT_EQ(s->getReferenceCount(), 1);
}

// A weak list points at its elements without counting. Each texture lives on the link held by the
// vector, and the count stays at 1 when the slot is filled and when the list is emptied.
TEST(SceneClassMembers, ResizingAWeakListLeavesItsElements)
{
    const auto* field = listField(_sState::getClassObject(), "texture");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isStrongLink());
    auto state = make<_sState>();
    std::vector<morvanetest::Owned<_sTexture>> textures;
    field->setArraySize(state.get(), 3);
    for (int i = 0; i < 3; ++i) {
        textures.push_back(make<_sTexture>());
        field->setByIndex(state.get(), i, textures.back().get());
        EXPECT_EQ(textures.back()->getReferenceCount(), 1) << "a weak slot takes no link";
    }
    field->setArraySize(state.get(), 0);
    EXPECT_EQ(state->texture.getSize(), 0);
    for (auto& t : textures)
        EXPECT_EQ(t->getReferenceCount(), 1);
}

// Follows the link count of the shared shapes: 2 once the source is filled, 3 while the shallow
// copy exists, 2 after it is gone, and still 2 after a deep copy, because that copy links to
// clones.
TEST(SceneClassMembers, CopiesOfAStrongList)
{
    const auto* field = listField(_sShapeHeader::getClassObject(), "shape");
    auto source = make<_sShapeHeader>();
    auto shapes = shapesIn(*source, 2);

    auto shallow = make<_sShapeHeader>();
    field->shallowCopy(shallow.get(), source.get());
    ASSERT_EQ(shallow->shape.getSize(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shallow->shape[i], shapes[size_t(i)].get()) << "a shallow copy shares";
        EXPECT_EQ(shapes[size_t(i)]->getReferenceCount(), 3);
    }
    // The copy is destroyed here and not at the end of the scope, so that the fall from 3 back to
    // 2 can be observed.
    shallow.reset();
    for (auto& s : shapes)
        EXPECT_EQ(s->getReferenceCount(), 2) << "destroying the copy gives its links back";

    // Slot 1 is emptied to give the deep copy a null to carry over. From here on only shapes[0]
    // has its links counted.
    source->shape.setItem(1, nullptr);
    // The name marks the clone: finding it in the copy shows that the contents came along and not
    // just a new empty shape.
    shapes[0]->name.set("first");
    auto deep = make<_sShapeHeader>();
    field->deepCopy(deep.get(), source.get());
    ASSERT_EQ(deep->shape.getSize(), 2);
    ASSERT_NE(deep->shape[0], nullptr);
    EXPECT_NE(deep->shape[0], shapes[0].get()) << "a deep copy clones";
    EXPECT_EQ(deep->shape[0]->getReferenceCount(), 1) << "the list holds the clone's only link";
    EXPECT_STREQ(deep->shape[0]->name.getText(), "first");
    EXPECT_EQ(deep->shape[1], nullptr) << "an empty slot stays empty";
    EXPECT_EQ(shapes[0]->getReferenceCount(), 2);

    // Copying a list onto itself changes nothing.
    field->deepCopy(source.get(), source.get());
    field->shallowCopy(source.get(), source.get());
    // A copy that cleared its target first would have emptied its own source here, and one that
    // took links without giving any back would leave the count above 2.
    ASSERT_EQ(source->shape.getSize(), 2);
    EXPECT_EQ(source->shape[0], shapes[0].get());
    EXPECT_EQ(shapes[0]->getReferenceCount(), 2);
}

// Runs shallow and deep copies on a strong and on a weak reference. The strong field shares or
// clones and keeps count; the weak field copies the pointer in both cases.
TEST(SceneClassMembers, CopiesOfReferences)
{
    // Strong: the geometry's vertex array.
    const auto* strong = refField(_sGeometry::getClassObject(), "vertexArray");
    ASSERT_NE(strong, nullptr);
    EXPECT_TRUE(strong->isStrongLink());
    auto source = make<_sGeometry>();
    // The PnCT class creates the object and the geometry's field takes it as the base class
    // _sVertexArray. The wrapper takes over the link the new object starts with, so the count is 1
    // until the field is set.
    auto array = own(static_cast<_sVertexArray*>(_sVertexArrayPnCT::_create()));
    ASSERT_NE(array, nullptr);
    // Two vertices give the clone something to be recognised by further down.
    array->setVertexNumber(2);
    strong->set(source.get(), array.get());
    EXPECT_EQ(array->getReferenceCount(), 2);

    auto shared = make<_sGeometry>();
    auto before = own(static_cast<_sVertexArray*>(_sVertexArrayPnCT::_create()));
    // The target starts out holding another array, so the shallow copy has an old link to give
    // back.
    strong->set(shared.get(), before.get());
    strong->shallowCopy(shared.get(), source.get());
    EXPECT_EQ(shared->vertexArray, array.get());
    // The three links are the caller's, the source's and the one in shared.
    EXPECT_EQ(array->getReferenceCount(), 3);
    EXPECT_EQ(before->getReferenceCount(), 1) << "the object held before lost its link";

    auto cloned = make<_sGeometry>();
    // The clone's only link is the one in the new geometry, and the original array gains none: its
    // count is still 3 at the check after the self copies.
    strong->deepCopy(cloned.get(), source.get());
    ASSERT_NE(cloned->vertexArray, nullptr);
    EXPECT_NE(cloned->vertexArray, array.get());
    EXPECT_EQ(cloned->vertexArray->getReferenceCount(), 1);
    EXPECT_EQ(cloned->vertexArray->getVertexNumber(), 2u);

    // Source and target are the same geometry, so a copy that released before it took the new link
    // could lose the object it is about to store.
    strong->shallowCopy(source.get(), source.get());
    strong->deepCopy(source.get(), source.get());
    EXPECT_EQ(source->vertexArray, array.get());
    EXPECT_EQ(array->getReferenceCount(), 3);

    // Weak: the shape's state.
    const auto* weak = refField(_sShape::getClassObject(), "state");
    auto state = make<_sState>();
    auto a = make<_sShape>();
    auto b = make<_sShape>();
    weak->set(a.get(), state.get());
    // A deep copy does not follow a weak reference. The second shape ends up pointing at the very
    // same state, not at a clone.
    weak->deepCopy(b.get(), a.get());
    EXPECT_EQ(b->state, state.get());
    weak->shallowCopy(b.get(), a.get());
    EXPECT_EQ(b->state, state.get());
    // One set and two copies have gone through the weak field, and the caller's link is still the
    // only one.
    EXPECT_EQ(state->getReferenceCount(), 1);
}

// A cast gives back the same pointer when the object's class is the wanted one or derives from it,
// and null for an unrelated class or a null object.
TEST(SceneClassMembers, DynamicCastAcrossSceneClasses)
{
    auto state = make<_sState>();
    auto bone = make<_sBone>();
    const morvane::ClassObject* database = _sSceneDatabase::getClassObject();
    const morvane::ClassObject* resource = _sResource::getClassObject();
    // The typed null pointers choose between the const and the non-const overload; a bare nullptr
    // would fit both.
    EXPECT_EQ(database->dynamicCast(static_cast<morvane::Object*>(nullptr)), nullptr);
    EXPECT_EQ(database->dynamicCast(static_cast<const morvane::Object*>(nullptr)), nullptr);
    EXPECT_EQ(database->dynamicCast(static_cast<morvane::Object*>(state.get())), nullptr);
    EXPECT_EQ(_sSceneDatabase::dynamicCast(state.get()), nullptr);
    EXPECT_EQ(_sShapeHeader::dynamicCast(bone.get()), nullptr);
    EXPECT_EQ(_sBone::dynamicCast(static_cast<morvane::Object*>(bone.get())), bone.get());

    std::vector<morvanetest::Owned<morvane::Object>> objects;
    for (const morvane::ClassObject* c :
         {_sShape::getClassObject(), _sShapeHeader::getClassObject(), _sSkeleton::getClassObject(),
          _sBone::getClassObject(), _sState::getClassObject(), _sTexture::getClassObject(),
          _sGeometry::getClassObject(), _sDisplayList::getClassObject(),
          _sSceneDatabase::getClassObject()}) {
        // Objects are made through the class object, as a reader that knows only the class would
        // do it. The vector owns each one until the test ends.
        objects.push_back(own(c->_create()));
        ASSERT_NE(objects.back(), nullptr) << c->getClassName();
        EXPECT_EQ(objects.back()->getRTTI(), c);
        // Each of the nine classes has _sResource among its bases. The cast is tried through the
        // class object and through the static function, which have to agree.
        EXPECT_EQ(resource->dynamicCast(objects.back().get()), objects.back().get())
            << c->getClassName();
        EXPECT_EQ(_sResource::dynamicCast(objects.back().get()), objects.back().get())
            << c->getClassName();
    }
}

// Class objects are compared by address, as the RTTI check above does, so a repeated registration
// has to leave the existing object in place and append neither fields nor classes.
TEST(SceneClassMembers, RegisteringAgainChangesNothing)
{
    morvane::ClassObject* shape = _sShape::getClassObject();
    morvane::ClassObject* bone = _sBone::getClassObject();
    // The counts are taken before the repeated calls, so a field or class added twice would show
    // as a difference.
    const int shapeFields = shape->getNumFields();
    const int boneFields = bone->getNumFields();
    const int classes = morvane::Object::getObjectSystem()->getNumClasses();
    _sShape::registerClass();
    _sBone::registerClass();
    _sSkeleton::registerClass();
    _sShapeHeader::registerClass();
    EXPECT_EQ(_sShape::getClassObject(), shape);
    EXPECT_EQ(_sBone::getClassObject(), bone);
    EXPECT_EQ(shape->getNumFields(), shapeFields);
    EXPECT_EQ(bone->getNumFields(), boneFields);
    EXPECT_EQ(morvane::Object::getObjectSystem()->getNumClasses(), classes);
    EXPECT_EQ(morvane::Object::getObjectSystem()->getClassByName("_sSerial::_sBone"), bone);
}

// A field class is identified by the address of its class object, not by its name: two unrelated
// members share the name here and differ in type.
TEST(SceneClassMembers, TwoStateFieldClassesOfOneName)
{
    const morvane::FieldObject* ofShape = _sShape::getClassObject()->getFieldByName("state");
    const morvane::FieldObject* ofDatabase =
        _sSceneDatabase::getClassObject()->getFieldByName("state");
    ASSERT_NE(ofShape, nullptr);
    ASSERT_NE(ofDatabase, nullptr);
    // The RTTI of a field object is the class of the field itself, not the scene class that
    // contains the member.
    const morvane::ClassObject* shapeFieldClass = ofShape->getRTTI();
    const morvane::ClassObject* databaseFieldClass = ofDatabase->getRTTI();
    ASSERT_NE(shapeFieldClass, nullptr);
    ASSERT_NE(databaseFieldClass, nullptr);
    EXPECT_NE(shapeFieldClass, databaseFieldClass) << "each member has a field class of its own";
    EXPECT_STREQ(shapeFieldClass->getClassName(), "_sSerial::stateField");
    EXPECT_STREQ(databaseFieldClass->getClassName(), "_sSerial::stateField");
    // The shape's is a reference, the database's a list: different generic bases.
    EXPECT_NE(morvane::ObjectFieldAbstract::dynamicCast(ofShape), nullptr);
    EXPECT_NE(morvane::ObjectArrayFieldAbstract::dynamicCast(ofDatabase), nullptr);
    // The by-name index keeps one of the two, whichever was registered first.
    const morvane::ClassObject* indexed =
        morvane::Object::getObjectSystem()->getClassByName("_sSerial::stateField");
    // Which one the index returns depends on registration order, so either is accepted. Code that
    // needs a particular field class has to start from its member and ask for the RTTI.
    EXPECT_TRUE(indexed == shapeFieldClass || indexed == databaseFieldClass);
    // The same holds for the bounding-volume field classes of shapes and headers.
    const morvane::ClassObject* sphereOfShape =
        _sShape::getClassObject()->getFieldByName("BSphere")->getRTTI();
    const morvane::ClassObject* sphereOfHeader =
        _sShapeHeader::getClassObject()->getFieldByName("BSphere")->getRTTI();
    EXPECT_NE(sphereOfShape, sphereOfHeader);
    EXPECT_STREQ(sphereOfShape->getClassName(), "_sSerial::BSphereField");
    EXPECT_STREQ(sphereOfHeader->getClassName(), "_sSerial::BSphereField");
}
