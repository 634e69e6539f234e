// The ghost's avatar textures, made for real and read back from GL: copies of every format the
// ghost copies, with the source's size and sampling and independent pixels; the formats it does
// not copy; closing a recording copies a player's avatar and gives other drivers none.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "carmodel/state/cCarState.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "player/cPlayer.h"
#include "tests/car/ActorFakes.h"
#include "tests/player/AvatarFolder.h"

namespace ghost_avatar_test {

using _sSerial::_sTexture;

// A texture of its own with pixels of a pattern, uploaded.
_sTexture* patterned(uint16_t width, uint16_t height, uint8_t format, size_t pixelBytes)
{
    _sTexture* t = _sTexture::_create();
    _sScene::createTexture(t, width, height, format);
    auto* bytes = static_cast<uint8_t*>(t->lockImage(nullptr, 0));
    // The factor 37 is odd, so the byte values repeat only after 256 bytes: bytes 0, 1 and 2 are
    // 11, 48 and 85, and byte 7 is 270, stored as 14. A shifted or swapped copy therefore does not
    // match.
    for (size_t i = 0; i < size_t(width) * height * pixelBytes; ++i)
        bytes[i] = uint8_t(i * 37 + 11);
    t->unlockImage(0);
    return t;
}

std::vector<uint8_t> readBack(const _sTexture* t)
{
    // The buffer is sized for RGBA at 8 bits a channel whatever the texture's own format, so 6 by
    // 5 gives 120 bytes. If the read fails, GL writes nothing and the 0xCD fill stays, which does
    // not pass for a cleared image.
    std::vector<uint8_t> rgba(size_t(t->width) * t->height * 4, 0xCD);
    glBindTexture(GL_TEXTURE_2D, t->glTextureName);
    // Alignment 1 packs the rows without padding, so GL writes exactly the buffer's size whatever
    // alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The calls above changed the texture binding and the pack alignment behind the renderer's
    // back, so its render status is set up again before engine code draws.
    _sRender::initializeRenderStatus();
    return rgba;
}

// Accepts null. The image goes first through the scene, then the texture object itself is
// unlinked; callers do not touch it afterwards.
void release(_sTexture* t)
{
    if (t == nullptr)
        return;
    _sScene::destroyTexture(t);
    t->unlink();
}

TEST(GhostAvatar, CopiesHaveTheSourcesImageAndLiveApart)
{
    struct Case
    {
        // pixelBytes must agree with format: it sizes both the pattern and the memory comparison,
        // 120 bytes for a 6 by 5 ARGB8 image and 60 for the 16-bit formats.
        uint8_t format;
        size_t pixelBytes;
    };
    for (const Case c : {Case{_sScene::kTEXFORMAT_ARGB8, 4}, Case{_sScene::kTEXFORMAT_RGB565, 2},
                         Case{_sScene::kTEXFORMAT_ARGB4, 2}, Case{_sScene::kTEXFORMAT_ARGB1555, 2}}) {
        SCOPED_TRACE(int(c.format));
        // Width and height differ so that a copy with the two exchanged fails the size checks.
        _sTexture* source = patterned(6, 5, c.format, c.pixelBytes);
        source->wrapU = 1;
        source->minFilter = 0;
        source->lodBias = -0.5f;
        source->alphaRef = 77;
        _sTexture* copy = cGhostResource::copyTexture(source);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        // A shared GL name would let the source's release take the copy's picture with it.
        EXPECT_NE(copy->glTextureName, source->glTextureName);
        EXPECT_EQ(copy->width, 6);
        EXPECT_EQ(copy->height, 5);
        EXPECT_EQ(copy->format, c.format);
        EXPECT_EQ(copy->wrapU, 1);
        EXPECT_EQ(copy->minFilter, 0);
        EXPECT_FLOAT_EQ(copy->lodBias, -0.5f);
        EXPECT_EQ(copy->alphaRef, 77);
        const size_t bytes = 6 * 5 * c.pixelBytes;
        // The image in memory and the one in GL are checked separately, since either could be
        // right without the other.
        EXPECT_EQ(std::memcmp(copy->lockImage(nullptr, 0), source->lockImage(nullptr, 0), bytes), 0);
        // Taken while the source is intact; it is the reference for the copy after the source has
        // been cleared and released.
        const std::vector<uint8_t> shown = readBack(source);
        EXPECT_EQ(readBack(copy), shown) << "the same image in GL";
        // The source changes and goes; the copy keeps its pixels.
        std::memset(source->lockImage(nullptr, 0), 0, bytes);
        source->unlockImage(0);
        release(source);
        EXPECT_EQ(readBack(copy), shown);
        release(copy);
    }
}

TEST(GhostAvatar, OtherFormatsAndMissingPixelsGiveNone)
{
    EXPECT_EQ(cGhostResource::copyTexture(nullptr), nullptr);
    for (uint8_t format : {uint8_t(_sScene::kTEXFORMAT_LUMINANCE_ALPHA8), uint8_t(_sScene::kTEXFORMAT_DXT1),
                           uint8_t(_sScene::kTEXFORMAT_XRGB8)}) {
        _sTexture* source = _sTexture::_create();
        _sScene::createTexture(source, 4, 4, format);
        EXPECT_EQ(cGhostResource::copyTexture(source), nullptr) << int(format);
        release(source);
    }
    _sTexture* bare = _sTexture::_create(); // no pixels in memory
    // Format and size are ones the copy accepts, so the missing pixels are the only reason left
    // for a null result.
    bare->format = _sScene::kTEXFORMAT_ARGB8;
    bare->width = 4;
    bare->height = 4;
    EXPECT_EQ(cGhostResource::copyTexture(bare), nullptr);
    // This texture did not go through createTexture, so it is unlinked without destroyTexture.
    bare->unlink();
}

TEST(GhostAvatar, ClosingCopiesAPlayersAvatar)
{
    cPlayer player;
    _sTexture* avatar = patterned(8, 8, _sScene::kTEXFORMAT_ARGB8, 4);
    player.data.avatarTexture = avatar;
    cActor playerActor(&player, new actortest::FakeProgram);
    actortest::FakeDriver other;
    other.kind = cCharacter::KIND_RIVAL;
    cActor rivalActor(&other, new actortest::FakeProgram);

    cGhostResource ghost;
    ghost.prepareRecording(2);
    cCarState cs;
    cs.init();
    cs.updateMatrix();
    ASSERT_TRUE(ghost.set(0, 0, 0, 4, cs));
    ASSERT_TRUE(ghost.set(1, 0, 0, 4, cs));
    // The first actor's avatar goes to slot 0 and the second's to slot 1.
    ghost.closeRecording(1, &playerActor, &rivalActor);
    ASSERT_NE(ghost.avatarTexture[0], nullptr);
    EXPECT_NE(ghost.avatarTexture[0], avatar) << "a copy the ghost owns";
    EXPECT_EQ(readBack(ghost.avatarTexture[0]), readBack(avatar));
    EXPECT_EQ(ghost.avatarTexture[1], nullptr) << "a rival has no avatar";
    EXPECT_EQ(cGhostResource::extractAvatarTexture(&rivalActor), nullptr);
    EXPECT_EQ(cGhostResource::extractAvatarTexture(nullptr), nullptr);
    // The name is saved now because destroyAvatarTexture nulls the pointer it is read from.
    const GLuint name = ghost.avatarTexture[0]->glTextureName;
    ghost.destroyAvatarTexture();
    EXPECT_EQ(ghost.avatarTexture[0], nullptr);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(glIsTexture(avatar->glTextureName)) << "the player's own stays";
    // The player must let go of the texture before the test releases it, or it would be left
    // pointing at a destroyed one.
    player.data.avatarTexture = nullptr;
    release(avatar);
}

TEST(GhostAvatar, ClosingCopiesTheAvatarAPlayersRecordSetUp)
{
    avatartest::AvatarFolder files;
    ASSERT_TRUE(files.ok);
    cPlayer player;
    const long parts[7] = {3, 12, 0, 0, 0, 0, 0};
    ASSERT_TRUE(player.data.setupAvatar(0, parts));
    ASSERT_NE(player.data.avatarTexture, nullptr);
    cActor playerActor(&player, new actortest::FakeProgram);

    cGhostResource ghost;
    ghost.prepareRecording(1);
    cCarState cs;
    cs.init();
    cs.updateMatrix();
    ASSERT_TRUE(ghost.set(0, 0, 0, 4, cs));
    // A recording of one car closes with a null second actor.
    ghost.closeRecording(1, &playerActor, nullptr);
    ASSERT_NE(ghost.avatarTexture[0], nullptr);
    EXPECT_NE(ghost.avatarTexture[0], player.data.avatarTexture);
    const std::vector<uint8_t> shown = readBack(ghost.avatarTexture[0]);
    EXPECT_EQ(shown, readBack(player.data.avatarTexture));
    // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4. Two
    // equal but fully transparent pictures would pass the comparison above; this count rules that
    // out.
    size_t opaque = 0;
    for (size_t i = 3; i < shown.size(); i += 4)
        opaque += shown[i] == 0xFF;
    EXPECT_GT(opaque, 1000u) << "the avatar's parts, not an empty picture";
    ghost.destroyAvatarTexture();
}

} // namespace ghost_avatar_test
