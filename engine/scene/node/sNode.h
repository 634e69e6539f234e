#pragma once
// Nodes of the scene graph. A node sits in its tree through four links: parent, first child, next
// sibling, and next, its successor in depth-first pre-order, so a whole tree is walked as a plain
// list from its root with getNext. A node owns none of the nodes it links to; its tree does.
//
// The forest of a node X is X, its following siblings and all their descendants. Invariant kept
// by every linking operation: next is the first child; else the sibling; else the sibling of the
// nearest ancestor that has one; else null. Linking operations that would make the links run in
// a circle (a node linked below itself, a forest appended to one of its own members) are refused
// with a warning and change nothing.
//
// _sSceneNode adds the transforms (local, world = parent world * local, default = bind pose), a
// world-space bounding sphere, the node's slot among the vertex-blend matrices and its bone.
// Main thread only.
#include <cstdint>

#include "engine/database/sResource.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector4d.h"

namespace _sSerial {
class _sBone;
}

class _sNode : public _sSerial::_sResource
{
public:
    // One bit per class level; a node's type mask holds the bits of all its levels.
    enum TYPE_ID : uint32_t {
        kTYPE_NODE = 0x1,
        kTYPE_SCENE_NODE = 0x2,
        kTYPE_MODEL_NODE = 0x4,
        kTYPE_VB_MODEL_NODE = 0x8,
    };
    enum : uint32_t {
        kFLAG_MATRIX_SET = 0x1, // set by the matrix setters, never cleared here
        kFLAG_EXCLUDE = 0x4,    // not drawn, and its sphere is not merged into its parent's
        kFLAG_DEFAULT = 0x9,    // what every creator passes
    };

    _sNode(unsigned long id, unsigned long flags);
    // Leaves links and neighbours alone: trees destroy whole subtrees at once.
    ~_sNode() override;

    // Releases what the node owns besides itself (nothing at this level).
    virtual void destroy();
    virtual void update();

    virtual _sNode* getParent() const { return _pParent; }
    virtual _sNode* getChild() const { return _pChild; }
    virtual _sNode* getSibling() const { return _pSibling; }
    // The last node of the child chain; null without children.
    virtual _sNode* getEndChild() const;
    // The last node of the sibling chain from this node; this node when it has no sibling.
    virtual _sNode* getEndSibling() const;
    virtual _sNode* getNext() const { return _pNext; }

    // Appends the forest of p after the last child (or as the child list); every node of p's
    // sibling chain gets this node as parent. p must not be linked into another tree: nodes
    // already reached from this node's tree, and forests holding this node, are refused.
    virtual void addChild(_sNode* p);
    // Appends the forest of p at the end of this node's sibling chain; every node of p's sibling
    // chain gets this node's parent. Refused as for addChild.
    virtual void addSibling(_sNode* p);
    // Sets the parent link and re-threads what follows this node's forest. When this node is not
    // among parent's children it becomes parent's whole child list (earlier children are no
    // longer reached from parent). A parent within this node's forest is refused.
    virtual void setParent(_sNode* parent);

    virtual const char* getType() const;
    // Diagnostic hook of tree reports; writes nothing.
    virtual const char* putConsole(char* buffer, unsigned long index);

    // Replaces the whole child list by the forest of p (none for null) and re-threads next. The
    // old children are cut out, not destroyed; parent links are left as they are. A forest that
    // holds this node or the node that would follow it is refused.
    void setChild(_sNode* p);
    // Replaces the following sibling chain by the forest of p (none for null), the same way;
    // refused also for a forest that holds the last node of this node's subtree.
    void setSibling(_sNode* p);

    // Where pre-order goes on after this node's parent's subtree: the sibling of the parent, else
    // of the grandparent, and so on; null when no ancestor has one.
    _sNode* getNextNodeAbove() const;
    // The last node in pre-order of the forest of x; x itself without siblings and children.
    static _sNode* getLastNode(_sNode* x);

    uint32_t getFlags() const { return _ulFlags; }
    void setFlags(uint32_t flags) { _ulFlags = flags; }
    uint32_t getTypeMask() const { return _ulTypeMask; }
    bool isType(TYPE_ID type) const { return (_ulTypeMask & type) != 0; }
    uint32_t getID() const { return _ulId; }
    void setID(uint32_t id) { _ulId = id; }

protected:
    void addType(TYPE_ID type) { _ulTypeMask |= type; }
    uint32_t _ulFlags;

private:
    // The last node in pre-order of this node's own subtree (no siblings).
    _sNode* getSubtreeLast() const;
    // setParent without the check, for links made by addChild and addSibling.
    void linkParent(_sNode* parent);
    // True (with a warning naming operation) when p's forest holds this node, or p already lies
    // in the forest of this node's topmost ancestor: appending it would close a circle.
    bool refusesForest(const _sNode* p, const char* operation) const;

    uint32_t _ulTypeMask;
    uint32_t _ulId;
    _sNode* _pParent = nullptr;
    _sNode* _pChild = nullptr;
    _sNode* _pSibling = nullptr;
    _sNode* _pNext = nullptr;
};

class _sSceneNode : public _sNode
{
public:
    _sSceneNode(unsigned long id, _sSerial::_sBone* bone, unsigned long flags);
    ~_sSceneNode() override;

    const char* getType() const override;
    const char* putConsole(char* buffer, unsigned long index) override;

    // Each copies the 12 floats and sets flag bit 0.
    _sSceneNode* setLocalMatrix(const _sSerial::_sMatrix34* m);
    _sSceneNode* setWorldMatrix(const _sSerial::_sMatrix34* m);
    _sSceneNode* setDefaultMatrix(const _sSerial::_sMatrix34* m);
    const _sSerial::_sMatrix34& getLocalMatrix() const { return _mLocal; }
    const _sSerial::_sMatrix34& getWorldMatrix() const { return _mWorld; }
    const _sSerial::_sMatrix34& getDefaultMatrix() const { return _mDefault; }
    // The model of a model node draws with this matrix, so its address stays fixed.
    _sSerial::_sMatrix34* getWorldMatrixPtr() { return &_mWorld; }

    // x, y, z world-space centre, w radius; all four 0 is the empty sphere.
    const _sSerial::_sVector4d& getBSphere() const { return _vBSphere; }
    void setBSphere(const _sSerial::_sVector4d& sphere) { _vBSphere = sphere; }
    // Grows a to the smallest sphere that encloses a and b; an empty operand counts as nothing.
    static void mergeBSphere(_sSerial::_sVector4d* a, const _sSerial::_sVector4d* b);

    // -1 for a node without a vertex-blend matrix.
    int32_t getBlendIndex() const { return _slBlendIndex; }
    void setBlendIndex(int32_t index) { _slBlendIndex = index; }
    // Not owned; null for nodes made by game code.
    _sSerial::_sBone* getBone() const { return _pBone; }
    void setBone(_sSerial::_sBone* bone) { _pBone = bone; }

private:
    _sSerial::_sVector4d _vBSphere;
    int32_t _slBlendIndex;
    _sSerial::_sMatrix34 _mLocal;
    _sSerial::_sMatrix34 _mWorld;
    _sSerial::_sMatrix34 _mDefault;
    _sSerial::_sBone* _pBone;
};
