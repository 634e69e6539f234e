/*
 * Binds models to shape headers and keeps the state that may differ from one model to the next.
 * Binding takes flags, name and sort group from the header, then builds two name-to-index maps and
 * the value tables they address, so a caller can look a name up once and work by index afterwards.
 * Access by index goes through one shared range check: a write that passes also raises a bit in
 * the flag word, and a read that fails is given a scratch member. The two derived models at the
 * end only add where their matrices come from.
 */
#include "engine/scene/scene/sModel.h"

#include <cmath>
#include <new>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"

namespace {

// An index from a handler map, checked against the table it addresses.
template <class TABLE>
bool handlerTableHolds(const TABLE* table, int32_t index)
{
    // The tables do not exist until createHandlerMap has run, hence the null test first. A failed
    // lookup gives -1, which is refused here, so its result can be passed on unchecked. With a
    // size of 3, indices 0 to 2 pass.
    return table && index >= 0 && static_cast<uint32_t>(index) < table->getSize();
}

template <class T>
void fillHandlerTable(morvane::Extensible<T, 4>* table, uint32_t count, const T& value)
{
    // Every entry is overwritten below, so values set by handler do not survive a rebuild.
    table->setSize(count);
    for (uint32_t i = 0; i < count; ++i)
        (*table)[i] = value;
}

// A name list's entry count; the list type keeps a non-positive size as it was given.
uint32_t nameListCount(const morvane::Vector<morvane::String>& list)
{
    // Cast directly, a size of -1 would become 4294967295 and drive the loops and table sizes
    // built on this count.
    return list.getSize() > 0 ? static_cast<uint32_t>(list.getSize()) : 0;
}

void buildHandlerMap(_sModel::HandlerMap* map, const morvane::Vector<morvane::String>& names)
{
    // Names of the previous header must go first, or their handlers would still be found.
    map->clear();
    const uint32_t count = nameListCount(names);
    for (uint32_t i = 0; i < count; ++i) {
        // A repeated name keeps its last index.
        _sModel::HandlerMap::Node* node = map->insert(names[static_cast<int>(i)], 0);
        // Writing through the node stores the index for new and repeated names alike: for the
        // names a, b, a, the entry for a ends at 2 and b at 1.
        if (node)
            node->value = static_cast<int32_t>(i);
    }
}

int32_t lookUpHandler(const _sModel::HandlerMap* map, const char* name)
{
    if (!map || !name)
        return -1;
    // The map is keyed by morvane::String, so each lookup builds a temporary one. A caller can
    // keep the index instead, until the maps are rebuilt.
    const _sModel::HandlerMap::Node* node = map->find(morvane::String(name));
    return node ? node->value : -1;
}

} // namespace

_sModel::_sModel() = default;

_sModel::~_sModel()
{
    freeHandlers();
    delete[] pInstanceMatrices;
}

// Leaves the pointers dangling, which suits the destructor alone: createHandlerMap tests them for
// null and would reuse freed objects.
void _sModel::freeHandlers()
{
    delete pUVOffsetTable;
    delete pDiffuseTable;
    delete pAlphaTable;
    delete pAmbientTable;
    delete pSpecularTable;
    delete pEmissionTable;
    delete pConstantTable;
    delete pUVHandlerMap;
    delete pColorHandlerMap;
}

void _sModel::initialize(_sSerial::_sShapeHeader* header)
{
    if (!header)
        return;
    ulFlags |= kFLAG_AVAILABLE;
    pShapeHeader = header;
    // The bit is raised here but not lowered, so rebinding to a header without the flag keeps fog
    // off until enableUseFog(true).
    if (header->flag & _sSerial::_sShapeHeader::kFLAG_NO_FOG)
        ulFlags |= kFLAG_NO_FOG;
    // Only the pointer is kept, so the name is readable only as long as the header's text lives.
    pName = header->name.getText();
    if (!pName)
        pName = "";
    usSortGroup = header->sortGroup;
    // Must follow the assignment of pShapeHeader, through which it reads the name lists.
    createHandlerMap();
}

void _sModel::initialize(_sSerial::_sSceneDatabase* database, int32_t index)
{
    if (!database || index < 0 || index >= database->getShapeHeaderNumber())
        return;
    initialize(database->getShapeHeader(index));
}

void _sModel::createHandlerMap()
{
    // Objects from an earlier call are reused and refilled, so rebinding allocates only what is
    // absent.
    if (!pColorHandlerMap)
        pColorHandlerMap = new HandlerMap;
    if (!pUVHandlerMap)
        pUVHandlerMap = new HandlerMap;
    if (!pUVOffsetTable)
        pUVOffsetTable = new UVTable;
    if (!pDiffuseTable)
        pDiffuseTable = new ColorTable;
    if (!pAlphaTable)
        pAlphaTable = new AlphaTable;
    if (!pAmbientTable)
        pAmbientTable = new ColorTable;
    if (!pSpecularTable)
        pSpecularTable = new ColorTable;
    if (!pEmissionTable)
        pEmissionTable = new ColorTable;
    if (!pConstantTable)
        pConstantTable = new ColorTable;

    // The references below may refer to this empty list, so it has to live until the function
    // ends.
    const morvane::Vector<morvane::String> none;
    const morvane::Vector<morvane::String>& states =
        pShapeHeader ? pShapeHeader->stateNameList : none;
    const morvane::Vector<morvane::String>& textures =
        pShapeHeader ? pShapeHeader->textureNameList : none;
    buildHandlerMap(pColorHandlerMap, states);
    buildHandlerMap(pUVHandlerMap, textures);

    // One entry per list entry, not per distinct name: with a repeated name the map holds an
    // index past the distinct count, which must still address the tables.
    const uint32_t colors = nameListCount(states);
    // Texture names size this table and state names the other six: 3 states and 2 textures give
    // one table of 2 and six of 3. Handlers of the two kinds are therefore not interchangeable.
    fillHandlerTable(pUVOffsetTable, nameListCount(textures), _sSerial::_sVector2d{0.0f, 0.0f});
    fillHandlerTable(pAlphaTable, colors, uint8_t(255));
    fillHandlerTable(pAmbientTable, colors, _sSerial::_sColor8::white);
    fillHandlerTable(pDiffuseTable, colors, _sSerial::_sColor8::white);
    fillHandlerTable(pSpecularTable, colors, _sSerial::_sColor8::white);
    fillHandlerTable(pEmissionTable, colors, _sSerial::_sColor8::white);
    fillHandlerTable(pConstantTable, colors, _sSerial::_sColor8::white);
}

void _sModel::setWorldMatrix(const _sSerial::_sMatrix34& m)
{
    // Writes through the pointer, so whoever shares that matrix sees the change too.
    if (pWorldMatrix)
        *pWorldMatrix = m;
}

_sModel* _sModel::setTransparency(float t)
{
    const float scaled = 255.0f * t;
    // Truncation toward zero, as an integer conversion does; values no 32-bit integer holds
    // (and NaN) give 0 instead of an undefined conversion.
    int64_t whole = 0;
    if (std::isfinite(scaled) && std::fabs(scaled) < 2147483648.0f)
        whole = static_cast<int64_t>(scaled);
    // Values outside 0 to 1 wrap rather than clamp: 0.5 gives 127, but 2 gives 510, stored as 254,
    // and -1 gives -255, stored as 1.
    cFilterColor.setA(static_cast<uint8_t>(whole & 0xFF));
    return this;
}

float _sModel::getTransparency() const
{
    // Truncation makes the round trip inexact: 0.5 is stored as 127 and reads back as about 0.498.
    return static_cast<float>(cFilterColor.getA()) / 255.0f;
}

_sModel* _sModel::setOrderingTableBias(float bias)
{
    fOrderingTableBias = bias;
    return this;
}

_sModel* _sModel::setFilterColor(const _sSerial::_sColor8& c)
{
    // Keeping the current alpha lets setFilterColor and setTransparency be called in either order.
    cFilterColor = _sSerial::_sColor8(c.getR(), c.getG(), c.getB(), cFilterColor.getA());
    return this;
}

_sModel* _sModel::setEffectColor(const _sSerial::_sColor8& c)
{
    cEffectColor = c;
    return this;
}

_sModel* _sModel::setSortGroup(uint16_t group)
{
    usSortGroup = group;
    return this;
}

_sModel* _sModel::setBlendMode(_sSceneState::BLEND_MODE mode)
{
    // Stores the value only; enableForcedBlendMode sets the flag that makes the override count.
    // The same holds for both factors.
    eBlendMode = mode;
    return this;
}

_sModel* _sModel::setBlendFactorSrc(_sSceneState::BLEND_FACTOR factor)
{
    eBlendFactorSrc = factor;
    return this;
}

_sModel* _sModel::setBlendFactorDst(_sSceneState::BLEND_FACTOR factor)
{
    eBlendFactorDst = factor;
    return this;
}

_sModel* _sModel::setCallBack(CallbackProc proc, void* data)
{
    // There is one slot, so a second call replaces the first, and a null proc switches the
    // callback off. The data pointer is handed back as given and must stay valid while the
    // callback can run.
    pPreCallback = proc;
    pPreCallbackData = data;
    return this;
}

_sModel* _sModel::setPostCallBack(CallbackProc proc, void* data)
{
    pPostCallback = proc;
    pPostCallbackData = data;
    return this;
}

void _sModel::precall()
{
    if (pPreCallback)
        pPreCallback(pPreCallbackData);
}

void _sModel::postcall()
{
    if (pPostCallback)
        pPostCallback(pPostCallbackData);
}

_sModel* _sModel::setUVScale(const _sSerial::_sVector2d& scale, uint8_t set)
{
    if (set < kUV_SETS)
        vUVScale[set] = scale;
    return this;
}

const _sSerial::_sVector2d& _sModel::getUVScale(uint8_t set) const
{
    return set < kUV_SETS ? vUVScale[set] : _sSerial::_sVector2d::one;
}

_sModel* _sModel::setUVOffset(const _sSerial::_sVector2d& offset, uint8_t set)
{
    if (set < kUV_SETS)
        vUVOffset[set] = offset;
    return this;
}

const _sSerial::_sVector2d& _sModel::getUVOffset(uint8_t set) const
{
    return set < kUV_SETS ? vUVOffset[set] : _sSerial::_sVector2d::zero;
}

_sModel* _sModel::setName(const char* name)
{
    // The text is not copied, and a later initialize replaces it with the header's name.
    pName = name;
    return this;
}

_sModel* _sModel::setInstanceNumber(uint32_t n)
{
    // The maximum starts at 0, so setInstanceMaxNumber has to come first or every request ends at
    // 0.
    ulInstanceNumber = n < ulInstanceMaxNumber ? n : ulInstanceMaxNumber;
    return this;
}

void _sModel::setInstanceMaxNumber(uint32_t n)
{
    // The old matrices are lost even when n is unchanged, and pointers from
    // getInstanceWorldMatrixList become invalid.
    delete[] pInstanceMatrices;
    pInstanceMatrices = nullptr;
    // Cleared before allocating, so that n = 0 and a failed allocation both end with no array and
    // a maximum of 0.
    ulInstanceMaxNumber = 0;
    if (n != 0) {
        pInstanceMatrices = new (std::nothrow) _sSerial::_sMatrix34[n];
        if (pInstanceMatrices) {
            ulInstanceMaxNumber = n;
            for (uint32_t i = 0; i < n; ++i)
                pInstanceMatrices[i] = _sSerial::_sMatrix34::unit;
        }
    }
    // Shrinking from 8 to 4 with 6 instances in use leaves 4; growing does not raise the number.
    if (ulInstanceNumber > ulInstanceMaxNumber)
        ulInstanceNumber = ulInstanceMaxNumber;
}

int32_t _sModel::getColorHandler(const char* name) const
{
    return lookUpHandler(pColorHandlerMap, name);
}

int32_t _sModel::getUVHandler(const char* name) const
{
    return lookUpHandler(pUVHandlerMap, name);
}

void _sModel::setUVOffsetByHandler(const _sSerial::_sVector2d& offset, int32_t index)
{
    if (!handlerTableHolds(pUVOffsetTable, index))
        return;
    (*pUVOffsetTable)[static_cast<uint32_t>(index)] = offset;
    // Reached only after a real write. Writing through the reference from getUVOffsetByHandler
    // does not raise this bit.
    ulFlags |= kFLAG_UV_OFFSET_SET;
}

void _sModel::setAlphaByHandler(uint8_t alpha, int32_t index)
{
    if (!handlerTableHolds(pAlphaTable, index))
        return;
    (*pAlphaTable)[static_cast<uint32_t>(index)] = alpha;
    ulFlags |= kFLAG_ALPHA_SET;
}

void _sModel::setColor(ColorTable* table, uint32_t flag, const _sSerial::_sColor8& c, int32_t index)
{
    if (!handlerTableHolds(table, index))
        return;
    (*table)[static_cast<uint32_t>(index)] = c;
    // As with UV offsets, a refused index leaves the flag alone, and writes through the colour
    // getters' references bypass it.
    ulFlags |= flag;
}

void _sModel::setAmbientColorByHandler(const _sSerial::_sColor8& c, int32_t index)
{
    setColor(pAmbientTable, kFLAG_AMBIENT_SET, c, index);
}

void _sModel::setDiffuseColorByHandler(const _sSerial::_sColor8& c, int32_t index)
{
    setColor(pDiffuseTable, kFLAG_DIFFUSE_SET, c, index);
}

void _sModel::setSpecularColorByHandler(const _sSerial::_sColor8& c, int32_t index)
{
    setColor(pSpecularTable, kFLAG_SPECULAR_SET, c, index);
}

void _sModel::setEmissionColorByHandler(const _sSerial::_sColor8& c, int32_t index)
{
    setColor(pEmissionTable, kFLAG_EMISSION_SET, c, index);
}

void _sModel::setConstantColorByHandler(const _sSerial::_sColor8& c, int32_t index)
{
    setColor(pConstantTable, kFLAG_CONSTANT_SET, c, index);
}

_sSerial::_sVector2d& _sModel::getUVOffsetByHandler(int32_t index)
{
    if (handlerTableHolds(pUVOffsetTable, index))
        return (*pUVOffsetTable)[static_cast<uint32_t>(index)];
    vScratchUV = _sSerial::_sVector2d{0.0f, 0.0f};
    return vScratchUV;
}

const _sSerial::_sVector2d& _sModel::getUVOffsetByHandler(int32_t index) const
{
    // The cast only reaches the shared lookup; the result is const again, and a miss writes
    // nothing but the mutable scratch entry.
    return const_cast<_sModel*>(this)->getUVOffsetByHandler(index);
}

const uint8_t& _sModel::getAlphaByHandler(int32_t index) const
{
    if (handlerTableHolds(pAlphaTable, index))
        return (*pAlphaTable)[static_cast<uint32_t>(index)];
    ucScratchAlpha = 255;
    return ucScratchAlpha;
}

// Const yet returns a writable reference, so both forms of each colour getter can share it. One
// scratch colour serves all five colour tables: a missed diffuse read resets what an earlier
// missed ambient read returned.
_sSerial::_sColor8& _sModel::colorEntry(ColorTable* table, int32_t index) const
{
    if (handlerTableHolds(table, index))
        return (*table)[static_cast<uint32_t>(index)];
    cScratchColor = _sSerial::_sColor8::white;
    return cScratchColor;
}

_sSerial::_sColor8& _sModel::getAmbientColorByHandler(int32_t index)
{
    return colorEntry(pAmbientTable, index);
}

const _sSerial::_sColor8& _sModel::getAmbientColorByHandler(int32_t index) const
{
    return colorEntry(pAmbientTable, index);
}

_sSerial::_sColor8& _sModel::getDiffuseColorByHandler(int32_t index)
{
    return colorEntry(pDiffuseTable, index);
}

const _sSerial::_sColor8& _sModel::getDiffuseColorByHandler(int32_t index) const
{
    return colorEntry(pDiffuseTable, index);
}

_sSerial::_sColor8& _sModel::getSpecularColorByHandler(int32_t index)
{
    return colorEntry(pSpecularTable, index);
}

const _sSerial::_sColor8& _sModel::getSpecularColorByHandler(int32_t index) const
{
    return colorEntry(pSpecularTable, index);
}

_sSerial::_sColor8& _sModel::getEmissionColorByHandler(int32_t index)
{
    return colorEntry(pEmissionTable, index);
}

const _sSerial::_sColor8& _sModel::getEmissionColorByHandler(int32_t index) const
{
    return colorEntry(pEmissionTable, index);
}

_sSerial::_sColor8& _sModel::getConstantColorByHandler(int32_t index)
{
    return colorEntry(pConstantTable, index);
}

const _sSerial::_sColor8& _sModel::getConstantColorByHandler(int32_t index) const
{
    return colorEntry(pConstantTable, index);
}

_sStandardModel::_sStandardModel()
{
    // The base keeps the address of a member, which stays correct because models cannot be copied.
    // A later entryWorldMatrix leaves mWorld unused.
    entryWorldMatrix(&mWorld);
}

_sVertexBlendModel::_sVertexBlendModel()
{
    // Plain assignment loses nothing, as the base leaves the word at 0. initialize ORs its bits
    // in, so this one survives binding, but a caller of setFlags must carry it over.
    ulFlags = kFLAG_VERTEX_BLEND;
}

void _sVertexBlendModel::setVertexBlendMtx(_sSerial::_sMatrix34* list, uint32_t count)
{
    pBlendMatrices = list;
    // A null list forces the count to 0, so a non-zero count implies a list; passing null with 12
    // stores 0.
    ulBlendMatrixNumber = list ? count : 0;
}
