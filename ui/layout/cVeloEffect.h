#pragma once
// The layout effect: a layout object bound to a stem, started on one trunk, registered with the
// layout manager (updated and drawn every frame in the order of its execution list), and the
// setters through which game code writes texts, numbers, patterns, colours and textures into the
// layout's game modules, found by their record code within the effect's trunk:
//
//     cVeloEffect* e = new cVeloEffect(VELO_GAMEPATH("Common_basic_m"));
//     e->initialize(1);                          // loads, takes a handle, first modules made
//     e->setOlfText(3, "READY", true);           // shown now, and again whenever code 3 is remade
//     e->setCounterDraw(1, 42);
//     ... frames ...
//     e->destroy(); delete e;
//
// Setters write the loaded layout's parameter records, which every effect on the same stem
// shares, or the module instance. A setter answers 0 (writing nothing) when no module has the
// code in the trunk, when the module found is of another kind, or when an index lies past the
// module's table; the pushed ones store their value all the same, so it applies once the module
// is made. A setter whose module the layout's trunk does not hold at all (no layout, no module
// of the code on any module list, only modules of another kind, an index past every such
// module's table) can never reach one: it is counted and reported once per layout, code and
// setter; so is a literal text in UTF-8 given to a setter that reads Shift-JIS. Main thread
// only.
#include <cstdint>
#include <set>
#include <string>

#include "ui/layout/cVeloObject.h"

class VlkDataInst;
class _vlkMomBase;
class VlkMomParamView;
struct sSoftCtrlPacket;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class cVeloEffect : public cVeloObject
{
public:
    // Kind ids of the game modules the setters write.
    enum : uint32_t {
        kID_COUNTER_DRAW = 2025,
        kID_UV_SET = 2027,
        kID_LIST_DRAW = 2029,
        kID_FADE_SOFT = 2033,
        kID_COPY_DRAW = 2036,
        kID_TRANSLATE_SOFT = 2037,
        kID_TRANS_MATRIX_SOFT = 2038,
        kID_LAYER_DRAW = 2044,
        kID_PRIMITIVE_DRAW = 2045,
        kID_OLF_DRAW = 2046,
        kID_DB_ACCESS = 2047,
        kID_COUNTER_DRAW_EX = 2049,
        kID_OLF_ARRAY_TEXT = 2050,
        kID_OLF_DRAW_EX = 2051,
        kID_OLF_ARRAY_TEXT_EX = 2052,
    };

    explicit cVeloEffect(const char* stem);
    ~cVeloEffect() override;

    using cVeloObject::initialize;
    // Starts the effect on trunk trunkIndex: load, a handle and a place in the execution list,
    // one step of 0 so that the first modules exist on return. Without a free handle the effect
    // does not start (not registered, not loaded).
    virtual void initialize(long trunkIndex);
    // Takes the layout from the manager (+1 reference) and starts the trunk on it.
    virtual void load();
    virtual void tick(float step);
    void destroy() override;
    void onUpdate(float step) override;
    void onDraw() override;
    void onDrawBackMirror() override;

    _vlkMomBase* getMom(long code) const;
    const void* getMomParam(long code) const;
    // Word `word` of the parameter record of the module of code, of any kind; false (nothing
    // written) without the module or past its record.
    bool setMomWord(long code, uint32_t word, uint32_t value);
    // The 32-bit value of entry `entry` of the table that word `word` of that record points to
    // (a count and entry pointers; each entry's second word points to the value), checked
    // against the loaded data; null when any step is missing.
    uint32_t* getMomTableValue(long code, uint32_t word, long entry) const;

    // Text modules.
    bool setOlfText(long code, long textIndex, bool push);
    bool setOlfText(long code, const char* text, bool push);
    bool setOlfTextEx(long code, long textIndex, bool push);
    bool setOlfTextEx(long code, const char* text, bool push);
    bool setOlfTextArray(long code, long slot, long textIndex, bool push);
    bool setOlfTextArray(long code, long slot, const char* text, bool push);
    bool setOlfTextArrayEx(long code, long slot, long textIndex, bool push);
    bool setOlfTextArrayEx(long code, long slot, const char* text, bool push);
    // The colour a plain text (2046) is drawn in over its leaf's, until set again.
    bool setOlfTextColor(long code, float r, float g, float b, float a);

    // Layer, list, UV and primitive modules.
    bool setLayerDraw(long code, long layer, long pattern, bool push);
    bool setPatternList(long code, long entry, long pattern, bool push);
    bool setUvControl(long code, long value, bool push);
    bool setPrimitiveDrawTexture(long code, _sSerial::_sTexture* texture, bool push);
    bool setPrimitiveDrawColor(long code, float r, float g, float b, float a);
    bool setPatternListTexture(long code, _sSerial::_sTexture* texture);
    bool setPatternListSurface(long code, long value);
    bool setPatternListColor(long code, long entry, float r, float g, float b, float a);
    long getPatternList(long code, long entry) const;
    bool setLayerDrawEnable(long code, bool on);
    bool setLayerDrawMotionID(long code, long layer, long motion, bool unused);
    bool setLayerDrawColorID(long code, long layer, unsigned long colour);
    bool setLayerDrawColor(long code, float r, float g, float b, float a);
    bool setLayerDrawIndexColor(long code, long layer, float r, float g, float b, float a);
    bool setLayerDrawAlpha(long code, long layer, float a);
    bool setLayerDrawU(long code, long layer, float value);
    bool setLayerDrawV(long code, long layer, float value);
    bool setLayerDrawW(long code, long layer, float value);
    bool setLayerDrawH(long code, long layer, float value);
    bool getLayerDrawUVWH(long code, long layer, float& u, float& v, float& w, float& h) const;

    // Counters, movements, copies, scale.
    bool setCounterDraw(long code, long value);
    bool setCounterDrawColor(long code, float r, float g, float b, float a);
    bool setCounterDrawEx(long code, long value);
    bool setTranslateGoalSoft(long code, long goal);
    bool setTransMatrixSoftCol(long code, long column);
    bool setTransMatrixSoftRow(long code, long row);
    bool setCopyDrawCount(long code, long count);
    // The copy module of code draws count copies one by one from now on.
    bool initCopyDraw(long code, long count);
    bool setScale(long code, float x, float y, float z);

    // The replay of one stored packet through the setter that stored it (push false).
    static void replayPacket(const sSoftCtrlPacket& packet);

    char name[256] = {};
    uint8_t resident = 0;
    uint8_t autoRelease = 0;
    uint8_t registered = 0;
    uint8_t dead = 0;
    long trunkIndex = 0;
    long handle = -1;
    float lifeTime = 0.0f;
    uint8_t visible = 0;
    uint8_t active = 0;
    uint8_t spareEffect = 0;

    // The module of code when it is of that kind; null otherwise.
    _vlkMomBase* getMomOfKind(long code, uint32_t kind) const;
    // Whether a module's parameter block takes a setter's index (a table entry, a word count).
    using MomFit = bool (*)(const VlkMomParamView& param, long index);
    // The module a setter writes: the one of code, of kind (0: any), whose block fits index.
    // Null without it, and a miss of `setter` when the layout's trunk holds no such module.
    _vlkMomBase* reachMom(const char* setter, long code, uint32_t kind, MomFit fits = nullptr,
                          long index = 0) const;

    // Setter misses since the last reset: every miss, and the distinct ones as
    // "<layout> <code> <setter>".
    static long getSetterMissCount();
    static const std::set<std::string>& getSetterMisses();
    static void resetSetterMisses();
    // A cursor's target column or row (word), 0 when outside its count (countWord).
    bool setTransMatrixSoftCell(long code, uint32_t word, uint32_t countWord, long cell);

protected:
    void noteMiss(const char* setter, long code, uint32_t kind, MomFit fits, long index) const;
    void countMiss(const char* setter, long code, long index, const char* why) const;
    // A literal text for a Shift-JIS setter that is UTF-8 instead shows as other characters:
    // counted as a miss of the setter.
    void checkShiftJis(const char* setter, long code, long index, const char* text) const;
    // Pushes of a number, a text, a texture (see the soft-control stack).
    void pushValue(int32_t type, long code, long index, long value);
    void pushText(int32_t type, long code, long index, const char* text);
    void pushTexture(long code, _sSerial::_sTexture* texture);
    // Takes a handle and joins the execution list; false when no handle is free.
    bool registerHandle();
    void releaseHandle();
};

class cRawVeloEffect : public cVeloEffect
{
public:
    cRawVeloEffect();
    ~cRawVeloEffect() override;

    using cVeloEffect::initialize;
    // 1 when trunk trunkIndex of inst started (a handle taken unless it has one); 0 and
    // unloaded when it cannot start or no handle is free.
    virtual long initialize(VlkDataInst* inst, unsigned long trunkIndex, float rate);
    virtual void replaceResource(long key, _sSerial::_sSceneDatabase* database);
    void initialize() {}
    void switchResource(long, const char*) override {}
    void destroy() override;
    void onDraw() override;
    void onDrawBackMirror() override;
    void registerForSystem();
    void unregisterFromSystem();
    long getValidSceneManagerID() const { return getTargetSceneManager(); }
    VlkDataInst* getDataInst() const { return _pInst; }

private:
    VlkDataInst* _pInst = nullptr;
};
