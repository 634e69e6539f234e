/*
 * Compresses a byte stream into flag-byte groups of literals and ring matches, keeping all
 * progress in members so that input may break off at any byte. encode() gathers 18 bytes, then
 * alternates between emitting one item and taking as many bytes as that item covered; finish()
 * codes what is left without new bytes. Each byte taken removes the oldest string from the trees
 * and inserts the one at the new _r, whose search leaves the match that the next emitItem() uses.
 */
#include "core/morvane/LzssEncoder.h"

#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace morvane {

namespace {

constexpr int N = LzssEncoder::kWINDOW_SIZE;
constexpr int F = LzssEncoder::kLONGEST_MATCH;
constexpr int NIL = LzssEncoder::kNIL;
constexpr int kRING_MASK = N - 1;
// A string at position 4095 reads on through index 4112, hence 4096 + 18 - 1 = 4113 bytes.
constexpr int kWINDOW_BYTES = N + F - 1;
constexpr int kROOT = N + 1; // root of the tree of first byte b is kROOT + b

} // namespace

LzssEncoder::~LzssEncoder()
{
    release();
}

bool LzssEncoder::allocate()
{
    if (!_pWindow) {
        _pWindow = nuvo::createArray<uint8_t>(kWINDOW_BYTES);
        _pParent = nuvo::createArray<int32_t>(N + 1);
        _pLeft = nuvo::createArray<int32_t>(N + 1);
        _pRight = nuvo::createArray<int32_t>(N + 257);
        // A partial allocation is given back as a whole, so a non-null _pWindow stands for all
        // four arrays.
        if (!_pWindow || !_pParent || !_pLeft || !_pRight) {
            release();
            return false;
        }
    }
    reset();
    return true;
}

void LzssEncoder::release()
{
    nuvo::destroyArray(_pWindow);
    nuvo::destroyArray(_pParent);
    nuvo::destroyArray(_pLeft);
    nuvo::destroyArray(_pRight);
    _pWindow = nullptr;
    _pParent = nullptr;
    _pLeft = nullptr;
    _pRight = nullptr;
}

void LzssEncoder::reset()
{
    _matchPosition = 0;
    _matchLength = 0;
    _r = kFIRST_POSITION;
    _s = 0;
    _lookahead = F;
    _lastMatchLength = 0;
    _phase = PHASE_GATHERING;
    _ending = false;
    _gathered = 0;
    _toTake = F;
    _taken = 0;
    _group[0] = 0;
    _groupLength = 1;
    _mask = 1;
    // Without a window the phase is PHASE_ENDED, so encode() takes nothing and finish() returns
    // true with 0 bytes.
    if (!_pWindow) {
        _phase = PHASE_ENDED;
        return;
    }
    std::memset(_pWindow, 0, kWINDOW_BYTES);
    _initializeTree();
}

void LzssEncoder::_initializeTree()
{
    for (int i = kROOT; i <= N + 256; ++i) {
        _pRight[i] = NIL;
    }
    // A parent of NIL marks a position that is in no tree. Child links need no start value,
    // because _insertNode() sets both.
    for (int i = 0; i < N; ++i) {
        _pParent[i] = NIL;
    }
}

void LzssEncoder::_insertNode(int r)
{
    const uint8_t* const key = _pWindow + r;
    // Starting at 1 sends the search to the root's right link; roots have no left link, as _pLeft
    // ends at index 4096.
    int cmp = 1;
    int p = kROOT + key[0];
    _pRight[r] = NIL;
    _pLeft[r] = NIL;
    _matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (_pRight[p] == NIL) {
                _pRight[p] = r;
                _pParent[r] = p;
                return;
            }
            p = _pRight[p];
        } else {
            if (_pLeft[p] == NIL) {
                _pLeft[p] = r;
                _pParent[r] = p;
                return;
            }
            p = _pLeft[p];
        }
        const uint8_t* const other = _pWindow + p;
        // Strings in one tree share their first byte, so comparison starts at the second. The sign
        // of the first difference picks the side for the next round.
        int i = 1;
        while (i < F && (cmp = key[i] - other[i]) == 0) {
            ++i;
        }
        if (i > _matchLength) {
            _matchPosition = p;
            _matchLength = i;
            if (i >= F) {
                break;
            }
        }
    }
    // An equal string: r takes p's place, so the tree keeps the nearer copy.
    _pParent[r] = _pParent[p];
    _pLeft[r] = _pLeft[p];
    _pRight[r] = _pRight[p];
    // Either child may be NIL; index 4096 of _pParent is a spare slot that absorbs such writes.
    _pParent[_pLeft[p]] = r;
    _pParent[_pRight[p]] = r;
    if (_pRight[_pParent[p]] == p) {
        _pRight[_pParent[p]] = r;
    } else {
        _pLeft[_pParent[p]] = r;
    }
    // Marks p as removed, so _deleteNode() returns at once when _s later reaches it.
    _pParent[p] = NIL;
}

void LzssEncoder::_deleteNode(int p)
{
    if (_pParent[p] == NIL) {
        return;
    }
    int q;
    if (_pRight[p] == NIL) {
        q = _pLeft[p];
    } else if (_pLeft[p] == NIL) {
        q = _pRight[p];
    } else {
        // With two children, p is replaced by the largest string of its left subtree. If that lies
        // deeper than the left child, its own left subtree first moves up into its place.
        q = _pLeft[p];
        if (_pRight[q] != NIL) {
            do {
                q = _pRight[q];
            } while (_pRight[q] != NIL);
            _pRight[_pParent[q]] = _pLeft[q];
            _pParent[_pLeft[q]] = _pParent[q];
            _pLeft[q] = _pLeft[p];
            _pParent[_pLeft[p]] = q;
        }
        _pRight[q] = _pRight[p];
        _pParent[_pRight[p]] = q;
    }
    _pParent[q] = _pParent[p];
    if (_pRight[_pParent[p]] == p) {
        _pRight[_pParent[p]] = q;
    } else {
        _pLeft[_pParent[p]] = q;
    }
    _pParent[p] = NIL;
}

void LzssEncoder::startCoding()
{
    // The strings ending in the zero-filled part of the ring go in first, so the start of the
    // data can already match against them.
    for (int i = 1; i <= F; ++i) {
        _insertNode(_r - i);
    }
    // Goes in last because each insertion overwrites the match, and the first item needs the one
    // for _r.
    _insertNode(_r);
}

unsigned LzssEncoder::emitItem(uint8_t* output)
{
    // Near the end a match can run past the data; with 2 bytes left, a match of 18 becomes 2 and
    // is sent as a literal.
    if (_matchLength > _lookahead) {
        _matchLength = _lookahead;
    }
    if (_matchLength <= kLITERAL_LIMIT) {
        _matchLength = 1;
        _group[0] |= _mask;
        _group[_groupLength++] = _pWindow[_r];
    } else {
        // Position 4078 (0xFEE) with length 5 gives the bytes 0xEE and 0xF2: low eight bits, then
        // the high four above length - 3.
        _group[_groupLength++] = static_cast<uint8_t>(_matchPosition);
        _group[_groupLength++] = static_cast<uint8_t>(((_matchPosition >> 4) & 0xF0)
                                                      | (_matchLength - (kLITERAL_LIMIT + 1)));
    }
    _lastMatchLength = _matchLength;
    _mask = static_cast<uint8_t>(_mask << 1);
    // The eighth shift pushes the bit out of the byte, leaving 0: the group is full.
    if (_mask != 0) {
        return 0;
    }
    const unsigned written = _groupLength;
    std::memcpy(output, _group, written);
    _group[0] = 0;
    _groupLength = 1;
    _mask = 1;
    return written;
}

void LzssEncoder::skipAtEnd(int count)
{
    // The bytes that would have come are past the end: the look-ahead shrinks instead.
    while (count-- > 0) {
        // The ring keeps its old bytes here, so strings inserted below may include some past the
        // end; emitItem() cuts their matches to _lookahead.
        _deleteNode(_s);
        _s = (_s + 1) & kRING_MASK;
        _r = (_r + 1) & kRING_MASK;
        if (--_lookahead > 0) {
            _insertNode(_r);
        }
    }
}

unsigned LzssEncoder::encode(const uint8_t* input, unsigned inputSize, unsigned* consumed,
                             uint8_t* output, unsigned capacity)
{
    unsigned taken = 0;
    unsigned written = 0;
    for (;;) {
        switch (_phase) {
        case PHASE_GATHERING:
            while (_gathered < F && taken < inputSize) {
                _pWindow[kFIRST_POSITION + _gathered++] = input[taken++];
            }
            if (_gathered < F) {
                *consumed = taken;
                return written;
            }
            _lookahead = F;
            startCoding();
            _phase = PHASE_EMITTING;
            break;
        case PHASE_EMITTING:
            // Checked before each item, since any item may complete a group of up to 17 bytes.
            if (capacity - written < kGROUP_BYTES) {
                *consumed = taken;
                return written;
            }
            written += emitItem(output + written);
            _toTake = _lastMatchLength;
            _taken = 0;
            _phase = PHASE_TAKING;
            break;
        case PHASE_TAKING:
            while (_taken < _toTake && taken < inputSize) {
                const uint8_t c = input[taken++];
                // The string at _s must leave its tree before its first byte changes, and the new
                // _r goes in only after the write, since its string ends with that byte.
                _deleteNode(_s);
                _pWindow[_s] = c;
                // Keeps the mirror equal to positions 0 to 16, so strings crossing the ring's end
                // compare without wrapping.
                if (_s < F - 1) {
                    _pWindow[_s + N] = c;
                }
                _s = (_s + 1) & kRING_MASK;
                _r = (_r + 1) & kRING_MASK;
                _insertNode(_r);
                ++_taken;
            }
            if (_taken < _toTake) {
                *consumed = taken;
                return written;
            }
            _phase = PHASE_EMITTING;
            break;
        case PHASE_LAST_GROUP:
        case PHASE_ENDED:
            *consumed = taken;
            return written;
        }
    }
}

bool LzssEncoder::finish(uint8_t* output, unsigned capacity, unsigned* written)
{
    unsigned out = 0;
    if (!_ending) {
        _ending = true;
        if (_phase == PHASE_GATHERING) {
            if (_gathered == 0) {
                _phase = PHASE_ENDED;
            } else {
                _lookahead = _gathered;
                startCoding();
                _phase = PHASE_EMITTING;
            }
        } else if (_phase == PHASE_TAKING) {
            // If 5 of 18 matched bytes had arrived, 13 are skipped and the look-ahead drops from
            // 18 to 5.
            skipAtEnd(_toTake - _taken);
            _phase = _lookahead > 0 ? PHASE_EMITTING : PHASE_LAST_GROUP;
        }
    }
    while (_phase == PHASE_EMITTING) {
        if (capacity - out < kGROUP_BYTES) {
            *written = out;
            return false;
        }
        out += emitItem(output + out);
        skipAtEnd(_lastMatchLength);
        if (_lookahead <= 0) {
            _phase = PHASE_LAST_GROUP;
        }
    }
    if (_phase == PHASE_LAST_GROUP) {
        // A length of 1 is only the empty flag byte, which is not written when the data ended on a
        // full group.
        if (_groupLength > 1) {
            if (capacity - out < _groupLength) {
                *written = out;
                return false;
            }
            std::memcpy(output + out, _group, _groupLength);
            out += _groupLength;
            _group[0] = 0;
            _groupLength = 1;
            _mask = 1;
        }
        _phase = PHASE_ENDED;
    }
    *written = out;
    return true;
}

} // namespace morvane
