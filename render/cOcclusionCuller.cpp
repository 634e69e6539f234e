// The query ring, the timer queries and the culler's sort, proxy pass and queueing.
#define GL_GLEXT_PROTOTYPES 1
#include "render/cOcclusionCuller.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderUtility.h"

using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;

namespace {

// These wrappers give the GL query calls the plain signatures that the sQueryApi table needs, and
// handle one query name at a time.
void glGenerate(uint32_t* id)
{
    GLuint name = 0;
    glGenQueries(1, &name);
    *id = name;
}
void glDestroy(uint32_t id)
{
    const GLuint name = id;
    glDeleteQueries(1, &name);
}
// GL allows a single active query on this target, so glEndSamples has to come before the next
// begin.
void glBeginSamples(uint32_t id)
{
    glBeginQuery(GL_SAMPLES_PASSED, id);
}
void glEndSamples()
{
    glEndQuery(GL_SAMPLES_PASSED);
}
// Elapsed time is a separate query target, so a timer may run around a samples query.
void glBeginTime(uint32_t id)
{
    glBeginQuery(GL_TIME_ELAPSED, id);
}
void glEndTime()
{
    glEndQuery(GL_TIME_ELAPSED);
}
// Asks without waiting. Reading GL_QUERY_RESULT while this is still false would block until the
// GPU has finished.
bool glIsAvailable(uint32_t id)
{
    GLuint available = 0;
    glGetQueryObjectuiv(id, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
}
// Read as 64 bits because elapsed time comes in nanoseconds, which pass the 32-bit range after
// about 4.3 seconds.
uint64_t glResult(uint32_t id)
{
    GLuint64 value = 0;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT, &value);
    return value;
}

// The entries are matched to the table's members by position. Samples and time functions share
// signatures, so a swapped pair would still compile.
const sQueryApi kGlQueryApi = {&glGenerate, &glDestroy,     &glBeginSamples, &glEndSamples,
                               &glBeginTime, &glEndTime,    &glIsAvailable,  &glResult};

// The constant tables of the proxy shader's two programs (null when it has none).
_sShaderConstantTable* vertexTable(const _sShader* shader)
{
    return shader && shader->getVertexShader() ? shader->getVertexShader()->getShaderConstTable()
                                               : nullptr;
}
_sShaderConstantTable* pixelTable(const _sShader* shader)
{
    return shader && shader->getPixelShader() ? shader->getPixelShader()->getShaderConstTable()
                                              : nullptr;
}

// Takes a register index that createShader has already looked up, so no search by name is needed
// for each model.
void setRegister(_sShaderConstantTable* table, int32_t index, const _sMatrix44& matrix)
{
    _sShaderConstantTable::ShaderParam param;
    param.index = index;
    table->setMatrix44(param, false, matrix);
}

// The proxy of a model: the display list of every shape of its shape header, with the shader's
// position transform loaded by the caller.
void drawShapeProxy(const _sSerial::_sShapeHeader* header)
{
    _sRender::setCurrentModel(nullptr);
    for (int i = 0; i < header->shape.getSize(); ++i)
        if (const _sSerial::_sShape* shape = header->shape[i])
            if (shape->displayList)
                _sRender::loadDisplayList(shape->displayList, nullptr);
}

// Without the proxy shader (its programs missing from the data), the eight corners of a
// shape's box (its sphere when the box is empty) stand in, drawn fixed-function. (its sphere when the box is empty), as the shadow
// clippers take them.
void drawBoxProxy(const _sSerial::_sShapeHeader* header)
{
    _sVector3d c = header->BBoxCenter;
    // BBoxSize is the full extent, so half of it reaches out on either side: centre 2 and size 6
    // span -1 to 5.
    _sVector3d s = _sVector3d(header->BBoxSize) * 0.5f;
    // The sphere takes over only if no axis has a positive size, so a box that is flat on one axis
    // is still used. The sphere's w serves as half extent on each axis, giving a cube around it.
    if (s.x <= 0.0f && s.y <= 0.0f && s.z <= 0.0f) {
        c.set(header->BSphere.x, header->BSphere.y, header->BSphere.z);
        s.set(header->BSphere.w, header->BSphere.w, header->BSphere.w);
    }
    const float x[2] = {c.x - s.x, c.x + s.x}, y[2] = {c.y - s.y, c.y + s.y},
                z[2] = {c.z - s.z, c.z + s.z};
    // Each 0 or 1 picks the low or high end of its axis, so {1, 0, 1} is high x, low y, high z.
    // The winding has no effect on the result, as updateEntries draws with culling off.
    static const int faces[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}};
    glBegin(GL_QUADS);
    for (const auto& face : faces)
        for (const auto& v : face)
            glVertex3f(x[v[0]], y[v[1]], z[v[2]]);
    glEnd();
}

} // namespace

// The query classes call GL through this replaceable table. Names made through one table should be
// destroyed through the same one, so it should not be exchanged while queries exist.
sQueryApi g_queryApi = kGlQueryApi;

// Returns the constant GL table, which stays the same whatever g_queryApi holds, so it can be used
// to put that back.
const sQueryApi& glQueryApi()
{
    return kGlQueryApi;
}

// ---- Query ring ----

void cOcclusionQuery::initialize(uint32_t n)
{
    // An earlier ring is torn down first so that its query names are not lost. With n = 0 the ring
    // is empty and beginQuery returns false.
    destroy();
    m_slots.resize(n);
    for (Slot& slot : m_slots) {
        slot.id = 0;
        g_queryApi.generate(&slot.id);
        slot.state = kFREE;
    }
}

void cOcclusionQuery::destroy()
{
    for (Slot& slot : m_slots) {
        // A running query is ended before its name is deleted, so the samples target is free for
        // the next begin.
        if (slot.state == kRUNNING)
            g_queryApi.endSamples();
        g_queryApi.destroy(slot.id);
    }
    m_slots.clear();
    m_ulPosition = 0;
}

// Looks for a free slot from m_ulPosition onward, wrapping round: with 4 slots and position 3 the
// order is 3, 0, 1, 2. False means that each slot is running or waiting to be read, and the caller
// must then leave out endQuery. In an empty ring the loop body, and with it the modulo by zero, is
// not reached.
bool cOcclusionQuery::beginQuery()
{
    const uint32_t n = uint32_t(m_slots.size());
    for (uint32_t k = 0; k < n; ++k) {
        Slot& slot = m_slots[(m_ulPosition + k) % n];
        if (slot.state == kFREE) {
            g_queryApi.beginSamples(slot.id);
            slot.state = kRUNNING;
            return true;
        }
    }
    return false;
}

// Ends the running slot but does not read it; the slot stays taken until getValue finds its result
// ready.
bool cOcclusionQuery::endQuery()
{
    const uint32_t n = uint32_t(m_slots.size());
    for (uint32_t k = 0; k < n; ++k) {
        Slot& slot = m_slots[(m_ulPosition + k) % n];
        if (slot.state == kRUNNING) {
            g_queryApi.endSamples();
            slot.state = kENDED;
            return true;
        }
    }
    return false;
}

// Reads and frees each ended slot whose result is ready, without waiting for the others. If
// several are ready, samples keeps the last one visited. On false, samples is untouched, so the
// caller can hold on to its old value.
bool cOcclusionQuery::getValue(uint32_t& samples)
{
    const uint32_t n = uint32_t(m_slots.size());
    // The start is fixed for the loop because m_ulPosition moves with each read; stepping from the
    // moving member would skip slots.
    const uint32_t start = m_ulPosition;
    bool read = false;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = (start + k) % n;
        Slot& slot = m_slots[i];
        if (slot.state == kENDED && g_queryApi.isAvailable(slot.id)) {
            const uint64_t value = g_queryApi.result(slot.id);
            // Clamped rather than cut off: 5,000,000,000 becomes 4,294,967,295, not 705,032,704. A
            // plain cast could even turn a large count into 0, which the culler takes as hidden.
            samples = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value);
            slot.state = kFREE;
            m_ulPosition = (i + 1) % n;
            read = true;
        }
    }
    return read;
}

// Counts running slots as well as ended ones that have not been read yet.
uint32_t cOcclusionQuery::getActiveQueryNumber() const
{
    uint32_t active = 0;
    for (const Slot& slot : m_slots)
        active += slot.state != kFREE;
    return active;
}

// ---- Timer queries ----

void cTimerQuery::initialize()
{
    // Names from an earlier call are released first; m_bMade lets terminate return at once when
    // there are none.
    terminate();
    for (uint32_t& id : m_aulId)
        g_queryApi.generate(&id);
    m_bMade = true;
}

void cTimerQuery::terminate()
{
    if (!m_bMade)
        return;
    for (uint32_t& id : m_aulId) {
        g_queryApi.destroy(id);
        id = 0;
    }
    m_bMade = false;
}

// Starts nothing before initialize or for an index outside 0 to kQUERIES - 1.
void cTimerQuery::beginQuery(int index)
{
    if (m_bMade && index >= 0 && index < kQUERIES)
        g_queryApi.beginTime(m_aulId[index]);
}

void cTimerQuery::endQuery()
{
    if (m_bMade)
        g_queryApi.endTime();
}

// Returns nanoseconds, or 0 for a bad index or when no queries were made. It blocks the caller
// until the GPU is done, so the query at this index must have been begun and ended beforehand.
uint64_t cTimerQuery::getTimer(int index) const
{
    if (!m_bMade || index < 0 || index >= kQUERIES)
        return 0;
    while (!g_queryApi.isAvailable(m_aulId[index])) {
    }
    return g_queryApi.result(m_aulId[index]);
}

// ---- Culler ----

cOcclusionCuller::cOcclusionCuller()
{
    // Counts the living cullers, which share one static shader: the first one looks it up and the
    // last one to go drops the pointer.
    ++s_ulReferenceNumber;
}

cOcclusionCuller::~cOcclusionCuller()
{
    destroy();
    // The shader belongs to the shader manager, which may go before the next culler comes
    // (a renderer made again): the next first culler looks it up anew.
    if (--s_ulReferenceNumber == 0)
        s_pShader = nullptr;
}

// Can be called again, as it starts by destroying what it had. If the target cannot be made,
// m_pTarget stays null and updateEntries skips the proxy pass, but the entry list is still
// created.
void cOcclusionCuller::initialize(uint32_t width, uint32_t height, uint32_t capacity)
{
    destroy();
    if (s_ulReferenceNumber == 1 && s_pShader == nullptr)
        createShader();
    m_pColour = _sSerial::_sTexture::_create();
    m_pDepth = _sSerial::_sTexture::_create();
    // The upper limit protects the 16-bit casts below: a width of 65537 would otherwise become 1.
    if (m_pColour != nullptr && m_pDepth != nullptr && width > 0 && height > 0 &&
        width <= 0xFFFF && height <= 0xFFFF) {
        _sScene::createRenderTexture(m_pColour, uint16_t(width), uint16_t(height),
                                     _sSceneState::kTEXFORMAT_ARGB8);
        _sScene::createRenderTexture(m_pDepth, uint16_t(width), uint16_t(height),
                                     _sSceneState::kTEXFORMAT_DEPTH24);
        _sSceneFrameBuffer::Param param;
        param.ulWidth = width;
        param.ulHeight = height;
        param.format = _sSceneState::kTEXFORMAT_ARGB8;
        param.depthBits = 24;
        param.isUseFBO = true;
        param.pColorTexture = m_pColour;
        param.pZBufferTexture = m_pDepth;
        m_pTarget = new _sSceneFrameBuffer();
        if (!m_pTarget->initialize(&param)) {
            cRenderer::outputDebugString("occlusion culler: no %ux%u target\n", width, height);
            delete m_pTarget;
            m_pTarget = nullptr;
        }
    }
    // The trailing parentheses set the pointers to null. The array borrows its entries: destroy
    // frees the array and leaves the entries to their owner.
    m_ppEntries = new Entry*[capacity]();
    m_ulCapacity = capacity;
    m_ulEntryNumber = 0;
    m_ulVisibleModels = m_ulVisibleEntries = 0;
}

// Resolves the shader and its two register indices once and keeps them in statics that the cullers
// share.
void cOcclusionCuller::createShader()
{
    s_pShader = cShaderUtility::createShader(
        "occlusionCuller", "vd_P", "occlusionCuller_v", "./data/Shader/occlusionCuller_v.fx",
        "occlusionCuller_p", "./data/Shader/occlusionCuller_p.fx", CG_PROFILE_UNKNOWN,
        CG_PROFILE_UNKNOWN, false);
    _sShaderConstantTable::ShaderParam param;
    if (const _sShaderConstantTable* table = vertexTable(s_pShader))
        table->getParameter("g_mtxWorldViewProj", &param);
    s_slConstIndex_Local2Proj = param.index;
    // Reset because the lookup is skipped when there is no pixel table, and the transform's index
    // would then be taken for the colour's. A colour index of -1 is acceptable: updateEntries
    // checks it before use.
    param.index = -1;
    if (const _sShaderConstantTable* table = pixelTable(s_pShader))
        table->getParameter("g_h4OutputColor", &param);
    s_slConstIndex_Color = param.index;
    // A shader that cannot place the transform would draw nothing where it should; the boxes
    // serve instead.
    if (s_pShader == nullptr || s_slConstIndex_Local2Proj < 0) {
        cRenderer::outputDebugString("occlusion culler: shader \"occlusionCuller\" not usable; "
                                     "boxes stand in\n");
        s_pShader = nullptr;
    }
}

// Compares the pointer the manager now holds under the name with the remembered one. Nothing is
// read through s_pShader, which may already be gone.
bool cOcclusionCuller::isShaderLive()
{
    const _sShaderManager* shaders = _sScene::pShaderManager;
    return shaders != nullptr && shaders->getShaderByName("occlusionCuller") == s_pShader;
}

// Leaves the pointers null and the counts 0, so it can be called repeatedly, as initialize and the
// destructor do.
void cOcclusionCuller::destroy()
{
    if (m_pTarget != nullptr) {
        // The target is unbound before it is deleted, and its textures are released only after the
        // frame buffer that uses them.
        _sRender::setRenderTarget(nullptr, true, true);
        m_pTarget->terminate();
        delete m_pTarget;
        m_pTarget = nullptr;
    }
    for (_sSerial::_sTexture** texture : {&m_pColour, &m_pDepth}) {
        if (*texture != nullptr) {
            _sScene::destroyRenderTexture(*texture);
            (*texture)->unlink();
        }
        *texture = nullptr;
    }
    delete[] m_ppEntries;
    m_ppEntries = nullptr;
    m_ulCapacity = m_ulEntryNumber = 0;
}

// Null entries and those beyond the capacity are dropped; the caller can tell from a returned
// count that did not grow. Only the pointer is stored, so the entry must live until
// pumpVisibleModels has emptied the list.
uint32_t cOcclusionCuller::addEntry(Entry* entry)
{
    if (entry != nullptr && m_ulEntryNumber < m_ulCapacity)
        m_ppEntries[m_ulEntryNumber++] = entry;
    return m_ulEntryNumber;
}

// Orders the entries from near to far, so that updateEntries draws near proxies first and their
// depth can hide the later ones. With fewer than two entries the keys are not computed.
void cOcclusionCuller::sortEntries(const _sVector3d& point)
{
    if (m_ulEntryNumber < 2)
        return;
    for (uint32_t i = 0; i < m_ulEntryNumber; ++i) {
        Entry* e = m_ppEntries[i];
        // The first model of the first list gives the position. Without one, or without its
        // matrix, the centre offset counts from the world origin.
        _sVector3d p = _sVector3d::zero;
        if (!e->modelLists.empty() && e->modelLists[0].ulNumber > 0 &&
            e->modelLists[0].ppModels[0]->getWorldMatrix() != nullptr)
            p = e->modelLists[0].ppModels[0]->getWorldMatrix()->getTranslation();
        // The key is the squared distance less the radius term, which moves large entries forward:
        // distance 10 with a term of 36 gives 64 and sorts ahead of distance 9 with a term of 0,
        // which gives 81.
        e->fSortKey = (p + e->v3CenterOffset - point).lengthSquared() - e->fRadiusTerm;
    }
    // Swaps neighbours until a whole pass needs no swap, so an almost sorted list is done quickly.
    // The strict comparison keeps entries with equal keys in order and guarantees that the loop
    // ends.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t i = 0; i + 1 < m_ulEntryNumber; ++i)
            if (m_ppEntries[i]->fSortKey > m_ppEntries[i + 1]->fSortKey) {
                Entry* t = m_ppEntries[i];
                m_ppEntries[i] = m_ppEntries[i + 1];
                m_ppEntries[i + 1] = t;
                swapped = true;
            }
    }
}

// Draws each entry's proxies inside its samples query. Results are not read here, since the GPU
// may not have them yet; pumpVisibleModels picks them up. Without a camera or target no query
// starts and the entries keep their last sample counts.
void cOcclusionCuller::updateEntries(const _sCamera* camera)
{
    if (camera == nullptr)
        return;
    sortEntries(camera->vEye);
    if (m_pTarget == nullptr || !_sRender::setRenderTarget(m_pTarget, true, false))
        return;
    _sMatrix44 vp;
    vp.setMul(camera->mProjection, camera->mView);
    _sRender::setViewport(0, 0, m_pTarget->getWidth(), m_pTarget->getHeight());
    // Depth starts at the far end, so an entry can be hidden only by proxies drawn in this pass,
    // not by the scene itself.
    _sRender::clear(true, true, false, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
    // The proxies need depth and the query counters only: no colour is written.
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    // The bk_ flags mirror GL's state, so they have to change together with the direct glDisable
    // calls, or later engine code would rely on outdated values.
    _sRender::bk_vertexProgram = false;
    _sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
    _sRender::disableTextureUnits();
    _sShaderConstantTable* transform = nullptr;
    // Checked on each update because the manager may have lost the shader since it was looked up.
    // In that case transform stays null and the loop draws boxes.
    const bool shaded = s_pShader != nullptr && isShaderLive();
    if (shaded) {
        _sRender::loadShader(s_pShader, 0);
        transform = vertexTable(s_pShader);
        if (const _sShaderConstantTable* colour = pixelTable(s_pShader);
            colour != nullptr && s_slConstIndex_Color >= 0) {
            _sShaderConstantTable::ShaderParam param;
            param.index = s_slConstIndex_Color;
            colour->setVector(param, _sSerial::_sVector4d{1.0f, 0.0f, 0.0f, 1.0f});
        }
    }
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
    // The mask is saved here because the pass turns it off and has to give it back at the end.
    bool mask[4] = {};
    _sRender::getColorMask(&mask[0], &mask[1], &mask[2], &mask[3]);
    _sRender::setColorMask(false, false, false, false);
    // Depth writes stay on although colour is off: the depth of each proxy is what hides the ones
    // behind it.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL, true);
    // Without culling the inner faces count too, so a box around the camera still yields samples.
    glDisable(GL_CULL_FACE);
    _sRender::bk_CullMode = _sSceneState::kCULLMODE_NONE;
    // Both stacks are saved. Modelview becomes identity, and projection stays the current mode
    // through the loop, because the box path loads its complete transform there.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    for (uint32_t i = 0; i < m_ulEntryNumber; ++i) {
        Entry* e = m_ppEntries[i];
        // If the ring has no free slot, the entry is still drawn for the depth it gives later
        // ones, but its samples are not counted. began keeps endQuery from being called without a
        // matching begin.
        const bool began = e->pQuery != nullptr && e->pQuery->beginQuery();
        // The models of the first list share one query, so the count describes the entry as a
        // whole.
        if (!e->modelLists.empty())
            for (uint32_t k = 0; k < e->modelLists[0].ulNumber; ++k) {
                const _sModel* model = e->modelLists[0].ppModels[k];
                const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
                if (header == nullptr)
                    continue;
                _sMatrix44 m = vp;
                if (model->getWorldMatrix() != nullptr)
                    m.setMul(vp, *model->getWorldMatrix());
                if (transform != nullptr) {
                    setRegister(transform, s_slConstIndex_Local2Proj, m);
                    drawShapeProxy(header);
                } else {
                    // The matrix is laid out by rows, whereas plain glLoadMatrixf expects columns,
                    // hence the transposing call.
                    glLoadTransposeMatrixf(&m.m[0][0]);
                    drawBoxProxy(header);
                }
            }
        if (began)
            e->pQuery->endQuery();
    }
    // Projection is still the current mode, so it is popped first; modelview follows and remains
    // current.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (shaded) {
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        _sRender::bk_vertexProgram = false;
        _sRender::bk_fragmentProgram = false;
        _sShaderManager::clearShadowingShader();
    }
    _sRender::setColorMask(mask[0], mask[1], mask[2], mask[3]);
}

// Queues the models of visible entries into the given pass and empties the list, so entries have
// to be added again before the next update. While a result is not ready, the entry's last sample
// count decides, so it does not blink out when the GPU lags behind.
void cOcclusionCuller::pumpVisibleModels(uint32_t sceneManagerId)
{
    m_ulVisibleModels = m_ulVisibleEntries = 0;
    _sSceneManager* pass = _sSceneManager::get(sceneManagerId);
    for (uint32_t i = 0; i < m_ulEntryNumber; ++i) {
        Entry* e = m_ppEntries[i];
        uint32_t samples = 0;
        if (e->pQuery != nullptr && e->pQuery->getValue(samples))
            e->ulVisibleSamples = samples;
        if (e->ulVisibleSamples == 0 || e->modelLists.empty())
            continue;
        // A count above kLOD_THRESHOLD selects the first model list, and one equal to or below it
        // the last. An entry with a single list gets that one either way.
        const ModelList& list =
            e->ulVisibleSamples > kLOD_THRESHOLD ? e->modelLists.front() : e->modelLists.back();
        if (pass != nullptr)
            for (uint32_t k = 0; k < list.ulNumber; ++k)
                pass->addModel(list.ppModels[k]);
        // Both totals count what was judged visible, so they grow even when no scene manager is
        // found for the id.
        m_ulVisibleModels += list.ulNumber;
        ++m_ulVisibleEntries;
    }
    // Only the count is reset. The sample counts live in the entries themselves and so carry over
    // to the next round.
    m_ulEntryNumber = 0;
}
