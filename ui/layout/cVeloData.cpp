/*
 * Turns layout names into path stems, loads each stem's pair of files into a data instance and
 * searches the loaded tree for module records. A lookup in cVeloDatabase that misses creates a
 * cVeloData, whose initialize() runs load(); that reads both files through cVeloFileLoader,
 * attaches the resources and caches their textures. The instance keeps using the words in _layout,
 * so the two live and die together. The cVeloUtility walks only read that tree and hand out
 * pointers into it.
 */
#include "ui/layout/cVeloData.h"

#include <sys/stat.h>

#include <cstring>

#include "app/TextHelpers.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvTexture.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloEffect.h"

// Path rule
// ------------------------------------------------------------------------------------------------

static char velopath[4096];
// Four bytes more than velopath: the longest stem there, 4095 characters, still fits with ".vld"
// and the terminator.
static char fileexistcheck[sizeof velopath + 4];

const char* VELO_GAMEPATH(const char* name)
{
    if (!name)
        name = "";
    if (!isLanguageJapanese()) {
        std::snprintf(velopath, sizeof velopath, "./data/VELOTRA/EN/E_%s", name);
        std::snprintf(fileexistcheck, sizeof fileexistcheck, "%s.vld", velopath);
        struct stat st;
        // Only the .vld decides. If the English .vlr is missing, the English stem is still
        // returned and load() fails, with no second try in the Japanese folder.
        if (::stat(fileexistcheck, &st) == 0)
            return velopath;
    }
    std::snprintf(velopath, sizeof velopath, "./data/VELOTRA/JP/%s", name);
    return velopath;
}

const char* VELO_LOCALE_PATH()
{
    // No file is looked up here, so for a layout that exists only in Japanese this prefix differs
    // from the one VELO_GAMEPATH returns.
    return isLanguageJapanese() ? "./data/VELOTRA/JP/" : "./data/VELOTRA/EN/E_";
}

// File loader
// ------------------------------------------------------------------------------------------------

long cVeloFileLoader::open(const char* path)
{
    if (!path || std::strlen(path) >= sizeof _path)
        return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    // Stays -1 when the seek fails, so one test below covers both a failed seek and a failed
    // ftell.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    // The previous file is closed only now that the new one is open and measured; a failed open
    // leaves the loader as it was.
    close();
    std::strcpy(_path, path);
    _file = file;
    _open = 1;
    _size = size;
    return 1;
}

long cVeloFileLoader::read(void* buffer, long length)
{
    // Reopening starts again at the first byte, while reads on an open file continue where the
    // last one ended.
    if (!_open && !open(_path))
        return 0;
    // Must precede the cast to size_t, which would turn a negative length into a huge one.
    if (length < 0)
        return 0;
    return std::fread(buffer, 1, size_t(length), _file) == size_t(length) ? 1 : 0;
}

void cVeloFileLoader::close()
{
    if (_open)
        std::fclose(_file);
    _file = nullptr;
    _open = 0;
}

// Layout data
// ------------------------------------------------------------------------------------------------

cVeloData::~cVeloData()
{
    destroy();
}

// Reads a file whole into 4-aligned words (zero-padded); false when it cannot be opened, is
// empty, over the limit or short.
static bool readWhole(const char* path, std::vector<uint32_t>& words, long& size)
{
    cVeloFileLoader loader;
    if (!loader.open(path))
        return false;
    size = loader.size();
    if (size <= 0 || size > cVeloData::kMAX_FILE_BYTES)
        return false;
    // Rounds up to whole words: 10 bytes give (10 + 3) / 4 = 3 words, the last two bytes staying
    // zero.
    words.assign(size_t(size + 3) / 4, 0u);
    return loader.read(words.data(), size) != 0;
}

// On failure this returns with whatever it has built so far; initialize() then calls destroy() to
// release it.
bool cVeloData::load(const char* stem)
{
    char vld[300], vlr[300];
    std::snprintf(vld, sizeof vld, "%s%s", stem, ".vld");
    std::snprintf(vlr, sizeof vlr, "%s%s", stem, ".vlr");
    if (!readWhole(vld, _layout, _layoutSize))
        return false;
    std::vector<uint32_t> resources;
    long resourceSize = 0;
    // The solved flag below is read from the resource chunk's header: a file shorter than the
    // header is refused before it.
    if (!readWhole(vlr, resources, resourceSize) || resourceSize < long(sizeof(ZrChunk)))
        return false;
    _pDataInst = new VlkDataInst(reinterpret_cast<ZrChunk*>(_layout.data()), size_t(_layoutSize),
                                 false);
    _pDataInst->setName(stem);
    if (!_pDataInst->_pNativeData)
        return false;
    // A resource chunk the solver refuses, or slots that cannot be had, refuse the layout; a
    // single unreadable resource only leaves its slot empty.
    auto* chunk = reinterpret_cast<ZrChunk*>(resources.data());
    if (_pDataInst->AttachResource(chunk, size_t(resourceSize), 0) == 0 ||
        (chunk->flags & ZR_CHUNK_SOLVED) == 0 || (_pDataInst->GetLoadStatus() & 8u) != 0)
        return false;
    // The resource objects hold what they need; the chunk itself goes.
    _pDataInst->_pResourceChunk = nullptr;
    // The chunk lies in the local vector `resources`, freed on return, so the instance must not
    // keep its address, size or end.
    _pDataInst->_resourceChunkSize = 0;
    _pDataInst->_pAttachEnd = nullptr;
    for (uint32_t slot = 0; slot < _pDataInst->GetResourceNum(); ++slot) {
        // The kind is tested before the cast because static_cast checks nothing at run time.
        if (_pDataInst->GetResourceKind(slot) != VlkDataInst::kKIND_OTXR)
            continue;
        auto* texture = static_cast<OvTexture*>(_pDataInst->GetResourcePtr(slot));
        _sSerial::_sSceneDatabase* db = texture ? texture->GetSceneDatabase() : nullptr;
        if (!db)
            continue;
        for (int16_t i = 0; i < db->getTextureNumber(); ++i)
            cRenderer::cacheTexture(db->getTexture(i));
    }
    return true;
}

void cVeloData::initialize(const char* stem)
{
    if (!stem)
        return;
    _stem = stem;
    std::memset(path, 0, sizeof path);
    // Copies at most 259 bytes, so the zero fill above leaves a terminator even when the stem is
    // cut.
    std::memcpy(path, stem, strnlen(stem, sizeof path - 1));
    // Keeps the file names in load() whole: a 255-byte stem with its extension and terminator
    // takes 260 of the 300 bytes there. Nothing has been loaded yet, so there is nothing to
    // destroy.
    if (_stem.size() > kMAX_STEM) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                  "cVeloData : stem of %zu bytes refused.\n", _stem.size());
        return;
    }
    if (!load(stem)) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                  "cVeloData : %s : layout missing, short or refused.\n", stem);
        destroy();
        return;
    }
    loaded = 1;
}

void cVeloData::destroy()
{
    // The instance goes before the words it works on. Nulling the pointer makes a repeated call
    // harmless, as when erase() calls destroy() and the destructor calls it again.
    delete _pDataInst;
    _pDataInst = nullptr;
    _layout.clear();
    _layout.shrink_to_fit();
    _layoutSize = 0;
    loaded = 0;
}

uint32_t cVeloData::getTrunkCount() const
{
    return _pDataInst ? _pDataInst->GetTrunkDataNum() : 0;
}

// Database
// ------------------------------------------------------------------------------------------------

cVeloDatabase::~cVeloDatabase()
{
    // Permanent data is deleted here too, unlike in clear().
    for (auto& entry : _map)
        delete entry.second;
}

cVeloData* cVeloDatabase::find(const char* stem)
{
    if (!stem)
        return nullptr;
    auto it = _map.find(stem);
    if (it == _map.end()) {
        auto* data = new cVeloData;
        data->initialize(stem);
        // Stored whether or not loading succeeded, so later lookups of a failed stem find this
        // entry and do not read the disk again. The key is a copy of the text.
        it = _map.emplace(stem, data).first;
    }
    ++it->second->references;
    return it->second;
}

cVeloData* cVeloDatabase::find(cVeloEffect* effect)
{
    return effect ? find(effect->name) : nullptr;
}

void cVeloDatabase::erase(cVeloData* data)
{
    if (!data || data->permanent)
        return;
    // With two references the first call leaves 1 and returns; the second reaches 0 and goes on to
    // free the data.
    if (--data->references > 0)
        return;
    // Searched by pointer, since the caller passes the data and not its key. Data that is not in
    // this map is not freed.
    for (auto it = _map.begin(); it != _map.end(); ++it) {
        if (it->second != data)
            continue;
        data->destroy();
        delete data;
        _map.erase(it);
        return;
    }
}

void cVeloDatabase::clear()
{
    for (auto it = _map.begin(); it != _map.end();) {
        if (it->second->permanent) {
            ++it;
            continue;
        }
        // Pointers handed out by find() for this entry end here; passing one to erase() afterwards
        // would read freed memory.
        it->second->destroy();
        delete it->second;
        it = _map.erase(it);
    }
}

// Module collection
// ------------------------------------------------------------------------------------------------

// Pointer tables whose counts come from the data are walked only when the whole table lies in
// the chunk, so a damaged count cannot make the walk long.
static uint32_t readable(const VlkDataInst* inst, uint32_t table, uint32_t count)
{
    // A count of 0 makes the caller's loop run zero times, so a table that does not fit is skipped
    // like an empty one.
    return count > 0 && inst->NativeRecord<uint32_t>(table, count) ? count : 0;
}

// The walk reads the records without moving the data instance's cursors, which its running
// trunks use.
void cVeloUtility::forEachVldMom(const VlkDataInst* inst, uint32_t trunkIndex,
                                 const std::function<void(_vldMom&)>& visit)
{
    // Descends trunk, branch, leaf, module list, module. A missing entry at any level skips just
    // that entry, and its siblings are still visited. A record listed in several places is visited
    // once for each.
    if (!inst)
        return;
    const auto* header = reinterpret_cast<const _vldHeader*>(inst->nativeChunk());
    // A trunk entry may hold no trunk.
    const _vldTrunkControl* trunk = header ? VlkGetTrunkData(header, trunkIndex) : nullptr;
    if (!trunk)
        return;
    const uint32_t branches = readable(inst, trunk->branchTable, trunk->branchNum);
    for (uint32_t b = 0; b < branches; ++b) {
        auto* branch = inst->NativeTableEntry<_vldBranchControl>(trunk->branchTable, branches, b);
        if (!branch)
            continue;
        const uint32_t leaves = readable(inst, branch->leafTable, branch->leafNum);
        for (uint32_t l = 0; l < leaves; ++l) {
            auto* leaf = inst->NativeTableEntry<_vldLeafControl>(branch->leafTable, leaves, l);
            if (!leaf)
                continue;
            const uint32_t lists = readable(inst, leaf->momListTable, leaf->momListNum);
            for (uint32_t k = 0; k < lists; ++k) {
                auto* list = inst->NativeTableEntry<_vldMomList>(leaf->momListTable, lists, k);
                if (!list)
                    continue;
                const uint32_t moms = readable(inst, list->momTable, list->momNum);
                for (uint32_t m = 0; m < moms; ++m)
                    if (auto* mom = inst->NativeTableEntry<_vldMom>(list->momTable, moms, m))
                        visit(*mom);
            }
        }
    }
}

// Adds matches to `out` without clearing it, so several searches can be gathered in one set, and a
// record met twice is kept once. The result is the number of trunks walked, not of matches: 3
// trunks without a match return 3. The pointers lead into the layout's own words and end with its
// cVeloData::destroy().
template <class Match>
static long enumMoms(VlkDataInst* inst, std::set<_vldMom*>& out, Match match)
{
    if (!inst)
        return 0;
    const uint32_t trunks = inst->GetTrunkDataNum();
    for (uint32_t t = 0; t < trunks; ++t)
        cVeloUtility::forEachVldMom(inst, t, [&](_vldMom& mom) {
            if (match(mom))
                out.insert(&mom);
        });
    return long(trunks);
}

long cVeloUtility::enumVldMom(VlkDataInst* inst, long code, std::set<_vldMom*>& out)
{
    return enumMoms(inst, out, [code](const _vldMom& m) { return m.controlId == code; });
}

long cVeloUtility::enumVldMomByMomID(VlkDataInst* inst, long momId, std::set<_vldMom*>& out)
{
    return enumMoms(inst, out, [momId](const _vldMom& m) { return long(m.typeId) == momId; });
}
