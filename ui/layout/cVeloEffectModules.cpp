// The setters that reach the game modules' instances (texts, textures, colour override), the
// replay of stored packets through them, and the registration of the game's module types.
#include <cstring>

#include "carmodel/spec/ShiftJisText.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloSoftCtrlStack.h"
#include "ui/modules/GameMomentums.h"

namespace {

// The module of code as class T: its record must name T's kind and the instance must be one
// (a damaged layout may give a record of T's id to a module of another class).
template <class T>
T* moduleAs(const cVeloEffect& effect, const char* setter, long code,
            cVeloEffect::MomFit fits = nullptr, long index = 0)
{
    // A null from reachMom stays null through the cast, so the setters need a single null test for
    // a missing record, a missing instance and an instance of another class.
    return dynamic_cast<T*>(effect.reachMom(setter, code, T::GetId(), fits, index));
}

// An element of a text array: the module makes one per entry of its element list, up to its cap.
template <class T>
bool fitsElement(const VlkMomParamView& param, long slot)
{
    // The count comes from the module's record, so the test needs no live instance. A list of 3
    // entries accepts slots 0 to 2 and refuses 3 and -1; a list longer than kMAX_ELEMENTS is cut
    // to that cap.
    uint32_t n = VlmList::at(param, T::kELEMENT_LIST).count();
    if (n > cVlmOlfArray::kMAX_ELEMENTS)
        n = cVlmOlfArray::kMAX_ELEMENTS;
    return slot >= 0 && uint64_t(slot) < n;
}

// Turns null into a single space, so that the encoding check, the stored packet and the module all
// receive a real terminated string.
const char* orBlank(const char* text)
{
    return text ? text : " ";
}

} // namespace

// Only counts the mismatch and refuses nothing: the calling setter goes on to store and set the
// same text.
void cVeloEffect::checkShiftJis(const char* setter, long code, long index, const char* text) const
{
    if (shiftjis::isWideUtf8(text))
        countMiss(setter, code, index, "a UTF-8 text where the setter reads Shift-JIS");
}

// Shows a text by its index. The push comes before the lookup, so the request reaches the stack
// even while no instance exists, and replayPacket can apply it once the module is made. False
// therefore means only that no instance took the text now.
bool cVeloEffect::setOlfText(long code, long textIndex, bool push)
{
    if (push)
        pushValue(sSoftCtrlPacket::kOLF_TEXT, code, 0, textIndex);
    _vlmOlfDraw* mom = moduleAs<_vlmOlfDraw>(*this, __func__, code);
    if (mom)
        mom->setStaticText(textIndex);
    return mom != nullptr;
}

// Same order as the index form, but the packet carries the characters themselves. The blank
// replaces null before the push, so a replay sets the same text as the direct call.
bool cVeloEffect::setOlfText(long code, const char* text, bool push)
{
    text = orBlank(text);
    checkShiftJis(__func__, code, 0, text);
    if (push)
        pushText(sSoftCtrlPacket::kOLF_TEXT, code, 0, text);
    _vlmOlfDraw* mom = moduleAs<_vlmOlfDraw>(*this, __func__, code);
    if (mom)
        mom->setTextSJIS(text);
    return mom != nullptr;
}

// Writes straight into the live instance and pushes no packet. An instance made later does not get
// this colour through replayPacket, so the caller has to set it again.
bool cVeloEffect::setOlfTextColor(long code, float r, float g, float b, float a)
{
    _vlmOlfDraw* mom = moduleAs<_vlmOlfDraw>(*this, __func__, code);
    if (!mom)
        return false;
    mom->tint[0] = r;
    mom->tint[1] = g;
    mom->tint[2] = b;
    mom->tint[3] = a;
    return true;
}

// The Ex setters work on a different module class and push a packet type of their own, because
// replayPacket picks the setter, and with it the class, from the type alone.
bool cVeloEffect::setOlfTextEx(long code, long textIndex, bool push)
{
    if (push)
        pushValue(sSoftCtrlPacket::kOLF_TEXT_EX, code, 0, textIndex);
    _vlmOlfDrawEx* mom = moduleAs<_vlmOlfDrawEx>(*this, __func__, code);
    if (mom)
        mom->setStaticText(textIndex);
    return mom != nullptr;
}

bool cVeloEffect::setOlfTextEx(long code, const char* text, bool push)
{
    text = orBlank(text);
    checkShiftJis(__func__, code, 0, text);
    if (push)
        pushText(sSoftCtrlPacket::kOLF_TEXT_EX, code, 0, text);
    _vlmOlfDrawEx* mom = moduleAs<_vlmOlfDrawEx>(*this, __func__, code);
    if (mom)
        mom->setTextSJIS(text);
    return mom != nullptr;
}

// The slot travels in the packet as its index and is also handed to reachMom with fitsElement,
// which tests it against the element list of the record. The push happens before that test, so a
// slot that does not fit is still pushed.
bool cVeloEffect::setOlfTextArray(long code, long slot, long textIndex, bool push)
{
    if (push)
        pushValue(sSoftCtrlPacket::kOLF_TEXT_ARRAY, code, slot, textIndex);
    _vlmOlfArrayText* mom = moduleAs<_vlmOlfArrayText>(*this, __func__, code, fitsElement<_vlmOlfArrayText>, slot);
    if (mom)
        mom->setStaticText(slot, textIndex);
    return mom != nullptr;
}

// Unlike the index form, which returns true once the module is found, this one also passes on the
// result of setTextArray, so false can come from a module that was reached.
bool cVeloEffect::setOlfTextArray(long code, long slot, const char* text, bool push)
{
    text = orBlank(text);
    checkShiftJis(__func__, code, slot, text);
    if (push)
        pushText(sSoftCtrlPacket::kOLF_TEXT_ARRAY, code, slot, text);
    _vlmOlfArrayText* mom = moduleAs<_vlmOlfArrayText>(*this, __func__, code, fitsElement<_vlmOlfArrayText>, slot);
    return mom && mom->setTextArray(slot, text);
}

bool cVeloEffect::setOlfTextArrayEx(long code, long slot, long textIndex, bool push)
{
    if (push)
        pushValue(sSoftCtrlPacket::kOLF_TEXT_ARRAY_EX, code, slot, textIndex);
    _vlmOlfArrayTextEx* mom = moduleAs<_vlmOlfArrayTextEx>(*this, __func__, code, fitsElement<_vlmOlfArrayTextEx>, slot);
    if (mom)
        mom->setStaticText(slot, textIndex);
    return mom != nullptr;
}

bool cVeloEffect::setOlfTextArrayEx(long code, long slot, const char* text, bool push)
{
    text = orBlank(text);
    checkShiftJis(__func__, code, slot, text);
    if (push)
        pushText(sSoftCtrlPacket::kOLF_TEXT_ARRAY_EX, code, slot, text);
    _vlmOlfArrayTextEx* mom = moduleAs<_vlmOlfArrayTextEx>(*this, __func__, code, fitsElement<_vlmOlfArrayTextEx>, slot);
    return mom && mom->setTextArray(slot, text);
}

// The module and the packet hold the texture's address, not its contents. The texture has to
// outlive both, since a replay hands the same address to a new instance.
bool cVeloEffect::setPrimitiveDrawTexture(long code, _sSerial::_sTexture* texture, bool push)
{
    if (push)
        pushTexture(code, texture);
    _vlmPrimitiveDraw* mom = moduleAs<_vlmPrimitiveDraw>(*this, __func__, code);
    if (mom)
        mom->texture = texture;
    return mom != nullptr;
}

// The override flag is raised together with the colour, and only on an instance that was found. No
// packet is pushed, so the colour has to be set again on a remade module.
bool cVeloEffect::setPrimitiveDrawColor(long code, float r, float g, float b, float a)
{
    _vlmPrimitiveDraw* mom = moduleAs<_vlmPrimitiveDraw>(*this, __func__, code);
    if (!mom)
        return false;
    mom->colourOverride = 1;
    mom->colour[0] = r;
    mom->colour[1] = g;
    mom->colour[2] = b;
    mom->colour[3] = a;
    return true;
}

// Has no push parameter: the texture reaches the present instance only and is not replayed to a
// later one.
bool cVeloEffect::setPatternListTexture(long code, _sSerial::_sTexture* texture)
{
    _vlmListDraw* mom = moduleAs<_vlmListDraw>(*this, __func__, code);
    if (mom)
        mom->setUserTexture(texture);
    return mom != nullptr;
}

// Also acts on the live instance alone; the count has to be given again after the module is
// remade.
bool cVeloEffect::initCopyDraw(long code, long count)
{
    _vlmCopyDraw* mom = moduleAs<_vlmCopyDraw>(*this, __func__, code);
    if (mom)
        mom->initCopyDraw(count);
    return mom != nullptr;
}

// Turns a stored packet back into the setter call that made it. Every call passes false for push,
// since a replay that pushed again would add packets to the stack while it is being worked
// through.
void cVeloEffect::replayPacket(const sSoftCtrlPacket& p)
{
    cVeloEffect* e = p.effect;
    if (!e)
        return;
    // The buffer counts as text only if a terminator lies within its length; otherwise the setters
    // could read past its end. Without one, text is null and the text cases below fall back to the
    // packet's value as a text index.
    const char* text =
        p.buffer && p.bufferLength > 0 && std::memchr(p.buffer, 0, p.bufferLength)
            ? reinterpret_cast<const char*>(p.buffer)
            : nullptr;
    switch (p.type) {
    case sSoftCtrlPacket::kLAYER_DRAW:
        e->setLayerDraw(p.code, p.index, p.value, false);
        break;
    case sSoftCtrlPacket::kPATTERN_LIST:
        e->setPatternList(p.code, p.index, p.value, false);
        break;
    case sSoftCtrlPacket::kOLF_TEXT:
        // The type of the second argument selects the overload: characters go to the text form,
        // and the cast to long selects the index form.
        text ? e->setOlfText(p.code, text, false) : e->setOlfText(p.code, long(p.value), false);
        break;
    case sSoftCtrlPacket::kOLF_TEXT_EX:
        text ? e->setOlfTextEx(p.code, text, false) : e->setOlfTextEx(p.code, long(p.value), false);
        break;
    case sSoftCtrlPacket::kOLF_TEXT_ARRAY:
        text ? e->setOlfTextArray(p.code, p.index, text, false)
             : e->setOlfTextArray(p.code, p.index, long(p.value), false);
        break;
    case sSoftCtrlPacket::kOLF_TEXT_ARRAY_EX:
        text ? e->setOlfTextArrayEx(p.code, p.index, text, false)
             : e->setOlfTextArrayEx(p.code, p.index, long(p.value), false);
        break;
    case sSoftCtrlPacket::kPRIMITIVE_TEXTURE: {
        _sSerial::_sTexture* texture = nullptr;
        // A buffer too short to hold a whole pointer drops the packet and leaves the module's
        // texture as it is.
        if (!p.buffer || p.bufferLength < sizeof texture)
            break;
        // The buffer is raw bytes holding a pointer. Copying them out avoids any demand on the
        // buffer's alignment, which reading through a cast pointer would make.
        std::memcpy(&texture, p.buffer, sizeof texture);
        e->setPrimitiveDrawTexture(p.code, texture, false);
        break;
    }
    case sSoftCtrlPacket::kUV_CONTROL:
        e->setUvControl(p.code, p.value, false);
        break;
    // A type without a setter here is passed over without any effect.
    default:
        break;
    }
}

// Connects the effects to the game modules. The replayer and the mask pointer are installed even
// when there is no momentum server; the result is then 0 because no module type was registered.
long cVeloManager::attachMomentum()
{
    cVeloSoftCtrlStack::setReplayer(&cVeloEffect::replayPacket);
    // The address is stored rather than the present value, so later changes of maskSet are seen
    // through the pointer.
    cVeloObject::s_pMaskFlag = &_vlmPrimitiveDrawMask::s_maskInfo.maskSet;
    VlkMomServer* server = getMomentumServer();
    return server ? long(VlmAttachGameMomentums(server)) : 0;
}
