#include "carmodel/model/cCarTireModel.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "app/base/cFileUtil.h"
#include "carmodel/model/cShadowCarObjectCombiner.h"
#include "carmodel/state/cCarState.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCarData.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/objects/cResourceStorage.h"
#include "render/objects/cShadowingObject.h"

namespace {
constexpr uint32_t kTIRE_SHADOW_MANAGER = 16;
constexpr uint8_t kTIRE_CALIPER_CATEGORY = 0x94;
constexpr size_t kPATH = 260;
constexpr uint32_t kTIRE_FRAME_MANAGER = 12; // the main 3D frame
constexpr uint32_t kTIRE_BACK_MIRROR_MANAGER = 5;
// Group k of the unit models sorts after the groups before it, from the frame's group 12 on.
constexpr uint16_t kUNIT_MODEL_SORT_GROUP = 12;
constexpr uint8_t kTIRE_FILL_TRANSPARENT = 2;

// "folder/stem.efo" or "folder/stem_suffix.efo"; false when it does not fit.
bool formatPath(char (&out)[kPATH], const char* folder, const char* stem, const char* suffix)
{
    const int n = suffix ? std::snprintf(out, kPATH, "%s/%s_%s.efo", folder, stem, suffix)
                         : std::snprintf(out, kPATH, "%s/%s.efo", folder, stem);
    return n > 0 && size_t(n) < kPATH;
}

bool canRead(const char* path)
{
    return cFileUtil::probeFile(path) == cFileUtil::READ_OK;
}

// Counts every shape of a unit-model header into the transparent group, and initialises it
// with the spare texture in the empty texture slots (a header with an empty slot does not
// initialise). The materials are the wheels' own, so both changes are undone afterwards.
void initializeUnitHeader(_sSerial::_sShapeHeader* header)
{
    std::set<_sSerial::_sState*> materials;
    for (int32_t s = 0; s < header->shape.getSize(); ++s)
        if (header->shape[s] && header->shape[s]->state)
            materials.insert(header->shape[s]->state);
    _sSerial::_sTexture* spare = cResourceDuplicator::s_pSpareTextureHook
                                     ? cResourceDuplicator::s_pSpareTextureHook()
                                     : cRenderer::spareTexture();
    std::vector<std::pair<_sSerial::_sState*, uint8_t>> fills;
    cResourceDuplicator::PaddedSlots padded;
    for (_sSerial::_sState* material : materials) {
        fills.push_back({material, material->fillType});
        material->fillType = kTIRE_FILL_TRANSPARENT;
        cResourceDuplicator::padTextureSlots(material, spare, padded);
    }
    header->initialize();
    cResourceDuplicator::clearPaddedSlots(padded);
    for (const auto& [material, fill] : fills)
        material->fillType = fill;
}
} // namespace

cCarTireModel::~cCarTireModel()
{
    destroy();
    std::vector<_sModel*>().swap(unitModels);
}

void cCarTireModel::initialize()
{
    destroy();
    frontFenderOffset = 0;
    rearFenderOffset = 0;
}

bool cCarTireModel::isHandledParts(uint16_t partId)
{
    return isWheel(partId) || (partId >> 8) == kTIRE_CALIPER_CATEGORY;
}

void cCarTireModel::getResourceFileName(const cCarParts* part, const char* folder,
                                        cResourceList* list)
{
    if (!part || !list)
        return;
    const uint16_t id = uint16_t(part->id);
    char path[kPATH];
    if (isWheel(id)) {
        for (const char* suffix : s_szWheelLoadSuffix) {
            if (formatPath(path, folder, part->stem, suffix) && canRead(path))
                list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
            else
                list->appendFile(s_szDummyWheelModel, cResourceList::kTYPE_UNKNOWN);
        }
        return;
    }
    if (formatPath(path, folder, part->stem, nullptr) && canRead(path))
        list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
    else
        list->appendFile(s_szDummyCaliperModel, cResourceList::kTYPE_UNKNOWN);
}

cCarObject* cCarTireModel::makeObject(_sSerial::_sSceneDatabase* database,
                                      const cShaderConfig* config, uint8_t shadowMapIndex,
                                      uint16_t partId)
{
    cCarObject* object = new cCarObject();
    object->m_usPartsID = partId;
    if (!database)
        return object;
    object->load(database, config, nullptr);
    // Only the wheels cast shadows; the calipers lie inside them.
    if (isWheel(partId)) {
        object->createShadowModel(shadowMapIndex);
        object->setSceneManagerShadow(kTIRE_SHADOW_MANAGER + shadowMapIndex);
    }
    return object;
}

void cCarTireModel::create(const cCarParts* part, cResourceStorage* storage, const char* folder,
                           uint8_t shadowMapIndex, const cShaderConfig* config)
{
    if (!part || !storage)
        return;
    const uint16_t id = uint16_t(part->id);
    char path[kPATH];
    if (isWheel(id)) {
        for (int i = 0; i < kWHEELS; ++i) {
            if (wheel[i])
                continue;
            _sSerial::_sSceneDatabase* database = nullptr;
            if (formatPath(path, folder, part->stem, s_szWheelLoadSuffix[i]))
                database = storage->getSceneDatabase(path);
            if (!database)
                database = storage->getSceneDatabase(s_szDummyWheelModel);
            if (database)
                wheel[i] = makeObject(database, config, shadowMapIndex, id);
        }
        return;
    }
    if ((id >> 8) != kTIRE_CALIPER_CATEGORY)
        return;
    _sSerial::_sSceneDatabase* database = nullptr;
    if (formatPath(path, folder, part->stem, nullptr))
        database = storage->getSceneDatabase(path);
    if (!database)
        database = storage->getSceneDatabase(s_szDummyCaliperModel);
    if (!database)
        return;
    for (int i = 0; i < kWHEELS; ++i) {
        if (caliper[i])
            continue;
        caliper[i] = makeObject(database, config, shadowMapIndex, id);
        // One file holds both axles: each caliper hides the other axle's shapes.
        caliper[i]->hideModelByFooter(i < 2 ? "CALIPER_Rr_Shape" : "CALIPER_Fr_Shape", true);
    }
}

void cCarTireModel::modelValidCheck(uint8_t shadowMapIndex, cResourceStorage* storage)
{
    _sSerial::_sSceneDatabase* dummyWheel =
        storage ? storage->getSceneDatabase(s_szDummyWheelModel) : nullptr;
    _sSerial::_sSceneDatabase* dummyCaliper =
        storage ? storage->getSceneDatabase(s_szDummyCaliperModel) : nullptr;
    for (int i = 0; i < kWHEELS; ++i) {
        if (!wheel[i]) {
            wheel[i] = makeObject(dummyWheel, nullptr, shadowMapIndex, 0);
            if (!dummyWheel && wheel[i]->load(s_szDummyWheelModel, nullptr, nullptr)) {
                wheel[i]->createShadowModel(shadowMapIndex);
                wheel[i]->setSceneManagerShadow(kTIRE_SHADOW_MANAGER + shadowMapIndex);
            }
        }
        if (!caliper[i]) {
            caliper[i] = makeObject(dummyCaliper, nullptr, shadowMapIndex, 0xFFFF);
            if (!dummyCaliper)
                caliper[i]->load(s_szDummyCaliperModel, nullptr, nullptr);
        }
    }
}

void cCarTireModel::update(const cCarState* state)
{
    if (!state)
        return;
    for (int i = 0; i < kWHEELS; ++i) {
        _sSerial::_sMatrix34 spun = state->tireMatrix[i];
        _sSerial::_sMatrix34 base = state->tireBaseMatrix[i];
        const bool minusSide = (i & 1) != 0;
        if (minusSide) {
            // Half a turn about the wheel's own Y: columns 0 and 2 change sign.
            for (int r = 0; r < 3; ++r) {
                spun.m[r][0] = -spun.m[r][0];
                spun.m[r][2] = -spun.m[r][2];
            }
        }
        const float q = i < 2 ? frontFenderOffset * kFRONT_FENDER_STEP
                              : rearFenderOffset * kREAR_FENDER_STEP;
        const float side = minusSide ? -q : q;
        for (int r = 0; r < 3; ++r) {
            // Column 0 of the turned wheel points outward on both sides.
            spun.m[r][3] += q * spun.m[r][0];
            base.m[r][3] += side * base.m[r][0];
        }
        setBrakeRotorOpacity(unsigned(i), state->brakeHeat[i]);
        wheelMatrix[i] = spun;
        if (enableDrawShadow && combinedShadow && shadowCombiner[i])
            if (cShadowModelObject* shadow = shadowCombiner[i]->getCombinedObject())
                shadow->update(nullptr);
        if (cCarObject* w = wheel[i]) {
            w->setEnableDrawShadow(enableDrawShadow && !combinedShadow);
            w->setEnableClipShadow(enableClipShadow);
            w->getWorldMatrix() = spun;
            w->update(nullptr);
        }
        if (cCarObject* c = caliper[i]) {
            c->getWorldMatrix() = base;
            c->update(nullptr);
        }
    }
}

void cCarTireModel::draw()
{
    if (useUnitModels) {
        if (_sSceneManager* manager = _sSceneManager::get(kTIRE_FRAME_MANAGER))
            for (_sModel* model : unitModels)
                manager->addModel(model);
    } else {
        for (int i = 0; i < kWHEELS; ++i) {
            if (wheel[i])
                wheel[i]->draw(nullptr);
            if (caliper[i])
                caliper[i]->draw(nullptr);
        }
    }
    if (!combinedShadow)
        return;
    for (cShadowCarObjectCombiner* combiner : shadowCombiner) {
        cShadowModelObject* shadow = combiner ? combiner->getCombinedObject() : nullptr;
        if (!shadow)
            continue;
        if (enableDrawShadow) {
            shadow->clip();
            shadow->draw(nullptr);
        } else if (enableClipShadow) {
            shadow->clip();
        }
    }
}

void cCarTireModel::combineShadowObject(const cShaderConfig* config, unsigned long shadowMapIndex)
{
    for (int i = 0; i < kWHEELS; ++i) {
        cCarObject* w = wheel[i];
        if (!w)
            continue;
        if (shadowCombiner[i]) {
            shadowCombiner[i]->destroy();
            shadowCombiner[i]->initialize();
        } else {
            shadowCombiner[i] = new cShadowCarObjectCombiner();
        }
        cShadowCarObjectCombiner* combiner = shadowCombiner[i];
        w->getWorldMatrix() = _sSerial::_sMatrix34::unit;
        std::set<_sSerial::_sShapeHeader*> headers;
        w->enumCurrentShapeHeader(headers);
        for (_sSerial::_sShapeHeader* header : headers)
            combiner->sources.push_back({header, 0, uint32_t(std::max(header->shape.getSize(), 0)),
                                         &w->getWorldMatrix(), w->getSortGroup()});
        combiner->combine(config);
        w->getWorldMatrix() = wheelMatrix[i];
        if (cShadowModelObject* shadow = combiner->getCombinedObject()) {
            shadow->setShadowMapIndex(shadowMapIndex);
            shadow->m_ulSceneManagerID = uint32_t(kTIRE_SHADOW_MANAGER + shadowMapIndex);
            shadow->entryWorldMatrix(&wheelMatrix[i]);
        }
    }
}

void cCarTireModel::setEnableCombinedShadowObject(bool on)
{
    combinedShadow = on;
    for (cCarObject* w : wheel)
        if (w)
            w->setEnableDrawShadow(enableDrawShadow && !on);
}

void cCarTireModel::drawBackMirrorModel()
{
    if (useUnitModels) {
        // Like the objects' mirror models: nothing while the mirror pass is not begun.
        _sSceneManager* manager = _sSceneManager::get(kTIRE_BACK_MIRROR_MANAGER);
        if (manager && manager->isBeginPacketList())
            for (_sModel* model : unitModels)
                manager->addModel(model);
        return;
    }
    for (cCarObject* w : wheel)
        if (w)
            w->drawBackMirrorModel(nullptr);
}

bool cCarTireModel::createBackMirrorModel()
{
    for (int i = 0; i < kWHEELS; ++i) {
        if (!wheel[i] || wheel[i]->hasBackMirrorModel())
            continue;
        wheel[i]->createBackMirrorModel();
        return i == kWHEELS - 1;
    }
    return true;
}

uint8_t cCarTireModel::setFenderOffset(unsigned long value)
{
    const uint8_t v = uint8_t(value & 0xF);
    if (v == 0)
        return 0;
    if (v <= 3)
        return frontFenderOffset = v;
    return rearFenderOffset = uint8_t(v - 3);
}

uint8_t cCarTireModel::toLevel(float x)
{
    if (!(x >= 0.0f))
        return 0;
    if (x > 1.0f)
        return 255;
    return uint8_t(x * 255.0f);
}

void cCarTireModel::setBrakeRotorOpacity(unsigned long wheelIndex, float x)
{
    cCarObject* w = wheelIndex < kWHEELS ? wheel[wheelIndex] : nullptr;
    if (w && w->getDynamicGroupRef(kROTOR_GROUP).active)
        w->setDynamicOpacity(kROTOR_GROUP, toLevel(x));
}

void cCarTireModel::setShadowMapIndex(uint8_t index)
{
    for (cCarObject* w : wheel)
        if (w) {
            w->setShadowMapIndex(index);
            w->setSceneManagerShadow(kTIRE_SHADOW_MANAGER + index);
        }
    for (cShadowCarObjectCombiner* combiner : shadowCombiner)
        if (cShadowModelObject* shadow = combiner ? combiner->getCombinedObject() : nullptr) {
            shadow->setShadowMapIndex(index);
            shadow->m_ulSceneManagerID = uint32_t(kTIRE_SHADOW_MANAGER + index);
        }
}

// The loops over every object walk the wheels and then the calipers, each array within its own
// bounds: g++ at -O3 with -march=native took the index dispatch of getCarObject, inlined into a
// loop to 2 * kWHEELS, for a read of wheel[4].
void cCarTireModel::setSceneManager(unsigned long id)
{
    const auto set = [id](cCarObject* object) {
        if (object)
            object->m_ulSceneManagerID = uint32_t(id);
    };
    std::for_each(std::begin(wheel), std::end(wheel), set);
    std::for_each(std::begin(caliper), std::end(caliper), set);
}

void cCarTireModel::setSortGroupOffset(uint16_t offset)
{
    const auto set = [offset](cCarObject* object) {
        if (object)
            object->setSortGroupOffset(offset);
    };
    std::for_each(std::begin(wheel), std::end(wheel), set);
    std::for_each(std::begin(caliper), std::end(caliper), set);
}

void cCarTireModel::updateAttachedMaterial(const cShaderConfig* config)
{
    for (cCarObject* w : wheel)
        if (w)
            w->updateAttachedMaterial(config);
}

cCarObject* cCarTireModel::getCarObject(unsigned long n) const
{
    if (n < kWHEELS)
        return wheel[n];
    if (n < 2 * kWHEELS)
        return caliper[n - kWHEELS];
    return nullptr;
}

int cCarTireModel::getCarObjectNumber() const
{
    const auto present = [](const cCarObject* object) { return object != nullptr; };
    return int(std::count_if(std::begin(wheel), std::end(wheel), present) +
               std::count_if(std::begin(caliper), std::end(caliper), present));
}

void cCarTireModel::enumShapeByShader(const _sShader* shader,
                                      const std::set<_sSerial::_sShapeHeader*>& headers,
                                      std::set<_sSerial::_sShape*>& out)
{
    for (_sSerial::_sShapeHeader* header : headers)
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            _sSerial::_sShape* shape = header->shape[s];
            if (shape && shape->state && shape->state->shader == shader)
                out.insert(shape);
        }
}

void cCarTireModel::appendCarObject(std::vector<ShaderUser>& users, cCarObject* object)
{
    if (!object)
        return;
    std::set<_sSerial::_sState*> materials;
    object->enumCurrentMaterial(materials);
    for (const _sSerial::_sState* material : materials) {
        const auto user = std::find_if(users.begin(), users.end(), [&](const ShaderUser& u) {
            return u.shader == material->shader;
        });
        if (user == users.end())
            users.push_back({material->shader, {object}});
        else
            user->objects.insert(object);
    }
}

void cCarTireModel::createShaderUnitModel()
{
    destroyShaderUnitModel();
    std::vector<ShaderUser> users;
    for (cCarObject* w : wheel)
        appendCarObject(users, w);
    for (cCarObject* c : caliper)
        appendCarObject(users, c);
    for (size_t k = 0; k < users.size(); ++k)
        for (cCarObject* object : users[k].objects) {
            std::set<_sSerial::_sShapeHeader*> headers;
            object->enumCurrentShapeHeader(headers);
            std::set<_sSerial::_sShape*> shapes;
            enumShapeByShader(users[k].shader, headers, shapes);
            if (shapes.empty())
                continue;
            _sSerial::_sShapeHeader* header = _sSerial::_sShapeHeader::_create();
            if (!header)
                continue;
            header->createShape(uint32_t(shapes.size()));
            if (size_t(header->shape.getSize()) != shapes.size()) {
                header->unlink();
                continue;
            }
            int32_t s = 0;
            for (const _sSerial::_sShape* source : shapes) {
                _sSerial::_sShape* shape = header->shape[s++];
                shape->displayList = source->displayList;
                shape->state = source->state;
                shape->BSphere = source->BSphere;
                shape->BBoxCenter = source->BBoxCenter;
                shape->BBoxSize = source->BBoxSize;
            }
            initializeUnitHeader(header);
            _sModel* model = new _sStandardModel();
            model->initialize(header);
            model->entryWorldMatrix(object->getWorldMatrixPtr());
            model->setSortGroup(uint16_t(kUNIT_MODEL_SORT_GROUP + k));
            unitModels.push_back(model);
        }
}

void cCarTireModel::destroyShaderUnitModel()
{
    for (_sModel* model : unitModels) {
        if (_sSerial::_sShapeHeader* header = model->getShapeHeader())
            header->unlink();
        delete model;
    }
    unitModels.clear();
}

void cCarTireModel::destroy()
{
    destroyShaderUnitModel();
    for (cShadowCarObjectCombiner*& combiner : shadowCombiner)
        if (combiner) {
            combiner->destroy();
            delete combiner;
            combiner = nullptr;
        }
    combinedShadow = false;
    for (int i = 0; i < kWHEELS; ++i) {
        for (cCarObject** slot : {&wheel[i], &caliper[i]}) {
            if (*slot) {
                (*slot)->destroy();
                delete *slot;
                *slot = nullptr;
            }
        }
    }
}
