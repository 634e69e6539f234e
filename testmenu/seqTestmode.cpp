#include "testmenu/seqTestmode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sFix.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "player/cCardIF.h"
#include "testmenu/TclSystem.h"

seqTestmode::~seqTestmode()
{
    // A sequence deleted without its exit (the manager torn down) still leaves no callback
    // pointing at it and no framework behind.
    if (m_preSceneClearSet && _sScene::pPreSceneCallbackProc == &clearWhenNobodyDoes)
        _sScene::setPreSceneCallBack(nullptr, nullptr);
    if (m_frameworkUp)
        TclSystem::terminate();
}

void seqTestmode::makeName()
{
    setName("Testmode");
}

void seqTestmode::setClearMode()
{
    // Depth only: the colour is cleared by the pre-scene callback or a renderer's manager.
    if (_sSceneManager* manager = _sSceneManager::get(kCLEAR_SCENE_MANAGER))
        manager->setViewportClearMode(false, true, _sSerial::_sColor8(kCLEAR_COLOR));
}

void seqTestmode::clearWhenNobodyDoes(void*)
{
    for (uint32_t i = 0; i < _sScene::kSCENE_MANAGERS; ++i) {
        const _sSceneManager* manager = _sSceneManager::get(i);
        // Only a manager that draws into the window clears it; one clearing a render target
        // (a shadow map, a frame buffer) leaves the window as it was.
        if (manager && manager->isBeginPacketList() && manager->isEnableClearColor()
            && manager->getFrameBuffer() == nullptr)
            return;
    }
    _sRender::clear(true, true, false, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
}

void seqTestmode::onCreate(void*)
{
    if (m_pPlayState)
        *m_pPlayState = int32_t(kPLAY_STATE);
    m_savedUseCredit = _sInterfaceJvsManager::_bUseCredit;
    _sInterfaceJvsManager::_bUseCredit = false;
    TclSystem::initialize(m_pPages);
    m_frameworkUp = true;
    setClearMode();
    if (!_sScene::pPreSceneCallbackProc) {
        _sScene::setPreSceneCallBack(&clearWhenNobodyDoes, nullptr);
        m_preSceneClearSet = true;
    }
    m_isInitializingCard = false;
    if (cCardIF* card = Card()) {
        // The application has initialised it already; a second call changes nothing.
        card->initialize();
        m_isInitializingCard = card->unitEnabled != 0;
    }
}

void seqTestmode::onTick(void*) {}

void seqTestmode::onUpdate(void*)
{
    if (m_isInitializingCard) {
        cCardIF* card = Card();
        if (!card || card->initPolling(long(cTimer::now())) != 0)
            m_isInitializingCard = false;
        return;
    }
    if (!TclSystem::onTickInTestMode())
        return;
    writeMarker();
    kill();
}

void seqTestmode::onDraw(void*)
{
    if (m_isInitializingCard) {
        const long column = long(_sSystem::ulWindowSizeX / 16) - 9;
        const long row = long(_sSystem::ulWindowSizeY / 32);
        _sFix::putPlain(column, row, "Initializing Card I/F");
        return;
    }
    TclSystem::OnDisplay();
}

void seqTestmode::onExit(void*)
{
    _sInterfaceJvsManager::_bUseCredit = m_savedUseCredit;
    setClearMode();
    TclSystem::terminate();
    m_frameworkUp = false;
    if (m_preSceneClearSet && _sScene::pPreSceneCallbackProc == &clearWhenNobodyDoes)
        _sScene::setPreSceneCallBack(nullptr, nullptr);
    m_preSceneClearSet = false;
}

void seqTestmode::writeMarker()
{
    errno = 0;
    if (arcade::_sArcadeManager::prepareJumpToTestMode())
        return;
    const int reason = errno;
    // Reported as a failure: the boot program would not start its test mode.
    std::fprintf(stderr, "test-mode marker %s not created: %s\n",
                 arcade::_sArcadeManager::getMarkerPath(),
                 reason ? std::strerror(reason) : "unknown reason");
    _sSystem::slTerminateStatus = kEXIT_STATUS_NO_MARKER;
}
