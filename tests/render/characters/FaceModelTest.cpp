// Face blend targets: weights, texture sets, kept-apart vertices and the bone binding.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/scene/math/sVector3d.h"
#include "render/characters/cFaceModel.h"
#include "tests/render/characters/CharacterTestSupport.h"

using chartest::makeGeometry;
using chartest::positionOf;

namespace {

// A face of three vertices and two targets: the base, and one that moves vertex 1 up by 1.
struct TwoTargetFace
{
    TwoTargetFace()
    {
        base = makeGeometry("face", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
        // Vertex 2 moves as well, to z = 1. It coincides with vertex 0 in the base and leaves it
        // here, which the tests for kept-apart vertices rely on.
        moved = makeGeometry("face_t1", {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}});
        // Vertex 0 is a marker that blending must not touch. The destination starts one stride in,
        // so face vertex i is body vertex i + 1.
        body = makeGeometry("body", {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
        // The order of these calls gives the targets their numbers: the base is 0, the moved face
        // 1.
        face.addBlendGeometry(base);
        face.addBlendGeometry(moved);
        // The face's vertices sit after the body's first vertex.
        face.setDestination(body, body->strideSize, nullptr);
    }
    ~TwoTargetFace()
    {
        // The face is taken down first, while the geometries it was given still exist.
        face.destroy();
        base->unlink();
        moved->unlink();
        body->unlink();
    }
    cFaceModel face;
    _sSerial::_sGeometry* base;
    _sSerial::_sGeometry* moved;
    _sSerial::_sGeometry* body;
};

} // namespace

TEST(FaceModel, WeightsOneAndZeroGiveTheTargetsExactly)
{
    TwoTargetFace f;
    // The weight belongs to the target in the second argument, and the rest, 1 - weight, to the
    // one in the third. At 1 and 0 the result must equal a target exactly, hence the comparison
    // without tolerance.
    f.face.blend(0, 1, 0, 1.0f);
    EXPECT_EQ(positionOf(f.body, 2)[1], 1.0f);
    EXPECT_EQ(positionOf(f.body, 3)[2], 1.0f);
    f.face.blend(0, 1, 0, 0.0f);
    EXPECT_EQ(positionOf(f.body, 2)[1], 0.0f);
    EXPECT_EQ(positionOf(f.body, 3)[2], 0.0f);
    f.face.blend(0, 1, 0, 0.25f);
    EXPECT_FLOAT_EQ(positionOf(f.body, 2)[1], 0.25f);
    // The body's own vertex before the face range is never written.
    EXPECT_EQ(positionOf(f.body, 0)[0], 9.0f);
    // Targets beyond the list change nothing.
    f.face.blend(0, 5, 0, 1.0f);
    EXPECT_FLOAT_EQ(positionOf(f.body, 2)[1], 0.25f);
}

TEST(FaceModel, WithoutNormalsOnlyPositionsBlend)
{
    std::vector<float> a = {1, 2, 3, 0}, b = {3, 4, 5, 0};
    // Stride 24 is six floats. Only the first three may change, so the sevens stand for the vertex
    // fields behind the position.
    std::vector<float> out = {0, 0, 0, 7, 7, 7};
    cShapeBlendTarget::blendP(1, reinterpret_cast<_sSerial::_sVectorStruct4d*>(a.data()),
                              reinterpret_cast<_sSerial::_sVectorStruct4d*>(b.data()), 0.5f, 24,
                              reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(out, (std::vector<float>{2, 3, 4, 7, 7, 7}));
    // Each vertex here is two four-float vectors, position then normal, whose fourth floats are
    // not written out. The normals (0, 0, 1) and (0, 1, 0) average to (0, 0.5, 0.5), and the
    // result is not brought back to unit length.
    std::vector<float> pa = {1, 0, 0, 0, 0, 0, 1, 0}, pb = {3, 0, 0, 0, 0, 1, 0, 0};
    cShapeBlendTarget::blendPN(1, reinterpret_cast<_sSerial::_sVectorStruct4d*>(pa.data()),
                               reinterpret_cast<_sSerial::_sVectorStruct4d*>(pb.data()), 0.5f, 24,
                               reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(out, (std::vector<float>{2, 0, 0, 0, 0.5f, 0.5f}));
}

TEST(FaceModel, SameVertexAndKeptApartPositions)
{
    TwoTargetFace f;
    // Vertices 0 and 2 coincide in the base and part in target 1 (a lip); 0 and 1 never meet.
    EXPECT_FALSE(f.face.isSameVertex(0, 2));
    EXPECT_FALSE(f.face.isSameVertex(0, 1));
    EXPECT_TRUE(f.face.isSameVertex(1, 1));
    _sSerial::_sVectorStruct3d* kept = nullptr;
    // Both vertices of the parted pair are reported, with their positions in the base: vertex 2
    // has z = 0 there and z = 1 in target 1. The array belongs to the caller, who frees it with
    // delete[].
    ASSERT_EQ(f.face.createIgnoreCombineVertecies(&kept), 2u);
    EXPECT_EQ(kept[0].x, 0.0f);
    EXPECT_EQ(kept[1].z, 0.0f);
    delete[] kept;

    // Two vertices that coincide in every target are not reported.
    cFaceModel same;
    _sSerial::_sGeometry* t0 = makeGeometry("t0", {{0, 0, 0}, {0, 0, 0}});
    // The two vertices move, but together, so welding them does no harm.
    _sSerial::_sGeometry* t1 = makeGeometry("t1", {{0, 1, 0}, {0, 1, 0}});
    same.addBlendGeometry(t0);
    same.addBlendGeometry(t1);
    same.setDestination(t0, 0, nullptr);
    EXPECT_TRUE(same.isSameVertex(0, 1));
    // The pointer still holds the address of the array freed above, so the null check below shows
    // that the call resets it when there is nothing to report.
    EXPECT_EQ(same.createIgnoreCombineVertecies(&kept), 0u);
    EXPECT_EQ(kept, nullptr);
    same.destroy();
    t0->unlink();
    t1->unlink();
}

TEST(FaceModel, TwentyOneTargetsGiveThreeTextureSets)
{
    std::vector<_sSerial::_sGeometry*> geometries;
    cFaceModel face;
    for (int i = 0; i < 21; ++i) {
        // Target i has its single vertex at x = i, so the blended x tells which targets were used
        // and with what weights.
        geometries.push_back(makeGeometry("t" + std::to_string(i), {{float(i), 0, 0}}));
        face.addBlendGeometry(geometries.back());
    }
    _sSerial::_sGeometry* body = makeGeometry("body", {{0, 0, 0}});
    face.setDestination(body, 0, nullptr);
    _sSerial::_sState* material = _sSerial::_sState::_create();
    _sSerial::_sTexture* base = _sSerial::_sTexture::_create();
    _sSerial::_sTexture* highlight = _sSerial::_sTexture::_create();
    base->textureType = 1;
    highlight->textureType = 5;
    material->texture.setArraySize(2);
    // The highlight is put in front of the base on purpose. The slots must be found by
    // textureType, not by their place in the material.
    material->texture.setItem(0, highlight);
    material->texture.setItem(1, base);
    face.initializeTexture(material);
    ASSERT_EQ(face.getTextureSetNumber(), 3u);

    // The textures cannot be blended like the positions, so the set of the heavier target is
    // shown. With seven targets to a set, target 7 is in set 1 and target 15 in set 2. The
    // position still mixes both: 4.2 + 6 = 10.2.
    face.blend(0, 7, 15, 0.6f);
    EXPECT_EQ(material->texture[1], face.getTextureSet(1)->base);
    EXPECT_EQ(material->texture[0], face.getTextureSet(1)->highlight);
    EXPECT_FLOAT_EQ(positionOf(body, 0)[0], 0.6f * 7 + 0.4f * 15);
    // At equal weights the target in the third argument decides, so the material changes to set 2.
    face.blend(0, 7, 15, 0.5f);
    EXPECT_EQ(material->texture[1], face.getTextureSet(2)->base);
    EXPECT_EQ(material->texture[0], face.getTextureSet(2)->highlight);

    face.destroy();
    material->unlink();
    base->unlink();
    highlight->unlink();
    body->unlink();
    for (auto* g : geometries)
        g->unlink();
}

TEST(FaceModel, UnmergedFaceBlendsNothing)
{
    cFaceModel face;
    _sSerial::_sGeometry* t0 = makeGeometry("t0", {{0, 0, 0}});
    _sSerial::_sGeometry* t1 = makeGeometry("t1", {{1, 0, 0}});
    face.addBlendGeometry(t0);
    face.addBlendGeometry(t1);
    // setDestination was never called, so there is nowhere to write. The call must return quietly
    // and must not fall back on the first target as its output.
    face.blend(0, 1, 0, 1.0f);
    EXPECT_EQ(positionOf(t0, 0)[0], 0.0f);
    _sSerial::_sVectorStruct3d* kept = nullptr;
    EXPECT_EQ(face.createIgnoreCombineVertecies(&kept), 0u);
    face.destroy();
    t0->unlink();
    t1->unlink();
}

TEST(FaceModel, BoneBindingIsCopiedExactly)
{
    _sSerial::_sGeometry* g = makeGeometry("g", {{0, 0, 0}, {1, 0, 0}}, 0);
    // The arguments are not in memory order: the third one lands in byte 1 and the second in byte
    // 2. Each value differs from the others, so a swap would show.
    cFaceModel::setSkinningParams(g, 0x11, 0x33, 0x22, 0x44);
    const uint8_t expected[4] = {0x11, 0x22, 0x33, 0x44};
    for (uint32_t i = 0; i < 2; ++i) {
        const auto& v = static_cast<_sSerial::_sVertexArrayPNTW2*>(g->vertexArray)->getRecords()[i];
        EXPECT_EQ(std::memcmp(&v.weight0, expected, 4), 0);
    }
    // A geometry without the weight word is left alone.
    g->vertexDesc = 0x23;
    cFaceModel::setSkinningParams(g, 0, 0, 0, 0);
    const auto& v = static_cast<_sSerial::_sVertexArrayPNTW2*>(g->vertexArray)->getRecords()[0];
    EXPECT_EQ(std::memcmp(&v.weight0, expected, 4), 0);
    g->unlink();
}
