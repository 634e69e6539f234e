/*
 * Runs the avatar part slot machine as a state machine ticked once per call. onCreate settles the
 * prize before the reel moves, so the later states only reveal it. The path goes from the spin
 * through the stop to either the question and its answer or the already-owned message, and all of
 * them meet in the exit state. The states share subStep for their position and t0 as the start of
 * the current wait. Layout and player pointers are tested before use, so the sequence still runs
 * through its timers without them.
 */
#include "seq/online/seqNetAvatarSlot.h"

#include <cstdio>
#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/card/AvatarBuilder.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/OnlineScreen.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/cVeloAvatorSelect.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

using namespace online_screen;

namespace {

constexpr const char* kHINT = "Press Start button to stop the reel.";
constexpr long kHINT_TEXT = 20;
constexpr long kGET_IT_DIAG = 30;
constexpr long kGET_IT_QUESTION = 32;
constexpr long kCHANGE_DIAG = 50;
constexpr long kCHANGE_TEXT = 52;
constexpr long kNO_CHANGE_TEXT = 60;

// The slot's messages, written here in UTF-8 and shown in Shift-JIS (the full-width spaces
// leave room for the part's name).
enum Message : size_t {
    kMSG_GET_EN,
    kMSG_GET_JA,
    kMSG_WIDE_SPACE,
    kMSG_STORED_EN,
    kMSG_STORED_JA,
    kMSG_STORED_NOTE_EN,
    kMSG_STORED_NOTE_JA,
    kMSG_DISCARDED_EN,
    kMSG_DISCARDED_JA,
    kMSG_KEPT,
    kMSG_THROWN,
    kMSG_KEPT_NOTE,
    kMSG_THROWN_NOTE,
    kMSG_COUNT
};
// The entries are indexed by Message, so both lists must keep the same order.
constexpr const char* kMESSAGES_UTF8[kMSG_COUNT] = {
    "　　　　　has been acquired. Replace immediately ?",
    "　　　　　を獲得しました。すぐに付け替えますか？",
    "　",
    "　　　　　has been applied. Old part has been stored in closet.",
    "　　　　　に付け替えました。獲得したパーツはクローゼットに保管されます。",
    "　　　　 (Parts replacing service is available on Torvane.NET member page.)",
    "　　　　 (Torvane.NET会員ページでマイキャラパーツの付け替えができます。)",
    "　　　　　has been applied. Old part has been discarded.",
    "　　　　　に付け替えました。付け替えられたパーツは破棄されます。",
    "獲得したパーツをクローゼットに保管しました。",
    "獲得したマイキャラパーツを破棄しました。",
    "$p[14]$t[0:4](Torvane.NET会員ページでマイキャラパーツの付け替えができます)$p$t",
    "$p[14]$t[0:4](Torvane.NETに登録するとクローゼットに保管できます)$p$t",
};

const char* message(Message m)
{
    // The table is built on the first call and stays for the rest of the program, so later calls
    // only index it.
    static const SjisTexts<kMSG_COUNT> texts(kMESSAGES_UTF8);
    return texts[m];
}

cPlayer* nsPlayer()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getPlayer() : nullptr;
}

bool nsOwned(const void* context, int32_t id)
{
    // The context must be the player's data record, which is what drawPrize hands to the draw
    // along with this function.
    return avatar_slot::closetBit(*static_cast<const cPlayerData*>(context), id);
}

int nsPartNo(int id)
{
    return cAvatarItem::getidxpartno(id);
}

void nsSwap(cVeloEffect* effect, unsigned long leaf, unsigned long momlist)
{
    // The null test lets the states request layout changes without checking their effect first.
    if (effect)
        effect->pushMomlistSwap(0, leaf, momlist);
}

bool nsStartPressed()
{
    return (seq_common::pressedKeys() & cUi::KEY_START) != 0;
}

} // namespace

seqNetAvatarSlot::~seqNetAvatarSlot()
{
    release();
}

void seqNetAvatarSlot::makeName()
{
    setName("NetAvatarSlot");
}

// Reached from onExit and again from the destructor. The texture pointer is cleared after
// destruction so that the second pass does not destroy it twice.
void seqNetAvatarSlot::release()
{
    if (newAvatarTexture) {
        // The slot lets go of the texture before it is destroyed, so the layout is not left
        // pointing at freed memory.
        if (slot)
            slot->setTex(3, nullptr);
        avatar::destroyTexture(newAvatarTexture);
        newAvatarTexture = nullptr;
    }
    destroyEffect(headLine);
    destroyEffect(diag);
    destroyEffect(slot);
    destroyEffect(bg);
    destroyEffect(bgEffect);
}

void seqNetAvatarSlot::onCreate(void*)
{
    bg = new cVeloBackGround;
    bg->initialize();
    bg->setSceneManager(kSCENE_MANAGER);
    bg->setDefault();
    select_screen::show(*bg);
    bgEffect = new cVeloBackEffect;
    bgEffect->initialize();
    bgEffect->setSceneManager(kSCENE_MANAGER);
    select_screen::show(*bgEffect);
    slot = new cVeloAvatarSlot;
    slot->initialize(0);
    // The slot, the dialog and the headline stay hidden until STATE_SHOW, while the background is
    // shown at once.
    slot->active = slot->visible = 0;
    diag = new cVeloAvatarDiag;
    diag->initialize(1);
    diag->active = diag->visible = 0;
    headLine = new cVeloHeadLine;
    headLine->initialize();
    headLine->active = headLine->visible = 0;
    // The reel starts where the slot layout drew it: 0x4000 plus 15 random bits.
    motion.position = slot->spin & 0xFFFFu;
    motion.drum = 0;

    hintShown = false;
    choice = true;
    const cPlayer* player = nsPlayer();
    const uint32_t status = player ? player->data.flags : 0;
    // The status is read once and kept for the whole sequence. It must be known before drawPrize,
    // which passes charged on to the item setup.
    charged = avatar_slot::charged(status);
    member = avatar_slot::member(status);
    registered = avatar_slot::registered(status);
    drawPrize();
    tCreate = int32_t(cTimer::now());
    changeState(STATE_SHOW);
}

// Fixes the outcome: the reel rows, whether the prize is already owned, and the avatar as it would
// look wearing it. Row 0 is the prize, as prize() reads it. Nothing is written to the player
// record here.
void seqNetAvatarSlot::drawPrize()
{
    cPlayer* player = nsPlayer();
    const cSystem* machine = cSystem::_pInstance;
    const int32_t type = player ? int32_t(player->data.avatar.getTypeID()) : 0;
    // Done ahead of the draw and the name lookups, since those lookups are handed an id and no
    // avatar type.
    cAvatarItem::set(type, false, charged, machine ? machine->_nPartsPatchLevel : 0,
                     machine ? machine->_nEventBits : 0);
    // Without a player there is no closet to consult, so the draw gets no ownership test.
    const avatar_slot::sDraw drawn = player ? avatar_slot::draw(&nsOwned, &player->data)
                                            : avatar_slot::draw(nullptr, nullptr);
    alreadyOwned = drawn.alreadyOwned;
    for (int i = 0; i < avatar_slot::kREEL_ROWS; ++i) {
        reel[i].id = uint16_t(drawn.reel[i]);
        char itemName[cAvatarItem::kNAME_SIZE] = {};
        cAvatarItem::getidxname(itemName, drawn.reel[i]);
        // Forces a terminator, so the formatted copy below cannot read past the array even if the
        // name fills it.
        itemName[sizeof itemName - 1] = '\0';
        std::snprintf(reel[i].name, sizeof reel[i].name, "%s", itemName);
    }
    for (int k = 0; k < 7; ++k)
        oldParts[k] = newParts[k] = player ? player->data.avatar.partsId[k] : 0;
    // newParts starts as a copy of the worn parts and place puts the prize into it. A negative
    // result means the prize found no position, and replacedPart is then held at 0.
    const int32_t replaced = avatar_slot::place(newParts, prize(), &nsPartNo);
    placed = replaced >= 0;
    replacedPart = placed ? replaced : 0;
    long ids[7];
    for (int k = 0; k < 7; ++k)
        ids[k] = newParts[k];
    // The texture is made now but handed to the slot only when tickStop reveals it. It stays owned
    // here until release.
    newAvatarTexture = avatar::createAvatar(type, ids);
}

void seqNetAvatarSlot::onTick(void*)
{
    // A stateCount of 0 puts subStep back to 0, so the handlers can share one step counter and
    // begin at their case 0.
    if (stateCount == 0)
        subStep = 0;
    switch (state) {
    case STATE_SHOW:
        if (slot)
            select_screen::show(*slot);
        if (diag)
            select_screen::show(*diag);
        if (headLine) {
            select_screen::show(*headLine);
            headLine->setHeadName(kHEADLINE, false);
        }
        motion.drum = 0;
        changeState(STATE_START);
        break;
    case STATE_START: tickStart(); break;
    case STATE_STOP: tickStop(); break;
    case STATE_GET_IT: tickGetIt(); break;
    case STATE_ALREADY_HAVE: tickAlreadyHave(); break;
    case STATE_CHANGE: tickChange(); break;
    case STATE_NO_CHANGE: tickNoChange(); break;
    case STATE_EXIT: tickExit(); break;
    case STATE_END: kill(); break;
    default: break;
    }
    ++stateCount;
    const float since = float(int32_t(cTimer::now()) - tCreate);
    if (slot) {
        // Copied after the state handler has run, so the layout shows the position reached in this
        // tick.
        slot->spin = motion.position;
        slot->tick(since);
    }
    if (headLine)
        headLine->tick(since);
}

void seqNetAvatarSlot::advance(int32_t step)
{
    // motion.advance reports when a sound is due, so the clicks follow the reel's travel and not
    // the clock.
    if (motion.advance(step))
        seq_common::playEffect("SE:START");
}

// Counts in, spins at a steady step, then slows down. The player's press affects when the reel
// slows, not which part is won.
void seqNetAvatarSlot::tickStart()
{
    const int32_t now = int32_t(cTimer::now());
    const int32_t e = now - t0;
    switch (subStep) {
    case 0:
        nsSwap(slot, 1, 1);
        if (slot) {
            for (int i = 0; i < avatar_slot::kREEL_ROWS; ++i)
                slot->setPartsSlot(i, nsPartNo(reel[i].id), reel[i].name);
            const cPlayer* player = nsPlayer();
            // Textures 1 and 2 both start as the avatar the player wears now; texture 3 is left
            // for the new look.
            slot->setTex(1, player ? player->data.avatarTexture : nullptr);
            slot->setTex(2, player ? player->data.avatarTexture : nullptr);
        }
        // From here e is measured from a point shifted by the offset, not from this tick. The
        // three count sounds fall at e of 0, 1000 and 2000 ms.
        t0 = now + avatar_slot::kCOUNT_IN_OFFSET_MS;
        countdown = 0;
        subStep = 1;
        break;
    case 1:
        if (countdown <= 2) {
            if (e >= countdown * 1000) {
                seq_common::playEffect("SE:COUNT_321");
                ++countdown;
            }
        } else if (e > avatar_slot::kCOUNT_IN_START_MS) {
            seq_common::setLamps(0x80);
            seq_common::playEffect("SE:COUNT_START_02");
            subStep = 2;
        }
        break;
    case 2:
        advance(avatar_slot::kSPIN_STEP);
        if (!hintShown && e > avatar_slot::kHINT_MS) {
            nsSwap(diag, 1, 1);
            if (diag && english())
                diag->setOlfTextEx(kHINT_TEXT, kHINT, true);
            hintShown = true;
        }
        // A press before the earliest stop time has no effect. With no press the reel starts
        // slowing by itself once the maximum spin time is over.
        if (e > avatar_slot::kSTOP_EARLIEST_MS && (nsStartPressed() || e > avatar_slot::kSPIN_MAX_MS)) {
            if (hintShown) {
                nsSwap(diag, 1, 2);
                if (diag && english())
                    diag->setOlfTextEx(kHINT_TEXT, kHINT, true);
            }
            subStep = 3;
            // t0 now marks the start of the slowdown, because slowStep and slowDone take the time
            // since the stop and not since the count-in.
            t0 = now;
            seq_common::playEffect("SE:BUTTON02");
            seq_common::lampsOff();
        }
        break;
    case 3:
        advance(avatar_slot::slowStep(e));
        // Both the elapsed time and the position decide the end, and tickStop brings the reel the
        // rest of the way.
        if (avatar_slot::slowDone(e, motion.position))
            changeState(STATE_STOP);
        break;
    default: break;
    }
}

void seqNetAvatarSlot::tickStop()
{
    const int32_t now = int32_t(cTimer::now());
    switch (subStep) {
    case 0:
        advance(avatar_slot::stopStep(motion.position));
        if (avatar_slot::resting(motion.position)) {
            nsSwap(slot, 1, 2);
            seq_common::playEffect("SE:DECIDE");
            // Both times start together, and t0 is not moved again in this state. The new avatar
            // appears after 2 s and the state ends after 4 s, which leaves about 2 s to look at
            // it.
            t0 = tStop = now;
            subStep = 1;
        }
        break;
    case 1:
        if (now - t0 > 2000) {
            seq_common::playEffect("SE:PARTS_BUY");
            nsSwap(slot, 0, 1);
            if (slot)
                slot->setTex(3, newAvatarTexture);
            subStep = 2;
        }
        break;
    case 2:
        if (now - tStop > 4000)
            changeState(alreadyOwned ? STATE_ALREADY_HAVE : STATE_GET_IT);
        break;
    default: break;
    }
}

void seqNetAvatarSlot::tickGetIt()
{
    const int32_t now = int32_t(cTimer::now());
    cPlayer* player = nsPlayer();
    switch (subStep) {
    case 0:
        nsSwap(diag, 3, 1);
        if (diag)
            diag->setPartsDiag(kGET_IT_DIAG, nsPartNo(prize()), reel[0].name);
        nsSwap(diag, 3, 2);
        // The closet bit is set once, before the question is answered, so ownership does not wait
        // for the choice.
        if (player)
            avatar_slot::setClosetBit(player->data, prize(), true);
        t0 = now;
        deadline = now + kCHOICE_MS;
        warnLeft = kWARNINGS;
        seq_common::setLamps(0xC080);
        subStep = 1;
        break;
    case 1: {
        const uint32_t pressed = seq_common::pressedKeys();
        // The tests on choice make a repeated press toward the selected side do nothing, so no
        // sound plays and the cursor does not wrap. Swap 2 marks yes and swap 3 marks no.
        if ((pressed & cUi::KEY_LEFT_SELECT) && !choice) {
            choice = true;
            nsSwap(diag, 3, 2);
            seq_common::playEffect("SE:CURSOR_MOVE");
        } else if ((pressed & cUi::KEY_RIGHT_SELECT) && choice) {
            choice = false;
            nsSwap(diag, 3, 3);
            seq_common::playEffect("SE:CURSOR_MOVE");
        }
        // Sounds once at each whole second left, from 6 down to 0, which is up to seven times.
        // warnLeft then reaches -1 and the second test keeps it quiet.
        if (deadline - now <= warnLeft * 1000 && warnLeft >= 0) {
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
            --warnLeft;
        }
        if (diag) {
            diag->setOlfTextArray(kGET_IT_QUESTION, 0, message(english() ? kMSG_GET_EN : kMSG_GET_JA),
                                  true);
            diag->setOlfTextArray(kGET_IT_QUESTION, 1, message(kMSG_WIDE_SPACE), true);
        }
        // Running out of time accepts whichever answer is selected, with the same sound and swap
        // as a press.
        if ((pressed & cUi::KEY_START) || int32_t(now - deadline) > 0) {
            nsSwap(diag, 3, choice ? 4 : 5);
            t0 = now;
            seq_common::playEffect(choice ? "SE:KETTEI_NORM" : "SE:CANCEL");
            if (diag)
                diag->setPartsDiag(kGET_IT_DIAG, nsPartNo(prize()), reel[0].name);
            seq_common::lampsOff();
            subStep = 2;
        }
        break;
    }
    case 2:
        if (now - t0 > 1000)
            changeState(choice ? STATE_CHANGE : STATE_NO_CHANGE);
        break;
    default: break;
    }
}

void seqNetAvatarSlot::tickAlreadyHave()
{
    const int32_t now = int32_t(cTimer::now());
    if (subStep == 0) {
        if (cVeloMessageDialog* dialog = layoutDialog()) {
            dialog->set(rscDialogMessages::alreadyhave());
            dialog->start();
        }
        t0 = now;
        dialogClosing = false;
        subStep = 1;
        // Leaving here puts off the close test to the next tick, so a start press in the opening
        // tick does not close the dialog at once.
        return;
    }
    if (!dialogClosing && (now - t0 >= kSAME_PART_MS || nsStartPressed())) {
        closeLayoutDialog();
        // Keeps the close request to a single call while later ticks wait for the dialog to end.
        dialogClosing = true;
    }
    if (dialogClosing && dialogEnded())
        changeState(STATE_EXIT);
}

// Sub-step 1 of a result message: ends after ms or on a start press.
bool seqNetAvatarSlot::messageWait(int32_t ms)
{
    // Measures from t0, so the calling state must set it when its message opens.
    return int32_t(cTimer::now()) - t0 >= ms || nsStartPressed();
}

// Puts the prize on the avatar and reports where the old part went. The record is changed once, in
// step 0; the later steps only show and close the message.
void seqNetAvatarSlot::tickChange()
{
    const bool inEnglish = english();
    const char* line1 = nullptr;
    // For a player who is not a member the second line is still written, as a blank.
    const char* line2 = " ";
    if (member) {
        line1 = message(inEnglish ? kMSG_STORED_EN : kMSG_STORED_JA);
        line2 = message(inEnglish ? kMSG_STORED_NOTE_EN : kMSG_STORED_NOTE_JA);
    } else {
        line1 = message(inEnglish ? kMSG_DISCARDED_EN : kMSG_DISCARDED_JA);
    }
    const auto showLines = [&] {
        if (!diag)
            return;
        diag->setOlfTextArray(kCHANGE_TEXT, 0, line1, true);
        diag->setOlfTextArray(kCHANGE_TEXT, 1, line2, true);
        diag->setPartsDiag(kCHANGE_DIAG, nsPartNo(prize()), reel[0].name);
    };
    switch (subStep) {
    case 0: {
        seq_common::setLamps(0x80);
        cPlayer* player = nsPlayer();
        if (!member && player)
            avatar_slot::setClosetBit(player->data, replacedPart, false);
        nsSwap(diag, 5, 1);
        showLines();
        // A prize that fits no position leaves newParts as the avatar wears them.
        if (player) {
            long ids[7];
            for (int k = 0; k < 7; ++k)
                ids[k] = newParts[k];
            // The avatar type is kept and only the parts change. This runs for members and others
            // alike, and avatarChanged is raised even if the prize fitted nowhere.
            player->data.setupAvatar(player->data.avatar.getTypeID(), ids);
            player->data.avatarChanged = 1;
        }
        t0 = int32_t(cTimer::now());
        seq_common::playEffect("SE:INFO_DIALOG");
        subStep = 1;
        break;
    }
    case 1:
        if (messageWait(kMESSAGE_MS)) {
            nsSwap(diag, 5, 2);
            showLines();
            t0 = int32_t(cTimer::now());
            seq_common::lampsOff();
            subStep = 2;
        }
        break;
    case 2:
        if (int32_t(cTimer::now()) - t0 >= 500)
            changeState(STATE_EXIT);
        break;
    default: break;
    }
}

// Reports the refusal without touching the avatar's parts, so the player keeps the old look.
void seqNetAvatarSlot::tickNoChange()
{
    // The same lines in every language.
    const char* line1 = message(member ? kMSG_KEPT : kMSG_THROWN);
    const char* line2 = message(member ? kMSG_KEPT_NOTE : kMSG_THROWN_NOTE);
    const auto showLines = [&] {
        if (!diag)
            return;
        diag->setOlfTextArray(kNO_CHANGE_TEXT, 0, line1, true);
        diag->setOlfTextArray(kNO_CHANGE_TEXT, 1, line2, true);
    };
    switch (subStep) {
    case 0: {
        seq_common::setLamps(0x80);
        nsSwap(slot, 0, 2);
        const cPlayer* player = nsPlayer();
        // The player's texture is still the old avatar, since setupAvatar is called only on the
        // path that accepts the part.
        if (slot)
            slot->setTex(2, player ? player->data.avatarTexture : nullptr);
        nsSwap(diag, 6, 1);
        showLines();
        t0 = int32_t(cTimer::now());
        seq_common::playEffect("SE:INFO_DIALOG");
        subStep = 1;
        break;
    }
    case 1:
        if (messageWait(kMESSAGE_MS)) {
            nsSwap(diag, 6, 2);
            showLines();
            t0 = int32_t(cTimer::now());
            seq_common::lampsOff();
            subStep = 2;
        }
        break;
    case 2:
        if (int32_t(cTimer::now()) - t0 > 500)
            changeState(STATE_EXIT);
        break;
    default: break;
    }
}

void seqNetAvatarSlot::tickExit()
{
    const int32_t now = int32_t(cTimer::now());
    switch (subStep) {
    case 0:
        // t0 is not set again in this state. The advert's 8000 ms therefore include the 500 ms
        // pause, leaving the dialog about 7.5 s.
        t0 = now;
        if (slot)
            slot->active = slot->visible = 0;
        subStep = 1;
        break;
    case 1:
        if (now - t0 > 500)
            subStep = 2;
        break;
    case 2:
        // Members and registered players go straight to the end; the others get the web service
        // notice first.
        if (member || registered) {
            changeState(STATE_END);
            break;
        }
        if (cVeloMessageDialog* dialog = layoutDialog()) {
            dialog->set(rscDialogMessages::dotnetadv());
            dialog->start();
        }
        dialogClosing = false;
        subStep = 3;
        break;
    case 3:
        if (!dialogClosing && (now - t0 > kADVERT_MS || nsStartPressed())) {
            closeLayoutDialog();
            dialogClosing = true;
        }
        // With no dialog to show, the wait still runs its time or ends on a press, and dialogEnded
        // then lets the state finish.
        if (dialogClosing && dialogEnded())
            changeState(STATE_END);
        break;
    default: break;
    }
}

void seqNetAvatarSlot::onExit(void*)
{
    // The bit is added to the flags already there, so the session's other bits survive. It is set
    // on every exit, including those where no part changed.
    if (cGameSession* session = cGameSession::_pInstance)
        session->setFlags(session->getFlags() | kSESSION_FLAG);
    release();
    result = 0;
}
