#pragma once
// The model wrappers of the game's layout modules: cMomModel draws every shape header of one
// scene database as one engine model each, all entered with the wrapper's one world matrix, so
// writing that matrix moves them together; cMomModelArray holds several wrappers over one
// database (one per model particle).
//
//     cMomModel* m = new cMomModel;
//     m->initialize(database);          // shader groups attached per state
//     m->worldMatrix = placement;
//     m->setCarShColor(colour);         // "nuvoSA_color" of every shape's state
//     m->draw(manager);                 // every model not fully transparent
//     ...
//     m->destroy();                     // deleted by the adaptor's deletion check
//
// Both count themselves in the registry's live support objects (cVeloGlobalSpace::getOv), a
// wrapper from construction to deletion. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "layout/adaptor/ZrBase.h"

class _sModel;
class _sSceneManager;
namespace _sSerial {
class _sSceneDatabase;
}

class cMomModel : public OvContainer
{
public:
    // One model per shape header of the database, owned.
    std::vector<_sModel*> models;
    // Every model draws with this matrix.
    _sSerial::_sMatrix34 worldMatrix = _sSerial::_sMatrix34::unit;
    _sSerial::_sSceneDatabase* database = nullptr;

    cMomModel();
    ~cMomModel() override;

    // States without a shader name get the plain textured shader "cstmPT_A" with alpha
    // blending; every state gets a shader group; then one model per shape header. A null
    // database makes no models.
    void initialize(_sSerial::_sSceneDatabase* database);
    // Queues every model whose transparency is above 0.
    void draw(_sSceneManager* manager);
    // Queues model `index` whatever its transparency; nothing for an index past the models.
    void draw(_sSceneManager* manager, unsigned short index);
    // Filter colour on and set; forced alpha off for an opaque colour, else on with the
    // colour's alpha as transparency.
    void setColor(const _sSerial::_sColor8& colour);
    // Forced blend mode and forced alpha on, with the engine's blend mode and factors.
    void setBlendMode(unsigned short mode, unsigned short source, unsigned short destination);
    void setSortGroup(unsigned short group);
    // Every "nuvoSA_color" user parameter of the shapes' states becomes the colour in units;
    // each state changed is given its shader group again, which takes the new value.
    void setCarShColor(const _sSerial::_sColor8& colour);
    // Deferred deletion (delay 1) and the shader groups detached from the database.
    void destroy();
};

class cMomModelArray
{
public:
    std::vector<cMomModel*> models;
    _sSerial::_sSceneDatabase* database = nullptr;

    cMomModelArray() = default;
    ~cMomModelArray();
    cMomModelArray(const cMomModelArray&) = delete;
    cMomModelArray& operator=(const cMomModelArray&) = delete;

    // Keeps the database and appends `count` wrappers made on it.
    void initialize(_sSerial::_sSceneDatabase* database, unsigned long count);
    // Every wrapper given up; the array emptied and the database forgotten.
    void destroy();
    // Whether the array holds exactly `count` wrappers, all on `db`.
    bool holds(const _sSerial::_sSceneDatabase* db, std::size_t count) const;
};
