#include "devtools/seqCardViewer.h"

#include <cstdio>
#include <cstring>

#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "core/nuvoset/ByteOrder.h"
#include "devtools/DevToolRegistry.h"
#include "engine/render/sFix.h"
#include "player/cCardIF.h"

namespace cv = cardviewer;

namespace {

// The issuer line of a reissued card's face, in Shift-JIS as the face is drawn: every other
// detail is printed at the card's next play.
constexpr const char* kREISSUE_ISSUER =
    "\x28\x8A\x65\x8F\xEE\x95\xF1\x82\xCD\x8E\x9F\x89\xF1\x83\x76\x83\x8C\x83"
    "\x43\x8E\x9E\x82\xC9\x88\xF3\x8E\x9A\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x29";

cv::sCardViewerImages g_images;

// The menu row "Card Viewer".
const DevToolRegistrar kCardViewerTool(16, "seqCardViewer", []() -> cSequence* { return new seqCardViewer; });

void putWord(uint8_t* bytes, uint32_t value)
{
    nuvo::storeLE<uint32_t>(bytes, value);
}
uint32_t word(const uint8_t* bytes)
{
    return nuvo::loadLE<uint32_t>(bytes);
}

} // namespace

cv::sCardViewerImages& seqCardViewer::images()
{
    return g_images;
}

void seqCardViewer::makeName()
{
    setName("seqCardViewer");
}

void seqCardViewer::initJob()
{
    job.reset();
    job.callback = nullptr;
    job.userData = nullptr;
    job.buffer = nullptr;
    job.userCode = -1;
    job.userWord[0] = job.userWord[1] = 0;
    job.userExtra = 0;
    job.userFlag = false;
}

void seqCardViewer::onCreate(void*)
{
    initJob();
    edit = cv::sCardViewerEdit{};
    imageWhole = false;
    loadCancelled = false;
    leaveRequested = false;
    failure[0] = '\0';
    changeState(STATE_READ);
}

void seqCardViewer::prepare(void* buffer)
{
    job.reset();
    job.buffer = buffer;
    cCardIF::setJobResult(&job, cCardIF::RESULT_OK);
}

void seqCardViewer::fail(const char* what, const char* why, int32_t code)
{
    std::snprintf(failure, sizeof failure, "%s %s (%08X)", what, why, unsigned(code));
}

seqCardViewer::POLL seqCardViewer::poll(const char* what)
{
    const int32_t now = job.getState();
    if (now == kJOB_IDLE) {
        // Never queued: no interface, a disabled one, or one still busy with the descriptor.
        fail(what, "refused", cCardIF::jobResult(&job));
    } else if (now == cJobDesc::STATE_CANCELLED) {
        fail(what, "cancelled", cCardIF::jobResult(&job));
    } else if (now != kJOB_DONE) {
        return POLL_WAITING;
    } else if (cCardIF::jobResult(&job) != cCardIF::RESULT_OK) {
        fail(what, "failed", cCardIF::jobResult(&job));
    } else {
        return POLL_GOOD;
    }
    changeState(state == STATE_EJECT ? STATE_END : STATE_EJECT);
    return POLL_FAILED;
}

void seqCardViewer::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    // Escape leaves without writing: no load is started after it, a load that waits for a card
    // is given up (it then fails and the card is ejected), and in the edit it cancels.
    if (ui != nullptr && ui->checkTrg(cUi::KEY_EXIT))
        leaveRequested = true;
    const bool loading = (state == STATE_READ || state == STATE_COPY_READ) && stateCount == 2;
    if (leaveRequested && loading && !loadCancelled && Card() != nullptr)
        loadCancelled = Card()->reqCancel() != 0;
    if (leaveRequested && state == STATE_EDIT)
        edit.action = ACTION_CANCEL;
    switch (state) {
    case STATE_READ:
        tickInitialize();
        break;
    case STATE_EDIT:
        tickEdit();
        break;
    case STATE_SAVE:
        tickSave();
        break;
    case STATE_COPY_READ:
        tickCopy0();
        break;
    case STATE_COPY_WRITE:
        tickCopy1();
        break;
    case STATE_PRINT:
        tickPrint();
        break;
    case STATE_EJECT:
        tickEject();
        break;
    case STATE_END:
        // A failure stays on screen until the developer has seen it (Start or Escape).
        if (failure[0] != '\0' && !leaveRequested && !(ui != nullptr && ui->checkTrg(cUi::KEY_START)))
            break;
        kill();
        break;
    default:
        break;
    }
}

void seqCardViewer::tickInitialize()
{
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        ndv = cv::countLines();
        imageWhole = false;
        if (card == nullptr) {
            fail("eject", "refused", 0);
            changeState(STATE_END);
            return;
        }
        prepare(nullptr);
        card->reqEject(&job);
        stateCount = 1;
        return;
    case 1:
        if (poll("eject") != POLL_GOOD)
            return;
        if (leaveRequested) {
            changeState(STATE_END);
            return;
        }
        card->insertionAccepted = 1;
        prepare(nullptr);
        card->reqLoad(&job);
        stateCount = 2;
        return;
    case 2: {
        const POLL p = poll("load");
        if (p == POLL_WAITING)
            return;
        card->insertionAccepted = 0;
        if (p == POLL_FAILED)
            return;
        prepare(images().image);
        card->reqRead(&job, cCardIF::REGION_BASIC);
        stateCount = 3;
        return;
    }
    case 3:
        if (poll("read 0") != POLL_GOOD)
            return;
        prepare(images().image + cCardIF::kBASIC_SIZE);
        card->reqRead(&job, cCardIF::REGION_EXTRA);
        stateCount = 4;
        return;
    case 4:
        if (poll("read 1") != POLL_GOOD)
            return;
        putWord(images().updateStamp, card->updateStamp);
        putWord(images().miscFlags, card->flagWord);
        putWord(images().generation, card->generation);
        imageWhole = true;
        changeState(STATE_EDIT);
        return;
    default:
        return;
    }
}

void seqCardViewer::tickEdit()
{
    if (stateCount == 0) {
        edit.action = ACTION_NONE;
        stateCount = 1;
        return;
    }
    switch (edit.action) {
    case ACTION_SAVE:
        changeState(STATE_SAVE);
        break;
    case ACTION_CANCEL:
        changeState(STATE_EJECT);
        break;
    case ACTION_COPY:
        changeState(STATE_COPY_READ);
        break;
    case ACTION_PRINT:
        changeState(STATE_PRINT);
        break;
    default:
        break;
    }
}

void seqCardViewer::tickSave()
{
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        if (card == nullptr || !imageWhole) {
            fail("save", "refused", 0);
            changeState(STATE_EJECT);
            return;
        }
        card->flagWord = word(images().miscFlags);
        prepare(nullptr);
        card->reqWriteCheatCounter(&job);
        stateCount = 1;
        return;
    case 1:
        if (poll("flag write") != POLL_GOOD)
            return;
        prepare(images().image);
        card->reqWrite(&job, kSAVE_OPTIONS);
        stateCount = 2;
        return;
    case 2:
        if (poll("write") != POLL_GOOD)
            return;
        changeState(STATE_EJECT);
        return;
    default:
        return;
    }
}

void seqCardViewer::tickCopy0()
{
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        if (card == nullptr || !imageWhole) {
            fail("copy", "refused", 0);
            changeState(STATE_EJECT);
            return;
        }
        putWord(images().updateStamp, card->updateStamp);
        putWord(images().miscFlags, (card->flagWord & 3u) | 2u);
        putWord(images().generation, card->generation);
        images().previousId = uint32_t(card->getCardID());
        prepare(nullptr);
        card->reqEject(&job);
        stateCount = 1;
        return;
    case 1:
        if (poll("eject source") != POLL_GOOD)
            return;
        if (leaveRequested) {
            changeState(STATE_END);
            return;
        }
        card->insertionAccepted = 1;
        prepare(nullptr);
        card->reqLoad(&job);
        stateCount = 2;
        return;
    case 2: {
        const POLL p = poll("load target");
        if (p == POLL_WAITING)
            return;
        card->insertionAccepted = 0;
        if (p == POLL_FAILED)
            return;
        prepare(images().scratch);
        card->reqRead(&job, cCardIF::REGION_BASIC);
        stateCount = 3;
        return;
    }
    case 3:
        if (poll("read target") != POLL_GOOD)
            return;
        card->updateStamp = word(images().updateStamp);
        card->flagWord = word(images().miscFlags);
        card->generation = word(images().generation);
        changeState(STATE_COPY_WRITE);
        return;
    default:
        return;
    }
}

void seqCardViewer::tickCopy1()
{
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        initJob();
        if (card == nullptr || !imageWhole) {
            fail("copy", "refused", 0);
            changeState(STATE_EJECT);
            return;
        }
        putWord(images().image + cv::kPREV_CARD_ID_AT, images().previousId);
        prepare(images().image);
        card->reqRewriteCardForEditor(&job);
        stateCount = 1;
        return;
    case 1:
        if (poll("rewrite") != POLL_GOOD)
            return;
        changeState(STATE_EJECT);
        return;
    default:
        return;
    }
}

void seqCardViewer::tickPrint()
{
    cCardIF* card = Card();
    cv::sCardViewerImages& im = images();
    switch (stateCount) {
    case 0: {
        if (card == nullptr) {
            fail("print", "refused", 0);
            changeState(STATE_EJECT);
            return;
        }
        const uint8_t* driver = im.image + cv::kDRIVER_NAME_AT;
        size_t n = 0;
        while (n < size_t(cv::kDRIVER_NAME_PRINTED) && driver[n] != 0) {
            im.driverName[n] = char(driver[n]);
            ++n;
        }
        im.driverName[n] = '\0';
        card->clearBmp();
        card->setIssuerName(kREISSUE_ISSUER);
        card->setCharaID(int(word(im.image + cv::kUSER_ID_AT)));
        card->setUserName(im.driverName);
        prepare(nullptr);
        card->reqPrint(&job, false);
        stateCount = 1;
        return;
    }
    case 1:
        if (poll("print") != POLL_GOOD)
            return;
        changeState(STATE_EJECT);
        return;
    default:
        return;
    }
}

void seqCardViewer::tickEject()
{
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        if (card == nullptr) {
            changeState(STATE_END);
            return;
        }
        prepare(nullptr);
        card->reqEject(&job);
        stateCount = 1;
        return;
    case 1:
        if (poll("eject") != POLL_GOOD)
            return;
        changeState(STATE_END);
        return;
    default:
        return;
    }
}

void seqCardViewer::onDraw(void*)
{
    if (state == STATE_EDIT)
        drawEdit();
    if (failure[0] != '\0')
        _sFix::putPlain(cv::kLABEL_COLUMN, kFAILURE_ROW, _sFix::FIX_COLOR_TYPE(cv::kFAILURE_COLOUR), failure);
}

void seqCardViewer::drawEdit()
{
    cv::sCardViewerInput in;
    if (const cUi* ui = cUi::pInstance) {
        in.trigger = ui->_ulTrigger;
        in.status = ui->_ulStatus;
    }
    in.keysHeld = _sInterface::getPortWord(_sInterface::PORT_KEYBOARD_MOUSE);
    for (const uint32_t mask : {uint32_t(cv::KEY_X), uint32_t(cv::KEY_V)})
        if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, mask))
            in.keysPressed |= mask;
    static cv::sCardViewerScreen screen;
    drawEdit(in, &screen);
    screen.show();
}

void seqCardViewer::drawEdit(const cv::sCardViewerInput& in, cv::sCardViewerScreen* screen)
{
    if (screen != nullptr)
        screen->clear();
    cv::editPass(images(), edit, in, Card(), screen);
}
