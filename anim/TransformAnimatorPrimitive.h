#pragma once
// The transform animators of the database's baked node records (the compact form of scene-node
// properties), and their model form, which also drives the model's material colours and texture
// offsets from the database's material-colour and texture records. See TransformAnimator.h.
#include <cstdint>
#include <vector>

#include "anim/TransformAnimator.h"

class _sSceneNode;
class _sModel;
class _sTree;

namespace pelo {

class SceneNodePropertyPrimitive;
class MaterialColorPropertyPrimitive;
class TexturePropertyPrimitive;
class AnimDatabase;
class SkeletonFilter;

class TransformAnimatorPrimitive : public Animator
{
public:
    TransformAnimatorPrimitive(const SceneNodePropertyPrimitive* primitive, _sSceneNode* node);
    ~TransformAnimatorPrimitive() override;

    void update(float frame) override;
    bool hasAnim() const override;
    virtual void update(float frame, bool swapLR, const SkeletonFilter* filter);
    // target gets this animator's record and the node of tree with this node's id (none when
    // the tree has no such node).
    virtual void clone(TransformAnimatorPrimitive* target, _sTree* tree) const;
    // target gets this animator's record and node.
    virtual void clone(TransformAnimatorPrimitive* target, _sSceneNode* node) const;
    void evaluate(float frame, bool swapLR, const SkeletonFilter* filter, NodePose* pose) const;

    const SceneNodePropertyPrimitive* getPrimitive() const { return _pPrimitive; }
    _sSceneNode* getNode() const { return _pNode; }

protected:
    const SceneNodePropertyPrimitive* _pPrimitive;
    _sSceneNode* _pNode;
};

class ModelAnimatorPrimitive : public TransformAnimatorPrimitive
{
public:
    // The material-colour and texture records of database whose names the node's model has a
    // colour or UV handler for.
    ModelAnimatorPrimitive(const SceneNodePropertyPrimitive* primitive, _sSceneNode* node,
                           const AnimDatabase* database);
    ~ModelAnimatorPrimitive() override;

    void update(float frame, bool swapLR, const SkeletonFilter* filter) override;
    using TransformAnimatorPrimitive::update;
    // Also copy the record tables (the records stay the database's) and take the model of the
    // new node; a target that is not a ModelAnimatorPrimitive gets the transform part only.
    void clone(TransformAnimatorPrimitive* target, _sTree* tree) const override;
    void clone(TransformAnimatorPrimitive* target, _sSceneNode* node) const override;

    _sModel* getModel() const { return _pModel; }
    uint32_t getMaterialEntryNumber() const { return uint32_t(_materials.size()); }
    uint32_t getTextureEntryNumber() const { return uint32_t(_textures.size()); }

private:
    // Borrowed records: the tables hold pointers into the database, never copies, so copying
    // a table copies no curve and nothing is freed twice.
    struct MaterialEntry
    {
        const MaterialColorPropertyPrimitive* record;
        int32_t handler;
    };
    struct TextureEntry
    {
        const TexturePropertyPrimitive* record;
        int32_t handler;
    };

    void copyTablesTo(TransformAnimatorPrimitive* target) const;

    _sModel* _pModel = nullptr;
    std::vector<MaterialEntry> _materials;
    std::vector<TextureEntry> _textures;
};

} // namespace pelo
