#pragma once
// Scene nodes that own a drawable model and make it draw with the node's world matrix.
// _sModelNode holds an ordinary model bound to its bone's shape header; _sVBModelNode holds a
// skinned model (_sVertexBlendModel) and fills its blend matrices from the bone nodes of its
// tree. The blend matrices themselves are the tree's buffer, owned by neither model nor node.
// Main thread only.
#include <cstdint>

#include "engine/scene/node/sNode.h"

namespace _sSerial {
class _sSceneDatabase;
class _sSkeleton;
class _sBone;
struct _sMatrix34;
} // namespace _sSerial
class _sModel;

class _sModelNode : public _sSceneNode
{
public:
    _sModelNode(unsigned long id, _sSerial::_sBone* bone, unsigned long flags);
    // Destroys the model.
    ~_sModelNode() override;

    void destroy() override;
    const char* getType() const override;
    const char* putConsole(char* buffer, unsigned long index) override;

    // A new model drawing with this node's world matrix, bound to the bone's shape header (left
    // unbound without a bone or shape header). Database and skeleton are not used. A model the
    // node held before is destroyed.
    virtual void createModel(_sSerial::_sSceneDatabase* database,
                             const _sSerial::_sSkeleton* skeleton, const _sSerial::_sBone* bone);
    virtual _sModel* getModel() const { return _pModel; }
    // Takes m over (its world matrix becomes this node's) and destroys the model held before;
    // passing the model the node already holds only points it at the world matrix again.
    virtual void setModel(_sModel* m);

    // 0 keeps the tree from queueing the model.
    uint8_t getDrawSwitch() const { return _ucDrawSwitch; }
    void setDrawSwitch(uint8_t on) { _ucDrawSwitch = on; }

protected:
    void takeModel(_sModel* m);

private:
    _sModel* _pModel = nullptr;
    uint8_t _ucDrawSwitch = 1;
};

class _sVBModelNode : public _sModelNode
{
public:
    _sVBModelNode(unsigned long id, _sSerial::_sBone* bone, unsigned long flags);
    ~_sVBModelNode() override;

    const char* getType() const override;
    const char* putConsole(char* buffer, unsigned long index) override;

    // Without a list argument: a vertex-blend model with no blend list.
    void createModel(_sSerial::_sSceneDatabase* database, const _sSerial::_sSkeleton* skeleton,
                     const _sSerial::_sBone* bone) override;
    // A new vertex-blend model whose blend list is list with the skeleton's blendBoneNumber
    // entries (none without a skeleton or list), drawing with this node's world matrix and
    // bound to the bone's shape header.
    virtual void createModel(_sSerial::_sSceneDatabase* database,
                             const _sSerial::_sSkeleton* skeleton, const _sSerial::_sBone* bone,
                             _sSerial::_sMatrix34* list);
    // A vertex-blend m first takes over the blend list and count of the model held now.
    void setModel(_sModel* m) override;

    // L[i] = inverse(this world) * N.world * N.default for every scene node N walked from first
    // with getNext whose blend index i lies within the model's blend list. Nothing without a
    // vertex-blend model or a list.
    void setVertexBlendMatrix(_sNode* first);
};
