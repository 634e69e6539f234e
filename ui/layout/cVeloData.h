#pragma once
// Layout data: a stem names a pair of files, stem + ".vld" (the layout tree, kept for the life
// of the data, the data instance working in place on it) and stem + ".vlr" (its resources, read
// into a temporary buffer and released once attached). cVeloDatabase shares one cVeloData per
// stem among every effect on it, counting references; VELO_GAMEPATH picks the language folder.
//
//     const char* stem = VELO_GAMEPATH("Common_basic_m");   // overwritten by the next call
//     cVeloData* data = database.find(stem);                 // loaded on first use, +1
//     if (data->loaded) ... data->getDataInst() ...
//     database.erase(data);                                   // -1; freed at 0
//
// A stem whose files are missing, short, over kMAX_FILE_BYTES or refused by the runtime gives
// data that stays referenced and unloaded (no data instance): its effects draw nothing and their
// setters write nothing. The failure is reported once, when the stem is first looked up.
// Main thread only; VELO_GAMEPATH is not re-entrant.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class VlkDataInst;
class cVeloEffect;
struct _vldMom;

// The path stem of a layout name in the cabinet's language: "./data/VELOTRA/EN/E_" + name when
// the language is not Japanese and that layout's .vld exists, else "./data/VELOTRA/JP/" + name.
// The result lives in the static 4096-byte buffer `velopath`.
const char* VELO_GAMEPATH(const char* name);
const char* VELO_LOCALE_PATH();

// Reads one file whole.
class cVeloFileLoader
{
public:
    cVeloFileLoader() = default;
    ~cVeloFileLoader() { close(); }
    cVeloFileLoader(const cVeloFileLoader&) = delete;
    cVeloFileLoader& operator=(const cVeloFileLoader&) = delete;

    // 1 when opened ("rb"), its size measured; 0 when it cannot be opened or measured (flag
    // and size unchanged). A path of 512 bytes or more is refused.
    long open(const char* path);
    // 1 when length bytes were read (the stored path is opened again when closed); 0 when the
    // file cannot be opened or holds fewer bytes.
    long read(void* buffer, long length);
    void close();

    long size() const { return _size; }
    bool isOpen() const { return _open != 0; }

private:
    char _path[512] = {};
    long _size = 0;
    uint8_t _open = 0;
    FILE* _file = nullptr;
};

class cVeloData
{
public:
    // Larger files are refused: no layout comes near it, and it bounds what a damaged size asks
    // to allocate.
    static constexpr long kMAX_FILE_BYTES = 64l << 20;
    // Stems of this length or longer load nothing (the path copy is 260 bytes).
    static constexpr size_t kMAX_STEM = 255;

    cVeloData() = default;
    virtual ~cVeloData();
    cVeloData(const cVeloData&) = delete;
    cVeloData& operator=(const cVeloData&) = delete;

    // Loads the pair; `loaded` tells whether it succeeded.
    void initialize(const char* stem);
    void destroy();
    uint32_t getTrunkCount() const;
    VlkDataInst* getDataInst() const { return _pDataInst; }
    const std::string& getStem() const { return _stem; }

    std::string _stem;
    std::vector<uint32_t> _layout; // the .vld, in 4-aligned words
    long _layoutSize = 0;
    VlkDataInst* _pDataInst = nullptr;
    long references = 0;
    uint8_t permanent = 0;
    char path[260] = {};
    uint8_t loaded = 0;

private:
    bool load(const char* stem);
};

class cVeloDatabase
{
public:
    cVeloDatabase() = default;
    virtual ~cVeloDatabase();
    cVeloDatabase(const cVeloDatabase&) = delete;
    cVeloDatabase& operator=(const cVeloDatabase&) = delete;

    void initialize() {}
    // The shared data of the stem, loading it on first use; one reference added. Null only for
    // a null stem.
    cVeloData* find(const char* stem);
    cVeloData* find(cVeloEffect* effect);
    // One reference released; freed at 0. Permanent data is left alone.
    void erase(cVeloData* data);
    // Frees every data that is not permanent, whatever its references.
    void clear();
    void destroy() { clear(); }
    long getVeloDataNumber() const { return long(_map.size()); }

private:
    std::map<std::string, cVeloData*> _map;
};

class cVeloUtility
{
public:
    // Every module record of the layout whose unique code (word 2 of the record) equals code;
    // the number of trunks.
    static long enumVldMom(VlkDataInst* inst, long code, std::set<_vldMom*>& out);
    // The same by module type id (word 1).
    static long enumVldMomByMomID(VlkDataInst* inst, long momId, std::set<_vldMom*>& out);
    // Every module record of trunk trunkIndex, on every module list of every leaf.
    static void forEachVldMom(const VlkDataInst* inst, uint32_t trunkIndex,
                              const std::function<void(_vldMom&)>& visit);
};
