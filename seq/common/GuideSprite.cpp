/*
 * Holds a scene database and one sprite, and draws pieces of the scene's first texture with it.
 * load first drops whatever was held, and release nulls both pointers, so either may be called
 * repeatedly and the destructor may follow an explicit release.
 */
#include "seq/common/GuideSprite.h"

#include "app/base/cFileUtil.h"
#include "app/cSimpleSprite.h"
#include "engine/database/common/sSceneDatabase.h"

cGuideSprite::~cGuideSprite()
{
    release();
}

void cGuideSprite::load(const char* scenePath)
{
    release();
    scene = cFileUtil::createSceneDatabaseFromFile(scenePath);
    // Once the texture is made its file image is not needed again.
    if (scene && scene->isDependencyComplete())
        scene->deleteTextureFile();
    sprite = new cSimpleSprite;
}

void cGuideSprite::release()
{
    delete sprite;
    sprite = nullptr;
    if (scene)
        scene->destroy();
    scene = nullptr;
}

void cGuideSprite::draw(int32_t x, int32_t y, int32_t width, int32_t height, float u0, float v0,
                        float u1, float v1)
{
    draw(x, y, width, height, u0, v0, u1, v1, 255, _sAttribute::kBLEND_ALPHA, 255);
}

void cGuideSprite::draw(int32_t x, int32_t y, int32_t width, int32_t height, float u0, float v0,
                        float u1, float v1, uint8_t grey, _sAttribute::BlendModeType mode,
                        uint8_t alpha)
{
    if (!sprite)
        return;
    // Looked up again for each draw, so the sprite never uses a texture of a scene that load has
    // since replaced. Without a scene or a texture it is drawn untextured.
    sprite->texture = scene && scene->getTextureNumber() > 0 ? scene->getTexture(0) : nullptr;
    sprite->rect(x, y, width, height);
    sprite->uv(u0, v0, u1, v1);
    sprite->color(grey, grey, grey);
    sprite->blendmode(true, mode, alpha);
    sprite->draw();
}
