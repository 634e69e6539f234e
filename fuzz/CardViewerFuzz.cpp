// Fuzz target: the card data viewer's table over a card image from the input, worked by a key
// stream from the input, with no card unit (a counter card answers the counter lines).
//
// Input: [length, 2 bytes little-endian, taken modulo 1809][that many image bytes, the rest of
// the image zero][flag word, update stamp, generation: 4 bytes each][counter 3, 2 bytes][count
// step, 1 byte][passes: 4 bytes each]. Pass bytes: game input pressed (bit 0 start, 1 push 1,
// 2 left, 3 right, 4 up, 5 down), game input held (the same bits), keys held (bit 0 Ctrl, 1
// Shift), keys pressed (bit 2 X, bit 3 V).
//
// Checked after every pass: the cursor inside the 225 lines and the 15 in view, the column not
// negative, the table text terminated inside its 256 bytes, at most two count commands a pass
// (the start's and the counting's), every overlay text inside the pass's screen buffers and
// every row in view; then every element of every entry read, formatted and changed up and down
// through the table's codecs, which must give back the image byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "devtools/CardViewerTable.h"
#include "fuzz/FuzzSupport.h"
#include "player/cCardIF.h"

using namespace cardviewer;
using fuzzsupport::check;

namespace {

class FuzzCounterCard : public cCardIF
{
public:
    int counter3 = 0;
    int step = 0;
    int commandsThisPass = 0;
    int getCounter(int n) override { return n == 3 ? counter3 : n; }
    int setCounter(int n) override
    {
        ++commandsThisPass;
        if (n == 3)
            counter3 = (counter3 - step) & 0xFFFF;
        return getCounter(n);
    }
};

uint32_t bitsOf(uint8_t b)
{
    uint32_t out = 0;
    const uint32_t map[] = {IN_START, IN_PUSH1, IN_LEFT, IN_RIGHT, IN_UP, IN_DOWN};
    for (int i = 0; i < 6; ++i)
        if (b & (1u << i))
            out |= map[i];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto take = [&](size_t n) -> const uint8_t* {
        if (size - at < n)
            return nullptr;
        const uint8_t* p = data + at;
        at += n;
        return p;
    };
    // On the heap, so that the sanitizer sees a step past the viewer's data.
    auto images = std::make_unique<sCardViewerImages>();
    std::memset(images.get(), 0, sizeof *images);
    const uint8_t* lengthBytes = take(2);
    const size_t length = lengthBytes != nullptr ? nuvo::loadLE<uint16_t>(lengthBytes) % (kIMAGE_SIZE + 1) : 0;
    if (const uint8_t* image = take(length))
        std::memcpy(images->image, image, length);
    if (const uint8_t* words = take(12)) {
        std::memcpy(images->miscFlags, words, 4);
        std::memcpy(images->updateStamp, words + 4, 4);
        std::memcpy(images->generation, words + 8, 4);
    }
    FuzzCounterCard card;
    if (const uint8_t* c = take(3)) {
        card.counter3 = nuvo::loadLE<uint16_t>(c);
        card.step = c[2];
    }

    sCardViewerEdit edit;
    auto screen = std::make_unique<sCardViewerScreen>();
    const int lines = countLines();
    check(lines == 225);
    while (const uint8_t* pass = take(4)) {
        sCardViewerInput in;
        in.trigger = bitsOf(pass[0]);
        in.status = bitsOf(pass[1]) | in.trigger;
        in.keysHeld =
            ((pass[2] & 1) ? uint32_t(KEY_CTRL) : 0u) | ((pass[2] & 2) ? uint32_t(KEY_SHIFT) : 0u);
        in.keysPressed =
            ((pass[3] & 4) ? uint32_t(KEY_X) : 0u) | ((pass[3] & 8) ? uint32_t(KEY_V) : 0u);
        card.commandsThisPass = 0;
        screen->clear();
        editPass(*images, edit, in, &card, screen.get());
        check(edit.cursorLine >= 0 && edit.cursorLine < lines);
        check(edit.topLine >= 0 && edit.cursorLine >= edit.topLine &&
              edit.cursorLine < edit.topLine + kLINES_IN_VIEW);
        check(edit.cursorColumn >= 0);
        check(std::memchr(images->text, 0, kTEXT_SIZE) != nullptr);
        check(card.commandsThisPass <= 2);
        check(edit.action >= 0 && edit.action <= 4);
        for (int i = 0; i < screen->count; ++i) {
            const sCardViewerScreen::Entry& e = screen->entries[i];
            check(e.at < sCardViewerScreen::kTEXT);
            check(e.y >= 1 && e.y < kFIRST_ROW + kLINES_IN_VIEW);
            check(std::memchr(screen->text + e.at, 0, size_t(sCardViewerScreen::kTEXT - e.at)) != nullptr);
        }
    }

    // Every element through the codecs: read and format, then up and down again by the same
    // amount, which a value type gives back exactly (the bit types only when set or clear stays).
    const std::vector<uint8_t> before(images->image, images->image + kIMAGE_SIZE);
    char text[kTEXT_SIZE];
    for (const sCardViewerRow* r = dv; r->kind != KIND_END; ++r) {
        uint8_t* d = rowData(*images, *r);
        check((d != nullptr) == (r->kind <= KIND_CRC));
        if (d == nullptr || r->type == TYPE_TEXT)
            continue;
        for (int32_t k = 0; k < r->count; ++k) {
            const uint32_t v = elementRead(d, r->type, k);
            check(elementFormat(text, r->type, k, v) < kTEXT_SIZE);
            const bool bit = r->type == TYPE_BIT8 || r->type == TYPE_BIT24 || r->type == TYPE_BIT32;
            if (bit)
                continue;
            elementChange(d, r->type, k, 257);
            elementChange(d, r->type, k, -257);
            check(elementRead(d, r->type, k) == v);
        }
    }
    check(std::memcmp(before.data(), images->image, kIMAGE_SIZE) == 0);
    return 0;
}
