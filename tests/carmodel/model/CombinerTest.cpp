// The combiners without a graphics context: strips stitched into shared pools, the shadow strip,
// the transparent ordering, the vertex array classes of the layout table, and the atlas
// priorities, scales and placement.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "carmodel/model/cCarObjectCombiner.h"
#include "carmodel/model/cShadowCarObjectCombiner.h"
#include "carmodel/model/cTextureCombiner.h"
#include "core/morvane/ClassObject.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertexArray.h"

namespace {

using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sMatrix34;
using _sSerial::_sPrimitiveList;
using _sSerial::_sShape;
using _sSerial::_sShapeHeader;
using _sSerial::_sState;
using _sSerial::_sTexture;

// The sum of the bits that columnBits gives for these columns: 0x1 + 0x2 + 0x20.
constexpr uint32_t kPNT = 0x23; // position, float normal, one texture coordinate pair

// Scene objects made by a test and released with it.
class Scene
{
public:
    // Gives back the one reference that each create call returned. The tests declare their Scene
    // before the combiner, so the combiner is destroyed first and the scene objects outlive it.
    ~Scene()
    {
        for (morvane::Object* object : owned_)
            object->unlink();
    }

    // The name decides which opaque shapes merge, and the shader name decides the order of the
    // results. In fill, 0 is opaque, 1 is punch-through and 2 is transparent, as header() counts
    // them.
    _sState* material(const char* name, const char* shader = "", uint8_t fill = 0)
    {
        _sState* state = keep(_sState::_create());
        state->name.set(name);
        state->shaderName.set(shader);
        state->fillType = fill;
        return state;
    }
    // Only the name, size and type are set; there are no pixels, because placing entries needs
    // none. The atlas tests use type 5 for specular pictures and the default 1 for base pictures.
    _sTexture* texture(const char* name, uint16_t w, uint16_t h, uint8_t type = 1)
    {
        _sTexture* t = keep(_sTexture::_create());
        t->name.set(name);
        t->width = w;
        t->height = h;
        t->textureType = type;
        return t;
    }
    // A PNT geometry of `vertices` vertices whose vertex v is at (v, 0, 0) with normal +X and
    // texture coordinates (u0 + v * du, v0 + v * dv).
    _sGeometry* geometry(uint32_t vertices, float du = 0.0f, float dv = 0.0f, float u0 = 0.0f, float v0 = 0.0f)
    {
        // The array is not passed to keep(), so the Scene never unlinks it directly. It is reached
        // through the geometry that it is attached to below.
        auto* array = _sSerial::_sVertexArrayPNT::_create();
        array->setVertexNumber(vertices);
        for (uint32_t v = 0; v < vertices; ++v) {
            array->getRecords()[v].position = {float(v), 0.0f, 0.0f};
            array->getRecords()[v].normal = {1.0f, 0.0f, 0.0f};
            array->getRecords()[v].texCoord0 = {u0 + float(v) * du, v0 + float(v) * dv};
        }
        _sGeometry* g = keep(_sGeometry::_create());
        g->vertexArray = array;
        g->vertexDesc = kPNT;
        g->strideSize = sizeof(_sSerial::_sVertexPNT);
        g->vertexNumber = vertices;
        // A size in bytes, while vertexNumber is a count. Both must agree with the array's own
        // length.
        g->vertexSize = vertices * g->strideSize;
        return g;
    }
    // One strip over the given indices, its vertex range their smallest to largest.
    _sDisplayList* strip(_sGeometry* g, std::vector<uint16_t> indices)
    {
        _sDisplayList* list = keep(_sDisplayList::_create());
        list->geometry = g;
        list->index.setArraySize(int(indices.size()));
        // The two start at opposite extremes, so the first index replaces both. For {1, 2, 3} the
        // range becomes 1 to 3, and vertex 0 of the geometry stays outside it.
        uint16_t lo = 0xFFFF, hi = 0;
        for (size_t i = 0; i < indices.size(); ++i) {
            list->index.getData()[i] = indices[i];
            lo = std::min(lo, indices[i]);
            hi = std::max(hi, indices[i]);
        }
        list->createPrimitiveList(1);
        _sPrimitiveList* p = list->primitiveList[0];
        p->primitiveType = _sPrimitiveList::kTRIANGLE_STRIP;
        // A strip of n indices draws n - 2 triangles. The subtraction is unsigned, so the caller
        // must pass at least two indices or the count would wrap.
        p->primitiveNumber = uint32_t(indices.size() - 2);
        p->indexStart = 0;
        p->indexNumber = uint32_t(indices.size());
        p->startNumber = lo;
        p->endNumber = hi;
        return list;
    }
    struct ShapeSpec
    {
        const char* name;
        _sState* state;
        _sDisplayList* list;
    };
    // A header over the shapes, its box 2 units wide about the origin; opaque, punch-through
    // and transparent counts from the materials.
    _sShapeHeader* header(std::vector<ShapeSpec> shapes)
    {
        _sShapeHeader* h = keep(_sShapeHeader::_create());
        h->createShape(uint32_t(shapes.size()));
        // The loop below counts by incrementing, so any value already held here would be added to
        // the number of opaque shapes.
        h->opaqueShapeNumber = 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            _sShape* s = h->shape[int32_t(i)];
            s->name.set(shapes[i].name);
            s->state = shapes[i].state;
            s->displayList = shapes[i].list;
            // A shape without a material counts as opaque.
            const uint8_t fill = shapes[i].state ? shapes[i].state->fillType : 0;
            (fill == 2 ? h->transparentShapeNumber : fill == 1 ? h->punchThroughShapeNumber
                                                               : h->opaqueShapeNumber)++;
        }
        h->BBoxSize = {2.0f, 2.0f, 2.0f};
        return h;
    }

private:
    // Registers the object for release and returns it with its own type, so a create call can be
    // wrapped in place. Each object must pass through here once, since every entry costs it one
    // unlink.
    template <class T>
    T* keep(T* object)
    {
        owned_.push_back(object);
        return object;
    }
    std::vector<morvane::Object*> owned_;
};

// A merged shape owns no indices. Its primitive list only names a slice of the shared buffer, so
// start 10 and count 6 would mean elements 10 to 15. The slice is copied so that it can be
// compared with a literal.
std::vector<uint16_t> indicesOf(const _sDisplayList* shared, const _sShape* shape)
{
    const _sPrimitiveList* p = shape->displayList->primitiveList[0];
    const uint16_t* at = shared->index.getData() + p->indexStart;
    return std::vector<uint16_t>(at, at + p->indexNumber);
}

_sMatrix34 translation(float x, float y, float z)
{
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Strips

TEST(CarObjectCombiner, TwoStripsOfOneMaterialStitchIntoTheDocumentedIndices)
{
    Scene scene;
    _sState* paint = scene.material("paint", "car");
    _sGeometry* g = scene.geometry(4);
    _sShapeHeader* h = scene.header({{"a", paint, scene.strip(g, {0, 1, 2, 3})},
                                     {"b", paint, scene.strip(g, {0, 1, 2})}});
    _sMatrix34 world = translation(0.0f, 5.0f, 0.0f);
    cCarObjectCombiner combiner;
    // A source names a header, the first shape, the number of shapes and the matrix that places
    // the part. The matrix is passed by address, so it has to stay alive until build() has run.
    combiner.sources.push_back({h, 0, 2, &world, 0});
    ASSERT_TRUE(combiner.build());
    ASSERT_EQ(combiner.opaqueShapes.size(), 1u);
    const _sShape* merged = combiner.opaqueShapes[0];
    EXPECT_STREQ(merged->name.getText(), "combined_paint");
    // The first strip is followed by its last index, 3, and by the first index of the next strip,
    // 4. These repeats form triangles without area that join the two. The second strip's 0, 1, 2
    // become 4, 5, 6 because four vertices lie before them, and its odd length adds one more 6.
    EXPECT_EQ(indicesOf(combiner.sharedIndexList, merged),
              (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));
    const _sPrimitiveList* p = merged->displayList->primitiveList[0];
    // Ten indices give 10 - 2 = 8 triangles, and the flat ones of the join are counted too.
    EXPECT_EQ(p->primitiveNumber, 8u);
    EXPECT_EQ(p->indexStart, 0u);
    EXPECT_EQ(p->startNumber, 0u);
    EXPECT_EQ(p->endNumber, 6u);
    // The merged list draws from the shared index buffer through this reference, which is why
    // indicesOf needs both objects.
    EXPECT_EQ(merged->displayList->displayListRef, combiner.sharedIndexList);
    // Both shapes' vertices moved by the part's matrix once, in order: 0..3 then 0..2.
    ASSERT_EQ(combiner.geometries.size(), 1u);
    auto* records = static_cast<_sSerial::_sVertexArrayPNT*>(combiner.geometries[0]->vertexArray)->getRecords();
    const float xs[7] = {0, 1, 2, 3, 0, 1, 2};
    for (int v = 0; v < 7; ++v) {
        EXPECT_FLOAT_EQ(records[v].position.x, xs[v]) << v;
        EXPECT_FLOAT_EQ(records[v].position.y, 5.0f) << v;
        EXPECT_FLOAT_EQ(records[v].normal.x, 1.0f) << "a translation leaves normals";
    }
    combiner.destroy();
    EXPECT_TRUE(combiner.opaqueShapes.empty());
    EXPECT_EQ(combiner.sharedIndexList, nullptr);
}

TEST(CarObjectCombiner, NormalsTurnWithThePartAndOddStripsKeepTheirWinding)
{
    Scene scene;
    _sState* paint = scene.material("paint");
    _sGeometry* g = scene.geometry(3);
    _sShapeHeader* h = scene.header({{"a", paint, scene.strip(g, {0, 1, 2})},
                                     {"b", paint, scene.strip(g, {0, 1, 2})}});
    _sMatrix34 turn = _sMatrix34::unit; // a quarter turn about Y: +X becomes -Z
    turn.m[0][0] = 0.0f, turn.m[0][2] = 1.0f, turn.m[2][0] = -1.0f, turn.m[2][2] = 0.0f;
    cCarObjectCombiner combiner;
    combiner.sources.push_back({h, 0, 2, &turn, 0});
    // Winding alternates along a strip, so the second one has to begin at an even position. Three
    // indices plus two for the join would put it at position 5 and flip its faces; the extra 2
    // moves it to position 6.
    ASSERT_TRUE(combiner.build());
    // 3 + 2 + 1 and 3 + 2 + 1, minus 2: the odd first strip is padded once more.
    EXPECT_EQ(indicesOf(combiner.sharedIndexList, combiner.opaqueShapes[0]),
              (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 5}));
    auto* records = static_cast<_sSerial::_sVertexArrayPNT*>(combiner.geometries[0]->vertexArray)->getRecords();
    // Vertex 1 lies at (1, 0, 0), and the quarter turn takes it to (0, 0, -1). Its normal points
    // the same way and must turn with it, whereas a translation would leave the normal alone.
    EXPECT_FLOAT_EQ(records[1].position.z, -1.0f);
    EXPECT_FLOAT_EQ(records[1].normal.x, 0.0f);
    EXPECT_FLOAT_EQ(records[1].normal.z, -1.0f);
    combiner.destroy();
}

TEST(CarObjectCombiner, GroupsByMaterialNameAndOrdersByShaderName)
{
    Scene scene;
    _sGeometry* g = scene.geometry(4);
    // Two distinct material objects named alike merge into one group.
    _sState* paintA = scene.material("paint", "zeta");
    _sState* paintB = scene.material("paint", "zeta");
    _sState* chrome = scene.material("chrome", "alpha");
    _sState* glass = scene.material("glass", "glass", 2);
    _sShapeHeader* body = scene.header({{"p1", paintA, scene.strip(g, {0, 1, 2, 3})},
                                        {"c1", chrome, scene.strip(g, {0, 1, 2})},
                                        {"g1", glass, scene.strip(g, {0, 1, 2})}});
    // This strip uses vertices 1 to 3 of the geometry, so its indices do not start at zero and
    // must be shifted by the start of its range as well as by its place in the pool.
    _sShapeHeader* bumper = scene.header({{"p2", paintB, scene.strip(g, {1, 2, 3})}});
    // A part of glass only adds no group but widens the box.
    _sShapeHeader* window = scene.header({{"g2", glass, scene.strip(g, {0, 1, 2})}});
    _sMatrix34 at = _sMatrix34::unit, far = translation(10.0f, 0.0f, 0.0f);
    cCarObjectCombiner combiner;
    combiner.sources.push_back({body, 0, 3, &at, 0});
    combiner.sources.push_back({bumper, 0, 1, &at, 0});
    combiner.sources.push_back({window, 0, 1, &far, 0});
    ASSERT_TRUE(combiner.build());
    ASSERT_EQ(combiner.opaqueShapes.size(), 2u);
    EXPECT_STREQ(combiner.opaqueShapes[0]->name.getText(), "combined_chrome") << "shader alpha first";
    EXPECT_STREQ(combiner.opaqueShapes[1]->name.getText(), "combined_paint");
    // The body's strip gives 4 + 2 and the bumper's 3 + 2 + 1, the last for its odd length. The
    // join after the final strip is dropped, which leaves 6 + 6 - 2 = 10.
    EXPECT_EQ(combiner.opaqueShapes[1]->displayList->primitiveList[0]->indexNumber, 4u + 2 + 3 + 2 + 1 - 2);
    // Transparent shapes are reordered but not merged, so the two glass shapes of one material
    // remain two results.
    ASSERT_EQ(combiner.transparentShapes.size(), 2u);
    // The window's glass goes in front of the body's equal shader.
    EXPECT_STREQ(combiner.transparentShapes[0]->name.getText(), "g2");
    EXPECT_STREQ(combiner.transparentShapes[1]->name.getText(), "g1");
    // Indices back to back: opaque groups first, then the transparent shapes.
    uint32_t next = 0;
    // The running total proves that the slices neither overlap nor leave gaps. After the last
    // shape it must equal the size of the whole index buffer.
    for (const std::vector<_sShape*>* list : {&combiner.opaqueShapes, &combiner.transparentShapes})
        for (const _sShape* shape : *list) {
            EXPECT_EQ(shape->displayList->primitiveList[0]->indexStart, next);
            next += shape->displayList->primitiveList[0]->indexNumber;
        }
    EXPECT_EQ(int32_t(next), combiner.sharedIndexList->index.getSize());
    _sSerial::_sVector3d center, size;
    // The box covers the sources, not the merged shapes. The parts at the origin span -1 to 1 and
    // the window spans 9 to 11, so together they reach from -1 to 11 with the centre at 5.
    combiner.getSourcesBox(center, size);
    EXPECT_FLOAT_EQ(size.x, 12.0f) << "from -1 to 11";
    EXPECT_FLOAT_EQ(center.x, 5.0f);
    combiner.destroy();
}

TEST(CarObjectCombiner, AFullPoolRollsOverAndLaterGroupsFillTheLastPoolWithRoom)
{
    Scene scene;
    _sState* m = scene.material("m");
    cCarObjectCombiner combiner;
    // The shapes start without display lists and get them from make() below. The test calls
    // combineShape directly instead of build(), so it creates the pools and the shared index list
    // itself and has to release them.
    _sShapeHeader* h = scene.header({{"big", m, nullptr}, {"more", m, nullptr}, {"small", m, nullptr}});
    _sMatrix34 at = _sMatrix34::unit;
    combiner.sources.push_back({h, 0, 3, &at, 0});
    _sDisplayList* shared = _sDisplayList::_create();
    auto make = [&](int s, uint32_t vertices) {
        _sShape* shape = h->shape[s];
        std::vector<uint16_t> indices;
        for (uint32_t v = 0; v < vertices; ++v)
            indices.push_back(uint16_t(v));
        shape->displayList = scene.strip(scene.geometry(vertices), indices);
        return shape;
    };
    std::vector<_sShape*> big{make(0, 65000)}, more{make(1, 600)}, small{make(2, 300)};
    std::vector<_sGeometry*> pools;
    std::vector<_sShape*> made;
    // The order of the groups matters, as the pools carry over from one call to the next. The
    // first fills one pool almost completely, the second needs a new one, and the third must
    // choose between the two.
    for (std::vector<_sShape*>* group : {&big, &more, &small}) {
        made.push_back(combiner.combineShape(*group, pools, shared));
        ASSERT_NE(made.back(), nullptr);
    }
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_EQ(made[0]->displayList->geometry, pools[0]);
    EXPECT_EQ(made[1]->displayList->geometry, pools[1]) << "65,000 + 600 does not fit 16 bits";
    // 300 more vertices would also fit the first pool, since 65,000 + 300 stays below 65,536. The
    // search prefers the newest pool that has room.
    EXPECT_EQ(made[2]->displayList->geometry, pools[1]) << "the last pool with room";
    EXPECT_EQ(pools[0]->vertexNumber, 65000u);
    EXPECT_EQ(pools[1]->vertexNumber, 900u);
    // The earlier group holds vertices 0 to 599 of this pool, so the third group's range begins at
    // 600.
    EXPECT_EQ(made[2]->displayList->primitiveList[0]->startNumber, 600u);
    for (_sShape* shape : made) {
        // The display list is reached through the shape, so it is released while the shape still
        // exists.
        shape->displayList->unlink();
        shape->unlink();
    }
    for (_sGeometry* pool : pools)
        pool->unlink();
    shared->unlink();
}

TEST(CarObjectCombiner, GroupsThatCannotBeMergedSafelyChangeNothing)
{
    Scene scene;
    _sState* m = scene.material("m");
    _sGeometry* four = scene.geometry(4);
    struct Case
    {
        const char* name;
        std::function<std::vector<_sShape*>(_sShapeHeader*)> shapes;
    };
    _sShapeHeader* h = scene.header({{"a", m, nullptr}, {"b", m, nullptr}});
    // All cases share the two shapes of one header, and each puts its own display list into them.
    // The lambdas therefore run one at a time inside the loop, right before the group is combined.
    auto withList = [&](int s, _sDisplayList* list) {
        h->shape[s]->displayList = list;
        return h->shape[s];
    };
    const std::vector<Case> cases = {
        {"no shapes", [&](_sShapeHeader*) { return std::vector<_sShape*>{}; }},
        {"vertex range past the array",
         [&](_sShapeHeader*) {
             _sDisplayList* list = scene.strip(four, {0, 1, 2, 3});
             // Four vertices allow 0 to 3, so an end of 4 names a fifth that does not exist.
             list->primitiveList[0]->endNumber = 4;
             return std::vector<_sShape*>{withList(0, list)};
         }},
        {"index range past the index array",
         [&](_sShapeHeader*) {
             _sDisplayList* list = scene.strip(four, {0, 1, 2});
             list->primitiveList[0]->indexNumber = 4;
             return std::vector<_sShape*>{withList(0, list)};
         }},
        {"an index outside the vertex range",
         [&](_sShapeHeader*) {
             _sDisplayList* list = scene.strip(four, {0, 1, 3});
             // The strip was made with the range 0 to 3. Lowering the end leaves index 3 pointing
             // at a vertex that would not be copied along.
             list->primitiveList[0]->endNumber = 2;
             return std::vector<_sShape*>{withList(0, list)};
         }},
        {"two vertex descriptions",
         [&](_sShapeHeader*) {
             _sGeometry* other = scene.geometry(4);
             // The stride is the same as before, so comparing strides would not notice the
             // difference; the descriptions themselves must be compared.
             other->vertexDesc = 0x21; // PT, stride unchanged
             return std::vector<_sShape*>{withList(0, scene.strip(four, {0, 1, 2})),
                                          withList(1, scene.strip(other, {0, 1, 2}))};
         }},
        {"a layout outside the table",
         [&](_sShapeHeader*) {
             _sGeometry* odd = scene.geometry(4);
             // The low bits still spell the PNT layout, so a lookup that ignored the high bit
             // would accept it.
             odd->vertexDesc = 0x10023;
             return std::vector<_sShape*>{withList(0, scene.strip(odd, {0, 1, 2}))};
         }},
        {"no CPU vertex array",
         [&](_sShapeHeader*) {
             _sGeometry* uploaded = scene.geometry(4);
             uploaded->deleteVertexArray();
             return std::vector<_sShape*>{withList(0, scene.strip(uploaded, {0, 1, 2}))};
         }},
        {"65,536 vertices of its own",
         [&](_sShapeHeader*) {
             _sGeometry* huge = scene.geometry(65536);
             _sDisplayList* list = scene.strip(huge, {0, 1, 2});
             list->index.getData()[2] = 0; // keep indices inside the range
             // The range 0 to 65,535 spans 65,536 vertices, one more than a single pool is allowed
             // to take.
             list->primitiveList[0]->endNumber = 65535;
             return std::vector<_sShape*>{withList(0, list)};
         }},
    };
    _sMatrix34 at = _sMatrix34::unit;
    cCarObjectCombiner combiner;
    combiner.sources.push_back({h, 0, 2, &at, 0});
    for (const Case& c : cases) {
        std::vector<_sShape*> group = c.shapes(h);
        _sDisplayList* shared = _sDisplayList::_create();
        // Starting with three elements makes both kinds of damage visible: a failed group must
        // neither append to the buffer nor empty it, because indices of earlier groups may already
        // be in there.
        shared->index.setArraySize(3);
        std::vector<_sGeometry*> pools;
        EXPECT_EQ(combiner.combineShape(group, pools, shared), nullptr) << c.name;
        EXPECT_TRUE(pools.empty()) << c.name << ": a pool was left behind";
        EXPECT_EQ(shared->index.getSize(), 3) << c.name << ": the index buffer grew";
        shared->unlink();
    }
}

TEST(CarObjectCombiner, NoSourcesBuildNothing)
{
    cCarObjectCombiner combiner;
    EXPECT_FALSE(combiner.build());
    // Combining without sources must return quietly even when both arguments are null, and the
    // object must stay as it was created.
    combiner.combine(nullptr, nullptr);
    EXPECT_EQ(combiner.combinedObject, nullptr);
    EXPECT_EQ(combiner.sharedIndexList, nullptr);
    EXPECT_TRUE(combiner.geometries.empty());
}

TEST(CarObjectCombiner, SourceRangesBeyondTheirHeaderAreClamped)
{
    Scene scene;
    _sState* m = scene.material("m");
    _sGeometry* g = scene.geometry(4);
    _sShapeHeader* h = scene.header({{"a", m, scene.strip(g, {0, 1, 2})}});
    _sMatrix34 at = _sMatrix34::unit;
    cCarObjectCombiner combiner;
    combiner.sources.push_back({h, 0, 0xFFFFFFFFu, &at, 0});
    // In 32 bits the start plus the count wraps to 0x10, which is less than the start. A check of
    // the sum alone could be misled, so the start has to be held against the header's shape count
    // as well.
    combiner.sources.push_back({h, 0xFFFFFFF0u, 0x20, &at, 0});
    ASSERT_TRUE(combiner.build());
    EXPECT_EQ(combiner.opaqueShapes.size(), 1u);
    combiner.destroy();
}

// ---------------------------------------------------------------------------------------------
// Vertex arrays

// Every line of the layout list with the description its columns spell (0 for the F4 lines).
struct Layout
{
    const char* code;
    uint32_t desc;
};
// Turns the column texts of one layout line into a description. Position always contributes 0x1,
// and a text that matches nothing adds no bits. For example "N" with "T" gives 0x1 + 0x2 + 0x20 =
// 0x23, and "b" with "T" gives 0x6021.
uint32_t columnBits(const char* normal, const char* colour, const char* tex, const char* weight)
{
    // Converted to strings so that == compares the characters and not the addresses of the
    // literals. Case matters too: "N" is the float normal and "n" the short one.
    const std::string n = normal, c = colour, t = tex, w = weight;
    uint32_t bits = 0x1;
    bits |= n == "N" ? 0x2u : n == "n" ? 0x2000u : n == "B" ? 0x6u : n == "b" ? 0x6000u : 0u;
    bits |= c == "C" ? 0x8u : 0u;
    bits |= t == "T" ? 0x20u : t == "T2" ? 0x60u : 0u;
    bits |= w == "W2" ? 0x600u : w == "W4" ? 0x1E00u : 0u;
    return bits;
}
const std::vector<Layout>& layouts()
{
    // The layout list is included with two macros that turn each of its lines into one row, so a
    // layout added there is tested here without further edits. The table is static and is built on
    // the first call.
    static const std::vector<Layout> table = {
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) {#CODE, columnBits(#NORMAL, #COLOR, #TEX, #WEIGHT)},
#define SVERTEX_FORMAT_F4(CODE, COUNT) {#CODE, 0},
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
    };
    return table;
}

TEST(CarObjectCombiner, CreatesTheVertexArrayClassOfEachPositionLayoutAndNothingElse)
{
    cCarObjectCombiner combiner;
    std::set<uint32_t> known;
    size_t positional = 0;
    for (const Layout& layout : layouts()) {
        // columnBits sets at least 0x1, so zero can mark the F4 lines without clashing with any
        // position layout.
        if (layout.desc == 0)
            continue;
        ++positional;
        known.insert(layout.desc);
        _sSerial::_sVertexArray* array = combiner.createVertexArray(layout.desc);
        ASSERT_NE(array, nullptr) << layout.code;
        EXPECT_EQ(std::string(array->getRTTI()->getClassName()), std::string("_sSerial::_sVertexArray") + layout.code);
        EXPECT_EQ(array->getVertexNumber(), 0u);
        array->unlink();
    }
    EXPECT_EQ(positional, 78u);
    // A set drops duplicates. If two lines produced the same description, this count would fall
    // below the number of layouts.
    EXPECT_EQ(known.size(), 78u) << "two layouts spell one description";
    // These pairs are written out by hand, so they also check columnBits itself, which the loop
    // above merely trusts. 35 is 0x23.
    for (const auto& [desc, code] : std::vector<std::pair<uint32_t, const char*>>{
             {1, "P"}, {35, "PNT"}, {0x1E01, "PW4"}, {0x6021, "PbT"}}) {
        _sSerial::_sVertexArray* array = combiner.createVertexArray(desc);
        ASSERT_NE(array, nullptr) << code;
        EXPECT_EQ(std::string(array->getRTTI()->getClassName()), std::string("_sSerial::_sVertexArray") + code);
        array->unlink();
    }
    // Every bit that columnBits can set lies below 0x8000, so this loop tries each possible
    // combination of them. ASSERT ends the test at the first wrong value instead of reporting
    // thousands.
    for (uint32_t desc = 0; desc < 0x8000; ++desc) {
        if (!known.count(desc)) {
            ASSERT_EQ(combiner.createVertexArray(desc), nullptr) << std::hex << desc;
        }
    }
    // Two of these are valid layouts with one high bit added, 0x1 and 0x23. They must be refused,
    // not cut down to their low bits.
    for (uint32_t desc : {0x10001u, 0xFFFFFFFFu, 0x80000023u})
        EXPECT_EQ(combiner.createVertexArray(desc), nullptr) << std::hex << desc;
}

// ---------------------------------------------------------------------------------------------
// Shadow strip

TEST(ShadowCarObjectCombiner, ShadowShapesJoinIntoOnePositionStrip)
{
    Scene scene;
    _sState* m = scene.material("m");
    _sGeometry* g = scene.geometry(4);
    _sShapeHeader* h = scene.header({{"shadow_a", m, scene.strip(g, {0, 1, 2, 3})},
                                     {"noshadow_x", m, scene.strip(g, {0, 1, 2})},
                                     {"shadow_b", m, scene.strip(g, {0, 1, 2})}});
    _sMatrix34 world = translation(0.0f, 0.0f, 3.0f);
    cShadowCarObjectCombiner combiner;
    combiner.sources.push_back({h, 0, 3, &world, 0});
    ASSERT_TRUE(combiner.build());
    // Four vertices of shadow_a and three of shadow_b; the middle shape adds nothing.
    EXPECT_EQ(combiner.geometry->vertexNumber, 7u);
    EXPECT_EQ(combiner.geometry->vertexDesc, 1u);
    // Three floats for the position. The normals and texture coordinates of the sources are left
    // behind.
    EXPECT_EQ(combiner.geometry->strideSize, 12u);
    const std::vector<uint16_t> indices(combiner.displayList->index.getData(),
                                        combiner.displayList->index.getData() + combiner.displayList->index.getSize());
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));
    const _sPrimitiveList* p = combiner.displayList->primitiveList[0];
    EXPECT_EQ(p->primitiveNumber, 8u);
    EXPECT_EQ(p->endNumber, 6u);
    auto* records = static_cast<_sSerial::_sVertexArrayP*>(combiner.geometry->vertexArray)->getRecords();
    // Record 6 is the last vertex of shadow_b: x = 2 in its own geometry, moved by 3 along z with
    // the part.
    EXPECT_FLOAT_EQ(records[6].position.x, 2.0f);
    EXPECT_FLOAT_EQ(records[6].position.z, 3.0f);
    combiner.destroy();
    EXPECT_EQ(combiner.geometry, nullptr);
}

TEST(ShadowCarObjectCombiner, GroupsFollowTheMatrixObjectAndRefuseWhatCannotCast)
{
    Scene scene;
    _sState* m = scene.material("m");
    _sGeometry* g = scene.geometry(3);
    _sShapeHeader* a = scene.header({{"shadow_a", m, scene.strip(g, {0, 1, 2})}});
    _sShapeHeader* b = scene.header({{"shadow_b", m, scene.strip(g, {0, 1, 2})}});
    _sShapeHeader* none = scene.header({{"noshadow_c", m, scene.strip(g, {0, 1, 2})}});
    // Two matrices with the same values at different addresses. Sources are grouped by the
    // address, so these count as two placements.
    _sMatrix34 one = _sMatrix34::unit, equal = _sMatrix34::unit;
    cShadowCarObjectCombiner combiner;
    combiner.sources.push_back({none, 0, 1, &one, 0});
    EXPECT_FALSE(combiner.build()) << "nothing casts";
    EXPECT_EQ(combiner.geometry, nullptr);

    // The same matrix object: one group; equal but distinct matrices: the order of their
    // addresses decides which group comes first, the vertex totals are the same.
    combiner.sources = {{a, 0, 1, &one, 0}, {b, 0, 1, &one, 0}};
    ASSERT_TRUE(combiner.build());
    // Each strip of three takes 3 + 2 + 1 indices because of its odd length, and the join after
    // the last one is dropped: 12 - 2 = 10.
    EXPECT_EQ(combiner.displayList->index.getSize(), (3 + 2 + 1) * 2 - 2);
    combiner.sources = {{a, 0, 1, &one, 0}, {b, 0, 1, &equal, 0}};
    ASSERT_TRUE(combiner.build()) << "a second build releases the first";
    EXPECT_EQ(combiner.geometry->vertexNumber, 6u);

    _sGeometry* huge = scene.geometry(65536);
    _sDisplayList* list = scene.strip(huge, {0, 1, 2});
    list->primitiveList[0]->startNumber = 0;
    list->primitiveList[0]->endNumber = 65535;
    _sShapeHeader* big = scene.header({{"shadow_big", m, list}});
    combiner.sources = {{big, 0, 1, &one, 0}};
    EXPECT_FALSE(combiner.build()) << "65,536 vertices cannot be indexed";
    // The build before this one succeeded, so a null geometry shows that a failed build also lets
    // go of the previous result.
    EXPECT_EQ(combiner.geometry, nullptr);
    combiner.destroy();
}

// ---------------------------------------------------------------------------------------------
// Transparent ordering

struct OrderCase
{
    const char* name;
    // Sources as lists of "shape:shader"; every shape is transparent unless named "o...".
    std::vector<std::vector<std::string>> sources;
    // The labels of the shapes in output order, separated by single spaces; empty when no record
    // is expected.
    std::string expected;
};

TEST(CarObjectCombiner, TransparentShapesKeepEachPartsOrderAndGroupShaders)
{
    // The order inside each part must survive, and equal shaders should meet. In the case with
    // fewer switches, y z x runs s2 s1 s1 and changes shader once along the way, while x y z would
    // run s1 s2 s1 and change twice.
    const std::vector<OrderCase> cases = {
        {"a lone source keeps its authored order", {{"a1:s1", "a2:s2", "a3:s1"}}, "a1 a2 a3"},
        {"opaque shapes add no record", {{"o1:s1", "o2:s2"}}, ""},
        {"anchor 0 wins a tie", {{"a1:s1", "a2:s2"}, {"b1:s2", "b2:s1"}}, "a1 b1 a2 b2"},
        {"an anchor with fewer switches wins", {{"x:s1"}, {"y:s2", "z:s1"}}, "y z x"},
        {"an opaque lead does not count", {{"o1:s9", "a1:s1", "a2:s2"}, {"b1:s2"}}, "a1 b1 a2"},
        {"a better anchor is taken", {{"a1:s1", "a2:s2"}, {"b1:s3", "b2:s2"}}, "b1 a1 b2 a2"},
    };
    for (const OrderCase& c : cases) {
        Scene scene;
        std::vector<_sShapeHeader*> headers;
        // Maps each shape back to its label, since the shapes themselves are created with empty
        // names.
        std::map<const _sShape*, std::string> names;
        cCarObjectCombiner combiner;
        _sMatrix34 at = _sMatrix34::unit;
        std::vector<iCarObjectCombiner::SourceObject> sources;
        for (const std::vector<std::string>& source : c.sources) {
            std::vector<Scene::ShapeSpec> specs;
            std::vector<std::string> shapeNames;
            for (const std::string& item : source) {
                const std::string name = item.substr(0, item.find(':'));
                const std::string shader = item.substr(item.find(':') + 1);
                shapeNames.push_back(name);
                // The display list stays null, so the ordering has to work from the materials
                // alone. A label starting with "o" makes an opaque material, anything else a
                // transparent one.
                specs.push_back({"", scene.material(name.c_str(), shader.c_str(), name[0] == 'o' ? 0 : 2), nullptr});
            }
            _sShapeHeader* h = scene.header(specs);
            for (size_t i = 0; i < shapeNames.size(); ++i)
                names[h->shape[int32_t(i)]] = shapeNames[i];
            sources.push_back({h, 0, uint32_t(source.size()), &at, 0});
        }
        std::vector<cCarObjectCombiner::SortShapeInfo> out;
        combiner.realignTransparentShape(sources, out);
        std::string got;
        for (const cCarObjectCombiner::SortShapeInfo& record : out)
            got += (got.empty() ? "" : " ") + names[record.shape];
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(CarObjectCombiner, RecordsMoveBesideEqualShadersOfOtherPartsOnly)
{
    Scene scene;
    // Empty headers are enough here, because a record needs its header only to tell which part it
    // belongs to.
    _sShapeHeader* A = scene.header({});
    _sShapeHeader* B = scene.header({});
    auto shape = [&](const char* shader) {
        // These shapes belong to no header and are not kept by the Scene, so the test unlinks them
        // itself at the end. Only their materials are released with the Scene.
        _sShape* s = _sShape::_create();
        s->state = scene.material("", shader, 2);
        return s;
    };
    _sShape* x = shape("s1");
    _sShape* y = shape("s2");
    _sShape* z = shape("s1");
    cCarObjectCombiner combiner;
    // The records come in by value, so each call starts from its own list and no case sees the
    // reordering of another.
    auto order = [&](std::vector<cCarObjectCombiner::SortShapeInfo> records) {
        combiner.reorderRecords(records);
        std::string got;
        for (const auto& r : records)
            got += r.shape == x ? "x" : r.shape == y ? "y" : "z";
        return got;
    };
    // x and z share shader s1, but y and z are of one part and may not change places. Moving x is
    // the only way to bring the equal shaders together: s2 s1 s1.
    EXPECT_EQ(order({{x, A, 0}, {y, B, 0}, {z, B, 1}}), "yxz") << "x moves right before z";
    // The mirrored case: x and y now belong together, so z is the one that moves.
    EXPECT_EQ(order({{x, A, 0}, {y, A, 1}, {z, B, 0}}), "xzy") << "z moves right after x";
    EXPECT_EQ(order({{x, A, 0}, {z, A, 1}, {y, B, 0}}), "xzy") << "one header never reorders";
    for (_sShape* s : {x, y, z})
        s->unlink();
}

TEST(CarObjectCombiner, ShaderSwitchesCountFromTheNullName)
{
    Scene scene;
    auto shape = [&](const char* shader) {
        _sShape* s = _sShape::_create();
        s->state = scene.material("", shader, 2);
        return s;
    };
    std::vector<_sShape*> nulls{shape("NULL"), shape("NULL"), shape("s1")};
    std::vector<_sShape*> same{shape("s1"), shape("s1")};
    cCarObjectCombiner combiner;
    EXPECT_EQ(combiner.getShaderSwitchNumber({}), 0);
    // The count begins as if a shader called NULL were active. The two shapes of that name cost
    // nothing, and the step to s1 is the single switch.
    EXPECT_EQ(combiner.getShaderSwitchNumber(nulls), 1);
    // Both use s1, and the first still counts as a switch away from NULL.
    EXPECT_EQ(combiner.getShaderSwitchNumber(same), 1);
    std::vector<_sShape*> list{same[0]};
    // The equal shader at position 0 lies before the start and is not considered, so the shape
    // goes to the end of the list.
    EXPECT_EQ(combiner.insertWithShaderName(list, 1, nulls[2]), 1u) << "the search starts at 1";
    EXPECT_EQ(combiner.insertWithShaderNameReversed(list, 0, nulls[0]), 0u) << "no match: the front";
    EXPECT_EQ(list.front(), nulls[0]);
    // The largest unsigned value reads as -1 when signed. The list does hold shapes with shader
    // s1, yet none is searched for and the shape goes to the front.
    EXPECT_EQ(combiner.insertWithShaderNameReversed(list, ~0ul, same[1]), 0u) << "negative start: no search";
    for (_sShape* s : nulls)
        s->unlink();
    for (_sShape* s : same)
        s->unlink();
}

// ---------------------------------------------------------------------------------------------
// Atlas

// A shape over a material holding the textures, its coordinates running (u0, v0) to (u1, v1).
_sShape* atlasShape(Scene& scene, std::vector<_sTexture*> textures, float u0, float v0, float u1, float v1)
{
    _sState* m = scene.material("m");
    m->texture.setArraySize(int(textures.size()));
    for (size_t t = 0; t < textures.size(); ++t)
        m->texture.setItem(int(t), textures[t]);
    // The steps are the full differences, so vertex 0 sits at (u0, v0) and vertex 1 exactly at
    // (u1, v1). Two vertices are enough to span a range.
    _sGeometry* g = scene.geometry(2, u1 - u0, v1 - v0, u0, v0);
    // A strip needs three indices for its one triangle, and with two vertices the first is simply
    // used again.
    _sShapeHeader* h = scene.header({{"s", m, scene.strip(g, {0, 1, 0})}});
    return h->shape[0];
}

TEST(TextureCombiner, PrioritiesAndScalesFollowTheNames)
{
    Scene scene;
    cTextureCombiner combiner;
    struct Case
    {
        const char* name;
        uint16_t size;
        // Texture coordinates run from 0 to this value, so 2.0 means that the picture repeats
        // twice in each direction.
        float range;
        bool specular;
        float scale;
        int32_t width; // margin 2 included
    };
    // The expected width is size times range times scale, plus the margin of 2 on both sides. For
    // "tiled" that is 64 * 2 * 0.5 + 4 = 68, and for "decal_tail" it is 64 * 0.75 + 4 = 52.
    const std::vector<Case> cases = {
        {"body_decal", 64, 1.0f, false, 1.0f, 64 + 4},
        {"body_plain", 64, 1.0f, false, 0.5f, 32 + 4},
        {"decal_tail", 64, 1.0f, false, 0.75f, 48 + 4},
        {"tiled", 64, 2.0f, false, 0.5f, 64 + 4},
        {"big_decal", 256, 1.0f, false, 0.5f, 128 + 4},
        {"a_net_b", 64, 1.0f, false, 0.25f, 16 + 4},
        {"gloss", 128, 1.0f, true, 1.0f, 128 + 4},
        {"gloss_big", 256, 1.0f, true, 0.5f, 128 + 4},
    };
    for (const Case& c : cases) {
        _sTexture* t = scene.texture(c.name, c.size, c.size, c.specular ? 5 : 1);
        combiner.appendShape(atlasShape(scene, {t}, 0.0f, 0.0f, c.range, c.range));
    }
    combiner.place(960, 728, 2);
    for (const Case& c : cases) {
        // Placing sorts the entries, so they no longer follow the order of the cases and each has
        // to be looked up by name. Entries with only a specular picture have no base texture to
        // ask.
        const cTextureCombiner::TextureInfo* entry = nullptr;
        for (const cTextureCombiner::TextureInfo* e : combiner.infos)
            if (std::strcmp((e->baseTexture ? e->baseTexture : e->specularTexture)->name.getText(), c.name) == 0)
                entry = e;
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_FLOAT_EQ(combiner.getStoringScale(entry), c.scale) << c.name;
        EXPECT_EQ(entry->width, c.width) << c.name;
        EXPECT_EQ(entry->height, c.width) << c.name;
    }
    EXPECT_EQ(combiner.getPuttingPriority("wheel_tireside_a"), 0);
    EXPECT_EQ(combiner.getPuttingPriority("x_net_y"), 3);
    // The name matches both patterns, and the tireside wins over the net.
    EXPECT_EQ(combiner.getPuttingPriority("x_net_tireside"), 0);
    EXPECT_EQ(combiner.getPuttingPriority("body"), 1);
    combiner.destroy();
}

TEST(TextureCombiner, TiresidesGoFirstNetsLastAfterSpecularOnlyEntries)
{
    Scene scene;
    cTextureCombiner combiner;
    combiner.appendShape(atlasShape(scene, {scene.texture("car_net_a", 32, 32)}, 0, 0, 1, 1));
    combiner.appendShape(atlasShape(scene, {scene.texture("gloss", 32, 32, 5)}, 0, 0, 1, 1));
    combiner.appendShape(atlasShape(scene, {scene.texture("body", 512, 512)}, 0, 0, 1, 1));
    combiner.appendShape(atlasShape(scene, {scene.texture("w_tireside", 16, 16)}, 0, 0, 1, 1));
    combiner.place(960, 728, 2);
    std::vector<std::string> order;
    for (const cTextureCombiner::TextureInfo* e : combiner.infos)
        order.push_back((e->baseTexture ? e->baseTexture : e->specularTexture)->name.getText());
    // The shapes were appended in another order: net, gloss, body, tireside. The sort is by
    // priority, which runs 0 for tiresides, 1 for ordinary pictures, 2 for specular-only entries
    // and 3 for nets.
    EXPECT_EQ(order, (std::vector<std::string>{"w_tireside", "body", "gloss", "car_net_a"}));
    EXPECT_EQ(combiner.infos[2]->priority, 2);
    EXPECT_EQ(combiner.infos[0]->x, 0);
    EXPECT_EQ(combiner.infos[0]->y, 0);
    EXPECT_EQ(combiner.infos[1]->x, combiner.infos[0]->width) << "the scan jumps past the tireside";
    combiner.destroy();
}

TEST(TextureCombiner, PlacedRectanglesNeverOverlapAndNeverTouchTheLastColumnOrRow)
{
    Scene scene;
    cTextureCombiner combiner;
    // The seed is fixed, so a run can be repeated. The engine's numbers are set by the standard
    // but the distribution's mapping is not, so sizes may differ between libraries. The checks
    // below therefore test rules and not exact positions.
    std::mt19937 random(44);
    std::uniform_int_distribution<int> size(8, 200);
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%d", i);
        // One draw at a time, height first: the order g++ took for the arguments once drawn in
        // one call, which is unspecified and differs with clang.
        auto height = uint16_t(size(random));
        auto width = uint16_t(size(random));
        std::vector<_sTexture*> textures{scene.texture(name, width, height)};
        if (i % 3 == 0) {
            std::snprintf(name, sizeof name, "g%d", i);
            height = uint16_t(size(random));
            width = uint16_t(size(random));
            textures.push_back(scene.texture(name, width, height, 5));
        }
        // Every seventh shape has a specular picture alone: the one just made if there is one,
        // otherwise a new 64 by 64 texture.
        if (i % 7 == 0) // specular only
            textures = {textures.back()->textureType == 5 ? textures.back() : scene.texture("gx", 64, 64, 5)};
        combiner.appendShape(atlasShape(scene, textures, 0, 0, 1, 1));
    }
    // As wide as the atlas: never placed.
    combiner.appendShape(atlasShape(scene, {scene.texture("wide_decal", 120, 8)}, 0, 0, 1, 1));
    combiner.place(124, 400, 2);
    // The second call places everything again in a wider atlas. The checks below apply to this
    // result, so nothing from the narrow attempt may remain.
    combiner.place(500, 400, 2);
    size_t placed = 0;
    for (const cTextureCombiner::TextureInfo* a : combiner.infos) {
        if (!a->placed)
            continue;
        ++placed;
        EXPECT_LT(a->x + a->width, 500);
        EXPECT_LT(a->y + a->height, 400);
        for (const cTextureCombiner::TextureInfo* b : combiner.infos) {
            if (a == b || !b->placed)
                continue;
            // The rectangles include their left and top edges but not the right and bottom ones,
            // so neighbours that merely touch do not overlap.
            const bool overlap = a->x < b->x + b->width && b->x < a->x + a->width &&
                                 a->y < b->y + b->height && b->y < a->y + a->height;
            // Base-only and specular-only entries may share texels: they live in different atlases.
            const bool sameAtlas = (a->baseTexture && b->baseTexture) || (a->specularTexture && b->specularTexture);
            EXPECT_FALSE(overlap && sameAtlas) << a->x << "," << a->y << " and " << b->x << "," << b->y;
        }
    }
    // Unplaced entries are skipped above, so without this check the test would also pass if
    // nothing had been placed at all.
    EXPECT_GT(placed, 10u);
    cTextureCombiner exact;
    exact.appendShape(atlasShape(scene, {scene.texture("wide_decal", 120, 8)}, 0, 0, 1, 1));
    exact.place(124, 400, 2);
    EXPECT_FALSE(exact.infos[0]->placed) << "an entry as wide as the atlas";
    // The entry is 120 + 4 = 124 wide. Its right edge must stay strictly below the atlas width, so
    // 124 is refused and 125 is the smallest width that takes it.
    exact.place(125, 400, 2);
    EXPECT_TRUE(exact.infos[0]->placed);
    exact.destroy();
    combiner.destroy();
}

TEST(TextureCombiner, EntriesAreFoundByPictureAndShapesWithoutCoordinatesKeepTheSentinels)
{
    Scene scene;
    cTextureCombiner combiner;
    _sTexture* a = scene.texture("a", 32, 32);
    _sTexture* b = scene.texture("b", 32, 32);
    _sShape* one = atlasShape(scene, {a}, 0, 0, 0.5f, 0.25f);
    // Together with the first shape this covers u from 0 to 1 and v from 0 to 0.5. Neither shape
    // alone spans that range in both directions, so the result shows that all shapes of the entry
    // are joined.
    _sShape* two = atlasShape(scene, {a}, 0.25f, 0, 1, 0.5f);
    combiner.appendShape(one);
    combiner.appendShape(two);
    combiner.appendShape(atlasShape(scene, {b}, 0, 0, 1, 1));
    // Three shapes but two pictures: the first two shapes share one entry.
    ASSERT_EQ(combiner.infos.size(), 2u);
    EXPECT_EQ(combiner.getTextureInfo(one), combiner.getTextureInfo(two));
    EXPECT_EQ(combiner.getTextureInfo(a, nullptr), combiner.infos[0]);
    _sSerial::_sVectorStruct2d lo, hi;
    combiner.getUVRange(combiner.infos[0]->shapes, lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 0.0f);
    EXPECT_FLOAT_EQ(hi.x, 1.0f);
    EXPECT_FLOAT_EQ(hi.y, 0.5f);
    // Without texture coordinates.
    one->displayList->geometry->vertexDesc = 0x3;
    // Both shapes have to lose the texture coordinate bit, because a single shape that still had
    // it would supply a real range.
    two->displayList->geometry->vertexDesc = 0x3;
    combiner.getUVRange(combiner.infos[0]->shapes, lo, hi);
    // The low bound stays above the high bound, so the result can be told apart from any real
    // range.
    EXPECT_FLOAT_EQ(lo.x, 99990.0f);
    EXPECT_FLOAT_EQ(hi.y, -99990.0f);
    // 12 bytes of position and 12 of float normal lie before the texture coordinates.
    EXPECT_EQ(combiner.getOffsetToUV(0x23), 24);
    EXPECT_EQ(combiner.getOffsetToUV(0x2021), 20) << "short normals are 8 bytes";
    // Position and normal alone have no texture coordinates, so the answer is -1. It must be
    // tested before it is used as an offset.
    EXPECT_EQ(combiner.getOffsetToUV(0x3), -1);
    combiner.destroy();
}

} // namespace
