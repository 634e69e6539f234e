// The per-frame draw of a course-object set: level choice, visible lists, frustum culling, sign
// boards kept to a short distance, and the developer overlays.
#include <cstring>

#include "cabinet/sInterface.h"
#include "course/model/cCourseObjectEx.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

constexpr unsigned long kKeyWall = 80;    // 'P': the road-side wall in sky blue
constexpr unsigned long kKeyCorners = 78; // 'N': the corner boxes
const _sSerial::_sColor8 kSkyBlue(0xFF87CEEBu);
const _sSerial::_sColor8 kGreen(0xFF00FF00u);
const _sSerial::_sColor8 kYellow(0xFFFFFF00u);

// Headers built by load hold a single shape, so its state stands for the whole model.
const _sSerial::_sState* firstState(const _sSerial::_sShapeHeader* header)
{
    if (!header || header->shape.getSize() < 1 || !header->shape[0])
        return nullptr;
    return header->shape[0]->state;
}

// A board must pass all three tests: a box height under 2, at least 1001 polygons and a state name
// starting with the ten characters compared. A height of exactly 2 or a count of exactly 1000
// fails.
bool isSignBoard(const cCourseObjectEx::sModel& m)
{
    if (m.box.vSize.y >= cCourseObjectEx::kSignHeight)
        return false;
    const _sSerial::_sShapeHeader* header = m.model.getShapeHeader();
    const _sSerial::_sShape* shape =
        header && header->shape.getSize() > 0 ? header->shape[0] : nullptr;
    if (!shape || !shape->displayList || !shape->state)
        return false;
    return shape->displayList->polygonNumber > cCourseObjectEx::kSignPolygons &&
           std::strncmp(shape->state->name.getText(), "makersign_", 10) == 0;
}

// Whether any level-0 model of the object has its id flagged.
bool anyFlagged(const cCourseObjectEx::sObject& object, const std::vector<uint8_t>& flags)
{
    // The size test comes first because the flag list may be shorter than the ids reach.
    for (const cCourseObjectEx::sModel& m : object.aModel[0])
        if (m.uId < flags.size() && flags[m.uId])
            return true;
    return false;
}

void outlineCorners(_sSceneManager* manager, const cCullingCamera::sBBox& box,
                    const _sSerial::_sColor8& colour, bool edges)
{
    // Corners 0-3 are the +z face, 4-7 the -z face, in the same turn.
    static const int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // These current values are shared by all primitive drawing and are not restored, so each
    // caller sets all three. The unit matrix fits because the corners are already in world space.
    _sPrimitive::uColorCurrent = colour;
    _sPrimitive::pSceneManagerCurrent = manager;
    _sPrimitive::matrixCurrent = _sMatrix34::unit;
    if (!edges) {
        _sPrimitive::drawPrimitive(box.avCorner, 8, _sAttribute::kMATRIX_CAMERA,
                                   _sSceneState::kPRIMITIVE_POINTS, _sPrimitive::kFORMAT_POSITION);
        return;
    }
    _sVector3d lines[24];
    for (int e = 0; e < 12; ++e) {
        // Each edge fills two neighbouring vertices: edge 8 joins corners 0 and 4 and goes to
        // entries 16 and 17.
        lines[2 * e] = box.avCorner[kEdge[e][0]];
        lines[2 * e + 1] = box.avCorner[kEdge[e][1]];
    }
    _sPrimitive::drawPrimitive(lines, 24, _sAttribute::kMATRIX_CAMERA,
                               _sSceneState::kPRIMITIVE_LINES, _sPrimitive::kFORMAT_POSITION);
}

} // namespace

// Works in stages: queue pending preload models, choose a level for each object, collect the
// visibility bytes of both levels, then test the models of the chosen level one by one. The byte
// tests come before the frustum tests, and the shader test comes last.
void cCourseObjectEx::draw(_sSceneManager* sceneManager, cCamera* /*unused*/)
{
    m_counts = DrawCounts();
    // The counts are already cleared here, but the level choices of the previous draw remain when
    // it returns early.
    if (!bCreated || !sceneManager || !sceneManager->getAttachedCamera())
        return;
    const _sCamera& attached = *sceneManager->getAttachedCamera();
    const cCullingCamera A(attached, cullParam);
    const cCullingCamera B(attached, cCullingCamera::sParam{kSignFar});

    // Preload: every level-0 shape once, just inside the far plane.
    while (uPreloadDrawn < aPreload.size()) {
        // Finds the point on the view axis one unit short of the far plane. With a far distance of
        // 1000 and a view vector of length 10 the factor is 99.9, so the point lies 999 away. When
        // eye and target coincide it falls back to the eye.
        const _sVector3d v = attached.vTarget - attached.vEye;
        _sVector3d p = attached.vEye;
        if (v.lengthSquared() > 0.0f)
            p = attached.vEye + v * ((attached.fFar - 1.0f) / v.length());
        cStandardModel* model = aPreload[uPreloadDrawn];
        _sMatrix34 world = model->mWorld;
        // The translation held minus the box centre, so adding the point centres the box on it.
        // Doing this twice would shift the model again; uPreloadDrawn keeps each model to one
        // pass.
        world.setTranslation(world.getTranslation() + world.transformVector(p));
        model->setWorldMatrix(world);
        sceneManager->addModel(model);
        ++uPreloadDrawn;
        ++m_counts.uPreloadQueued;
    }

    // Level choice per object: 0, 1, or 2 (none).
    const size_t objects = mapObject.empty() ? 0 : mapObject.rbegin()->first + 1;
    // Sized by the highest key plus one so that keys index it directly. Keys 0 and 3 give four
    // entries, and the gaps 1 and 2 stay at 2.
    m_levelChoice.assign(objects, 2);
    const size_t headers0 = aShapeHeader[0].aShapeHeader.size();
    cVisibleManager& wall = aVisible[2];
    // With wall points, an object in view starts at level 1 and rises to level 0 only if it is
    // also within the detail range and one of its level-0 models is flagged for this camera
    // position. An object wholly 400 units ahead therefore stays at 1.
    if (!wall.avPoint.empty()) {
        const cCullingCamera D(A, cCullingCamera::sParam{kDetailFar});
        wall.selectSegment(A.vEye, headers0);
        for (const auto& [key, object] : mapObject) {
            if (!A.isBoxVisible(object.box))
                continue;
            m_levelChoice[key] = 1;
            if (D.isBoxVisible(object.box) && anyFlagged(object, wall.abFlag))
                m_levelChoice[key] = 0;
        }
    } else {
        for (const auto& [key, object] : mapObject) {
            if (!A.isBoxVisible(object.box))
                continue;
            // Without wall points level 1 is never chosen. The object box can be in view through a
            // gap between its models, so at least one model box must pass as well.
            for (const sModel& m : object.aModel[0])
                if (A.isBoxVisible(m.box)) {
                    m_levelChoice[key] = 0;
                    break;
                }
        }
    }

    // Visibility bytes per level.
    std::vector<uint8_t> visible[2];
    for (uint32_t p = 0; p < 2; ++p) {
        const size_t headers = aShapeHeader[p].aShapeHeader.size();
        if (aVisible[p].avPoint.empty()) {
            // A manager without points hides nothing, and frustum culling alone decides.
            visible[p].assign(headers, 1);
            continue;
        }
        aVisible[p].selectSegment(A.vEye, headers);
        visible[p] = aVisible[p].abFlag;
    }

    const bool corners = _sInterface::checkKeyboardSts(kKeyCorners);
    for (const auto& [key, object] : mapObject) {
        const uint32_t s = m_levelChoice[key];
        ++m_counts.auLevelObjects[s];
        // The range test must come first, as abDrawLevel has no entry for choice 2.
        if (s > 1 || !abDrawLevel[s])
            continue;
        for (const sModel& m : object.aModel[s]) {
            if (m.uId >= visible[s].size() || !visible[s][m.uId])
                continue;
            if (!A.isBoxVisible(m.box))
                continue;
            // The corner box is a second test for models whose axis-aligned box passed. With the
            // key on, yellow points mark those that fail here and green edges those that pass.
            if (!A.isBoxVisible(m.corners)) {
                if (corners)
                    outlineCorners(sceneManager, m.corners, kYellow, false);
                continue;
            }
            if (corners)
                outlineCorners(sceneManager, m.corners, kGreen, true);
            // A sign board must also pass both box tests with the 75-unit far limit. Its green
            // outline is already drawn by then, so it can show without the board.
            if (isSignBoard(m) && !(B.isBoxVisible(m.box) && B.isBoxVisible(m.corners)))
                continue;
            const _sSerial::_sState* state = firstState(m.model.getShapeHeader());
            // Only states with a shader group attached are drawn: those detached for the draw
            // mode and the never-attached "roadShadow" are not.
            if (!state || !state->userObject)
                continue;
            sceneManager->addModel(const_cast<cCopyableModel*>(&m.model));
            ++m_counts.uQueued;
        }
    }
    drawOverlays(sceneManager);
}

void cCourseObjectEx::drawOverlays(_sSceneManager* sceneManager)
{
    if (!_sInterface::checkKeyboardSts(kKeyWall))
        return;
    // The wall belongs to the manager that was given the side paths, and it may be absent or
    // empty.
    const cPathWall* wall = aVisible[2].pWall;
    if (!wall || wall->aVertex.empty())
        return;
    _sPrimitive::uColorCurrent = kSkyBlue;
    _sPrimitive::pSceneManagerCurrent = sceneManager;
    _sPrimitive::matrixCurrent = _sMatrix34::unit;
    _sPrimitive::drawPrimitive(wall->aVertex.data(), uint32_t(wall->aVertex.size()),
                               _sAttribute::kMATRIX_CAMERA, _sSceneState::kPRIMITIVE_TRIANGLE_STRIP,
                               _sPrimitive::kFORMAT_POSITION);
}
