/*
 * Leads a player through buying and filling in a new card as a state machine: onTick runs one
 * state function a frame, and stateCount 0 marks a state's first frame. The path runs from the
 * explanation through the purchase, the draw of a blank card and its check to the avatar, name and
 * home-area screens, and ends by starting the write of the card. The card requests share the
 * session's one job, so each step waits for it to settle before it is reset and handed out again.
 * errorNext names the state an error screen returns to, -1 for none, and result tells how the
 * scene ended.
 */
#include "seq/entry/seqCreateCard.h"

#include <cstdlib>
#include <cstring>

#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/card/AvatarBuilder.h"
#include "seq/entry/cAvatarSelect.h"
#include "seq/entry/cHomeAreaSelect.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/cVeloCardEntry.h"
#include "ui/screens/cVeloCardInput.h"
#include "ui/screens/cVeloNameEntry.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace es = entry_support;

namespace {

void headLine(long title)
{
    if (cVeloEntryPack* pack = es::entryPack())
        pack->setHeadLineName(title, false);
}

void setCreditMode(int32_t mode)
{
    if (cCredit* c = es::credit())
        c->_nCreditMode = mode;
}

// A missing card unit does not count as empty; the scene then goes on and ends in the issue error
// when it tries to draw a card.
bool stockEmpty()
{
    cCardIF* card = Card();
    return card && card->isOutOfStock();
}

bool japaneseCabinet()
{
    const cSystem* machine = cSystem::_pInstance;
    // Without a machine the cabinet counts as Japanese, so the privacy policy is shown.
    return !machine || machine->getLanguage() == 0;
}

int32_t coinCount()
{
    cCredit* c = es::credit();
    return c ? c->getCoins() : 0;
}

int32_t coinsStillMissing()
{
    cCredit* c = es::credit();
    // Priced by the mode in force, so the card mode has to be set before the coin screen asks.
    return c ? c->getCoinCost(true, cCredit::CREDIT_MODE(c->_nCreditMode)) : 0;
}

int defaultRandom()
{
    return std::rand();
}

} // namespace

// The two halves pair up: onCreate takes row r for the male and row 3 + r for the female set, so
// each needs three rows. A 0 sets no bit in setPartsBitmap.
const long seqCreateCard::default_avatar_parts[kAVATAR_SETS][kAVATAR_PARTS] = {
    {24, 141, 179, 225, 390, 0, 0}, // male
    {21, 117, 168, 213, 384, 0, 0}, // male
    {15, 132, 159, 224, 380, 0, 0}, // male
    {21, 143, 182, 216, 388, 0, 0}, // female
    {18, 126, 166, 209, 378, 0, 0}, // female
    {15, 130, 166, 215, 326, 0, 0}, // female
};

// Static, so shared by all instances: whichever scene releases its screens deletes the lists for
// all of them.
cAvatarSelect* seqCreateCard::avatarList = nullptr;
cHomeAreaSelect* seqCreateCard::homeList = nullptr;
int (*seqCreateCard::randomSource)() = &defaultRandom;

// The job is borrowed and never deleted here. It may be null, in which case the states do not wait
// for their requests.
seqCreateCard::seqCreateCard(cJobDesc* sessionJob) : job(sessionJob) {}

seqCreateCard::~seqCreateCard()
{
    releaseScreens();
}

void seqCreateCard::makeName()
{
    setName("CreateCard");
}

long seqCreateCard::cabinetHomeArea()
{
    const cQuarnetWrapper* service = cQuarnetWrapper::_pInstance;
    const long region = service ? service->getRegion() : long(cQuarnetWrapper::kDEFAULT_REGION);
    // A region outside the table falls back to row 0, so the list always starts on an existing
    // row.
    return region >= 0 && region < cPrefNameDB::kCOUNT ? region : 0;
}

void seqCreateCard::copyName(char (&out)[kNAME_BYTES + 1], const char* entered)
{
    // Emptied first, so a null text gives an empty name.
    out[0] = '\0';
    if (entered)
        sjisAppendCut(out, 0, sizeof out, entered);
}

// Replaces the record's owned parts with the given ones, since the bitmap starts at zero. Part 141
// is bit 5 of byte 17 (141 = 17 x 8 + 5); part 390 is bit 6 of byte 48 and so ends up in
// avatarItemValue1 as 0x40. Ids of 0 or from kPART_ID_LIMIT on are left out, which keeps the index
// within the bitmap.
void seqCreateCard::setPartsBitmap(cPlayerData& record, const long (&ids)[kAVATAR_PARTS])
{
    uint8_t bitmap[kPARTS_BITMAP_BYTES] = {};
    for (long id : ids)
        if (id > 0 && id < kPART_ID_LIMIT)
            bitmap[id / 8] = uint8_t(bitmap[id / 8] | (1u << (id % 8)));
    std::memcpy(record.avatarItems, bitmap, cPlayerData::kNUM_AVATAR_ITEM_BYTES);
    // Bytes 48 and 49 are the low half of the word after the items, as the card stores it.
    record.avatarItemValue1 = uint32_t(bitmap[48]) | (uint32_t(bitmap[49]) << 8);
    record.avatarItemValue2 = 0;
}

bool seqCreateCard::decision()
{
    // The purchase, avatar and home-area screens decide with this; the card explanation takes
    // Start alone.
    return es::pressed(KEY_START | KEY_GAS);
}

void seqCreateCard::warningCue()
{
    if (timeLimit && timeLimit->isSoundRinging())
        es::playCue("SE:TIME_ALEAT_LIGHT");
}

// The common way out without a card, for a "no" as well as for a coin payment that ran out of
// time. The mode and the result are set before End, where the scene kills itself.
void seqCreateCard::declined()
{
    es::setCardMode(cGameSession::CARD_MODE_NONE);
    result = EXIT_NO_CARD;
    es::playCue("SE:CANCEL");
    if (cVeloEntryPack* pack = es::entryPack())
        pack->NotBuyCard();
    changeState(End);
}

// Called once the purchase is settled, free or paid, before the card is drawn; saved at once with
// the new count.
void seqCreateCard::countIssuedCard()
{
    if (cBookKeeping* record = es::bookKeeping())
        record->incCardIssued();
    es::saveBackup();
}

void seqCreateCard::onCreate(void*)
{
    if (!cardEntry) {
        cardEntry = new cVeloCardEntry;
        cardEntry->initialize(VELO_GAMEPATH("S000_Dcard_m"));
    }
    if (!errorDialog)
        errorDialog = createErrorDialog();
    if (!timeLimit)
        timeLimit = createTimeLeft(true);
    // The starting point for noticing new coins: those already in the machine do not restart the
    // payment's timer.
    lastCoins = coinCount();
    // Gives 0 to 2, the row within each half of the table: 2001 gives 1000, then 1, so rows 1 and
    // 4. The source must not return negative numbers, which would index before the table.
    const int r = ((randomSource() / 2) % 999) % 3;
    for (int i = 0; i < kAVATAR_PARTS; ++i) {
        maleParts[i] = default_avatar_parts[r][i];
        femaleParts[i] = default_avatar_parts[3 + r][i];
    }
    // Both pictures are made up front, because the avatar screen shows them side by side before
    // one is chosen. The parts are kept so that the record gets the same ones as the picture.
    maleTexture = avatar::createAvatar(0, maleParts);
    femaleTexture = avatar::createAvatar(1, femaleParts);
    changeState(Initialize);
}

void seqCreateCard::onTick(void*)
{
    switch (state) {
    case Initialize:
        tickInitialize();
        break;
    case CardExplain:
        tickCardExplain();
        break;
    case BuyQuestion:
        tickBuyQuestion();
        break;
    case CoinPayment:
        tickCoinPayment();
        break;
    case EjectCard:
        tickEjectCard();
        break;
    case DrawOut:
        tickDrawOut();
        break;
    case CheckNewCard:
        tickCheckNewCard();
        break;
    case LoadCardInput:
        tickLoadCardInput();
        break;
    case NameEntry:
        tickNameEntry();
        break;
    case Avatar:
        tickAvatar();
        break;
    case HomeArea:
        tickHomeArea();
        break;
    case DrawOutError:
        tickDrawOutError();
        break;
    case IssueError:
        tickIssueError();
        break;
    case StockEmpty:
        tickStockEmpty();
        break;
    case End:
        kill();
        break;
    default:
        kill();
        break;
    }
    // Compares by the order of the enumerators, so a new state's place in the enum decides whether
    // the input screen is updated in it. While loading, tickLoadCardInput drives the screen
    // instead.
    if (cardInput && state > LoadCardInput)
        cardInput->update();
}

void seqCreateCard::onDraw(void*)
{
    if (state == BuyQuestion || state == CoinPayment)
        if (cCredit* c = es::credit())
            c->displayCreditInfo(static_cast<unsigned long>(es::now()), true);
    // The timer's update belongs to the draw pass, in every state; the tick functions start, pause
    // and read it.
    if (timeLimit)
        timeLimit->updateTimer();
}

void seqCreateCard::onExit(void*)
{
    releaseScreens();
}

// Runs from onExit and again from the destructor, so each pointer is nulled once its object is
// gone. The job is left alone, since it may still be writing the card.
void seqCreateCard::releaseScreens()
{
    if (timeLimit) {
        disposeTimeLeft(timeLimit);
        timeLimit = nullptr;
    }
    if (errorDialog) {
        disposeErrorDialog(errorDialog);
        errorDialog = nullptr;
    }
    avatar::destroyTexture(maleTexture);
    maleTexture = nullptr;
    avatar::destroyTexture(femaleTexture);
    femaleTexture = nullptr;
    if (cardEntry) {
        cardEntry->destroy();
        delete cardEntry;
        cardEntry = nullptr;
    }
    delete avatarList;
    avatarList = nullptr;
    delete homeList;
    homeList = nullptr;
    if (cardInput) {
        cardInput->destroy();
        delete cardInput;
        cardInput = nullptr;
    }
    message.close();
    es::lampsOff();
}

void seqCreateCard::startCardPreWrite()
{
    // The sync puts the finished record into the card image before the write takes it; the other
    // way round the card would get the old image.
    if (cPlayerDataManager* manager = es::players())
        manager->syncCardData(0);
    cCardIF* card = Card();
    if (card) {
        card->clearCheatCounter0();
        card->clearCheatCounter1();
        card->clearCheatCounter2();
    }
    // Reset here, so the caller has to make sure that the job has settled.
    if (job)
        job->reset();
    // Not waited for: the scene ends while the write may still run, so the job has to outlive it
    // and its owner has to watch it.
    if (cPlayerDataManager* manager = es::players())
        manager->writeCardData(job, kPRE_WRITE_FLAGS);
}

void seqCreateCard::tickInitialize()
{
    if (stockEmpty()) {
        // Once the stock is filled the scene starts over from here.
        errorNext = Initialize;
        changeState(StockEmpty);
        return;
    }
    if (cardEntry)
        cardEntry->startCardExplain();
    if (timeLimit)
        timeLimit->startTimer(10, 6);
    changeState(CardExplain);
}

void seqCreateCard::tickCardExplain()
{
    if (stateCount == 0) {
        stateCount = 1;
        es::lamps(kLAMPS_EXPLAIN, true);
    }
    // Tested each frame, since the stock state may change while the explanation is shown.
    if (stockEmpty()) {
        es::lampsOff();
        errorNext = Initialize;
        changeState(StockEmpty);
        return;
    }
    warningCue();
    // Start or the end of the time goes on; without a timer Start is the sole way.
    if (!es::pressed(KEY_START) && !(timeLimit && timeLimit->isExpired()))
        return;
    if (cardEntry)
        cardEntry->endCardExplain();
    es::lampsOff();
    changeState(BuyQuestion);
}

void seqCreateCard::tickBuyQuestion()
{
    cCredit* c = es::credit();
    // No credit object also counts as free, and that is why the price can be read from c further
    // down without another null test.
    const bool free =
        !c || c->isFreePlay() || c->getCoinCost(false, cCredit::CREDIT_MODE_CARD) == 0;
    if (stateCount == 0) {
        stateCount = 1;
        es::lamps(kLAMPS_CHOICE, true);
        if (timeLimit)
            timeLimit->startTimer(15, 6);
        if (cardEntry)
            cardEntry->startPurchase(free ? -1 : c->getCoinCost(false, cCredit::CREDIT_MODE_CARD));
        timeMark = es::now();
        return;
    }
    // Until this time has passed the keys are not looked at, so a press that closed the
    // explanation cannot also answer the question.
    if (es::since(timeMark) < kQUESTION_ARM_MS)
        return;
    if (stockEmpty()) {
        setCreditMode(cCredit::CREDIT_MODE_NONE);
        showEffect(timeLimit, false);
        errorNext = BuyQuestion;
        es::lampsOff();
        changeState(StockEmpty);
        return;
    }
    warningCue();
    const bool buy = cardEntry && cardEntry->isBuy();
    // A key acts only when it changes the choice, so the cue does not ring for a press towards the
    // side already chosen.
    if (cardEntry && es::pressed(KEY_LEFT) && !buy) {
        es::playCue("SE:CURSOR_MOVE");
        cardEntry->buyPurchase();
    } else if (cardEntry && es::pressed(KEY_RIGHT) && buy) {
        es::playCue("SE:CURSOR_MOVE");
        cardEntry->cancelPurchase();
    }
    if (!decision() && !(timeLimit && timeLimit->isExpired()))
        return;
    if (cardEntry)
        cardEntry->decidePurchase();
    es::lampsOff();
    // Asked again instead of using buy, which was read before the cursor keys: Left and Start in
    // the same frame buy the card. When time runs out, the choice under the cursor counts, and
    // without the screen the answer is no.
    if (!(cardEntry && cardEntry->isBuy())) {
        declined();
        return;
    }
    es::playCue("SE:KETTEI_NORM");
    if (free) {
        const cCardIF* card = Card();
        const bool inSlot = card && const_cast<cCardIF*>(card)->isInserted();
        countIssuedCard();
        // A card still in the unit is given back before a new one is drawn.
        changeState(inSlot ? EjectCard : DrawOut);
        return;
    }
    // Set before the coin screen opens, which reads the missing coins by this mode.
    setCreditMode(cCredit::CREDIT_MODE_CARD);
    changeState(CoinPayment);
}

void seqCreateCard::tickCoinPayment()
{
    cCredit* c = es::credit();
    if (stateCount == 0) {
        stateCount = 1;
        if (timeLimit)
            timeLimit->startTimer(15, 6);
        // A time in the future: since() stays negative until kCOIN_DELAY_MS has passed, and until
        // then neither coins nor the time limit are looked at.
        coinStart = es::now() + kCOIN_DELAY_MS;
        if (cardEntry) {
            cardEntry->coinPurchase();
            cardEntry->setCoinPurchase(coinsStillMissing());
        }
        return;
    }
    if (es::since(coinStart) < 0)
        return;
    warningCue();
    // Tested before the credit, so the time limit decides when both hold in one frame.
    if (timeLimit && timeLimit->isExpired()) {
        setCreditMode(cCredit::CREDIT_MODE_NONE);
        declined();
        return;
    }
    if (c && c->isEnough()) {
        setCreditMode(cCredit::CREDIT_MODE_NONE);
        if (cardEntry)
            cardEntry->execPurchase();
        es::playCue("SE:KETTEI_NORM");
        showEffect(timeLimit, false);
        countIssuedCard();
        changeState(DrawOut);
        return;
    }
    const int32_t coins = coinCount();
    // A rise in the count gives the player the full time again. The last count follows a fall as
    // well, so going from 3 to 1 and then to 2 still restarts the timer.
    if (coins > lastCoins && timeLimit)
        timeLimit->restartTimer(15);
    if (cardEntry)
        cardEntry->setCoinPurchase(coinsStillMissing());
    lastCoins = coins;
}

// stateCount steps through the work: 0 sends the request, 1 waits for the job, 2 waits for the
// dialog to play out. The new card is drawn after that.
void seqCreateCard::tickEjectCard()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(rscDialogMessages::cardmsg_takeit());
        if (job)
            job->reset();
        if (cCardIF* card = Card())
            card->reqEject(job);
        return;
    }
    if (stateCount == 1) {
        if (job && !es::isJobSettled(*job))
            return;
        stateCount = 2;
        message.close();
    }
    if (message.closed())
        changeState(DrawOut);
}

void seqCreateCard::tickDrawOut()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        if (job)
            job->reset();
        if (card)
            card->reqDrawout(job);
        return;
    }
    if (job && !es::isJobSettled(*job))
        return;
    // A missing unit or the unusable state cannot be cured by another try, so this leads to the
    // final error; it is tested before the failures that can be repeated.
    if (!card || card->cardState.load() == kUNUSABLE_CARD_STATE) {
        errorNext = -1;
        changeState(IssueError);
        return;
    }
    // Both are asked because the job may be null, and then the unit's own flag is the sole sign of
    // a failure.
    if ((job && cCardIF::jobResult(job) != 0) || card->lastRequestFailed()) {
        errorNext = DrawOut;
        changeState(DrawOutError);
        return;
    }
    showEffect(timeLimit, false);
    changeState(CheckNewCard);
}

void seqCreateCard::tickCheckNewCard()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        stateCount = 1;
        message.open(rscDialogMessages::cardmsg_issueing());
        if (job)
            job->reset();
        if (manager)
            manager->readBasicCardData(job, false);
        return;
    }
    if (stateCount == 1) {
        if (job && !es::isJobSettled(*job))
            return;
        // Also catches a missing manager, so the code below can use it without a test.
        if (!manager || !manager->checkIssuedCard()) {
            errorNext = -1;
            message.close();
            changeState(IssueError);
            return;
        }
        es::setCardMode(cGameSession::CARD_MODE_CREATED);
        if (cPlayer* p = es::player())
            p->initData(cPlayer::INIT_CLASS_1);
        if (job)
            job->reset();
        // Not waited for here: the read goes on behind the input screens, and tickHomeArea waits
        // for it before it reuses the job.
        manager->readProgressExtraCardData(job);
        message.close();
        es::playCue("SE:COMPLETE");
        // Falls through to the dialog test, so from now on each frame waits just for the dialog to
        // close.
        stateCount = 2;
    }
    if (!message.closed())
        return;
    if (cGameSession* s = es::session())
        s->setNewCard(true);
    if (!cardInput)
        cardInput = new cVeloCardInput;
    cardInput->initialize();
    cardInput->requestLoad();
    changeState(LoadCardInput);
}

void seqCreateCard::tickLoadCardInput()
{
    // One loading step a frame keeps the scene running; the effect is created once everything is
    // loaded.
    if (cardInput && !cardInput->isCompletedLoad()) {
        cardInput->updateLoadResource();
        return;
    }
    if (cardInput)
        cardInput->createEffect();
    changeState(Avatar);
}

// Two phases: choosing until a decision or the end of the time, then a hold of kAVATAR_HOLD_MS
// while the decision is shown. The record is written after the hold.
void seqCreateCard::tickAvatar()
{
    if (stateCount == 0) {
        stateCount = 1;
        headLine(kHEAD_LINE_AVATAR);
        delete avatarList;
        avatarList = new cAvatarSelect;
        avatarDecided = false;
        if (cardInput) {
            cardInput->setCursor(avatarList->getCursor());
            cardInput->startAvator();
        }
        if (timeLimit)
            timeLimit->startTimer(10, 6);
        if (japaneseCabinet() && cardInput)
            cardInput->startPrivacyPolicy();
        es::lamps(kLAMPS_CHOICE, true);
    }
    if (cardInput) {
        cardInput->setMaleTexture(maleTexture);
        cardInput->setFemaleTexture(femaleTexture);
    }
    if (!avatarDecided) {
        warningCue();
        const long before = avatarList->getCursor();
        if (es::pressed(KEY_LEFT))
            avatarList->prevStop();
        else if (es::pressed(KEY_RIGHT))
            avatarList->nextStop();
        // The cursor is compared instead of the key, so a press that does not move it stays
        // silent.
        if (avatarList->getCursor() != before) {
            if (cardInput)
                cardInput->setCursor(avatarList->getCursor());
            es::playCue("SE:CURSOR_MOVE");
        }
        // When the time runs out, the set under the cursor is taken as if it had been decided.
        if (!decision() && !(timeLimit && timeLimit->isExpired()))
            return;
        es::playCue("SE:KETTEI_NORM");
        if (timeLimit)
            timeLimit->pauseTimer();
        if (cardInput)
            cardInput->decideAvator();
        deadline = es::now() + kAVATAR_HOLD_MS;
        avatarDecided = true;
        es::lampsOff();
        return;
    }
    if (es::since(deadline) < 0)
        return;
    const bool female = avatarList->getCursor() == cAvatarSelect::kFEMALE;
    if (cPlayer* p = es::player()) {
        cPlayerData& record = p->data;
        // Set or cleared in both cases, so an earlier value of the bit does not survive; the other
        // flags stay as they are.
        record.flags = female ? (record.flags | kFEMALE_FLAG) : (record.flags & ~kFEMALE_FLAG);
        const long(&parts)[kAVATAR_PARTS] = female ? femaleParts : maleParts;
        record.setupAvatar(female ? 1 : 0, parts);
        // Given the same parts as setupAvatar, so that what the avatar wears is also marked as
        // owned.
        setPartsBitmap(record, parts);
    }
    showEffect(timeLimit, false);
    if (cardInput)
        cardInput->endAvator();
    delete avatarList;
    avatarList = nullptr;
    changeState(NameEntry);
}

void seqCreateCard::tickNameEntry()
{
    if (stateCount == 0) {
        stateCount = 1;
        headLine(kHEAD_LINE_NAME);
        if (cardInput)
            cardInput->startNameEntry();
        if (timeLimit)
            timeLimit->startTimer(60, 10);
        naming = true;
        nameDone = false;
        es::lamps(kLAMPS_NAME, true);
        return;
    }
    if (naming) {
        // Without the keyboard the entry ends at once with the name it holds (none).
        const long step = cardInput && cardInput->nameEntry ? cardInput->execNameEntry()
                                                            : long(cVeloNameEntry::kFINISHED);
        // Any step other than 0 takes the text over, so the name is already held when the entry
        // finishes.
        if (step != 0)
            copyName(name, cardInput ? cardInput->getEnteredName() : "");
        if (timeLimit) {
            // The clock stands still while the entry asks for it and runs on in the first frame it
            // does not.
            if (cardInput && cardInput->isPauseTime())
                timeLimit->pauseTimer();
            else
                timeLimit->resumeTimer();
            // The end of the time does not leave the state by itself: the entry is told, and the
            // state goes on once a later step reports kFINISHED.
            if (timeLimit->isExpired() && cardInput)
                cardInput->setTimeup();
            warningCue();
        }
        if (step != long(cVeloNameEntry::kFINISHED))
            return;
        naming = false;
        es::lampsOff();
        deadline = es::now() + kNAME_HOLD_MS;
        if (cardInput)
            cardInput->endNameEntry();
        if (timeLimit)
            timeLimit->pauseTimer();
        es::playCue("SE:KETTEI_NORM");
        return;
    }
    // Start cuts this hold short, unlike the holds of the avatar and the home area.
    if (!es::pressed(KEY_START) && es::since(deadline) < 0)
        return;
    if (cPlayer* p = es::player())
        sjisAppendCut(p->data.name, 0, sizeof p->data.name, name);
    showEffect(timeLimit, false);
    changeState(HomeArea);
}

void seqCreateCard::tickHomeArea()
{
    if (stateCount == 0) {
        stateCount = 1;
        headLine(kHEAD_LINE_HOME);
        delete homeList;
        // The cursor starts on the cabinet's own region, so a player who lets the time run out
        // gets that one.
        homeList = new cHomeAreaSelect(cabinetHomeArea());
        homeDecided = false;
        if (timeLimit)
            timeLimit->startTimer(30, 10);
        if (cardInput)
            cardInput->startHomeSelect();
        es::lamps(kLAMPS_HOME, true);
    }
    if (cardInput)
        cardInput->setCursor(homeList->getCursor());
    if (!homeDecided) {
        warningCue();
        const long before = homeList->getCursor();
        if (es::pressed(KEY_UP))
            homeList->prevStop();
        else if (es::pressed(KEY_DOWN))
            homeList->nextStop();
        if (homeList->getCursor() != before)
            es::playCue("SE:CURSOR_MOVE");
        if (!decision() && !(timeLimit && timeLimit->isExpired()))
            return;
        es::playCue("SE:KETTEI_NORM");
        if (timeLimit)
            timeLimit->pauseTimer();
        if (cardInput)
            cardInput->decideHomeSelect();
        deadline = es::now() + kHOME_HOLD_MS;
        homeDecided = true;
        return;
    }
    if (es::since(deadline) < 0)
        return;
    // The progress read of the new card may still be filling the image: the pre-write syncs the
    // record into that image and takes the job over, so it waits for the read to end.
    if (job && !es::isJobSettled(*job))
        return;
    // Read before the list is deleted below. The row is at most 46, so it fits the byte.
    if (cPlayer* p = es::player())
        p->data.homeArea = uint8_t(homeList->currentRow());
    if (cardInput) {
        cardInput->endHomeSelect();
        if (japaneseCabinet())
            cardInput->endPrivacyPolicy();
    }
    delete homeList;
    homeList = nullptr;
    showEffect(timeLimit, false);
    es::lampsOff();
    headLine(kHEAD_LINE_DONE);
    // Comes after the avatar, the name and the home area are in the record, since the write takes
    // the record as it stands now.
    startCardPreWrite();
    result = EXIT_NEW_CARD;
    changeState(End);
}

// Shows the unit's error, waits for Start and then returns to errorNext, which repeats the draw.
// timeMark serves twice: first for the time before Start is accepted, then for the time the dialog
// needs to close.
void seqCreateCard::tickDrawOutError()
{
    const cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        errorClosing = false;
        if (errorDialog) {
            errorDialog->set(card ? card->errorNumber : 0, rscCardError::fail_newcard());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        timeMark = es::now();
        return;
    }
    if (!errorClosing) {
        if (es::since(timeMark) < kERROR_ARM_MS || !es::pressed(KEY_START))
            return;
        errorClosing = true;
        if (errorDialog)
            errorDialog->stop();
        timeMark = es::now();
        return;
    }
    // A negative errorNext keeps the scene here, as there is no state to return to.
    if (es::since(timeMark) >= kERROR_CLOSE_MS && errorNext >= 0)
        changeState(errorNext);
}

// Shows the error once and then stays: neither a key nor a time limit leaves this state.
void seqCreateCard::tickIssueError()
{
    if (stateCount != 0)
        return;
    stateCount = 1;
    if (errorDialog) {
        errorDialog->set(kISSUE_ERROR, rscCardError::fail_newcard());
        errorDialog->start();
    }
    es::playCue("SE:MISS");
}

// Waits until the stock is filled or the player gives up. A filled stock closes the message and
// returns to errorNext; View Change sets errorNext to -1, and the scene then ends without a card.
void seqCreateCard::tickStockEmpty()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(errorNext == -1 ? rscDialogMessages::cardmsg_empty1()
                                     : rscDialogMessages::cardmsg_empty0());
        es::lamps(errorNext == -1 ? kLAMPS_EMPTY_GIVE_UP : kLAMPS_EMPTY, true);
        es::playCue("SE:MISS");
        return;
    }
    // Tested before the keys, so the next state begins after the dialog has played out.
    if (message.closed()) {
        es::lampsOff();
        if (errorNext == -1) {
            es::setCardMode(cGameSession::CARD_MODE_NONE);
            result = EXIT_NO_CARD;
            changeState(End);
            return;
        }
        changeState(errorNext);
        return;
    }
    // While the dialog is closing no key counts, so the choice made cannot be changed any more.
    if (!message.isOpen())
        return;
    // Stays as long as the stock is empty, unless Start confirms a message with no state to return
    // to.
    if (!(es::pressed(KEY_START) && errorNext == -1) && stockEmpty()) {
        if (es::pressed(KEY_VIEW_CHANGE)) {
            // The key the message names: the player goes on without a card once it has closed.
            errorNext = -1;
            message.close();
        }
        return;
    }
    message.close();
}
