#pragma once
// A model instance of a layout: the node trees of a model's scene database on the current
// environment's scene manager (through a pelo::SceneObject, which it owns), played by a motion
// and drawn with the environment's attribute state and current matrix.
//
// Drawing (Draw, once per frame while the instance is shown), with F the flag word of the
// attribute in effect:
//   - forced blend = F & 0x4; forced alpha = off with 0x8000000, else on with 0x8, else as forced
//     blend; with forced alpha on the models take the attribute's alpha as transparency (as
//     the filter colour's alpha byte below, so an alpha past 1 is opaque, not wrapped);
//   - the filter colour is on with 0x1 or 0x10000000 and then is the attribute's colour (each
//     channel above 1.0 gives 255, else its product with 255 truncated; below 0 gives 0);
//   - with forced blend on, the attribute's blend mode byte becomes the models' blend equation
//     and factors (a byte without a conversion keeps the engine's alpha blend);
//   - the UV offsets of texture coordinate sets 0 and 1, the environment's sort group and the
//     first three rows of the current matrix (as the root matrix) go to the first tree;
//   - then the world matrices are updated and every tree is queued on the scene manager.
// The attribute state reaches the first tree only, as the layout tool's models have one.
//
// Node matrices: a node's model-space matrix is the product of the local matrices from the first
// tree's root down to the node (parent times child); an unknown node id gives the identity.
//
// An instance without a scene tree (no model, or a model without skeletons) draws nothing and its
// node functions return 0. An instance whose model's database is released while it lives (the
// layout's resources went first) drops its trees and its animation and is such an instance from
// then on. Main thread only.
#include <cstdint>

#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrVector.h"

namespace pelo {
class AnimDatabase;
class SceneObject;
} // namespace pelo
namespace _sSerial {
class _sSceneDatabase;
struct _sColor8;
} // namespace _sSerial
struct OvColorReal;
class _sTree;
class OvModel;
class OvMotion;
class OvTexture;

class OvObject3D : public OvContainer
{
public:
    // Texture coordinate sets with a UV offset.
    enum : uint32_t { kUV_SETS = 2 };

    // Creates the instance on the current environment's scene manager (none without a current
    // environment: then it is queued nowhere). The texture is not used.
    OvObject3D(OvModel* model, OvTexture* texture);
    ~OvObject3D() override;
    OvObject3D(const OvObject3D&) = delete;
    OvObject3D& operator=(const OvObject3D&) = delete;

    // Lists the instance for deletion; its destructor releases the scene object. Returns 1.
    int Destroy();
    // Queues the instance's models for the frame (see above). Returns 1.
    int Draw();

    // ---- Motion ----
    // Replaces every animation by the motion's (resource 0) and starts it from frame 0 in play
    // mode 0. A null motion, or one without a database, leaves the instance without animation.
    void SetMotion(OvMotion* motion);
    // Evaluates the animation at frame. An animation whose database the registry no longer holds
    // (its motion was deleted while this instance played on) is dropped instead of read, and
    // the instance is left without a motion. When it animates a camera and matrix is given, the camera
    // attached to the current environment's scene manager is moved: position and target are
    // transformed as points by the matrix's first three rows, up becomes (0, 1, 0), and the view
    // follows.
    void SetFrameMotion(float frame, const ZrMatrix* matrix);
    float GetFrameMotion() const { return _frame; }
    OvMotion* GetMotion() const { return _pMotion; }

    // ---- Nodes ----
    // The node's model-space matrix with the bottom row (0, 0, 0, 1); 0 without a scene tree.
    int GetNodeMatrix(ZrMatrix* result, int32_t node) const;
    // result = matrix times the node matrix (result may be matrix); 0 without a scene tree.
    int GetNodeConverted(ZrMatrix* result, const ZrMatrix* matrix, int32_t node) const;
    // result = translation times rotation (about z, then y, then x) times scale, each only when
    // given, times the node matrix; 0 without a scene tree.
    int GetNodeConverted(ZrMatrix* result, const TzVector* translation, const ZrRotation* rotation,
                         const TzVector* scale, int32_t node) const;
    // Nodes of the first scene tree; 0 without one.
    int32_t GetNodeCount() const;
    // Textures of the model's scene database; 0 without one.
    int32_t GetTextureSurfaceNumber() const;

    // ---- UV offsets (sets 0 and 1; any other set changes and reads nothing) ----
    void SetUvOffset(int32_t set, float u, float v);
    void SetUvOffset(float u, float v, uint8_t set) { SetUvOffset(int32_t(set), u, v); }
    void GetUvOffset(int32_t set, float* u, float* v) const;
    void GetUvOffset(float* u, float* v, uint8_t set) const { GetUvOffset(int32_t(set), u, v); }
    void AddUvOffset(int32_t set, float du, float dv);
    void AddUvOffset(float du, float dv, uint8_t set) { AddUvOffset(int32_t(set), du, dv); }

    // ---- Interfaces of the layout tool without effect in this system ----
    void SetLink(OvMotion*, float, float) {}
    void SetLink(float, float) {}
    void SetLink(float) {}
    void ResetLink() {}
    float GetFrameMotionMax() const { return 0.0f; }
    int Attach(OvObject3D*) { return 1; }
    int Detach(OvObject3D*) { return 1; }
    int DetachAll() { return 1; }
    int DrawVolume() { return 1; }
    int DrawVolumeEffector() { return 1; }

    // An attribute colour as the models' filter colour: each channel above 1.0 gives 255, below
    // 0 (or NaN) 0, else its product with 255 truncated; alpha in bits 24 to 31, red 16 to 23,
    // green 8 to 15, blue 0 to 7.
    static _sSerial::_sColor8 ToFilterColor(const OvColorReal& colour);

    // ---- State ----
    _sSerial::_sSceneDatabase* GetSceneDatabase() const { return _pSceneDatabase; }
    pelo::SceneObject* GetSceneObject() const { return _pSceneObject; }
    OvModel* GetModel() const { return _pModel; }
    // The first scene tree, null without one.
    _sTree* GetFirstTree() const;

private:
    friend class OvModel;
    // Called by the model before it releases the database the instance was made on.
    void databaseGone();
    // Called by the model when it is deleted.
    void modelGone() { _pModel = nullptr; }

    // The node's model-space matrix as rows of a 4 by 4 matrix; false without a scene tree.
    bool nodeMatrix(int32_t node, ZrMatrix* out) const;
    // The played database is no longer registered under its id.
    bool motionGone() const;

    _sSerial::_sSceneDatabase* _pSceneDatabase = nullptr;
    pelo::SceneObject* _pSceneObject = nullptr;
    OvModel* _pModel = nullptr;
    float _frame = 0.0f;
    OvMotion* _pMotion = nullptr;
    // The database the animation plays and its registry id, to tell when it has gone.
    pelo::AnimDatabase* _pMotionDatabase = nullptr;
    uint32_t _motionDatabaseID = 0;
    // u of sets 0 and 1, then v of sets 0 and 1.
    float _uvOffsetU[kUV_SETS] = {0.0f, 0.0f};
    float _uvOffsetV[kUV_SETS] = {0.0f, 0.0f};
};
