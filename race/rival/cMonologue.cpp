// The rival's monologue: when to speak, what, and the sound around it.
#include "race/rival/cMonologue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "media/audio/caAppAudio.h"
#include "media/audio/caUtil.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cMonologueRace.h"
#include "race/rival/cRivalSceneHelper.h"

using MONOLOGUE::VOICEHEADER;
using MONOLOGUE::VOICEPART;

const int32_t cMonologue::startWaitTime = 2000;
const int32_t cMonologue::startSilentTime = 10000;
const float cMonologue::goalModeThreshold = 200.0f;
const float cMonologue::overtakeTolerance = 3.0f;
const int32_t cMonologue::voiceOffsetTime = 4000;
const int32_t cMonologue::voicePeriod = 12000;
const int32_t cMonologue::checkPointTime = 1000;
const int32_t cMonologue::checkPointSilentTime = 3000;
const int32_t cMonologue::requestLifeTime = 3000;
const int32_t cMonologue::overtakeRequestLifeTime = 250;
const int32_t cMonologue::bgmVolFadeOutRatio = 15;
const int32_t cMonologue::bgmVolFadeInRatio = 10;
// Distance classes 0 (player far ahead) to 6 (rival far ahead): far, middle, near, near (still
// undecided), near, middle, far.
const uint32_t cMonologue::distanceFlagTbl[7] = {4, 2, 1, 1, 1, 2, 4};
float cMonologue::middleThoreshld = 40.0f;
float cMonologue::farThreshold = 100.0f;

namespace {

constexpr int32_t kRACE_STATE_RACE = cRace::RACE_STATE_RACE;
constexpr int32_t kRACE_STATE_GOAL = cRace::RACE_STATE_GOAL;
constexpr int32_t kRACE_STATE_END = cRace::RACE_STATE_END;

int32_t clampLevel(int32_t level)
{
    return std::clamp(level, 0, 255);
}

} // namespace

// ---- cMonologueVoice ----

void cMonologueVoice::cueName(const char* name, char (&cue)[kCUE_SIZE])
{
    std::snprintf(cue, sizeof cue, "%s%s", kCUE_PREFIX, name);
    if (char* underscore = std::strchr(cue + std::strlen(kCUE_PREFIX), '_'))
        *underscore = ':';
}

caPlayADX* cMonologueVoice::play(cMonologueAudio& audio, long part) const
{
    const VOICEPART* record = cMonologueResource::partOf(entry, part);
    if (record == nullptr)
        return nullptr;
    char cue[kCUE_SIZE];
    cueName(record->cue, cue);
    caPlayADX* player = audio.playVoice(cue);
    if (player != nullptr)
        audio.setOutVol(player, caUtil::volumeOf(std::min(audio.getVoiceLevel(), 255)));
    return player;
}

// ---- Life cycle ----

void cMonologue::initialize(cMonologueRace* race, cMonologueAudio* audio, const cRivalData& rival,
                            const cRivalSceneHelper& helper)
{
    _nState = STATE_INIT;
    _pRace = race;
    _pAudio = audio;
    if (_pRace == nullptr || _pAudio == nullptr) {
        _pRace = nullptr;
        _pAudio = nullptr;
        return;
    }
    _pAudio->setMusicOutVol(caUtil::volumeOf(_pAudio->getDuckedMusicLevel()));
    _pAudio->setVoiceOutVol(caUtil::volumeOf(_pAudio->getCutSceneVoiceLevel()));
    for (int row = 0; row < kROWS; ++row)
        _lines[row].initialize(rival.lines[row], true);
    middleThoreshld = rival.lineRangeMid;
    farThreshold = rival.lineRangeFar;
    _condition.initialize(helper, _pRace->getCourseCode());
}

void cMonologue::terminate()
{
    if (_pAudio != nullptr) {
        _pAudio->setMusicOutVol(caUtil::volumeOf(_pAudio->getMusicLevel()));
        g_caAppAudio.duckingFactor = 1.0f;
        if (_pVoicePlayer != nullptr)
            _pAudio->stop(_pVoicePlayer);
    }
    _pVoicePlayer = nullptr;
    _pCurrent = nullptr;
    _pPending = nullptr;
    _nState = STATE_INIT;
    _pRace = nullptr;
    _pAudio = nullptr;
    for (cMonologueResource& lines : _lines)
        lines.terminate();
}

int32_t cMonologue::raceTime() const
{
    return _pRace->getRaceTime();
}

int32_t cMonologue::raceState() const
{
    return _pRace->getRaceState();
}

void cMonologue::execute()
{
    if (_pRace == nullptr)
        return;
    if (raceState() == kRACE_STATE_END)
        _nState = STATE_ABORT;
    _condition.execute(_pRace->getRivalEvents(), _pRace->getPlayerStatus());
    switch (_nState) {
    case STATE_INIT: execInit(); break;
    case STATE_START: execStart(); break;
    case STATE_WAIT: execWait(); break;
    case STATE_RACE: execRace(); break;
    case STATE_CHECKPOINT: execCheckpoint(); break;
    case STATE_CHECKPOINT_WAIT: execCheckpointWait(); break;
    case STATE_ALMOST_GOAL: execAlmostGoal(); break;
    case STATE_GOAL: execGoal(); break;
    case STATE_ABORT: execAbort(); break;
    default: break;
    }
    manageVoiceRequest();
    manageFace();
}

// ---- The states ----

void cMonologue::execInit()
{
    _nState = STATE_START;
    _nDistanceClass = 3;
    _nLeadSide = SIDE_UNDECIDED;
    _nLeadChangeTime = 0;
    _nLastPeriod = -1;
    _bLeadChanged = false;
    _nSeenLaps = _nSeenCheckpoints = 0;
    _nRequestLife = 0;
    _pPending = nullptr;
    _nPendingRow = -1;
    _pCurrent = nullptr;
    _pVoicePlayer = nullptr;
    _nCurrentRow = -1;
    _nPartIndex = -1;
    _nGap = 0;
    _nDuckingLevel = 255;
    _nDuckingStep = 0;
    _nShownFace = _nRequestedFace = 0;
    _nLastFaceChange = -100000;
    _bFaceForced = false;
}

void cMonologue::execStart()
{
    if (raceTime() < startWaitTime)
        return;
    requestVoice(ROW_START);
    _nState = STATE_WAIT;
}

void cMonologue::execWait()
{
    _bLeadChanged = false;
    if (raceTime() >= startSilentTime)
        _nState = STATE_RACE;
}

void cMonologue::execRace()
{
    const int32_t sideBefore = _nLeadSide;
    getBattle(_pRace->getDifference());
    int32_t elapsed = raceTime() - _nLeadChangeTime;
    if (sideBefore == SIDE_UNDECIDED || _bLeadChanged)
        elapsed = 0;

    if (isJustChecked()) {
        _nState = STATE_CHECKPOINT;
        return;
    }
    if (_bLeadChanged) {
        requestVoice(_nLeadSide == SIDE_RIVAL ? ROW_STRIDE : ROW_TAKEN);
        notifyOvertakeStatus(_nLeadSide);
    } else {
        const int32_t period = (elapsed - voiceOffsetTime) / voicePeriod;
        if (period != 0 && period != _nLastPeriod) {
            if (_nLeadSide == SIDE_RIVAL)
                requestVoice(ROW_LEADER);
            else if (_nLeadSide == SIDE_PLAYER)
                requestVoice(ROW_BEHIND);
            _nLastPeriod = period;
        }
    }
    if (_pRace->getDistanceToGo(0) <= goalModeThreshold
        || _pRace->getDistanceToGo(1) <= goalModeThreshold)
        _nState = STATE_ALMOST_GOAL;
    if (raceState() == kRACE_STATE_GOAL)
        _nState = STATE_GOAL;
}

int32_t cMonologue::checkpointElapsed() const
{
    return raceTime() - _pRace->getPlayerCheckpointTime();
}

void cMonologue::execCheckpoint()
{
    if (checkpointElapsed() <= checkPointTime)
        return;
    const float d = _pRace->getDifference();
    const bool playerAhead = d >= 0.0f || std::isnan(d);
    const VOICEHEADER* line = requestVoice(playerAhead ? ROW_PASS_BEHIND : ROW_PASS_LEADER);
    _nState = line != nullptr ? STATE_CHECKPOINT_WAIT : STATE_RACE;
}

void cMonologue::execCheckpointWait()
{
    if (checkpointElapsed() <= checkPointSilentTime)
        return;
    _nState = STATE_RACE;
    // The period count starts again; the last period is kept.
    _nLeadChangeTime = raceTime();
}

void cMonologue::execAlmostGoal()
{
    getBattle(_pRace->getDifference());
    if (_bLeadChanged)
        requestVoice(_nLeadSide == SIDE_RIVAL ? ROW_STRIDE : ROW_TAKEN);
    if (raceState() == kRACE_STATE_GOAL)
        _nState = STATE_GOAL;
}

void cMonologue::execAbort()
{
    if (_pVoicePlayer != nullptr)
        _pAudio->setOutVol(_pVoicePlayer, _pAudio->getOutVol(_pVoicePlayer) - kABORT_FADE);
    dropPending();
}

// ---- Lead and distance ----

void cMonologue::getBattle(float d)
{
    _bLeadChanged = false;
    const int32_t before = _nLeadSide;
    switch (before) {
    case SIDE_RIVAL:
        _nDistanceClass = d < -farThreshold ? 6 : d < -middleThoreshld ? 5 : 4;
        if (d >= overtakeTolerance)
            _nLeadSide = SIDE_PLAYER;
        break;
    case SIDE_PLAYER:
        _nDistanceClass = d > farThreshold ? 0 : d > middleThoreshld ? 1 : 2;
        if (d <= -overtakeTolerance)
            _nLeadSide = SIDE_RIVAL;
        break;
    default:
        // The first decision is no change of the lead.
        if (d <= -overtakeTolerance)
            _nLeadSide = SIDE_RIVAL;
        else if (d >= overtakeTolerance)
            _nLeadSide = SIDE_PLAYER;
        return;
    }
    if (_nLeadSide != before) {
        _nLeadChangeTime = raceTime();
        _nLastPeriod = -1;
        _bLeadChanged = true;
    }
}

bool cMonologue::isJustChecked()
{
    const int32_t laps = _pRace->getPlayerLaps();
    const int32_t checkpoints = _pRace->getPlayerCheckpoints();
    if (laps == _nSeenLaps && checkpoints == _nSeenCheckpoints)
        return false;
    _nSeenLaps = laps;
    _nSeenCheckpoints = checkpoints;
    return true;
}

void cMonologue::notifyOvertakeStatus(long side)
{
    if (side == SIDE_RIVAL)
        _pRace->setPlayerCarFlags(kFLAG_RIVAL_LEADS);
    else if (side == SIDE_PLAYER)
        _pRace->setPlayerCarFlags(kFLAG_PLAYER_LEADS);
}

// ---- Lines ----

bool cMonologue::fits(const VOICEHEADER* entry) const
{
    const uint32_t flags = entry->flags;
    if (_nState == STATE_ALMOST_GOAL) {
        if ((flags & VOICEHEADER::FLAG_LAST_STRETCH) == 0)
            return false;
    } else {
        // Sections past the flag word's bits (bit 31 is the used mark) have no lines.
        const int32_t section = std::max(_nSeenLaps, _nSeenCheckpoints);
        if (section < 0 || section > 27 || (flags & (VOICEHEADER::FLAG_SECTION_FIRST << section)) == 0)
            return false;
    }
    if ((flags & distanceFlagTbl[_nDistanceClass]) == 0)
        return false;
    return _condition.testCondition(cMonologueResource::conditionOf(entry));
}

const VOICEHEADER* cMonologue::getVoice(long row)
{
    if (row < 0 || row >= kROWS)
        return nullptr;
    cMonologueResource& lines = _lines[row];
    for (int pass = 0; pass < 4; ++pass) {
        long cursor = -1;
        while (VOICEHEADER* entry = lines.findNextUnused(cursor)) {
            if (fits(entry)) {
                entry->flags |= VOICEHEADER::FLAG_USED;
                return entry;
            }
        }
        bool renewed = false;
        for (long i = 0; i < lines.getCount(); ++i) {
            VOICEHEADER* entry = lines.entryAt(i);
            if ((entry->flags & VOICEHEADER::FLAG_USED) != 0
                && (entry->flags & VOICEHEADER::FLAG_REPEATABLE) != 0 && fits(entry)) {
                entry->flags &= ~VOICEHEADER::FLAG_USED;
                renewed = true;
            }
        }
        if (!renewed)
            break;
    }
    return nullptr;
}

const VOICEHEADER* cMonologue::requestVoice(long row)
{
    int32_t life = requestLifeTime;
    if ((row == ROW_STRIDE || row == ROW_TAKEN) && row != _nCurrentRow) {
        // A change of the lead speaks at once: whatever plays is cut off.
        if (_pVoicePlayer != nullptr)
            _pAudio->stop(_pVoicePlayer);
        _pCurrent = nullptr;
        _pVoicePlayer = nullptr;
        _nCurrentRow = -1;
        _nGap = 0;
        life = overtakeRequestLifeTime;
    }
    _pPending = const_cast<VOICEHEADER*>(getVoice(row));
    _nPendingRow = int32_t(row);
    _nRequestLife = life;
    return _pPending;
}

void cMonologue::dropPending()
{
    _pPending = nullptr;
    _nPendingRow = -1;
    _nRequestLife = 0;
}

// ---- Sound ----

bool cMonologue::startDucking()
{
    if (_nDuckingStep >= 0)
        _nDuckingStep = -bgmVolFadeOutRatio;
    return _nDuckingLevel < 16;
}

bool cMonologue::endDucking()
{
    if (_nDuckingStep > 0)
        return _nDuckingLevel >= 240;
    _nDuckingStep = bgmVolFadeInRatio;
    return false;
}

bool cMonologue::doDucking()
{
    if (_nDuckingStep == 0)
        return true;
    _nDuckingLevel += _nDuckingStep;
    if (_nDuckingLevel > 255) {
        _nDuckingLevel = 255;
        _nDuckingStep = 0;
    } else if (_nDuckingLevel < 0) {
        _nDuckingLevel = 0;
        _nDuckingStep = 0;
    }
    const int32_t music = _pAudio->getMusicLevel();
    const int32_t ducked = _pAudio->getDuckedMusicLevel();
    _pAudio->setMusicOutVol(
        caUtil::volumeOf(clampLevel(ducked + (music - ducked) * _nDuckingLevel / 255)));
    g_caAppAudio.duckingFactor = float(_nDuckingLevel) / 255.0f;
    return false;
}

void cMonologue::startPart(caPlayADX* player)
{
    _pVoicePlayer = player;
    const VOICEPART* part = cMonologueResource::partOf(_pCurrent, _nPartIndex);
    _nRequestedFace = part != nullptr ? part->face - 1 : 0;
}

void cMonologue::endLine()
{
    _nRequestedFace = 0;
    _pCurrent = nullptr;
    _pVoicePlayer = nullptr;
    _nCurrentRow = -1;
    _nGap = kLINE_GAP;
}

void cMonologue::manageVoiceRequest()
{
    if (_pRace == nullptr)
        return;
    // 1. Ducking moves only while the race runs.
    if (raceState() == kRACE_STATE_RACE && _nDuckingStep != 0)
        doDucking();

    // 2. The next part once the playing one has finished.
    if (_pVoicePlayer != nullptr
        && _pAudio->getStatus(_pVoicePlayer) == cMonologueAudio::kSTATUS_PLAYEND) {
        ++_nPartIndex;
        const cMonologueVoice voice{_pCurrent};
        caPlayADX* player = _nPartIndex < _pCurrent->partCount ? voice.play(*_pAudio, _nPartIndex)
                                                               : nullptr;
        if (player != nullptr) {
            startPart(player);
            _bFaceForced = true;
        } else {
            endLine();
        }
    }

    // 3. A pending line starts once the music is down.
    if (_pCurrent == nullptr && _pPending != nullptr && _nGap <= 0) {
        startDucking();
        if (_nDuckingLevel <= kDUCKED_LEVEL) {
            _pCurrent = _pPending;
            _nCurrentRow = _nPendingRow;
            _nPartIndex = 0;
            _pPending = nullptr;
            _nPendingRow = -1;
            const cMonologueVoice voice{_pCurrent};
            caPlayADX* player = voice.play(*_pAudio, 0);
            _bFaceForced = false;
            if (player != nullptr)
                startPart(player);
            else
                endLine(); // a line without parts (or without a voice player) is over at once
        }
    }

    // 4. Request life.
    if (_pPending != nullptr) {
        if (--_nRequestLife <= 0) {
            _pPending = nullptr;
            _nPendingRow = -1;
        }
    } else {
        _nPendingRow = -1;
        _nRequestLife = 0;
    }

    // 5. Music back when nothing is to be said.
    if (_pCurrent == nullptr && _pPending == nullptr && _nDuckingStep <= 0)
        _nDuckingStep = bgmVolFadeInRatio;

    // 6. Silence after a line.
    if (_nGap > 0)
        --_nGap;
}

void cMonologue::manageFace()
{
    const int32_t r = raceTime();
    if (_nRequestedFace != _nShownFace
        && (_nShownFace == 0 || _bFaceForced || r > _nLastFaceChange + kFACE_HOLD)) {
        _nShownFace = _nRequestedFace;
        _nLastFaceChange = r;
        _bFaceForced = false;
    }
    _pRace->setRivalFace(_nShownFace);
}
