#pragma once
// The card data view's pages worked out from the player record: every text and pattern of the
// profile, garage, battle-record and best-time pages as the screen (cVeloCardDataView) puts
// them, and the guide of each page. The record comes from the card: its texts are read within
// their fields (terminated or not) and every count and index is bounded here.
#include <cstdint>

#include "ui/screens/cVeloCardDataView.h"

class cCarDB;
struct cPlayerData;

namespace user_check {

// The profile page; leftCount is the card's remaining play count. Cars the car database does
// not hold show no car, here and on the other pages.
cVeloCardDataView::sProfile profilePage(const cPlayerData& record, const cCarDB* cars,
                                        bool japanese, long leftCount);
// The garage page: the first three garage slots (a car's colour from the car database).
void garagePage(const cPlayerData& record, const cCarDB* cars, bool japanese,
                cVeloCardDataView::sGarageSlot (&slots)[cVeloCardDataView::kGARAGE_SLOTS]);
// The battle-record page for the course database's first `courses` courses (at most 12).
cVeloCardDataView::sBattles battlesPage(const cPlayerData& record, int32_t courses, bool japanese);
// The best-time rows of dry (false) or wet (true) roads into rows (2 x 12); the rows filled.
int32_t bestTimesPage(const cPlayerData& record, const cCarDB* cars, int32_t courses, bool wet,
                      cVeloCardDataView::sTimeRow (&rows)[2 * cVeloCardDataView::kCOURSES]);
// The guide of a page: on the settings page (6) its cursor decides OK or Skip.
cVeloCardDataView::sGuide pageGuide(int32_t page, int32_t configCursor, long momlist,
                                    bool japanese);
// The settings page's explanation of an item (two lines).
void explanation(int32_t item, bool japanese, std::string (&lines)[2]);

} // namespace user_check
