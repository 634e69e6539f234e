/*
 * Runs a layout effect from start to destroy and writes values into the game modules of its trunk.
 * A start loads the layout and takes a handle; frames then come in through onUpdate and the draw
 * calls until destroy gives back the handle first and the layout after it. A setter may push its
 * value on the soft-control stack, then asks reachMom for the live module and writes a word or a
 * table record found through ParamTable. When reachMom fails, noteMiss searches the layout data to
 * tell a module not made yet from one that cannot be reached.
 */
#include "ui/layout/cVeloEffect.h"

#include <cstring>
#include <string>

#include "core/nuvoset/Platform.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkTrunk.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/layout/cVeloManager.h"

namespace {

// Word indexes of the parameter records the setters write (byte offset / 4).
enum : uint32_t {
    kLAYER_HIDDEN = 0,    // layer draw: non-zero = not drawn
    kLAYER_UV_TABLE = 9,  // byte 36
    kLAYER_TABLE = 12,    // byte 48
    kLIST_SURFACE = 1,    // byte 4
    kLIST_TABLE = 17,     // byte 68
    kUV_CONTROL_TABLE = 7, // byte 28
    kCOUNTER_VALUE = 18,  // byte 72
    kCOUNTER_TABLE = 19,  // byte 76
    // Shares word 19 with kCOUNTER_TABLE: one kind of counter keeps a table pointer there, the
    // other a number. The kind test in reachMom is what keeps a setter from writing a number over
    // the pointer.
    kCOUNTER_EX_LOW = 19, // byte 76
    kTRANSLATE_GOAL = 3,  // byte 12
    kMATRIX_COLUMN = 0,
    kMATRIX_ROW = 1,
    kMATRIX_COLUMNS = 8,  // byte 32
    kMATRIX_ROWS = 9,     // byte 36
    kCOPY_COUNT = 0,
    kSCALE_X = 6,         // bytes 24, 28, 32
};

// Words of the entry records, and how many each kind needs.
enum : uint32_t {
    kLAYER_ENTRY_PATTERN = 0,
    kLAYER_ENTRY_MOTION = 1,
    kLAYER_ENTRY_COLOUR_ID = 2,
    kLAYER_ENTRY_COLOUR = 9, // bytes 36 to 48
    kLAYER_ENTRY_WORDS = 13,
    kLIST_ENTRY_COLOUR = 4,  // bytes 16 to 28
    kLIST_ENTRY_PATTERN = 8, // byte 32
    kLIST_ENTRY_WORDS = 9,
    kUV_ENTRY_U = 2, // bytes 8, 12, 16, 20: U, V, W, H
    kUV_ENTRY_WORDS = 6,
    kDIGIT_ENTRY_COLOUR = 4,
    kDIGIT_ENTRY_WORDS = 8,
};

// A table of a parameter record: the record's word `word` points to {count; pointer to count
// entry pointers}; each entry's second word points to the entry's record. Every step is checked
// against the loaded native data, and an index past the count finds nothing.
struct ParamTable
{
    // With word 12 leading to {3; P}, record(2, 13) reads P[2], then that entry's second word, and
    // answers the 13 words it points to; record(3, 13) answers null. The view is kept by
    // reference, so it must outlive the table.
    ParamTable(const VlkMomParamView& source, uint32_t word) : view(source)
    {
        const uint32_t* head = view.follow<uint32_t>(word, 2);
        if (!head)
            return;
        count = head[0];
        // The entry pointers must lie in the chunk whole, so a damaged count finds nothing.
        entries = view.recordAt<uint32_t>(head[1], count);
        if (!entries)
            count = 0;
    }

    // The sign is tested before the widening cast, so -1 is refused and not taken for a huge
    // index. The pointer leads into the loaded data itself: a write through it changes the
    // layout's record, not a copy.
    uint32_t* record(long k, uint32_t words) const
    {
        if (k < 0 || uint64_t(k) >= count)
            return nullptr;
        const uint32_t* entry = view.recordAt<uint32_t>(entries[k], 2);
        return entry ? view.recordAt<uint32_t>(entry[1], words) : nullptr;
    }

    const VlkMomParamView& view;
    uint32_t count = 0;
    const uint32_t* entries = nullptr;
};

// The records are arrays of 32-bit words, so a float goes in and out as its bit pattern; memcpy
// does this without breaking the aliasing rules that a pointer cast would.
void putFloat(uint32_t* words, uint32_t index, float value)
{
    std::memcpy(&words[index], &value, sizeof value);
}

float getFloat(const uint32_t* words, uint32_t index)
{
    float value;
    std::memcpy(&value, &words[index], sizeof value);
    return value;
}

void putColour(uint32_t* words, uint32_t index, float r, float g, float b, float a)
{
    putFloat(words, index, r);
    putFloat(words, index + 1, g);
    putFloat(words, index + 2, b);
    putFloat(words, index + 3, a);
}

// What a setter's index must find in a module's parameter block.
bool fitsWords(const VlkMomParamView& p, long words)
{
    // This takes a number of words, not an index: to write word 18 a caller passes 19. The sign
    // test comes first because the cast would turn a negative number into a large positive one.
    return words >= 0 && p.has(uint32_t(words));
}
bool fitsLayer(const VlkMomParamView& p, long layer)
{
    return ParamTable(p, kLAYER_TABLE).record(layer, kLAYER_ENTRY_WORDS) != nullptr;
}
bool fitsLayerUv(const VlkMomParamView& p, long layer)
{
    return ParamTable(p, kLAYER_UV_TABLE).record(layer, kUV_ENTRY_WORDS) != nullptr;
}
bool fitsListEntry(const VlkMomParamView& p, long entry)
{
    return ParamTable(p, kLIST_TABLE).record(entry, kLIST_ENTRY_WORDS) != nullptr;
}
// The index is ignored because setUvControl writes entry 0 alone, whose record is a single word.
bool fitsUvControl(const VlkMomParamView& p, long)
{
    return ParamTable(p, kUV_CONTROL_TABLE).record(0, 1) != nullptr;
}

// Setters that reached no module: every one counted, each (layout, code, setter) told once.
long g_setterMissCount = 0;
std::set<std::string> g_setterMisses;

// One report per kind of trouble for the process: these repeat every frame once they happen.
void reportOnce(bool& reported, const char* message)
{
    // The flag belongs to the caller, so the full stack and the missing handle are told
    // independently. The text goes through "%s" so that a percent sign in it is not read as a
    // format.
    if (reported)
        return;
    reported = true;
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "%s", message);
}

bool g_reportedFullStack = false;
bool g_reportedNoHandle = false;

} // namespace

// Life cycle
// ------------------------------------------------------------------------------------------------

cVeloEffect::cVeloEffect(const char* stem)
{
    // A bounded copy (g++ 12 at -O3 takes a strncpy from a longer buffer for a truncation).
    if (stem) {
        // The limit is 255, which leaves the last byte for the terminator: a stem of 300
        // characters keeps its first 255. A null stem leaves the name empty.
        const std::size_t length = strnlen(stem, sizeof name - 1);
        std::memcpy(name, stem, length);
        name[length] = '\0';
    }
}

// The handle manager was given this object's address, so the handle has to go before the memory
// does. After a destroy() the handle is already -1 and nothing happens here.
cVeloEffect::~cVeloEffect()
{
    releaseHandle();
}

// The handle comes before the place in the execution list because the list stores the handle.
// Without a handle manager the result is the same as with no free handle.
bool cVeloEffect::registerHandle()
{
    cVeloEffectManager* handles = cVeloEffectManager::get();
    const long h = handles ? handles->addEffect(this) : -1;
    if (h < 0) {
        reportOnce(g_reportedNoHandle, "cVeloEffect : no free effect handle; effect not started.\n");
        handle = -1;
        return false;
    }
    if (cVeloManager* manager = cVeloManager::get())
        manager->addExecHandle(h);
    return true;
}

// Undoes registerHandle in reverse: the execution list forgets the handle before it is freed, so
// the list does not name a handle that could be given to another effect. The -1 at the end makes a
// second call do nothing.
void cVeloEffect::releaseHandle()
{
    if (handle == -1)
        return;
    if (cVeloManager* manager = cVeloManager::get())
        manager->eraseHandle(handle);
    if (cVeloEffectManager* handles = cVeloEffectManager::get())
        handles->deleteEffect(handle);
    handle = -1;
}

void cVeloEffect::initialize(long index)
{
    // Started again without a destroy: the old handle and reference go first.
    if (registered)
        destroy();
    // Must be set before load(), which has no parameter and takes the trunk from this member.
    trunkIndex = index;
    dead = 0;
    visible = 1;
    active = 1;
    load();
    // The undo is written out here because destroy() returns at once while registered is 0, which
    // would leave the layout reference and the trunk in place.
    if (!registerHandle()) {
        // Not started: nothing holds the layout or the trunk.
        cVeloObject::destroy();
        if (cVeloManager* manager = cVeloManager::get())
            if (manager->database && _pData)
                manager->database->erase(_pData);
        _pData = nullptr;
        return;
    }
    registered = 1;
    clearMaskState();
    if (_pTrunk)
        _pTrunk->ServerExec(0.0f);
}

// The data pointer is kept because the reference has to be given back once, either by destroy() or
// by the failed start in initialize. Without a manager the base is started with null data.
void cVeloEffect::load()
{
    cVeloManager* manager = cVeloManager::get();
    cVeloData* data = manager ? manager->getData(this) : nullptr;
    _pData = data;
    cVeloObject::initialize(data, trunkIndex);
}

void cVeloEffect::tick(float) {}

void cVeloEffect::destroy()
{
    // This guard keeps the layout reference from being given back twice when destroy() is called
    // again or before a start.
    if (!registered)
        return;
    releaseHandle();
    cVeloObject::destroy();
    cVeloManager* manager = cVeloManager::get();
    if (manager && manager->database && _pData)
        manager->database->erase(_pData);
    _pData = nullptr;
    registered = 0;
}

void cVeloEffect::onUpdate(float step)
{
    if (!loaded || !active)
        return;
    // The hook runs before the modules are updated, so a value that an override sets in tick() is
    // in place for the same frame's update.
    tick(step);
    cVeloObject::onUpdate(step);
    // Counts down and stops at zero: 1.5 with steps of 1.0 goes to 0.5 and then to 0. A negative
    // life time is never counted. An inactive effect returns above, so its time stands still.
    if (lifeTime >= 0.0f)
        lifeTime = lifeTime - step > 0.0f ? lifeTime - step : 0.0f;
}

// Two loaded flags are tested: the effect's own and that of the layout data it draws from.
void cVeloEffect::onDraw()
{
    if (loaded && visible && _pData && _pData->loaded)
        cVeloObject::onDraw();
}

void cVeloEffect::onDrawBackMirror()
{
    if (loaded && visible && _pData && _pData->loaded)
        cVeloObject::onDrawBackMirror();
}

// Module access
// ------------------------------------------------------------------------------------------------

_vlkMomBase* cVeloEffect::getMom(long code) const
{
    _vlkTrunkStatus* status = getStatus();
    return status ? cVeloGlobalSpace::Find(status, code) : nullptr;
}

// The pointer comes without a length or a kind, so the caller must know both; setMomWord and
// getMomTableValue check the range themselves.
const void* cVeloEffect::getMomParam(long code) const
{
    _vlkMomBase* mom = getMom(code);
    return mom ? mom->_pParam : nullptr;
}

bool cVeloEffect::setMomWord(long code, uint32_t word, uint32_t value)
{
    _vlkMomBase* mom = reachMom(__func__, code, 0, fitsWords, long(word) + 1);
    return mom && mom->param().setU32(word, value);
}

// A plain query: it goes through getMom and not reachMom, so a missing module is answered with
// null and is not counted as a miss.
uint32_t* cVeloEffect::getMomTableValue(long code, uint32_t word, long entry) const
{
    _vlkMomBase* mom = getMom(code);
    return mom ? ParamTable(mom->param(), word).record(entry, 1) : nullptr;
}

_vlkMomBase* cVeloEffect::getMomOfKind(long code, uint32_t kind) const
{
    _vlkMomBase* mom = getMom(code);
    return mom && mom->_pMomData->typeId == kind ? mom : nullptr;
}

_vlkMomBase* cVeloEffect::reachMom(const char* setter, long code, uint32_t kind, MomFit fits,
                                   long index) const
{
    _vlkMomBase* mom = getMom(code);
    // The kind is tested before the fit because the fit functions read words by the layout of one
    // kind; on another kind the same word could hold something else.
    if (mom && (kind == 0 || mom->_pMomData->typeId == kind) && (!fits || fits(mom->param(), index)))
        return mom;
    noteMiss(setter, code, kind, fits, index);
    return nullptr;
}

// A module that is not made now is no miss while the layout's trunk holds it: its leaf or
// another of its module lists makes it later, and a pushed value reaches it then.
void cVeloEffect::noteMiss(const char* setter, long code, uint32_t kind, MomFit fits,
                           long index) const
{
    const _vlkTrunkStatus* status = getStatus();
    const VlkDataInst* inst = status ? status->dataInst : nullptr;
    const char* why = "no layout";
    if (inst) {
        // The flags record how far the best module got, and the reason told is the first stage
        // that none passed. If code 5 belongs to a module of another kind and to one of the right
        // kind with 3 layers, layer 4 sets coded and kinded but not fitted, so the index is
        // blamed.
        bool coded = false, kinded = false, fitted = false;
        cVeloUtility::forEachVldMom(inst, uint32_t(_trunkIndexObject), [&](_vldMom& m) {
            if (m.controlId != code)
                return;
            coded = true;
            if (kind != 0 && m.typeId != kind)
                return;
            kinded = true;
            const uint32_t* words =
                m.paramNum ? inst->NativeRecord<uint32_t>(m.param, m.paramNum) : nullptr;
            // The fit is tested on the record in the layout data, since there may be no live
            // module to ask. A module without parameters gives a null view of length 0.
            if (!fits || fits(VlkMomParamView(words, m.paramNum, inst->nativeChunk()), index))
                fitted = true;
        });
        if (fitted)
            return;
        why = !coded ? "no module of that code" : !kinded ? "only modules of another kind"
                                                           : "an index past the module's table";
    }
    countMiss(setter, code, index, why);
}

void cVeloEffect::countMiss(const char* setter, long code, long index, const char* why) const
{
    ++g_setterMissCount;
    // A raw effect runs on a data instance that it was handed: the instance names the layout.
    const _vlkTrunkStatus* status = getStatus();
    const char* layout = status && status->dataInst && status->dataInst->getName()[0]
                             ? status->dataInst->getName()
                             : name;
    // The index is left out of the key, so a setter called with many bad indexes on one code is
    // told once, with the first index. The total above still rises with each call.
    std::string key = std::string(layout) + " " + std::to_string(code) + " " + setter;
    if (!g_setterMisses.insert(std::move(key)).second)
        return;
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                              "[Velo] %s reaches no module %ld of \"%s\" (trunk %ld, index %ld): %s.\n",
                              setter, code, layout, _trunkIndexObject, index, why);
}

long cVeloEffect::getSetterMissCount()
{
    return g_setterMissCount;
}

// This is the live set, not a copy: later misses appear in it and resetSetterMisses empties it.
const std::set<std::string>& cVeloEffect::getSetterMisses()
{
    return g_setterMisses;
}

// Emptying the set also lets the same misses be reported again. The once-only reports of a full
// stack or a missing handle keep their flags.
void cVeloEffect::resetSetterMisses()
{
    g_setterMissCount = 0;
    g_setterMisses.clear();
}

// Pushes
// ------------------------------------------------------------------------------------------------

static void fillHead(sSoftCtrlPacket& p, int32_t type, const _vlkTrunkStatus* owner,
                     cVeloEffect* effect, long code, long index, long value)
{
    // The buffer and its length are left alone here, so they must be settled before the call:
    // pushValue frees the buffer, while pushText and pushTexture reserve theirs.
    p.written = 1;
    p.type = type;
    p.owner = owner;
    p.effect = effect;
    p.spare[0] = p.spare[1] = -1;
    p.code = int32_t(code);
    p.index = int32_t(index);
    p.value = int32_t(value);
}

void cVeloEffect::pushValue(int32_t type, long code, long index, long value)
{
    _vlkTrunkStatus* status = getStatus();
    if (!status)
        return;
    sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(status, index, code);
    if (!p) {
        reportOnce(g_reportedFullStack, "cVeloEffect : soft-control stack full; value not stored.\n");
        return;
    }
    // The range test relies on the text types having consecutive numbers; a type added between
    // these two would be treated as a text.
    const bool textKind = type >= sSoftCtrlPacket::kOLF_TEXT && type <= sSoftCtrlPacket::kOLF_TEXT_ARRAY_EX;
    const bool indexRefills = textKind || type == sSoftCtrlPacket::kUV_CONTROL;
    // A number replaces a stored text of the same place too: replay prefers a buffer.
    const bool same = p->inUse() && p->type == type && p->index == index && p->value == value &&
                      !p->buffer && !(indexRefills && p->index != 0);
    if (same)
        return;
    cVeloSoftCtrlStack::freeBuffer(*p);
    fillHead(*p, type, status, this, code, index, value);
}

// The text must be a terminated string and not null, since its length is taken without a test. The
// packet gets its own copy, so the caller may drop the text afterwards.
void cVeloEffect::pushText(int32_t type, long code, long index, const char* text)
{
    _vlkTrunkStatus* status = getStatus();
    if (!status)
        return;
    sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(status, index, code);
    if (!p) {
        reportOnce(g_reportedFullStack, "cVeloEffect : soft-control stack full; value not stored.\n");
        return;
    }
    // The stored text is compared as a terminated text within its buffer, never past either end.
    const char* stored = reinterpret_cast<const char*>(p->buffer);
    if (p->inUse() && p->type == type && stored &&
        strnlen(stored, p->bufferLength) < p->bufferLength && std::strcmp(stored, text) == 0)
        return;
    // The terminator is counted, so "READY" takes 6 bytes. If no buffer can be had, the packet is
    // emptied, so that the older text is not replayed in place of the new one.
    const size_t length = std::strlen(text) + 1;
    if (length > UINT32_MAX || !cVeloSoftCtrlStack::reserve(*p, uint32_t(length))) {
        cVeloSoftCtrlStack::freeBuffer(*p);
        *p = sSoftCtrlPacket{};
        return;
    }
    fillHead(*p, type, status, this, code, index, 0);
    std::memcpy(p->buffer, text, length);
}

// What is stored is the pointer and not the texture, so the texture must live as long as the
// packet can be replayed.
void cVeloEffect::pushTexture(long code, _sSerial::_sTexture* texture)
{
    _vlkTrunkStatus* status = getStatus();
    if (!status)
        return;
    sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(status, 0, code);
    if (!p) {
        reportOnce(g_reportedFullStack, "cVeloEffect : soft-control stack full; value not stored.\n");
        return;
    }
    _sSerial::_sTexture* stored = nullptr;
    if (p->buffer && p->bufferLength >= sizeof stored)
        std::memcpy(&stored, p->buffer, sizeof stored);
    // The buffer is tested besides the pointer because stored starts as null: a null texture would
    // otherwise seem to match a packet that holds no texture yet.
    if (p->inUse() && p->type == sSoftCtrlPacket::kPRIMITIVE_TEXTURE && p->buffer &&
        stored == texture)
        return;
    // The packet holds a whole pointer: this build's are wider than 4 bytes.
    if (!cVeloSoftCtrlStack::reserve(*p, sizeof texture)) {
        cVeloSoftCtrlStack::freeBuffer(*p);
        *p = sSoftCtrlPacket{};
        return;
    }
    fillHead(*p, sSoftCtrlPacket::kPRIMITIVE_TEXTURE, status, this, code, 0, 0);
    std::memcpy(p->buffer, &texture, sizeof texture);
}

// Parameter-record setters
// ------------------------------------------------------------------------------------------------

bool cVeloEffect::setLayerDraw(long code, long layer, long pattern, bool push)
{
    // The push comes first because the code below returns early when the module is not made. A
    // false result therefore means that nothing was written now, not that the value was lost.
    if (push)
        pushValue(sSoftCtrlPacket::kLAYER_DRAW, code, layer, pattern);
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW, fitsLayer, layer);
    uint32_t* rec = mom ? ParamTable(mom->param(), kLAYER_TABLE).record(layer, kLAYER_ENTRY_WORDS)
                        : nullptr;
    if (!rec)
        return false;
    rec[kLAYER_ENTRY_PATTERN] = uint32_t(pattern);
    return true;
}

bool cVeloEffect::setPatternList(long code, long entry, long pattern, bool push)
{
    if (push)
        pushValue(sSoftCtrlPacket::kPATTERN_LIST, code, entry, pattern);
    _vlkMomBase* mom = reachMom(__func__, code, kID_LIST_DRAW, fitsListEntry, entry);
    uint32_t* rec =
        mom ? ParamTable(mom->param(), kLIST_TABLE).record(entry, kLIST_ENTRY_WORDS) : nullptr;
    if (!rec)
        return false;
    rec[kLIST_ENTRY_PATTERN] = uint32_t(pattern);
    return true;
}

bool cVeloEffect::setUvControl(long code, long value, bool push)
{
    if (push)
        pushValue(sSoftCtrlPacket::kUV_CONTROL, code, 0, value);
    // The UV module has one value and no index, so both the push and the record use entry 0.
    _vlkMomBase* mom = reachMom(__func__, code, kID_UV_SET, fitsUvControl);
    uint32_t* rec = mom ? ParamTable(mom->param(), kUV_CONTROL_TABLE).record(0, 1) : nullptr;
    if (!rec)
        return false;
    rec[0] = uint32_t(value);
    return true;
}

bool cVeloEffect::setPatternListSurface(long code, long value)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LIST_DRAW, fitsWords, kLIST_SURFACE + 1);
    return mom && mom->param().setS32(kLIST_SURFACE, int32_t(value));
}

// Nothing is pushed, so the colour lives in the layout's record alone and no stored packet brings
// it back.
bool cVeloEffect::setPatternListColor(long code, long entry, float r, float g, float b, float a)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LIST_DRAW, fitsListEntry, entry);
    uint32_t* rec =
        mom ? ParamTable(mom->param(), kLIST_TABLE).record(entry, kLIST_ENTRY_WORDS) : nullptr;
    if (!rec)
        return false;
    putColour(rec, kLIST_ENTRY_COLOUR, r, g, b, a);
    return true;
}

long cVeloEffect::getPatternList(long code, long entry) const
{
    _vlkMomBase* mom = getMomOfKind(code, kID_LIST_DRAW);
    const uint32_t* rec =
        mom ? ParamTable(mom->param(), kLIST_TABLE).record(entry, kLIST_ENTRY_WORDS) : nullptr;
    // The cast through int32_t brings back the sign: a stored -1 is the word 0xFFFFFFFF and would
    // read as 4294967295 where long has 64 bits. A stored -1 and a missing entry give the same
    // answer.
    return rec ? long(int32_t(rec[kLIST_ENTRY_PATTERN])) : -1;
}

bool cVeloEffect::setLayerDrawEnable(long code, bool on)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW, fitsWords, kLAYER_HIDDEN + 1);
    // The word means hidden, so the flag is turned round: on writes 0 and off writes 1. It covers
    // the whole module, not a single layer.
    return mom && mom->param().setU32(kLAYER_HIDDEN, on ? 0u : 1u);
}

bool cVeloEffect::setLayerDrawMotionID(long code, long layer, long motion, bool)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW, fitsLayer, layer);
    uint32_t* rec = mom ? ParamTable(mom->param(), kLAYER_TABLE).record(layer, kLAYER_ENTRY_WORDS)
                        : nullptr;
    if (!rec)
        return false;
    rec[kLAYER_ENTRY_MOTION] = uint32_t(motion);
    return true;
}

bool cVeloEffect::setLayerDrawColorID(long code, long layer, unsigned long colour)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW, fitsLayer, layer);
    uint32_t* rec = mom ? ParamTable(mom->param(), kLAYER_TABLE).record(layer, kLAYER_ENTRY_WORDS)
                        : nullptr;
    if (!rec)
        return false;
    // The record has 32 bits for this, so higher bits of a wider long are dropped.
    rec[kLAYER_ENTRY_COLOUR_ID] = uint32_t(colour);
    return true;
}

bool cVeloEffect::setLayerDrawColor(long code, float r, float g, float b, float a)
{
    // No fit is asked for because there is no index to check. A module with an empty table still
    // answers true though nothing was coloured, and a layer whose record cannot be reached is
    // passed over.
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW);
    if (!mom)
        return false;
    const ParamTable table(mom->param(), kLAYER_TABLE);
    for (uint32_t k = 0; k < table.count; ++k)
        if (uint32_t* rec = table.record(k, kLAYER_ENTRY_WORDS))
            putColour(rec, kLAYER_ENTRY_COLOUR, r, g, b, a);
    return true;
}

bool cVeloEffect::setLayerDrawIndexColor(long code, long layer, float r, float g, float b, float a)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW, fitsLayer, layer);
    uint32_t* rec = mom ? ParamTable(mom->param(), kLAYER_TABLE).record(layer, kLAYER_ENTRY_WORDS)
                        : nullptr;
    if (!rec)
        return false;
    putColour(rec, kLAYER_ENTRY_COLOUR, r, g, b, a);
    return true;
}

bool cVeloEffect::setLayerDrawAlpha(long code, long layer, float a)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_LAYER_DRAW, fitsLayer, layer);
    uint32_t* rec = mom ? ParamTable(mom->param(), kLAYER_TABLE).record(layer, kLAYER_ENTRY_WORDS)
                        : nullptr;
    if (!rec)
        return false;
    // Alpha is word 9 + 3 = 12, the last of the 13 words the layer record must have; red, green
    // and blue stay as they are.
    putFloat(rec, kLAYER_ENTRY_COLOUR + 3, a);
    return true;
}

// The UV record of a layer; a setter names itself so that a miss is told.
static uint32_t* layerUvRecord(const cVeloEffect& e, long code, long layer,
                               const char* setter = nullptr)
{
    // Without a setter name the lookup is silent, which the getter uses. The setters hand in their
    // own __func__, because the name taken here would merge their four kinds of miss into one.
    _vlkMomBase* mom = setter ? e.reachMom(setter, code, cVeloEffect::kID_LAYER_DRAW, fitsLayerUv, layer)
                              : e.getMomOfKind(code, cVeloEffect::kID_LAYER_DRAW);
    return mom ? ParamTable(mom->param(), kLAYER_UV_TABLE).record(layer, kUV_ENTRY_WORDS) : nullptr;
}

bool cVeloEffect::setLayerDrawU(long code, long layer, float value)
{
    uint32_t* rec = layerUvRecord(*this, code, layer, __func__);
    if (rec)
        putFloat(rec, kUV_ENTRY_U, value);
    return rec != nullptr;
}

bool cVeloEffect::setLayerDrawV(long code, long layer, float value)
{
    uint32_t* rec = layerUvRecord(*this, code, layer, __func__);
    if (rec)
        putFloat(rec, kUV_ENTRY_U + 1, value);
    return rec != nullptr;
}

bool cVeloEffect::setLayerDrawW(long code, long layer, float value)
{
    uint32_t* rec = layerUvRecord(*this, code, layer, __func__);
    if (rec)
        putFloat(rec, kUV_ENTRY_U + 2, value);
    return rec != nullptr;
}

bool cVeloEffect::setLayerDrawH(long code, long layer, float value)
{
    uint32_t* rec = layerUvRecord(*this, code, layer, __func__);
    // H is word 2 + 3 = 5, the last of the 6 words that the lookup has checked.
    if (rec)
        putFloat(rec, kUV_ENTRY_U + 3, value);
    return rec != nullptr;
}

bool cVeloEffect::getLayerDrawUVWH(long code, long layer, float& u, float& v, float& w,
                                   float& h) const
{
    const uint32_t* rec = layerUvRecord(*this, code, layer);
    // On failure the four outputs keep what the caller had in them.
    if (!rec)
        return false;
    u = getFloat(rec, kUV_ENTRY_U);
    v = getFloat(rec, kUV_ENTRY_U + 1);
    w = getFloat(rec, kUV_ENTRY_U + 2);
    h = getFloat(rec, kUV_ENTRY_U + 3);
    return true;
}

bool cVeloEffect::setCounterDraw(long code, long value)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_COUNTER_DRAW, fitsWords, kCOUNTER_VALUE + 1);
    return mom && mom->param().setS32(kCOUNTER_VALUE, int32_t(value));
}

bool cVeloEffect::setCounterDrawColor(long code, float r, float g, float b, float a)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_COUNTER_DRAW);
    if (!mom)
        return false;
    // The table hangs on word 19 and colours sit in words 4 to 7 of its 8-word records. All
    // reachable records get the same colour, and an empty table still answers true.
    const ParamTable table(mom->param(), kCOUNTER_TABLE);
    for (uint32_t k = 0; k < table.count; ++k)
        if (uint32_t* rec = table.record(k, kDIGIT_ENTRY_WORDS))
            putColour(rec, kDIGIT_ENTRY_COLOUR, r, g, b, a);
    return true;
}

bool cVeloEffect::setCounterDrawEx(long code, long value)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_COUNTER_DRAW_EX, fitsWords, kCOUNTER_EX_LOW + 1);
    if (!mom || !mom->param().has(kCOUNTER_EX_LOW + 1))
        return false;
    // The value is split at seven decimal digits: 123456789 becomes 12 in word 18 and 3456789 in
    // word 19. Division truncates towards zero, so a negative value gives two parts that are
    // negative or zero, and high * 10000000 + low still gives the value back.
    mom->param().setS32(kCOUNTER_VALUE, int32_t(value / 10000000));
    mom->param().setS32(kCOUNTER_EX_LOW, int32_t(value % 10000000));
    return true;
}

bool cVeloEffect::setTranslateGoalSoft(long code, long goal)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_TRANSLATE_SOFT, fitsWords, kTRANSLATE_GOAL + 1);
    return mom && mom->param().setS32(kTRANSLATE_GOAL, int32_t(goal));
}

// The block must hold both the written word and the count word, so the larger of the two decides:
// 9 words for a column and 10 for a row. Misses from both callers are recorded under this
// function's name.
bool cVeloEffect::setTransMatrixSoftCell(long code, uint32_t word, uint32_t countWord, long cell)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_TRANS_MATRIX_SOFT, fitsWords,
                                long(countWord > word ? countWord : word) + 1);
    if (!mom)
        return false;
    const int32_t count = mom->param().s32(countWord);
    // A cell outside the count goes to 0 and not to the nearest end: with 4 columns, column 5
    // selects column 0. The call still answers true, so the result does not tell that the cell was
    // refused.
    return mom->param().setS32(word, cell >= 0 && cell < count ? int32_t(cell) : 0);
}

bool cVeloEffect::setTransMatrixSoftCol(long code, long column)
{
    return setTransMatrixSoftCell(code, kMATRIX_COLUMN, kMATRIX_COLUMNS, column);
}

bool cVeloEffect::setTransMatrixSoftRow(long code, long row)
{
    return setTransMatrixSoftCell(code, kMATRIX_ROW, kMATRIX_ROWS, row);
}

bool cVeloEffect::setCopyDrawCount(long code, long count)
{
    _vlkMomBase* mom = reachMom(__func__, code, kID_COPY_DRAW, fitsWords, kCOPY_COUNT + 1);
    return mom && mom->param().setS32(kCOPY_COUNT, int32_t(count));
}

bool cVeloEffect::setScale(long code, float x, float y, float z)
{
    // Any registered module with a block long enough: the scale modules are the layout's own.
    _vlkMomBase* mom = reachMom(__func__, code, 0, fitsWords, kSCALE_X + 3);
    if (!mom)
        return false;
    mom->param().setF32(kSCALE_X, x);
    mom->param().setF32(kSCALE_X + 1, y);
    mom->param().setF32(kSCALE_X + 2, z);
    return true;
}

// Raw effects
// ------------------------------------------------------------------------------------------------

cRawVeloEffect::cRawVeloEffect() : cVeloEffect("INVALID_FILE_NAME") {}

// Calls the release before the base destructor does the same; the base then finds the handle at -1
// and returns.
cRawVeloEffect::~cRawVeloEffect()
{
    unregisterFromSystem();
}

// Starts on an instance owned by the caller, so there is no layout reference and _pData stays
// null. The trunk is made here, and is deleted again when the start fails.
long cRawVeloEffect::initialize(VlkDataInst* inst, unsigned long index, float rate)
{
    _pData = nullptr;
    _pInst = inst;
    // A restart drops the old trunk but keeps the handle, so the effect does not lose its place in
    // the execution list.
    if (_pTrunk)
        cVeloObject::destroy();
    _pTrunk = inst ? new VlkTrunk(rate) : nullptr;
    _trunkIndexObject = long(index);
    // The tests run in order: a handle is asked for once the trunk has started, and not at all if
    // registerForSystem or an earlier start has already taken one.
    if (!_pTrunk || !_pTrunk->Start(inst, uint32_t(index), nullptr, nullptr, nullptr) ||
        (handle == -1 && !registerHandle())) {
        delete _pTrunk;
        _pTrunk = nullptr;
        loaded = 0;
        registered = 0;
        return 0;
    }
    startTrunkCommon();
    trunkIndex = long(index);
    dead = 0;
    visible = 1;
    active = 1;
    registered = 1;
    return 1;
}

// Does nothing before a start or after destroy(), when there is no instance to change.
void cRawVeloEffect::replaceResource(long key, _sSerial::_sSceneDatabase* database)
{
    if (_pInst && database)
        _pInst->OverwriteResourceInstance(database, int32_t(key), false, false);
}

// The test keeps a second call from taking a second handle and losing the first.
void cRawVeloEffect::registerForSystem()
{
    if (handle == -1)
        registerHandle();
}

void cRawVeloEffect::unregisterFromSystem()
{
    releaseHandle();
}

// Unlike the base, this does not look at registered, so it also cleans up an effect that has a
// handle but was never started. The instance is forgotten and not freed, as it belongs to the
// caller.
void cRawVeloEffect::destroy()
{
    unregisterFromSystem();
    cVeloObject::destroy();
    registered = 0;
    _pInst = nullptr;
}

// The base version asks for layout data from the manager, which a raw effect does not have, so it
// would never draw; here the effect's own flags decide.
void cRawVeloEffect::onDraw()
{
    if (visible && loaded)
        cVeloObject::onDraw();
}

void cRawVeloEffect::onDrawBackMirror()
{
    if (visible && loaded)
        cVeloObject::onDrawBackMirror();
}
