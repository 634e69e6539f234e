#pragma once
// A live node tree built from one skeleton of a scene database: one node per bone (a model node
// where the bone has a shape header, a vertex-blend model node where that shape is skinned), with
// the bones' local and bind matrices. The tree owns its nodes, keeps them by name (several may
// share one) and by id, recomputes world matrices, skinning matrices and bounding spheres once
// per frame and queues the models of its visible model nodes into a scene manager.
//
// Node ids are the bones' positions in the skeleton; nodes grafted later continue from the next
// id, and moving subtrees renumbers both trees in pre-order.
//
// Skeletons that break the hierarchy rules (a parent index naming a later, missing or empty
// entry, or the bone itself) still build: such a bone becomes a top-level node, with a warning
// "[_sTree] ..." on standard output. Further top-level nodes follow the root as its siblings, so
// every node stays reachable from the root. The vertex-blend buffer holds at most the skinning
// palette's matrices; blend indices past it are skipped. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/gl/sSceneState.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/node/sItemTable.h"
#include "engine/scene/node/sNode.h"

namespace _sSerial {
class _sSceneDatabase;
class _sSkeleton;
class _sBone;
struct _sColor8;
struct _sVector2d;
} // namespace _sSerial
class _sSceneManager;
class _sModelNode;
class _sSceneNode;

class _sTree
{
public:
    using Hook = void (*)(_sTree*);
    enum : uint32_t {
        kFLAG_CULLING = 0x1,
    };

    // Class-level hooks, null unless set: after initialize (and with the destination after
    // clone), and before destroy and destruction.
    static Hook _fpPostInitialize;
    static Hook _fpPreDestroy;

    _sTree() = default;
    ~_sTree();
    _sTree(const _sTree&) = delete;
    _sTree& operator=(const _sTree&) = delete;

    // Removes every node and frees the blend buffer; the tree can be initialized again.
    void destroy();
    // Destroys node, its descendants and its following siblings with theirs, and takes them out
    // of the tables. Links of the neighbours are left alone: apply it to a root or to a first
    // child whose parent then gets setChild(nullptr).
    void removeNode(_sNode* node);
    void removeNode();

    // ---- Building ----
    // Builds the tree from skeleton (the database's skeleton 0 when none is given); a tree built
    // before is removed first. A null or bone-less skeleton leaves the tree empty.
    void initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database,
                    _sSerial::_sSkeleton* skeleton);
    void initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database);
    // One unlinked node for bone (null without a bone): a _sSceneNode, or a model node bound to
    // the bone's shape header, skinned ones drawing with blendBuffer (the skeleton's count of
    // matrices, at most the palette).
    static _sSceneNode* createSceneNode(_sSerial::_sSceneDatabase* database,
                                        _sSerial::_sSkeleton* skeleton, _sSerial::_sBone* bone,
                                        unsigned long id, _sSerial::_sMatrix34* blendBuffer);
    // The same from the database table, its skeleton and that skeleton's bone by index; null
    // when any of them is absent.
    static _sSceneNode* createSceneNode(unsigned long databaseIndex, unsigned long skeletonIndex,
                                        unsigned long boneIndex, unsigned long id,
                                        _sSerial::_sMatrix34* blendBuffer);

    // ---- Per frame ----
    // World matrices, skinning matrices, bounding spheres, then with culling on the frustum of
    // the manager's camera.
    void update();
    // world = parent world * local in pre-order; top-level nodes (and nodes under a node that is
    // not a scene node) take the root matrix as parent.
    void updateWorldMatrix();
    // The first vertex-blend model node by id fills the buffer that all of them share.
    void updateVertexBlendMatrix();
    // Spheres of node, its following siblings and everything below them, children first.
    void updateBSphere(const _sNode* node);
    // Every scene node's local matrix becomes its default one; world matrices follow.
    void setDefaultData();
    _sTree* setEnableCulling(bool on);
    bool isEnableCulling() const { return (ulFlags & kFLAG_CULLING) != 0; }

    // ---- Drawing ----
    // Queues the visible models in id order into manager, or into the tree's own when null.
    // Culling always uses the camera of the tree's own manager.
    void addScene(_sSceneManager* manager) const;
    void addScene(const _sNode*) const {}

    // ---- Lookups ----
    _sNode* getNode(unsigned long id) const;
    // Null when no node has the id or it is not a scene node.
    _sSerial::_sMatrix34* getNodeWorldMatrix(unsigned long id) const;
    _sSerial::_sMatrix34* getNodeLocalMatrix(unsigned long id) const;
    // The node when exactly one has the name; null for none or several.
    _sNode* getNodeByName(const char* name);
    // The index-th node of that name in insertion order.
    _sNode* getNodeByName(const char* name, unsigned long index);
    // Nodes whose type mask shares a bit with mask.
    unsigned long getNodeNumber(_sNode::TYPE_ID mask) const;

    // ---- Settings applied to every model, in id order ----
    void setTransparency(float t);
    void setBlendMode(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                      _sSceneState::BLEND_FACTOR dst);
    void setEnableForcedBlendMode(bool on);
    // The same as setEnableForcedBlendMode; the name callers use.
    void setEnalbleForcedBlendMode(bool on) { setEnableForcedBlendMode(on); }
    void setSortGroup(unsigned short group);
    void enableFilterColor(bool on);
    void setFilterColor(_sSerial::_sColor8 color);
    void enableForcedAlpha(bool on);
    void setUVOffset(const _sSerial::_sVector2d& offset, unsigned char set);

    // ---- Copying ----
    // Model world matrices (and, between vertex-blend models, blend matrices) from other, side by
    // side in id order, as far as the shorter map goes.
    void copyModelWorldMatrix(_sTree* other);
    // Rebuilds this tree in destination, which must be empty: its own nodes and models, sharing
    // the database, manager and bones. Refused (with a warning) for a non-empty destination.
    void clone(_sTree* destination) const;

    // Hands each node, in pre-order, a text of one TAB per depth level and its running number.
    void reportRoot();

    // ---- Editing (sTreeEdit.cpp) ----
    // Nodes for bone under node: bone, then along first children only, every sibling of each
    // first child. Nothing for a null node or bone.
    void appendBone(_sSceneNode* node, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
    void appendBone(unsigned long id, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
    // Replaces node and everything below it by nodes built from bone; returns the node made for
    // bone, at node's place among its siblings. Null (nothing changed) for a node without parent
    // or a null bone.
    _sSceneNode* swapBone(_sSceneNode* node, _sSerial::_sBone* bone,
                          _sSerial::_sSkeleton* skeleton);
    _sSceneNode* swapBone(unsigned long id, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
    // Rebinds a scene node to bone: name, tables and, for a model node, its model's shape header.
    void setNodeBone(_sNode* node, _sSerial::_sBone* bone);
    // Moves node with its following siblings and everything below them out of source and under
    // (asChild) or beside target in this tree; both trees are renumbered in pre-order. Refused
    // with a warning when node is not in source, target is not in this tree (after the detach),
    // or target lies in the moved forest.
    void moveto(_sTree* source, _sNode* node, _sNode* target, bool asChild);
    void movetoChild(_sTree* source, _sNode* target);
    void movetoSibling(_sTree* source, _sNode* target);
    void movetoChild(_sTree* source, _sNode* node, _sNode* target);
    void movetoSibling(_sTree* source, _sNode* node, _sNode* target);

    // ---- State the owner reads and writes directly ----
    _sNode* getRoot() const { return pRoot; }
    unsigned long getNextID() const { return ulNextID; }
    _sSceneManager* getSceneManager() const { return pSceneManager; }
    _sSerial::_sSceneDatabase* getSceneDatabase() const { return pSceneDatabase; }
    const std::map<unsigned long, _sModelNode*>& getModelMap() const { return mModelMap; }
    _sSerial::_sMatrix34* getVertexBlendBuffer() const { return pVertexBlendBuffer; }
    uint32_t getVertexBlendNumber() const { return ulVertexBlendNumber; }

    // The parent transform of every top-level node.
    _sSerial::_sMatrix34 mRootMatrix = _sSerial::_sMatrix34::unit;

private:
    // A node made by the tree enters the name table and, as a model node, the model map.
    void enterNode(_sNode* node);
    void leaveNode(_sNode* node);
    // Empties the tables and renumbers every node from the root in pre-order.
    void rebuildTables();
    // createSceneNode with the tree's buffer, its skinned models given at most the tree's count.
    _sSceneNode* createOwnNode(_sSerial::_sSkeleton* skeleton, _sSerial::_sBone* bone);
    // Links a node without parent after the last top-level node, or makes it the root.
    void linkTopLevel(_sNode* node);
    void freeBlendBuffer();
    // The nodes of node's forest in pre-order, into scratch.
    void collectForest(const _sNode* node, std::vector<_sNode*>* out) const;
    bool holds(const _sNode* node) const;

    _sNode* pRoot = nullptr;
    unsigned long ulNextID = 0;
    _sSceneManager* pSceneManager = nullptr;
    _sSerial::_sSceneDatabase* pSceneDatabase = nullptr;
    uint32_t ulFlags = 0;
    _sItemTable<std::string, _sNode*> mNameTable;
    std::map<unsigned long, _sModelNode*> mModelMap;
    _sSerial::_sMatrix34* pVertexBlendBuffer = nullptr;
    uint32_t ulVertexBlendNumber = 0;
    // Reused by the per-frame sphere pass so that it allocates only when the tree grew.
    std::vector<_sNode*> vScratch;
};
