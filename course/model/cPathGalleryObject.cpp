/*
 * Puts animated spectators along a path and queues the near ones for drawing. initialize clones
 * the scene, makes templates from the shaped bones of its skeletons (initializeModelData), then
 * picks a path file by the day of the month and stamps a copy of a template at each point that
 * names a model (initializePathData), so the templates must exist before the points are placed.
 * draw culls the copies by sphere and distance, queues the first model as it stands and turns the
 * second by partAngle, either towards the target or to and fro with time.
 */
#include "course/model/cPathGalleryObject.h"

#include <cmath>
#include <ctime>

#include "app/base/cTimer.h"
#include "course/cCullingCamera.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sSceneManager.h"

using _sSerial::_sMatrix34;
using _sSerial::_sShapeHeader;
using _sSerial::_sVector3d;

namespace {

constexpr float kTwoPi = 6.2831855f;

// c0' = cos a c0 - sin a c2, c2' = sin a c0 + cos a c2: the frame turned about its own y axis.
_sMatrix34 turnedY(const _sMatrix34& m, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // At a = 90 degrees the new z axis is the old x axis, so a positive angle turns z towards x,
    // the same sense as atan2(x, z) in partAngle. Column 1 and the translation stay as they were.
    _sMatrix34 out = m;
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = c * m.m[r][0] - s * m.m[r][2];
        out.m[r][2] = s * m.m[r][0] + c * m.m[r][2];
    }
    return out;
}

_sMatrix34 inverseOf(const _sMatrix34& m)
{
    _sMatrix34 inverse;
    inverse.setInverse(m);
    return inverse;
}

} // namespace

cPathGalleryObject::DayOfMonth cPathGalleryObject::s_pfnDayOfMonth = &cPathGalleryObject::localDayOfMonth;

int cPathGalleryObject::localDayOfMonth()
{
    const time_t now = time(nullptr);
    struct tm local = {};
    if (!localtime_r(&now, &local))
        return 1;
    return local.tm_mday;
}

cPathGalleryObject::cPathGalleryObject(cRenderer::SCENE_MANAGER_ID id) : cPathObject(id) {}

// The spectators and templates go before the base's clones their models are bound to.
cPathGalleryObject::~cPathGalleryObject() = default;

// Letters since the last underscore form the key and digits are added to that key's value:
// "gallery_f4_l30" gives f = 4 and l = 30, hence following on, a rate of 0.25 and a limit of 30
// degrees. A key must match exactly, so digits after a longer word have no effect, and a key used
// twice joins its digits.
void cPathGalleryObject::parseName(const char* name, GalleryObjectData* data)
{
    std::string key;
    std::map<std::string, std::string> values;
    for (const char* c = name; c && *c; ++c) {
        if (*c == '_')
            key.clear();
        else if (*c >= '0' && *c <= '9')
            values[key].push_back(*c);
        else
            key.push_back(*c);
    }
    // Decimal values beyond 2^31 - 1 saturate: a rate of 0 is as good as none.
    const auto number = [&](const char* k) -> long long {
        const auto found = values.find(k);
        if (found == values.end())
            return -1;
        long long n = 0;
        for (char digit : found->second)
            n = n > 0x7FFFFFFFll ? n : n * 10 + (digit - '0');
        return n;
    };
    if (const long long f = number("f"); f >= 0) {
        // f below 100 means following, from 100 on swinging: f120 gives one full swing every 120
        // units of the timer. f0 follows too and leaves the rate alone, avoiding a division by
        // zero.
        data->bFollow = f < 100;
        if (f > 0)
            data->fRate = 1.0f / float(f);
    }
    // Without l the limit stays 0 and the part does not turn in either mode.
    if (const long long l = number("l"); l >= 0)
        data->fLimit = float(l) * kDegrees;
}

float cPathGalleryObject::partAngle(const GalleryObjectData& data, const _sVector3d& target,
                                    float t)
{
    if (!data.bFollow)
        return std::sin(t * kTwoPi * data.fRate + data.fPhase) * data.fLimit;
    const _sVector3d local = data.mFrameInverse.transformPoint(target);
    // Angle about the frame's y axis from z towards x, height ignored; a target at local (1, 0, 1)
    // gives 45 degrees, cut to 30 by a limit of 30.
    const float a = std::atan2(local.x, local.z);
    return std::fmax(-data.fLimit, std::fmin(data.fLimit, a));
}

void cPathGalleryObject::initialize(_sSerial::_sSceneDatabase* database,
                                    const std::vector<std::string>& paths,
                                    const cShaderConfig* config, long sortGroup)
{
    if (!pSceneDatabase.pDatabase) {
        pSceneDatabase.pDatabase = database;
        if (database) {
            pSceneDatabase.createClones(database);
            for (int t = 0; t < database->texture.getSize(); ++t)
                cRenderer::cacheTexture(database->texture[t]);
        }
    }
    pSceneDatabase.setShader(config, "bg");
    for (_sSerial::_sSkeleton* skeleton : pSceneDatabase.aCloneSkeleton)
        for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b)
            if (_sSerial::_sBone* bone = skeleton->bone[b])
                if (bone->shapeHeader)
                    bone->shapeHeader->sortGroup = uint16_t(sortGroup);
    initializeModelData(std::vector<_sSerial::_sSkeleton*>(pSceneDatabase.aCloneSkeleton));
    if (paths.empty())
        return;
    const size_t index = pathIndex(s_pfnDayOfMonth ? s_pfnDayOfMonth() : 1, paths.size());
    cPathUtil path;
    std::vector<PATH_VERTEX> points;
    // The vertices are copied out before unload; a file that cannot be loaded leaves the list
    // empty and so places no spectators.
    if (path.load(paths[index].c_str()))
        for (int32_t i = 0; i < path.pointCount; ++i)
            points.push_back(path.getVertex(i));
    path.unload();
    initializePathData(points);
}

void cPathGalleryObject::initializeModelData(const std::vector<_sSerial::_sSkeleton*>& skeletons)
{
    std::map<uint32_t, const _sSerial::_sBone*> joints;
    for (size_t i = 0; i < skeletons.size(); ++i) {
        const _sSerial::_sSkeleton* skeleton = skeletons[i];
        for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b) {
            const _sSerial::_sBone* bone = skeleton->bone[b];
            if (!bone || !bone->shapeHeader)
                continue;
            cStandardModel model;
            model.initialize(static_cast<_sShapeHeader*>(bone->shapeHeader));
            model.setWorldMatrix(inverseDefaultMatrix(bone->mtxDefault));
            mapGallery[uint32_t(i)].aModel[0].push_back(model);
            // The last shaped bone wins, so for a skeleton with two shapes this is the bone of the
            // turning part, aModel[0][1].
            joints[uint32_t(i)] = bone;
        }
    }
    for (auto& [key, data] : mapGallery) {
        // parseName writes only what the name holds, so the defaults have to be set before it.
        data.fRate = data.fPhase = data.fLimit = 0.0f;
        data.bFollow = false;
        if (key < skeletons.size() && skeletons[key])
            parseName(skeletons[key]->name.getText(), &data);
        const auto joint = joints.find(key);
        if (joint == joints.end())
            continue;
        data.mJoint = joint->second->mtxLocal;
        data.mJointInverse = inverseOf(data.mJoint);
    }
}

void cPathGalleryObject::initializePathData(const std::vector<PATH_VERTEX>& points)
{
    // Without templates there is nothing to place (the template index would divide by zero).
    if (mapGallery.empty()) {
        aGalleryObjectData.clear();
        return;
    }
    aGalleryObjectData.resize(points.size());
    const uint32_t templates = uint32_t(mapGallery.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const PATH_VERTEX& p = points[i];
        uint32_t id = 0;
        if (!modelIdOf(p.U, &id))
            continue;
        _sMatrix34 placement = cPathModelAttr::createMatrix(
            {p.userA[0], p.userA[1], p.userA[2]}, {p.x, p.y, p.z});
        // Scales the spectator along its own axes, x and z by userB[2] and y by userB[3], leaving
        // its position alone: 1 and 1.2 make it a fifth taller at the same width.
        for (int r = 0; r < 3; ++r) {
            placement.m[r][0] *= p.userB[2];
            placement.m[r][2] *= p.userB[2];
            placement.m[r][1] *= p.userB[3];
        }
        GalleryObjectData& spectator = aGalleryObjectData[i];
        // An id past the last template wraps round: with 3 templates, id 7 takes template 1.
        spectator = mapGallery[id % templates];
        for (std::vector<cStandardModel>& list : spectator.aModel)
            for (cStandardModel& model : list)
                model.setWorldMatrix(placement * model.mWorld);
        float radius = 0.0f;
        for (const cStandardModel& model : spectator.aModel[0]) {
            const _sShapeHeader* header = model.getShapeHeader();
            if (!header)
                continue;
            const float r = columnLength(model.mWorld, 0) * header->BSphere.w;
            if (r <= radius)
                continue;
            radius = r;
            const _sVector3d c =
                model.mWorld.transformPoint({header->BSphere.x, header->BSphere.y, header->BSphere.z});
            spectator.afSphere[0] = c.x;
            spectator.afSphere[1] = c.y;
            spectator.afSphere[2] = c.z;
            spectator.afSphere[3] = r;
        }
        if (spectator.aModel[0].size() >= 2) {
            // Chosen so that mFrame * mJoint gives back the placed matrix of the part; draw puts
            // its turn between the two, so an angle of 0 leaves the part in its placed pose.
            spectator.mFrame = spectator.aModel[0][1].mWorld * spectator.mJointInverse;
            spectator.mFrameInverse = inverseOf(spectator.mFrame);
        }
        // Comes from the position, so spectators with different coordinate sums swing out of step
        // while a given spot keeps its phase.
        spectator.fPhase = (p.y + p.x) + p.z;
    }
}

void cPathGalleryObject::draw(const _sVector3d& target)
{
    m_uDrawn = 0;
    if (!bDraw || !pSceneManager || !pSceneManager->getAttachedCamera())
        return;
    const cCullingCamera camera(*pSceneManager->getAttachedCamera(),
                                cCullingCamera::sParam{kFarClip});
    const float t = float(cTimer::now());
    for (GalleryObjectData& spectator : aGalleryObjectData) {
        if (spectator.aModel[0].empty())
            continue;
        const _sSerial::_sVector4d sphere{spectator.afSphere[0], spectator.afSphere[1],
                                          spectator.afSphere[2], spectator.afSphere[3]};
        if (!camera.isVisible(&sphere))
            continue;
        const _sVector3d centre{sphere.x, sphere.y, sphere.z};
        if ((centre - camera.vEye).lengthSquared() >= kDrawDistanceSquared)
            continue;
        pSceneManager->addModel(&spectator.aModel[0][0]);
        ++m_uDrawn;
        if (spectator.aModel[0].size() < 2)
            continue;
        const float a = partAngle(spectator, target, t);
        cStandardModel& part = spectator.aModel[0][1];
        // Built anew from mFrame on each draw, so the turns do not add up. Models past the second
        // are not queued.
        part.setWorldMatrix(turnedY(spectator.mFrame, a) * spectator.mJoint);
        pSceneManager->addModel(&part);
    }
}
