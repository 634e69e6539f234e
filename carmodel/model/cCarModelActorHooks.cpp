#include "carmodel/model/cCarModelActorHooks.h"

#include "car/sActorHooks.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "player/database/cCarDB.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"

namespace {

// A race car: shadow on, painted, with its back-mirror copies and the player's team sticker;
// then the participant's set-up commands.
cCarModel* createModel(const cCarSpec* spec, long slot, _sSerial::_sTexture* teamSticker,
                       long lightingMode, long weather)
{
    if (!spec)
        return nullptr;
    // The model reads the car set-up it is given for its whole life: the participant's record.
    auto* model = new cCarModel(const_cast<cCarSpec*>(spec));
    model->tailLampMode = int32_t(lightingMode);
    model->create(slot, 1, true, true, false, false, nullptr, teamSticker, 0, false);
    model->postCommand(cCarModel::kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL, 0, 0);
    model->postCommand(cCarModel::kCOMMAND_ID_CREATE_CONE_LIGHT, uint32_t(weather), 0);
    return model;
}

void deleteModel(cCarModel* model)
{
    if (!model)
        return;
    model->destroy();
    delete model;
}

const char* partText(const cCarModel* model, uint16_t partId)
{
    if (!model || !model->carSpec || !cCarDB::_pInstance)
        return nullptr;
    for (const cCarObject* object : model->partObjects)
        if (object->m_usPartsID == partId)
            if (const cCarParts* part = cCarDB::_pInstance->getPartsByID(model->carSpec->carId, partId))
                return part->name;
    return nullptr;
}

void updateModel(cCarModel* model, const cCarState* state)
{
    if (!model || !state)
        return;
    // The pose writes back only the retractable lamps' moving bit and the stroke mode; the
    // participant's record keeps what its controller wrote, so the model works on a copy.
    cCarState copy = *state;
    model->update(&copy);
}

void drawModel(cCarModel* model)
{
    if (model)
        model->draw(nullptr);
}

void drawSpecular(cCarModel* model)
{
    if (model)
        model->drawSpecularObject(nullptr);
}

void forceHeadLightOff(cCarModel* model)
{
    if (model)
        model->forceHeadLightOff();
}

void setEnableDrawSpecularMap(long slot, bool enable)
{
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawSpecularMap(uint8_t(slot), enable);
}

bool customMuffler(const cCarModel* model)
{
    return model && model->isCustomMufflerOwn();
}

} // namespace

void cCarModelActorHooks::install(const char* colorRoot)
{
    cCarModel::setColorRoot(colorRoot);
    g_actorHooks.pCreateModel = &createModel;
    g_actorHooks.pDeleteModel = &deleteModel;
    g_actorHooks.pGetPartText = &partText;
    g_actorHooks.pUpdateModel = &updateModel;
    g_actorHooks.pDrawModel = &drawModel;
    g_actorHooks.pDrawSpecularObject = &drawSpecular;
    g_actorHooks.pForceHeadLightOff = &forceHeadLightOff;
    g_actorHooks.pSetEnableDrawSpecularMap = &setEnableDrawSpecularMap;
    g_actorHooks.pIsCustomMufflerOwn = &customMuffler;
}

void cCarModelActorHooks::uninstall()
{
    g_actorHooks = sActorHooks{};
    cCarModel::setColorRoot(nullptr);
}
