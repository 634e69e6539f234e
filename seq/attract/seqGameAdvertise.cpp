/*
 * Plays a movie over the whole screen. onTick starts the player and watches for its end, onUpdate
 * copies the Y, U and V planes of each new picture into three textures, and onDraw queues a
 * callback that draws them as one rectangle. All of them meet in attribute, made in tickStart and
 * given its textures by the first usable picture, so each step checks how far it has got. onExit
 * frees it and restores the background and lamp that onCreate changed.
 */
#include "seq/attract/seqGameAdvertise.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlaySFD.h"
#include "media/audio/caUtil.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "render/shaders/cShaderGroup.h"

namespace {

constexpr uint32_t kCALLBACK_TYPE = 256;
constexpr float kCHROMA_WIDTH = 680.0f;

_sSceneManager* frameManager()
{
    return _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME);
}

// The scene call comes first, because the pointer must not be used once unlink() has given it up.
void releaseTexture(_sSerial::_sTexture* texture)
{
    if (!texture)
        return;
    _sScene::destroyTexture(texture);
    texture->unlink();
}

} // namespace

// Covers a sequence destroyed without onExit; after onExit the attribute is already null and the
// call does nothing.
seqGameAdvertise::~seqGameAdvertise()
{
    releaseAttribute();
}

void seqGameAdvertise::onCreate(void*)
{
    // Tells onExit that there is a lamp and a background to put back.
    created = true;
    cUi::lightPatternMask[1] |= kLAMP_BIT;
    cUi::restartLightPattern();
    timer = 0;
    elapsed = 0;
    attribute = nullptr;
    lumaExtent = 1.0f;
    chromaExtent = 1.0f;
    if (_sSceneManager* frame = frameManager()) {
        // Both settings are read before they are overwritten, as onExit restores them from these
        // copies.
        savedBackground = frame->getBackgroundColor();
        savedClear = frame->isEnableClearColor();
        frame->setBackgroundColor(_sSerial::_sColor8::zero);
        frame->setEnableClearColor(true);
    }
    changeState(STATE_START);
}

void seqGameAdvertise::onTick(void*)
{
    if (state == STATE_START)
        tickStart();
    else if (state == STATE_PLAY)
        tickPlay();
}

// Works only on the state's first tick, so a failed start is not tried again. A start that fails
// ends with 0, just like a movie played to its end.
void seqGameAdvertise::tickStart()
{
    if (stateCount != 0)
        return;
    elapsed = 0;
    timer = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
    caPlaySFD* movie = g_caAppAudio.moviePlayer;
    // The order matters: the player must exist and be created at its size before a file is played.
    // Zero means success for both calls.
    if (!movie || movie->create(kMOVIE_WIDTH, kMOVIE_HEIGHT) != 0 || movie->playfile(kMOVIE_PATH) != 0) {
        finish(0);
        return;
    }
    const cPrimitiveShaderPreset* presets = cRenderer::primitiveShaderPreset();
    // A clone, so the textures put into its table do not end up in the shared preset. If it is
    // null the movie still plays and ends as usual, but onUpdate and draw() skip the picture.
    _sSerial::_sState* state17 =
        presets ? presets->createClonedState(cPrimitiveShaderPreset::kYUV_COMPOSER) : nullptr;
    attribute = new _sAttribute();
    attribute->initialize();
    attribute->pState = state17;
    attribute->pTexture = nullptr;
    attribute->ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
    attribute->isAlphaBlend = false;
    attribute->ulCullMode = _sAttribute::kCULL_NONE;
    attribute->Color = _sSerial::_sColor8::white;
    movie->setOutVol(caUtil::volumeOf(g_caAppAudio.movieVol()));
    changeState(STATE_PLAY);
}

// A missing player counts as an error, so the sequence cannot wait for a movie that will never
// end. The time limit works only if a timer was obtained; otherwise the player's status alone
// decides.
void seqGameAdvertise::tickPlay()
{
    const caPlaySFD* movie = g_caAppAudio.moviePlayer;
    const int32_t status = movie ? movie->status() : MWE_PLY_STAT_ERROR;
    if (status == MWE_PLY_STAT_PLAYEND || status == MWE_PLY_STAT_ERROR) {
        finish(0);
        return;
    }
    if (timer >= 0 && cTimer::_pInstance) {
        elapsed = cTimer::_pInstance->updateTimer(timer);
        if (elapsed > kTIME_LIMIT_MS)
            finish(0);
    }
}

void seqGameAdvertise::finish(int32_t code)
{
    result = code;
    kill();
}

void seqGameAdvertise::onUpdate(void*)
{
    caPlaySFD* movie = g_caAppAudio.moviePlayer;
    // A sequence already ended (at its next tick) takes no more pictures.
    if (!movie || !attribute || !attribute->pState || lifeChangePending)
        return;
    MwsfdYccPlane planes;
    // Nonzero means there is no picture to take; the textures keep the last one, and onDraw shows
    // it again.
    if (movie->getFrameYUV(planes) != 0)
        return;
    int32_t widths[kTEXTURES] = {planes.yWidth, planes.uWidth, planes.vWidth};
    // The texture heights follow the movie's size, not the plane's, with the chroma planes at half
    // height. The upload below uses the plane's own height as its limit.
    int32_t heights[kTEXTURES] = {kMOVIE_HEIGHT, kMOVIE_HEIGHT / 2, kMOVIE_HEIGHT / 2};
    _sSerial::_sState* table = attribute->pState;
    // An empty table means the textures are not made yet. After a refusal it stays empty, so the
    // next picture tries again.
    if (table->texture.getSize() == 0 && !makeTextures(widths, heights))
        return;
    const unsigned char* data[kTEXTURES] = {planes.y, planes.u, planes.v};
    const int32_t planeHeights[kTEXTURES] = {planes.yHeight, planes.uHeight, planes.vHeight};
    for (uint32_t i = 0; i < kTEXTURES; ++i) {
        _sSerial::_sTexture* texture = table->texture[int32_t(i)];
        if (!texture || !data[i] || widths[i] <= 0 || planeHeights[i] <= 0)
            continue;
        // A movie smaller than the textures (or a picture of another size) has fewer bytes than
        // the whole image: only the plane's own rows and columns are read.
        const GLsizei columns = std::min<GLsizei>(texture->width, widths[i]);
        const GLsizei rows = std::min<GLsizei>(texture->height, planeHeights[i]);
        _sRender::loadTexture(0, texture);
        // With OpenGL's default alignment of 4, a row of 682 bytes would be read as 684 and the
        // picture would slant.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The row length is the full plane width even when fewer columns are copied, so each row
        // starts at the right byte.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, widths[i]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                        data[i]);
        // This is global OpenGL state; left set, it would skew later uploads by other code.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
}

// Checks all widths before it touches the table, so a refused picture leaves no half-built set
// behind.
bool seqGameAdvertise::makeTextures(int32_t widths[kTEXTURES], int32_t heights[kTEXTURES])
{
    // The planes must fit the largest picture the player was made for.
    for (uint32_t i = 0; i < kTEXTURES; ++i) {
        const int32_t maxWidth = i == 0 ? kMOVIE_WIDTH : kMOVIE_WIDTH / 2;
        if (widths[i] <= 0 || widths[i] > maxWidth)
            return false;
    }
    _sSerial::_sState* table = attribute->pState;
    table->texture.setArraySize(int32_t(kTEXTURES));
    for (uint32_t i = 0; i < kTEXTURES; ++i) {
        _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
        if (!texture)
            continue;
        texture->width = uint16_t(widths[i]);
        texture->height = uint16_t(heights[i]);
        texture->format = _sSceneState::kTEXFORMAT_INTENSITY8;
        texture->wrapU = texture->wrapV = 2;
        texture->minFilter = texture->magFilter = 0;
        texture->mipFilter = 3;
        texture->resetParameter = 1;
        GLuint glName = 0;
        glGenTextures(1, &glName);
        texture->glTextureName = glName;
        texture->glTarget = GL_TEXTURE_2D;
        texture->textureFlags |= _sTextureGL::TEXTURE_FLAG_OWN_GL_TEXTURE;
        _sRender::loadTexture(0, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The null data only reserves storage, whose contents are undefined until onUpdate uploads
        // the planes right after this method returns.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[i], heights[i], 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, nullptr);
        table->texture.setItem(int32_t(i), texture);
    }
    attribute->pTexture = table->texture[0];
    // These are the texture coordinates of the rectangle's right edge, fixed by the first picture.
    // A luma plane as wide as the movie gives 1.0.
    lumaExtent = float(kMOVIE_WIDTH) / float(widths[0]);
    chromaExtent = kCHROMA_WIDTH / float(widths[1]);
    return true;
}

// Nothing is drawn yet: the screen manager gets a bare pointer to this sequence, which must still
// exist when the callback runs.
void seqGameAdvertise::onDraw(void*)
{
    if (_sSceneManager* screen = _sSceneManager::get(cRenderer::kSCENE_MANAGER_SCREEN))
        screen->addCallBack(kCALLBACK_TYPE, &drawCallback, this);
}

void seqGameAdvertise::drawCallback(void* sequence)
{
    static_cast<const seqGameAdvertise*>(sequence)->draw();
}

// Draws nothing until the first picture has made the textures.
void seqGameAdvertise::draw() const
{
    if (!attribute || !attribute->pState || attribute->pState->texture.getSize() == 0)
        return;
    const _sSerial::_sState* table = attribute->pState;
    cShaderGroup::setCurrentAttribute(attribute);
    if (table->preDrawCallback)
        table->preDrawCallback(table->preDrawArgument);
    const float w = float(_sSystem::ulWindowSizeX), h = float(_sSystem::ulWindowSizeY);
    struct Corner
    {
        float x, y, s0, s1, t;
    };
    // The corners zigzag between y = 0 and y = h instead of going round the edge, and this order
    // must be kept. s0 is the luma coordinate and s1 the chroma one, because the planes have
    // different widths; t is shared.
    const Corner corners[4] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                               {0.0f, h, 0.0f, 0.0f, 1.0f},
                               {w, 0.0f, lumaExtent, chromaExtent, 0.0f},
                               {w, h, lumaExtent, chromaExtent, 1.0f}};
    glBegin(_sRender::getNativePrimitiveType(4));
    for (const Corner& c : corners) {
        // The programs read the generic attributes 8 and 9; the fixed path the texture units.
        glMultiTexCoord2f(GL_TEXTURE0, c.s0, c.t);
        glMultiTexCoord2f(GL_TEXTURE1, c.s1, c.t);
        glVertexAttrib2fARB(8, c.s0, c.t);
        glVertexAttrib2fARB(9, c.s1, c.t);
        // Has to come last, since glVertex emits the corner with the attributes set up to then.
        glVertex3f(c.x, c.y, 1.0f);
    }
    glEnd();
    cShaderGroup::setCurrentAttribute(nullptr);
}

// Each texture is taken out of the table before it is released, so the table never points at a
// destroyed one. The cloned state goes back to the presets while they exist and is otherwise just
// unlinked. Clearing the pointer at the end makes a second call harmless.
void seqGameAdvertise::releaseAttribute()
{
    if (!attribute)
        return;
    if (_sSerial::_sState* table = attribute->pState) {
        for (int32_t i = 0; i < table->texture.getSize(); ++i) {
            _sSerial::_sTexture* texture = table->texture[i];
            table->texture.setItem(i, nullptr);
            releaseTexture(texture);
        }
        table->texture.setArraySize(0);
        if (const cPrimitiveShaderPreset* presets = cRenderer::primitiveShaderPreset())
            presets->destroyClonedState(table);
        else
            table->unlink();
    }
    delete attribute;
    attribute = nullptr;
}

// The player and the attribute are released in any case, but the background, timer and lamp only
// once after an onCreate, so a repeated call cannot restore old settings over newer ones.
void seqGameAdvertise::onExit(void*)
{
    if (g_caAppAudio.moviePlayer)
        g_caAppAudio.moviePlayer->destroy();
    releaseAttribute();
    if (!created)
        return;
    created = false;
    if (_sSceneManager* frame = frameManager()) {
        frame->setBackgroundColor(savedBackground);
        frame->setEnableClearColor(savedClear);
    }
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    timer = -1;
    // Clears this screen's bit alone, so lamps lit by others stay in the pattern.
    cUi::lightPatternMask[1] &= ~kLAMP_BIT;
    cUi::restartLightPattern();
}

// Signals from anyone but the parent are refused; the parent's signal number becomes the result.
bool seqGameAdvertise::parentSignalHandler(long senderSlot, long signal, void*)
{
    if (senderSlot != parent)
        return false;
    finish(int32_t(signal));
    return true;
}

void seqGameAdvertise::makeName()
{
    setName("GameAdvertise");
}
