#pragma once
// The result screen after a story race, an online battle or an in-shop versus race: the
// background in car mode on the main frame and the mode's result layout (the story and versus
// variant, or the online one with its avatar-point gauge). The setters format points as point
// strings and the advantage as "%8.1f m"; a setter of a variant that does not exist does
// nothing. Main thread only.
#include <cstdint>

class cVeloBackGround;
class cVeloResultLayout;
class cVeloResultNET;
class cVeloResultVIRA;

class cVeloResult
{
public:
    static constexpr long kMAIN_FRAME = 12;

    cVeloBackGround* background = nullptr;
    cVeloResultVIRA* vira = nullptr;
    cVeloResultNET* net = nullptr;

    cVeloResult() = default;
    ~cVeloResult();
    cVeloResult(const cVeloResult&) = delete;
    cVeloResult& operator=(const cVeloResult&) = delete;

    void initialize(long mode);
    void destroy();
    void update() {}
    void end();

    void setTotalPoint(long value);
    void setWinPoint1(long value);
    void setWinPoint2(long value);
    void setAdvantageBonus(long value);
    void setBattlePoint(long value);
    void setTotalTime(const char* text);
    void setTime(long i, const char* text);
    void setAdvantage(const char* text);
    void setAdvantage(float metres);
    void setTimeMode(long value);
    void setResult(long value);
    void setNowAvatorPoint(long value);
    void setTgtAvatorPoint(long value);
    void setEnableBackGround(bool on);

    // "%8.1f m" of metres in a buffer of size bytes (cut, always terminated).
    static void formatAdvantage(float metres, char* buffer, unsigned int size);

private:
    cVeloResultLayout* layout() const;
};
