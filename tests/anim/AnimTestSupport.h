#pragma once
// Animation databases built in code, for the animation tests and benchmarks: curves from key
// lists, node, camera and custom-parameter properties, baked node records, whole databases, and
// their object streams. Every builder returns an object with one link that the caller owns
// (Owned<T> drops it), or a record by value.

#include "anim/AnimCurve.h"
#include "anim/AnimCurvePrimitive.h"
#include "anim/AnimDatabase.h"
#include "anim/CameraProperty.h"
#include "anim/CustomParameter.h"
#include "anim/ModelNodeProperty.h"
#include "anim/SceneElementPropertyPrimitive.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SceneProperty.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Platform.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace animtest {

using Bytes = std::vector<unsigned char>;

// Holds one link on a reflected object and drops it at the end of the scope.
template <class T>
struct Owned
{
    explicit Owned(T* taken = nullptr) : object(taken) {}
    ~Owned()
    {
        if (object)
            object->unlink();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }
    // Gives the link up.
    T* release()
    {
        T* taken = object;
        object = nullptr;
        return taken;
    }
    T* object;
};

// Keeps the diagnoses of readers fed damaged input off the test output for its scope.
struct QuietDiagnosis
{
    QuietDiagnosis() : previous(nuvo::Platform::setDiagnosisHandler(&quiet)) {}
    ~QuietDiagnosis() { nuvo::Platform::setDiagnosisHandler(previous); }
    QuietDiagnosis(const QuietDiagnosis&) = delete;
    QuietDiagnosis& operator=(const QuietDiagnosis&) = delete;
    static void quiet(nuvo::ErrorLevel, const char*) {}
    nuvo::DiagnosisHandler previous;
};

// A new T with its class registered first.
template <class T>
T* create()
{
    T::registerClass();
    return T::_create();
}

inline pelo::AnimCurveFloat* hermiteCurve(std::initializer_list<pelo::HermiteKey> keys,
                                          bool step = false)
{
    pelo::AnimCurveFloat* curve = create<pelo::AnimCurveFloat>();
    curve->_keyVec.setArraySize(static_cast<int>(keys.size()));
    int i = 0;
    for (const pelo::HermiteKey& key : keys)
        curve->_keyVec[i++] = key;
    curve->_bStep = step;
    return curve;
}

// A curve from value0 at frame 0 to value1 at frame `frames`, flat tangents.
inline pelo::AnimCurveFloat* rampCurve(float value0, float value1, float frames)
{
    return hermiteCurve({{0.0f, value0, 0.0f, 0.0f}, {frames, value1, 0.0f, 0.0f}});
}

inline pelo::AnimCurveFloatPlot* plotCurve(float startFrame, std::initializer_list<float> values)
{
    pelo::AnimCurveFloatPlot* curve = create<pelo::AnimCurveFloatPlot>();
    curve->_startFrame = startFrame;
    curve->_valueVec.setArraySize(static_cast<int>(values.size()));
    int i = 0;
    for (float v : values)
        curve->_valueVec[i++] = v;
    return curve;
}

// Puts curve into slot of property (the property takes its own link; this one is dropped).
inline void putCurve(pelo::SceneElementProperty* property, unsigned slot, pelo::AnimCurve* curve)
{
    property->setCurve(slot, curve);
    if (curve)
        curve->unlink();
}

// A node property of that name; with animated set, translation x ramps from 0 to `frames` over
// the frames, and the rotation turns about Y from 0 to 90 degrees (quaternion slots 4 and 6).
template <class T = pelo::SceneNodeProperty>
T* nodeProperty(const char* name, bool animated, float frames = 60.0f)
{
    T* property = create<T>();
    property->_name.set(name);
    property->_translation = {1.0f, 2.0f, 3.0f};
    property->_scale = {1.0f, 1.0f, 1.0f};
    property->_quaternion = _sSerial::_sQuaternion::unit;
    property->_bHasAnim = animated;
    if (animated) {
        putCurve(property, 0, rampCurve(0.0f, frames, frames));
        putCurve(property, 4, rampCurve(0.0f, 0.70710678f, frames));
        putCurve(property, 6, rampCurve(1.0f, 0.70710678f, frames));
    }
    return property;
}

// A camera at (0, 0, 10) looking at the origin, up +Y, field of view 0.8; with animated set the
// position's x ramps from 0 to 10 over the frames.
inline pelo::CameraProperty* cameraProperty(bool animated, float frames = 60.0f)
{
    pelo::CameraProperty* camera = create<pelo::CameraProperty>();
    camera->_name.set("camera");
    camera->_position = {0.0f, 0.0f, 10.0f};
    camera->_upVector = {0.0f, 1.0f, 0.0f};
    camera->_target = {0.0f, 0.0f, 0.0f};
    camera->_fovY = 0.8f;
    camera->_bHasAnim = animated;
    if (animated)
        putCurve(camera, pelo::CameraProperty::kSLOT_POSITION, rampCurve(0.0f, 10.0f, frames));
    return camera;
}

// A parameter; with a curve it is animated by that curve (the link is taken over).
inline pelo::CustomParameter* customParameter(const char* name, float defaultValue,
                                              pelo::AnimCurve* curve = nullptr)
{
    pelo::CustomParameter* parameter = create<pelo::CustomParameter>();
    parameter->_name.set(name);
    parameter->_defaultValue = defaultValue;
    parameter->_bHasAnim = curve != nullptr;
    if (curve)
        putCurve(parameter, 0, curve);
    return parameter;
}

inline pelo::CustomParameterSetProperty*
customParameterSet(const char* name, std::initializer_list<pelo::CustomParameter*> parameters)
{
    pelo::CustomParameterSetProperty* set = create<pelo::CustomParameterSetProperty>();
    set->_name.set(name);
    set->_customParameterVector.setArraySize(static_cast<int>(parameters.size()));
    int i = 0;
    for (pelo::CustomParameter* parameter : parameters) {
        set->_customParameterVector.setItem(i++, parameter);
        if (parameter)
            parameter->unlink();
    }
    return set;
}

// A baked node record; with animated set, translation x ramps from 0 to `frames` and the
// rotation is a quaternion curve from the unit quaternion to 90 degrees about Y.
inline pelo::SceneNodePropertyPrimitive nodePrimitive(const char* name, uint8_t sameNameIndex,
                                                      bool animated, float frames = 60.0f)
{
    pelo::SceneNodePropertyPrimitive record;
    record._name.set(name);
    record._sameNameIndex = sameNameIndex;
    record._translation = {1.0f, 2.0f, 3.0f};
    if (animated) {
        record.setCurveVectorSize(pelo::SceneNodeProperty::kTRANSFORM_SLOTS);
        const pelo::HermiteKey ramp[2] = {{0.0f, 0.0f, 0.0f, 0.0f}, {frames, frames, 0.0f, 0.0f}};
        record.setPrimitiveCurve(0, new pelo::AnimCurvePrimitiveHermite(ramp, 2, false));
        const pelo::QuaternionKey turn[2] = {{0.0f, _sSerial::_sQuaternion::unit},
                                             {frames, {0.0f, 0.70710678f, 0.0f, 0.70710678f}}};
        record.setPrimitiveCurve(3, new pelo::AnimCurvePrimitiveQuaternion(turn, 2));
    }
    return record;
}

struct DatabaseSpec
{
    std::string name = "anim";
    int32_t frameNumber = 60;
    // Node properties "node0", "node1", ... (or the names given), animated as nodeProperty.
    int nodes = 0;
    std::vector<std::string> nodeNames;
    // Every node property a ModelNodeProperty with one colour entry (red curve 1 -> 0).
    bool modelNodes = false;
    // Baked node records "node0", ... instead (used only when nodes is 0).
    int primitives = 0;
    int cameras = 0;
    bool animatedCamera = true;
    // One set "params" with "speed" (default 1, ramp 0 -> 1) and "still" (default 5).
    bool customParameters = false;
    // One material colour and one texture record for "node0".
    bool materialAndTexture = false;
};

inline std::string nodeName(const DatabaseSpec& spec, int i)
{
    if (i < static_cast<int>(spec.nodeNames.size()))
        return spec.nodeNames[static_cast<size_t>(i)];
    char text[32];
    std::snprintf(text, sizeof text, "node%d", i);
    return text;
}

inline pelo::AnimDatabase* buildDatabase(const DatabaseSpec& spec)
{
    pelo::AnimDatabase* db = create<pelo::AnimDatabase>();
    pelo::SceneProperty* scene = create<pelo::SceneProperty>();
    scene->_animationName.set(spec.name.c_str());
    scene->_frameNumber = spec.frameNumber;
    db->_pSceneProperty = scene; // the created link becomes the database's
    const float frames = static_cast<float>(spec.frameNumber);

    const int nodes = spec.nodes > 0 ? spec.nodes : static_cast<int>(spec.nodeNames.size());
    db->_sceneNodePropertyVector.setArraySize(nodes);
    for (int i = 0; i < nodes; ++i) {
        const std::string name = nodeName(spec, i);
        pelo::SceneNodeProperty* node = nullptr;
        if (spec.modelNodes) {
            auto* model = nodeProperty<pelo::ModelNodeProperty>(name.c_str(), true, frames);
            model->_shaderNameVec.setArraySize(1);
            model->_shaderNameVec[0].set("shader0");
            model->_defaultRGBAVec.setArraySize(1);
            model->_defaultRGBAVec[0] = {1.0f, 1.0f, 1.0f, 1.0f};
            putCurve(model, pelo::ModelNodeProperty::kCOLOR_SLOT, rampCurve(1.0f, 0.0f, frames));
            node = model;
        } else {
            node = nodeProperty(name.c_str(), true, frames);
        }
        db->_sceneNodePropertyVector.setItem(i, node);
        node->unlink();
    }
    if (nodes == 0 && spec.primitives > 0) {
        db->_sceneNodePrimitiveVector.setArraySize(spec.primitives);
        for (int i = 0; i < spec.primitives; ++i)
            db->_sceneNodePrimitiveVector[i] =
                nodePrimitive(nodeName(spec, i).c_str(), 0, true, frames);
    }
    db->_cameraPropertyVector.setArraySize(spec.cameras);
    for (int i = 0; i < spec.cameras; ++i) {
        pelo::CameraProperty* camera = cameraProperty(spec.animatedCamera, frames);
        db->_cameraPropertyVector.setItem(i, camera);
        camera->unlink();
    }
    if (spec.customParameters) {
        db->_customParameterSetVector.setArraySize(1);
        pelo::CustomParameterSetProperty* set = customParameterSet(
            "params", {customParameter("speed", 1.0f, rampCurve(0.0f, 1.0f, frames)),
                       customParameter("still", 5.0f)});
        db->_customParameterSetVector.setItem(0, set);
        set->unlink();
    }
    if (spec.materialAndTexture) {
        db->_materialColorPrimitiveVector.setArraySize(1);
        pelo::MaterialColorPropertyPrimitive& colour = db->_materialColorPrimitiveVector[0];
        colour._name.set("node0");
        colour.setCurveVectorSize(4);
        const pelo::HermiteKey fade[2] = {{0.0f, 1.0f, 0.0f, 0.0f}, {frames, 0.0f, 0.0f, 0.0f}};
        colour.setPrimitiveCurve(0, new pelo::AnimCurvePrimitiveHermite(fade, 2, false));
        db->_texturePrimitiveVector.setArraySize(1);
        pelo::TexturePropertyPrimitive& texture = db->_texturePrimitiveVector[0];
        texture._name.set("node0");
        texture.setCurveVectorSize(2);
        const float scroll[3] = {0.0f, 0.5f, 1.0f};
        texture.setPrimitiveCurve(0, new pelo::AnimCurvePrimitivePlot(0.0f, scroll, 3));
    }
    return db;
}

// The object stream the serializer writes for the database; the file name's extension picks
// the handler: "qkl" little-endian, "qkb" big-endian (a ".pelo" file holds either as it is).
inline Bytes serialize(morvane::Object* root, const char* fileName = "anim.qkl")
{
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    morvane::Serializer serializer;
    if (!serializer.serialize(root, fileName, nullptr, &stream))
        return Bytes();
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

inline Bytes serializeDatabase(const DatabaseSpec& spec, const char* fileName = "anim.qkl")
{
    Owned<pelo::AnimDatabase> db(buildDatabase(spec));
    return serialize(db.get(), fileName);
}

} // namespace animtest
