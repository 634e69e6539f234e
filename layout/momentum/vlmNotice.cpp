/*
 * Sends message 3 when a clock or an animation passes a listed point. The clock member works
 * through its list in order with one index and one due time. The two motion members keep a sent
 * flag for each notice and test them all against the model's current frame, so their lists need no
 * order. Each member remembers its previous reading, to find a crossed due time or an animation
 * that jumped back. An empty list disables a member in its constructor.
 */
#include "layout/momentum/vlmNotice.h"

#include <cstring>

#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrMatrix.h"

namespace {

constexpr uint32_t kNOTICE_MESSAGE = 3;

// Both values are cut to whole numbers, so 2.9 arrives as 2. Callers advance their schedule
// whether or not a callback took the message.
void deliver(const _vlkMomBase& m, float time, float a, float b)
{
    if (m._pTrunkStatus && m._pTrunkStatus->messageCallBack)
        m._pTrunkStatus->messageCallBack(kNOTICE_MESSAGE, time, intptr_t(_vlkTruncS32(a)),
                                         _vlkTruncS32(b));
}

} // namespace

// ---- by frame ----

_vlmSimpleNoticeByFrame::_vlmSimpleNoticeByFrame(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                 _vlkLeafStatus* l)
    : VlmMotionBase(t, b, l)
{
    _repeat = param().s32(0);
    _notices = VlmList::at(param(), 1);
    if (_notices.count() == 0)
        disableForGood();
}

void _vlmSimpleNoticeByFrame::notice(uint32_t i, float* interval, float* a, float* b,
                                     uint32_t* counter) const
{
    const uint32_t* w = _notices.itemRef(i).as<uint32_t>(kNOTICE_WORDS);
    const uint32_t z[kNOTICE_WORDS] = {};
    if (!w)
        w = z;
    *interval = VlmWordFloat(w, 0);
    *a = VlmWordFloat(w, 1);
    *b = VlmWordFloat(w, 2);
    *counter = w[3];
}

void _vlmSimpleNoticeByFrame::ExecCalling1st(ZrMatrix*, float)
{
    if (disabled() || (_state & kFINISHED))
        return;
    float interval, a, b;
    uint32_t counter;
    notice(0, &interval, &a, &b, &counter);
    _next = interval;
    // The first window tested in ExecCallingNow opens at this reading.
    _previous = GetGTCounter(GT_COUNTER(counter));
}

void _vlmSimpleNoticeByFrame::ExecCallingNow(ZrMatrix*, float)
{
    // A repeat count of -1 runs for ever; anything lower sends nothing.
    if (disabled() || (_state & kFINISHED) || _repeat < -1)
        return;
    float interval, a, b;
    uint32_t counter;
    notice(_index, &interval, &a, &b, &counter);
    _current = GetGTCounter(GT_COUNTER(counter));
    // Due when the due time lies between the last reading and this one, both ends included. One
    // call sends at most one notice.
    if (_previous <= _next && _next <= _current) {
        deliver(*this, interval, a, b);
        if (++_index >= _notices.count()) {
            // _repeat counts extra passes: 0 plays the list once, 2 plays it three times. It ends
            // at -1, the endless value, so only kFINISHED stops the member afterwards.
            if (_repeat != -1 && --_repeat < 0)
                _state |= kFINISHED;
            _index = 0;
        }
        float nextInterval;
        notice(_index, &nextInterval, &a, &b, &counter);
        // The interval is added to the due time, not to the clock reading, so a late call does not
        // shift the schedule: due at 10 and seen at 12, an interval of 10 still gives 20.
        _next += nextInterval;
    }
    _previous = _current;
}

// ---- by motion ----

_vlmSimpleNoticeByMotion::_vlmSimpleNoticeByMotion(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                   _vlkLeafStatus* l)
    : VlmMotionBase(t, b, l)
{
    _notices = VlmList::at(param(), 0);
    // One flag a notice; the count is bounded by the chunk (its array lies in it).
    _sent.assign(_notices.count(), 0);
    if (_sent.empty())
        disableForGood();
}

void _vlmSimpleNoticeByMotion::send(uint32_t i)
{
    const float* w = _notices.item<float>(i, kNOTICE_WORDS);
    const float z[kNOTICE_WORDS] = {};
    if (!w)
        w = z;
    deliver(*this, w[0], w[1], w[2]);
}

void _vlmSimpleNoticeByMotion::ExecCallingNow(ZrMatrix*, float)
{
    const OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    if (disabled() || !model)
        return;
    _current = model->GetFrameMotion();
    const uint32_t n = uint32_t(_sent.size());
    // The animation wrapped or restarted: what was not yet sent goes now, then every notice is
    // due again.
    if (_current < _previous) {
        for (uint32_t i = 0; i < n; ++i)
            if (!_sent[i])
                send(i);
        for (uint8_t& s : _sent)
            s = 0;
    }
    // With notices at 5 and 28 and the frame going from 27 to 2, the block above sends 28 and
    // clears the flags; 5 then waits here until the frame reaches it.
    for (uint32_t i = 0; i < n; ++i) {
        const float* w = _notices.item<float>(i, kNOTICE_WORDS);
        const float frame = w ? w[0] : 0.0f;
        // The flag stops a resend on each later call while the frame stays past the notice.
        if (!_sent[i] && !(frame > _current)) {
            send(i);
            _sent[i] = 1;
        }
    }
    _previous = _current;
}

// ---- node matrices by motion ----

_vlmSimpleNoticeNMByMotion::_vlmSimpleNoticeNMByMotion(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                       _vlkLeafStatus* l)
    : VlmMotionBase(t, b, l)
{
    _notices = VlmList::at(param(), 0);
    _sent.assign(_notices.count(), 0);
    if (_sent.empty())
        disableForGood();
}

// Poses the model at the notice's frame to read the node matrix, so the caller has to put the
// animation back. Without a callback the model is left untouched.
void _vlmSimpleNoticeNMByMotion::_Callback(const float* w, OvObject3D* model)
{
    if (!_pTrunkStatus || !_pTrunkStatus->messageCallBack)
        return;
    int32_t node;
    // The node is an integer word in a record viewed as floats; its bits are copied, not
    // converted.
    std::memcpy(&node, &w[1], sizeof node);
    model->SetFrameMotion(w[0], nullptr);
    ZrMatrix m;
    ZrMatrixInit(&m);
    model->GetNodeMatrix(&m, node);
    ZrMatrixTranslateXYZ(&m, w[2], w[3], w[4]);
    const ZrRotation r = {vlm::angle(w[5]), vlm::angle(w[6]), vlm::angle(w[7])};
    ZrMatrixRotate(&m, &r);
    ZrMatrixScaleXYZ(&m, w[8], w[9], w[10]);
    // The matrix is a local, so its address holds only during the callback; a receiver that wants
    // it later must copy it.
    _pTrunkStatus->messageCallBack(kNOTICE_MESSAGE, w[0], reinterpret_cast<intptr_t>(&m), node);
}

void _vlmSimpleNoticeNMByMotion::ExecCallingNow(ZrMatrix*, float)
{
    OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    if (disabled() || !model)
        return;
    // Read before _Callback moves the model, as this value restores the animation at the end.
    _current = model->GetFrameMotion();
    const uint32_t n = uint32_t(_sent.size());
    const float z[kNOTICE_WORDS] = {};
    auto record = [&](uint32_t i) {
        const float* w = _notices.item<float>(i, kNOTICE_WORDS);
        return w ? w : z;
    };
    if (_current < _previous) {
        // Negative frames are left out here because the loop below sends them on every call; they
        // would go twice.
        for (uint32_t i = 0; i < n; ++i)
            if (!_sent[i] && record(i)[0] >= 0.0f)
                _Callback(record(i), model);
        for (uint8_t& s : _sent)
            s = 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const float* w = record(i);
        if (w[0] < 0.0f || (!_sent[i] && !(w[0] > _current))) {
            _Callback(w, model);
            _sent[i] = 1;
        }
    }
    // The animation back where it stands.
    model->SetFrameMotion(_current, nullptr);
    _previous = _current;
}
