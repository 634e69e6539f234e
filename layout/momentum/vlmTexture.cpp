/*
 * Animates the texture shown by a leaf in three ways: a timeline of listed frames, a run over the
 * cells of a grid, and a run over consecutive surfaces. The shared base resolves a list index to a
 * texture and writes the result to the leaf, where quads take a texture, surface and rectangle and
 * models only a UV offset. In each animation ExecCalling1st prepares the start frame and accounts
 * for the counter already elapsed, and ExecCallingNow spends the step against _remaining, crossing
 * several frames if needed. Invalid parameters disable a module, and a run without a loop ends by
 * setting kFINISHED.
 */
#include "layout/momentum/vlmTexture.h"

#include <cmath>

#include "engine/scene/math/sRandom.h"
#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvTexture.h"

// ---- the leaf's textures ----

bool VlmTextureBase::quadLeaf() const
{
    return _pLeafStatus && _pLeafStatus->kind == _vlkLeafStatus::kKIND_QUAD;
}

// Tests for an object, not for the model kind, so another non-quad leaf that has an object also
// passes, although textureList gives it no textures.
bool VlmTextureBase::modelLeaf() const
{
    return _pLeafStatus && !quadLeaf() && _pLeafStatus->object;
}

namespace {

// Quads and models keep their textures in different resource lists; a leaf of another kind, or a
// module without leaf control data, has none.
const _vldResourceList* textureList(const VlmTextureBase& m)
{
    if (!m._pLeafControl)
        return nullptr;
    if (m.quadLeaf())
        return &m._pLeafControl->list[VLD_RESOURCE_LIST_A];
    if (m._pLeafStatus && m._pLeafStatus->kind == _vlkLeafStatus::kKIND_MODEL)
        return &m._pLeafControl->list[VLD_RESOURCE_LIST_D];
    return nullptr;
}

} // namespace

uint32_t VlmTextureBase::textureCount() const
{
    const _vldResourceList* list = textureList(*this);
    return list ? list->num : 0;
}

// Looks up in two stages: index selects an entry of the leaf's list, and that entry holds the
// number of a resource in the data instance. Both numbers are range-checked, and a failure at
// either stage gives null.
OvTexture* VlmTextureBase::texture(int32_t index) const
{
    const _vldResourceList* list = textureList(*this);
    if (!list || !_pDataInst || index < 0 || uint32_t(index) >= list->num)
        return nullptr;
    const _vldResourceRef* ref =
        _pDataInst->NativeTableEntry<_vldResourceRef>(list->table, list->num, uint32_t(index));
    if (!ref || ref->index < 0 || uint32_t(ref->index) >= _pDataInst->GetResourceNum())
        return nullptr;
    const uint32_t slot = uint32_t(ref->index);
    // The downcast below has no check of its own, so the resource kind must be tested first.
    if (_pDataInst->GetResourceKind(slot) != VlkDataInst::kKIND_OTXR)
        return nullptr;
    return static_cast<OvTexture*>(static_cast<OvContainer*>(_pDataInst->GetResourcePtr(slot)));
}

bool VlmTextureBase::hasSurface(const OvTexture* texture, int32_t surface)
{
    return texture && surface >= 0 && surface < texture->GetSurfaceNumber();
}

// Writes left, top, right and bottom as fractions of the texture, counting cells row by row from
// 0. With 4 columns and 2 rows, cell 6 gives 0.5, 0.5, 0.75, 1. Zero rows means as many rows as
// columns. Callers must rule out zero columns, since the count is a divisor.
void VlmTextureBase::cellRect(int32_t columns, int32_t rows, int64_t cell, float rect[4])
{
    const int64_t k = columns, r = rows == 0 ? columns : rows;
    const float ku = 1.0f / float(k), kv = 1.0f / float(r);
    rect[0] = ku * float(cell % k);
    rect[1] = kv * float(cell / k);
    rect[2] = ku * float(cell % k + 1);
    rect[3] = kv * float(cell / k + 1);
}

void VlmTextureBase::showRect(const float rect[4]) const
{
    if (quadLeaf()) {
        for (int i = 0; i < 4; ++i)
            _pLeafStatus->uvRect[i] = rect[i];
    } else if (modelLeaf()) {
        // A model receives only the left and top of the rectangle; the cell's size is not passed
        // on.
        _pLeafStatus->object->SetUvOffset(rect[0], rect[1], uint8_t(0));
    }
}

// ---- timelines ----

VlmTextureTimeline::VlmTextureTimeline(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l,
                                       Kind kind)
    : VlmTextureBase(t, b, l), _kind(kind)
{
    // An empty list has to be ruled out before the random start, which takes a remainder by the
    // count.
    _frames = VlmList::at(param(), 0);
    if (_frames.count() == 0) {
        disableForGood();
        return;
    }
    if (kind != kLIST && param().u32(2) == 1)
        _index = _sRandom::getRandMT_U32() % _frames.count();
}

// Loads frame _index: sets its duration, checks its texture and, on a quad, assigns it. The
// pattern rectangle is only computed here; ExecCallingNow shows it. Returns false for a frame that
// cannot be shown.
bool VlmTextureTimeline::setUpFrame()
{
    const uint32_t words = kFRAME_WORDS[_kind];
    const uint32_t* w = _frames.itemRef(_index).as<uint32_t>(words);
    // A record that cannot be read is treated as all zeros; six words cover the longest frame, the
    // pattern's.
    uint32_t z[6] = {};
    if (!w)
        w = z;
    // The time is set before any check, so a frame that turns out invalid still has a duration for
    // the caller to count.
    _duration = vlm::duration(VlmWordFloat(w, 0));
    _remaining = _duration;
    const int32_t index = int32_t(w[1]);
    const int32_t surface = _kind == kLIST ? 0 : int32_t(w[2]);
    bool ok = true;
    // On a leaf that is neither quad nor model the texture is not checked, and the frame counts as
    // valid.
    if (quadLeaf() || modelLeaf()) {
        OvTexture* tex = texture(index);
        ok = index >= 0 && uint32_t(index) < textureCount();
        // A surface or pattern frame needs an existing surface. A list frame needs just the
        // texture, and on a model only an index in range.
        if (ok && (_kind != kLIST || quadLeaf()))
            ok = _kind == kLIST ? tex != nullptr : hasSurface(tex, surface);
        if (ok && quadLeaf()) {
            _pLeafStatus->texture = tex;
            _pLeafStatus->textureSurface = surface;
        }
    }
    if (ok && _kind == kPATTERN) {
        const int32_t columns = int32_t(w[3]), rows = int32_t(w[4]);
        // A grid without columns (or with negative rows) has no cells.
        ok = columns > 0 && rows >= 0;
        if (ok)
            cellRect(columns, rows, int32_t(w[5]), _rect);
    }
    // Clearing the flag here lets a valid frame undo the mark of an invalid one passed over in the
    // same call.
    if (ok)
        _state &= ~vlm::kDISABLED;
    else
        setDisabled();
    return ok;
}

void VlmTextureTimeline::ExecCalling1st(ZrMatrix*, float)
{
    if (_frames.count() == 0)
        return;
    setUpFrame();
    // The elapsed counter becomes the first pending time, so the first ExecCallingNow spends this
    // and stores its own step for the call after it.
    _pending = vlm::finite(GetMyCounter());
}

void VlmTextureTimeline::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled() || finished())
        return;
    const uint32_t n = _frames.count();
    const uint32_t first = _index;
    bool timed = false;
    float round = 0.0f;
    uint32_t rounds = 0;
    for (;;) {
        // Pending time equal to the remainder already moves on. With frames of 10 and 5 and 12
        // pending, the first frame uses 10, the second starts with 2 pending and keeps 3.
        if (_pending < _remaining) {
            _remaining -= _pending;
            _pending = vlm::finite(step);
            if (_kind == kPATTERN && !disabled())
                showRect(_rect);
            return;
        }
        if (_index + 1 >= n) {
            if (param().u32(1) == 0) {
                _state |= kFINISHED;
                return;
            }
            _index = 0;
        } else {
            ++_index;
        }
        // Must come before setUpFrame, which overwrites _remaining with the new frame's duration.
        _pending -= _remaining;
        if (setUpFrame() && _duration != 0.0f)
            timed = true;
        round += _duration;
        // Back at the starting frame, round holds the duration of one full pass. With a pass of 15
        // and 47 still pending, fmod leaves 2, so a huge step does not replay every pass.
        if (_index != first)
            continue;
        // A full pass without one valid frame of non-zero duration would never use up the pending
        // time, so the timeline stops instead of looping forever.
        if (!timed) {
            setDisabled();
            return;
        }
        // Whole further rounds change nothing but the pending time.
        if (++rounds >= 4)
            _pending = 0.0f;
        else if (std::isfinite(round) && round > 0.0f)
            _pending = std::fmod(_pending, round);
        round = 0.0f;
    }
}

// ---- the easy pattern ----

_vlmTexturePatternAnimationEasy::_vlmTexturePatternAnimationEasy(_vlkTrunkStatus* t,
                                                                 _vlkBranchStatus* b,
                                                                 _vlkLeafStatus* l)
    : VlmTextureBase(t, b, l)
{
    const VlkMomParamView& p = param();
    _period = p.f32(0);
    _columns = p.s32(1);
    _rows = p.s32(2) == 0 ? _columns : p.s32(2);
    const int32_t index = p.s32(3);
    _surface = p.s32(4);
    _first = p.s32(5);
    _last = p.s32(6);
    const uint32_t direction = p.u32(8);
    // The product is formed in 64 bits and then limited to INT32_MAX, because _cell is a 32-bit
    // value.
    _cells = _columns > 0 && _rows > 0 ? int64_t(_columns) * _rows : 0;
    const uint32_t n = textureCount();
    bool valid = n > 0 && index >= 0 && uint32_t(index) < n && _cells > 0 && _cells <= INT32_MAX
                 && _first >= 0 && _first < _cells && _last >= 0 && _last < _cells;
    // A direction other than 0 or 1 names no run.
    if (_first != _last && direction > 1)
        valid = false;
    if (valid) {
        // Modes 0 and 3 run straight up and straight down, 1 runs up past the last cell to 0, 2
        // runs down past 0 to the last cell, and 4 is a single cell. On 8 cells, first 6 and last
        // 1 with direction 0 is mode 1: 6, 7, 0, 1.
        _mode = _first == _last  ? 4
                : direction == 0 ? (_first < _last ? 0 : 1)
                                 : (_first < _last ? 2 : 3);
        _cell = _first;
        if (p.u32(9) == 1) {
            const uint32_t r = _sRandom::getRandMT_U32();
            const int64_t c = _cells;
            switch (_mode) {
            case 0:
                _cell = int32_t(_first + r % uint32_t(_last - _first + 1));
                break;
            case 3:
                _cell = int32_t(_last + r % uint32_t(_first - _last + 1));
                break;
            case 1:
            case 2: {
                // Both wrapping runs are drawn from their lower end upwards and folded at the cell
                // count. For 6 to 1 on 8 cells the span is 4, and an offset of 3 gives 9, folded
                // to 1.
                const int64_t from = _mode == 1 ? _first : _last;
                const int64_t span = _mode == 1 ? c + _last - _first + 1 : c + _first - _last + 1;
                int64_t cell = from + int64_t(r % uint64_t(span));
                if (cell >= c)
                    cell -= c;
                _cell = int32_t(cell);
                break;
            }
            default:
                _cell = 0;
                break;
            }
        }
        _texture = texture(index);
        // The lower limit on the period guarantees that each step uses up time; a NaN period fails
        // the same comparison.
        valid = hasSurface(_texture, _surface) && _period >= 0.0001f && std::isfinite(_period);
    }
    if (!valid)
        disableForGood();
}

// Counts the cells of one pass, both ends included: first 6 and last 1 in mode 1 on 8 cells give 8
// - 6 + 1 + 1 = 4. A single cell gives 0.
int64_t _vlmTexturePatternAnimationEasy::runLength() const
{
    switch (_mode) {
    case 0:
        return int64_t(_last) - _first + 1;
    case 1:
        return _cells - _first + _last + 1;
    case 2:
        return int64_t(_first) + _cells - _last + 1;
    case 3:
        return int64_t(_first) - _last + 1;
    default:
        return 0;
    }
}

// Assigns texture and surface but only stores the rectangle; Exec writes that to the leaf.
void _vlmTexturePatternAnimationEasy::show()
{
    if (quadLeaf()) {
        _pLeafStatus->texture = _texture;
        _pLeafStatus->textureSurface = _surface;
    }
    cellRect(_columns, _rows, _cell, _rect);
}

// Returns false once the step has left the run. _cell is then outside it, and the caller must
// finish or set it back to _first.
bool _vlmTexturePatternAnimationEasy::stepCell()
{
    switch (_mode) {
    case 0:
        ++_cell;
        return _cell <= _last && _cell < _cells;
    case 1:
        if (++_cell >= _cells)
            _cell = 0;
        // In this mode first is greater than last, so _last + 1 is still a cell of the grid and
        // the test works after the wrap to 0.
        return _cell != _last + 1;
    case 2:
        if (--_cell < 0)
            _cell = int32_t(_cells - 1);
        return _cell != _last - 1;
    case 3:
        --_cell;
        return _cell >= _last;
    default:
        return true;
    }
}

void _vlmTexturePatternAnimationEasy::ExecCalling1st(ZrMatrix*, float)
{
    if (_emptyDisabled)
        return;
    _remaining = _period + 0.0001f;
    show();
    _state &= ~vlm::kDISABLED;
    // A counter beyond the period makes the remainder negative, which ExecCallingNow turns into
    // catching up.
    _remaining -= vlm::finite(GetMyCounter());
}

void _vlmTexturePatternAnimationEasy::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled() || finished() || _mode == 4)
        return;
    float dt = vlm::finite(step);
    const float cell = _period + 0.0001f;
    // A looping run passes whole rounds without a visible change: only the rest is stepped.
    const float round = float(runLength()) * cell;
    if (param().u32(7) != 0 && round > 0.0f && dt > round)
        dt = std::fmod(dt, round);
    // Without a loop the run ends within runLength() cells.
    for (int64_t left = runLength() + 1; dt >= _remaining && left > 0; --left) {
        // Saved because _remaining is reset before the subtraction. A negative value adds to dt: a
        // remainder of -3 with a step of 1 leaves 4 to spend on the following cells.
        const float a = _remaining;
        if (!stepCell()) {
            if (param().u32(7) == 0) {
                // Returning before show keeps _rect on the last cell, although _cell has already
                // stepped past it.
                _state |= kFINISHED;
                return;
            }
            _cell = _first;
        }
        _remaining = cell;
        show();
        dt -= a;
    }
    _remaining -= dt;
}

// Writes the rectangle on each call, so a single-cell run, which ExecCallingNow skips, is still
// shown.
void _vlmTexturePatternAnimationEasy::Exec(ZrMatrix*, float)
{
    if (!disabled() && !finished())
        showRect(_rect);
}

void _vlmTexturePatternAnimationEasy::ExecCallingAfter(ZrMatrix*, float)
{
    if (disabled() || finished() || _isKeepAffection())
        return;
    // Without kept affection the stored rectangle returns to the whole texture and the run to its
    // first cell; a finished run has already returned above.
    _rect[0] = _rect[1] = 0.0f;
    _rect[2] = _rect[3] = 1.0f;
    _cell = _first;
}

// ---- the easy surface run ----

_vlmTextureSurfaceAnimationEasy::_vlmTextureSurfaceAnimationEasy(_vlkTrunkStatus* t,
                                                                 _vlkBranchStatus* b,
                                                                 _vlkLeafStatus* l)
    : VlmTextureBase(t, b, l)
{
    const VlkMomParamView& p = param();
    _period = p.f32(0);
    const int32_t firstTex = p.s32(1), firstSurf = p.s32(2), lastTex = p.s32(3),
                  lastSurf = p.s32(4);
    const uint32_t n = textureCount();
    // The textures must be in ascending order. The surfaces are compared only within one texture,
    // since a run over several may end on a lower surface number than it began.
    bool valid = n > 0 && firstTex >= 0 && firstTex <= lastTex && uint32_t(lastTex) < n
                 && (firstTex != lastTex || lastSurf >= firstSurf);
    if (valid) {
        _index = firstTex;
        _surface = firstSurf;
        if (p.u32(6) == 1) {
            // The test also keeps the remainder below from dividing by zero.
            if (firstTex != lastTex)
                _index =
                    firstTex + int32_t(_sRandom::getRandMT_U32() % uint32_t(lastTex - firstTex));
            const OvTexture* start = texture(_index);
            const int32_t m = _index == lastTex ? lastSurf : start ? start->GetSurfaceNumber() : 0;
            // A run of no surface to draw from starts at the first one.
            const uint32_t r = _sRandom::getRandMT_U32();
            if (m > 0)
                _surface = int32_t(r % uint32_t(m));
        }
        // loadTexture has to run first because it sets the _surfaces count that firstSurf is
        // checked against.
        valid = loadTexture() && firstSurf >= 0 && firstSurf < _surfaces && _period >= 0.0001f
                && std::isfinite(_period);
    }
    if (!valid)
        disableForGood();
}

// Keeps _texture and _surfaces in step, so it must be called after each change of _index. A
// missing texture gives a count of 0 and false.
bool _vlmTextureSurfaceAnimationEasy::loadTexture()
{
    _texture = texture(_index);
    _surfaces = _texture ? _texture->GetSurfaceNumber() : 0;
    return _texture != nullptr;
}

void _vlmTextureSurfaceAnimationEasy::ExecCalling1st(ZrMatrix*, float)
{
    if (disabled())
        return;
    _remaining = _period;
    if (quadLeaf()) {
        _pLeafStatus->texture = _texture;
        _pLeafStatus->textureSurface = _surface;
    }
    _remaining -= vlm::finite(GetMyCounter());
}

void _vlmTextureSurfaceAnimationEasy::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled() || finished())
        return;
    const VlkMomParamView& p = param();
    const int32_t lastTex = p.s32(3), lastSurf = p.s32(4);
    float dt = vlm::finite(step);
    uint32_t steps = 0;
    // A step equal to the remainder does not advance yet; it leaves _remaining at 0 for the next
    // call.
    while (dt > _remaining) {
        // Bounds the work of one call: past the limit the leftover time is dropped and the current
        // surface keeps its full period.
        if (++steps > kMAX_STEPS) {
            dt = 0.0f;
            break;
        }
        dt -= _remaining;
        _remaining = _period;
        bool end = false;
        // Before the last texture, running out of surfaces moves on to surface 0 of the next one.
        // From surface 1 of a three-surface texture 0 to surface 1 of texture 1, the order is 0/1,
        // 0/2, 1/0, 1/1.
        if (_index < lastTex) {
            if (++_surface >= _surfaces) {
                ++_index;
                _surface = 0;
            }
        } else if (_surface >= lastSurf || _surface >= _surfaces - 1) {
            // A last surface beyond the texture's count ends the run at the texture's final
            // surface.
            end = true;
        } else {
            ++_surface;
        }
        if (end) {
            if (p.u32(5) == 0) {
                _state |= kFINISHED;
                return;
            }
            // A loop restarts at the block's first surface, even when the first pass began at a
            // random one.
            _index = p.s32(1);
            _surface = p.s32(2);
        }
        // On failure the leaf keeps the texture and surface it was given before.
        if (!loadTexture()) {
            setDisabled();
            return;
        }
        if (quadLeaf()) {
            _pLeafStatus->texture = _texture;
            _pLeafStatus->textureSurface = _surface;
        }
    }
    _remaining -= dt;
}

void _vlmTextureSurfaceAnimationEasy::ExecCallingAfter(ZrMatrix*, float)
{
    // With kept affection the position stays, so a later run goes on from the surface reached.
    if (_isKeepAffection())
        return;
    _index = param().s32(1);
    _surface = param().s32(2);
}
