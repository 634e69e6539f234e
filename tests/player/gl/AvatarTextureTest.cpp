// The avatar's portrait texture made for real and read back from GL: the builder's portrait with
// alpha moved to the top byte; redrawn in place by a later setup; transparent without a file.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "player/cPlayerData.h"
#include "player/card/AvatarBuilder.h"
#include "tests/player/AvatarFolder.h"

namespace avatar_texture_test {

std::vector<uint32_t> readBack(const _sSerial::_sTexture* texture)
{
    std::vector<uint32_t> texels(256 * 256, 0xDEADBEEFu);
    glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Bound behind the state cache's back: the cache forgets what it thought was bound.
    _sRender::initializeRenderStatus();
    return texels;
}

std::vector<uint32_t> expectedTexels(int type, std::vector<long> parts)
{
    long ids[7] = {0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        ids[i] = parts[i];
    AVATAR_CATALOGUE catalogue;
    const std::vector<uint32_t> portrait = avatar::buildAvatar(type, ids, catalogue);
    std::vector<uint32_t> texels;
    for (uint32_t p : portrait)
        texels.push_back(avatar::toTexel(p));
    return texels;
}

TEST(AvatarTexture, TheRecordsTextureHoldsThePortrait)
{
    avatartest::AvatarFolder files;
    ASSERT_TRUE(files.ok);
    cPlayerData record;
    const long ids[7] = {7, 0, 1, 0, 0, 4, 0};
    ASSERT_TRUE(record.setupAvatar(0, ids));
    _sSerial::_sTexture* texture = record.avatarTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, record.avatar.getTexture());
    EXPECT_EQ(texture->width, 256);
    EXPECT_EQ(texture->height, 256);
    EXPECT_TRUE(glIsTexture(texture->glTextureName));

    const std::vector<uint32_t> shown = readBack(texture);
    const std::vector<uint32_t> wanted = expectedTexels(0, {1, 4, 7});
    ASSERT_EQ(wanted.size(), shown.size());
    EXPECT_EQ(shown, wanted);
    size_t opaque = 0;
    for (uint32_t t : shown)
        opaque += (t >> 24) == 0xFF;
    EXPECT_GT(opaque, 5000u) << "the parts are drawn, not only the clear background";

    // A new setup redraws the same texture, so every screen holding it shows the new avatar.
    const long other[7] = {2, 5, 0, 0, 0, 0, 0};
    ASSERT_TRUE(record.setupAvatar(1, other));
    EXPECT_EQ(record.avatarTexture, texture);
    EXPECT_EQ(readBack(texture), expectedTexels(1, {2, 5}));

    // Without the file the texture is cleared rather than left with the last avatar.
    avatar::setFolder("/nonexistent/avatars");
    ASSERT_TRUE(record.setupAvatar());
    EXPECT_EQ(record.avatarTexture, texture);
    EXPECT_EQ(readBack(texture), std::vector<uint32_t>(256 * 256, 0u));
    EXPECT_EQ(record.avatarPrintImage, nullptr);

    // The avatar frees its texture with itself.
    const GLuint name = texture->glTextureName;
    record.avatar.release();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(record.avatar.getTexture(), nullptr);
}

} // namespace avatar_texture_test
