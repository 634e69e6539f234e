/*
 * Prepares a shape header for drawing. initialize first rejects incomplete headers through
 * isDrawable, then counts the shapes per fill type, fills the name lists if both are empty, and
 * last maps textures to positions in textureNameList. The order matters: the counting loop
 * dereferences links that isDrawable has checked, and the mapping searches names that must already
 * be listed. createShape instead makes blank shapes, which need a state and a display list before
 * initialize accepts them.
 */
#include "engine/database/sShapeHeader.h"

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sCreateObjects.h"
#include "engine/database/sShape.h"
#include "engine/database/sState.h"

#include <vector>

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sShapeHeader)

namespace {

// The fill types that pick a group; every other value draws with the opaque shapes.
constexpr unsigned kFillPunchThrough = 1;
constexpr unsigned kFillTransparent = 2;

// Position of the first entry equal to text, or -1.
int32_t findName(const morvane::Vector<morvane::String>& list, const morvane::String& text)
{
    for (int i = 0; i < list.getSize(); ++i)
        if (list[i] == text)
            return i;
    return -1;
}

// Keeps the address of text and not a copy, so the string must outlive names.
void appendDistinct(std::vector<const morvane::String*>& names, const morvane::String& text)
{
    for (const morvane::String* known : names)
        if (*known == text)
            return;
    names.push_back(&text);
}

void storeNames(morvane::Vector<morvane::String>& list,
                const std::vector<const morvane::String*>& names)
{
    // The list is resized before the copying, so names must not point into it.
    list.setArraySize(static_cast<int>(names.size()));
    for (int i = 0; i < list.getSize(); ++i)
        list[i] = *names[static_cast<size_t>(i)];
}

} // namespace

bool _sShapeHeader::isDrawable() const
{
    // The limit protects the 16-bit group counts: 65536 opaque shapes would wrap to 0.
    if (shape.getSize() < 0 || static_cast<uint32_t>(shape.getSize()) > kMaxShapes)
        return false;
    for (int s = 0; s < shape.getSize(); ++s) {
        const _sShape* item = shape[s];
        if (!item || !item->state || !item->displayList)
            return false;
        const auto& textures = item->state->texture;
        // A state without textures passes; only an empty slot inside its list fails the header.
        for (int k = 0; k < textures.getSize(); ++k)
            if (!textures[k])
                return false;
    }
    return true;
}

bool _sShapeHeader::initialize()
{
    opaqueShapeNumber = 0;
    punchThroughShapeNumber = 0;
    transparentShapeNumber = 0;
    // A header the drawing side would walk into an empty slot is left with nothing to queue.
    if (!isDrawable()) {
        uvHandlerList.setArraySize(0);
        return false;
    }
    for (int s = 0; s < shape.getSize(); ++s) {
        // Fill types 0, 1, 2 and 7 give two opaque, one punch-through and one transparent. Nothing
        // is sorted here, so the shapes must already lie in group order for the counts to describe
        // ranges.
        switch (shape[s]->state->fillType) {
        case kFillTransparent:
            ++transparentShapeNumber;
            break;
        case kFillPunchThrough:
            ++punchThroughShapeNumber;
            break;
        default:
            ++opaqueShapeNumber;
            break;
        }
    }
    // One non-empty list is enough to keep both as they are, even when the other is empty.
    if (stateNameList.getSize() <= 0 && textureNameList.getSize() <= 0)
        createStateAndTextureName();
    createUVHanderList();
    return true;
}

void _sShapeHeader::createShape(uint32_t n)
{
    shape.setArraySize(0);
    opaqueShapeNumber = 0;
    punchThroughShapeNumber = 0;
    transparentShapeNumber = 0;
    if (n == 0 || n > kMaxShapes)
        return;
    shape.setArraySize(static_cast<int>(n));
    // New shapes have no state to read a fill type from, so all count as opaque until initialize
    // recounts. A slot that could not be filled is counted too, and makes initialize return false.
    opaqueShapeNumber = static_cast<uint16_t>(n);
    fillWithNewObjects(shape);
}

void _sShapeHeader::createStateAndTextureName()
{
    std::vector<const morvane::String*> states;
    std::vector<const morvane::String*> textures;
    for (int s = 0; s < shape.getSize(); ++s) {
        const _sShape* item = shape[s];
        // This method can be called without initialize, so empty slots are skipped and not assumed
        // absent.
        if (!item || !item->state)
            continue;
        appendDistinct(states, item->state->name);
        const auto& list = item->state->texture;
        for (int k = 0; k < list.getSize(); ++k)
            if (list[k])
                appendDistinct(textures, list[k]->name);
    }
    // The names are copied before the lists change, as they point into the states and textures.
    storeNames(stateNameList, states);
    storeNames(textureNameList, textures);
}

void _sShapeHeader::createUVHanderList()
{
    // Skipped shapes keep an element too, so that index s means the same shape in both lists.
    uvHandlerList.setArraySize(shape.getSize());
    for (int s = 0; s < uvHandlerList.getSize(); ++s) {
        const _sShape* item = shape[s];
        if (!item || !item->state)
            continue;
        const auto& list = item->state->texture;
        morvane::Vector<int32_t>& entries = uvHandlerList[s];
        entries.setArraySize(list.getSize());
        // With textureNameList holding a, b, a state using textures b, a, c gets 1, 0, -1. The -1
        // for a name arises when the list was already given and lacks it.
        for (int k = 0; k < entries.getSize(); ++k)
            entries[k] = list[k] ? findName(textureNameList, list[k]->name) : -1;
    }
}

} // namespace _sSerial
