#pragma once
// The error window: an error number and four lines, made and deleted by the sequences that
// need it. It is created hidden, shown on its first start, and reports its end 500 ms after
// stop(), once its closing animation has played. Main thread only.
//
//     cVeloErrorDialog* d = createErrorDialog();
//     d->set(7, message);  d->start();  ...  d->stop();  ... until d->isEnd() ...
//     disposeErrorDialog(d);
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

struct sErrorMsg;

class cVeloErrorDialog : public cVeloEffect
{
public:
    static constexpr int32_t kCLOSE_MS = 500;
    static constexpr int32_t kNO_NUMBER = -1;
    static constexpr int32_t kNO_TIME = -1;

    const char* texts[4] = {}; // the caller keeps them alive
    int32_t errorNumber = kNO_NUMBER;
    int32_t closeTime = kNO_TIME;
    uint8_t firstShow = 1;

    explicit cVeloErrorDialog(const char* stem);
    ~cVeloErrorDialog() override;

    void set(long number, const sErrorMsg& message);
    void set(long number, const char* text0, const char* text1, const char* text2,
             const char* text3);
    void set(const char* text0, const char* text1, const char* text2, const char* text3);
    void clear();

    void start();
    void setparam();
    void stop();
    bool isEnd() const;
    bool isFadingOut() const { return closeTime > 0; }
};

cVeloErrorDialog* createErrorDialog();
void disposeErrorDialog(cVeloErrorDialog* dialog);
