#pragma once
// The screens of a new card's registration, on "S120_card_input_m" loaded in the background:
// the avatar choice (trunk 1), the name keyboard (trunk 0), the home area panel and list
// (trunks 2 and 3) and, beside them when the language is Japanese, the privacy policy (trunk 4,
// a second home list whose cursor stays 0). The new-card sequence loads the layout, makes the
// screens and drives the steps in that order; one cursor serves the avatar and home screens.
// The privacy policy is released on the first update more than 500 ms after its end. Operations
// on screens not made yet do nothing. Main thread only.
#include <cstdint>

class cResourceStorage;
class cVeloAvatorSelect;
class cVeloHomeMenu;
class cVeloHomeSelect;
class cVeloNameEntry;
namespace _sSerial {
class _sTexture;
}

class cVeloCardInput
{
public:
    static constexpr const char* kSTEM = "S120_card_input_m";
    static constexpr unsigned long kLOADING_BUDGET_MS = 10;
    static constexpr int32_t kPRIVACY_CLOSE_MS = 500;
    static constexpr int32_t kNO_DEADLINE = -1;
    enum : unsigned long {
        kTRUNK_NAME = 0, kTRUNK_AVATAR = 1, kTRUNK_HOME = 2, kTRUNK_HOME_LIST = 3,
        kTRUNK_PRIVACY = 4,
    };

    cVeloAvatorSelect* avatar = nullptr;
    cVeloNameEntry* nameEntry = nullptr;
    cVeloHomeSelect* home = nullptr;
    cVeloHomeMenu* homeList = nullptr;
    cVeloHomeMenu* privacy = nullptr;
    int32_t cursor = 0;
    int32_t privacyDeadline = kNO_DEADLINE;
    cResourceStorage* storage = nullptr;

    cVeloCardInput() = default;
    ~cVeloCardInput();
    cVeloCardInput(const cVeloCardInput&) = delete;
    cVeloCardInput& operator=(const cVeloCardInput&) = delete;

    void initialize() {}
    // Starts loading the layout; 1 then, 0 when a storage exists already.
    long requestLoad();
    bool isCompletedLoad() const;
    void updateLoadResource();
    // Makes the five screens on the loaded layout, hidden. Nothing without a loaded layout.
    void createEffect();
    // Every frame: the cursor to the avatar and home screens; the privacy policy released once
    // its close time has passed.
    void update();
    void setCursor(long value);
    void destroy();

    // ---- Privacy policy ----
    void startPrivacyPolicy();
    void endPrivacyPolicy();

    // ---- Home area ----
    void startHomeSelect();
    void endHomeSelect();
    void decideHomeSelect();

    // ---- Name keyboard ----
    void startNameEntry();
    void endNameEntry();
    long execNameEntry();
    const char* getEnteredName() const;
    void drawNameEntry();
    void setTimeup();
    bool isPauseTime() const;
    // At most 15 bytes of text, on whole characters; the keyboard's count is left alone.
    void setName(const char* text);

    // ---- Avatar ----
    void startAvator();
    void endAvator();
    void decideAvator();
    void setMaleTexture(_sSerial::_sTexture* texture);
    void setFemaleTexture(_sSerial::_sTexture* texture);

private:
    void passCursor();
};
