/*
 * Wraps a scene database as a set of drawable models, one per shape header, and groups several
 * such wrappers into an array. initialize() attaches shader groups to the database's states and
 * makes the models; the setters then push colour, blending and sort group to each model, and
 * draw() hands the models to the scene manager. Setters reach only models that already exist, so
 * they have to follow initialize(). destroy() detaches the shader groups, while the models
 * themselves are deleted in the wrapper's destructor.
 */
#include "ui/modules/cMomModel.h"

#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace {

// Does nothing for a null database, as in a wrapper that was given none, or when the renderer has
// no group manager.
void detachGroups(_sSerial::_sSceneDatabase* database)
{
    if (!database)
        return;
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->detachShaderGroup(database);
}

} // namespace

cMomModel::cMomModel()
{
    // Paired with decOv() in the destructor, which runs after the models are gone.
    cVeloGlobalSpace::incOv();
}

cMomModel::~cMomModel()
{
    for (auto it = models.rbegin(); it != models.rend(); ++it)
        delete *it;
    models.clear();
    cVeloGlobalSpace::decOv();
}

void cMomModel::initialize(_sSerial::_sSceneDatabase* db)
{
    // Stored even when null, so destroy() and holds() see what was passed in.
    database = db;
    if (!db)
        return;
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (int32_t i = 0; i < db->getStateNumber(); ++i) {
        _sSerial::_sState* state = db->getState(i);
        if (!state)
            continue;
        // A state the scene gave no shader draws as a plain alpha-blended textured surface.
        if (state->shaderName.getText()[0] == '\0') {
            state->shaderName.set("cstmPT_A");
            state->blendMode = 0;
            state->blendSrc = 4;
            state->blendDst = 5;
        }
        if (groups)
            groups->attachShaderGroup(state, nullptr);
    }
    const int32_t headers = db->getShapeHeaderNumber();
    models.reserve(size_t(headers > 0 ? headers : 0));
    for (int32_t i = 0; i < headers; ++i) {
        auto* model = new _sStandardModel;
        model->initialize(db, i);
        // Each model is given the address of the wrapper's one worldMatrix, not a matrix of its
        // own.
        model->entryWorldMatrix(&worldMatrix);
        models.push_back(model);
    }
}

void cMomModel::draw(_sSceneManager* manager)
{
    if (!manager)
        return;
    for (_sModel* model : models)
        if (model->getTransparency() > 0.0f)
            manager->addModel(model);
}

void cMomModel::draw(_sSceneManager* manager, unsigned short index)
{
    if (!manager || index >= models.size())
        return;
    // Drawing by index does not test transparency, unlike the draw of the whole set.
    manager->addModel(models[index]);
}

void cMomModel::setColor(const _sSerial::_sColor8& colour)
{
    const bool opaque = colour.getA() == 255;
    for (_sModel* model : models) {
        model->enableFilterColor(true);
        model->setFilterColor(colour);
        // An alpha of 128 forces alpha on with a transparency of about 0.502; an alpha of 0 makes
        // draw(manager) skip the model.
        model->enableForcedAlpha(!opaque);
        // An opaque colour also clears a transparency left by an earlier, fainter one: the
        // wrapper is drawn again by draw(manager), which skips models of transparency 0.
        model->setTransparency(opaque ? 1.0f : float(colour.getA()) / 255.0f);
    }
}

void cMomModel::setBlendMode(unsigned short mode, unsigned short source,
                             unsigned short destination)
{
    for (_sModel* model : models) {
        model->enableForcedBlendMode(true);
        // Forced alpha is also switched by setColor(), and an opaque colour there turns it off, so
        // the later of the two calls decides.
        model->enableForcedAlpha(true);
        model->setBlendMode(_sSceneState::BLEND_MODE(mode));
        model->setBlendFactorSrc(_sSceneState::BLEND_FACTOR(source));
        model->setBlendFactorDst(_sSceneState::BLEND_FACTOR(destination));
    }
}

void cMomModel::setSortGroup(unsigned short group)
{
    for (_sModel* model : models)
        model->setSortGroup(group);
}

// The colour is written into the states reached through the shape headers, not into the models, so
// whatever else uses the same state takes it too. Models without a header and shapes without a
// state are passed over.
void cMomModel::setCarShColor(const _sSerial::_sColor8& colour)
{
    const _sSerial::_sVector4d value{float(colour.getR()) / 255.0f,
                                     float(colour.getG()) / 255.0f,
                                     float(colour.getB()) / 255.0f,
                                     float(colour.getA()) / 255.0f};
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (_sModel* model : models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        if (!header)
            continue;
        for (int32_t s = 0; s < header->shape.getSize(); ++s) {
            _sSerial::_sShape* shape = header->shape[s];
            _sSerial::_sState* state = shape ? shape->state : nullptr;
            if (!state)
                continue;
            // Attaching waits until the parameters have been walked, so a state with several
            // matches is attached once for this shape, and one without a match is not touched.
            bool changed = false;
            for (int32_t p = 0; p < state->userParameter.getSize(); ++p) {
                _sSerial::_sParameter& parameter = state->userParameter[p];
                // The whole name: strcmp also compares the terminating zero.
                if (std::strcmp(parameter.getName(), "nuvoSA_color") == 0) {
                    parameter.setValue(_sSerial::_sVariant(value));
                    changed = true;
                }
            }
            // A shader group takes a state's parameters into its constants when it is
            // attached: attached again, the state draws in the new colour.
            if (changed && groups)
                groups->attachShaderGroup(state, nullptr);
        }
    }
}

void cMomModel::destroy()
{
    // The delay is set before Destroy(), and database is still read after it, so this code relies
    // on the object outliving that call.
    SetDeleteDelay(1);
    Destroy();
    detachGroups(database);
}

cMomModelArray::~cMomModelArray()
{
    destroy();
}

// Wrappers are appended to those already held, so a rebuild needs destroy() first. Each wrapper
// runs its own initialize() on the same database and so attaches the shader groups again.
void cMomModelArray::initialize(_sSerial::_sSceneDatabase* db, unsigned long count)
{
    database = db;
    models.reserve(models.size() + count);
    for (unsigned long i = 0; i < count; ++i) {
        auto* model = new cMomModel;
        model->initialize(db);
        models.push_back(model);
    }
}

// May be called repeatedly: the list is left empty, so the destructor's own call then finds
// nothing to do. Shader groups are detached once per wrapper, even though the wrappers share a
// database.
void cMomModelArray::destroy()
{
    for (cMomModel*& model : models) {
        if (!model)
            continue;
        model->SetDeleteDelay(1);
        model->Destroy();
        detachGroups(model->database);
        model = nullptr;
    }
    models.clear();
    database = nullptr;
}

bool cMomModelArray::holds(const _sSerial::_sSceneDatabase* db, std::size_t count) const
{
    // An empty array matches a count of 0 whatever the database, as there is no wrapper to
    // compare.
    if (models.size() != count)
        return false;
    for (const cMomModel* model : models)
        if (!model || model->database != db)
            return false;
    return true;
}
