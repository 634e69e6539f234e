/*
 * Expands the row list GameMomentums.def twice, once into a constant table of id, set-up and id
 * getter, once into compile-time checks. One function hands out that table with its length, the
 * other registers it with a server.
 */
#include "ui/modules/GameMomentums.h"

namespace {

const VlkMomentumTableRow kRows[] = {
#define VLM_GAME_ROW(id, cls) {id, &cls::SetUp, &cls::GetId},
#include "ui/modules/GameMomentums.def"
#undef VLM_GAME_ROW
};

// Each row's class declares the word count of its record.
#define VLM_GAME_ROW(id, cls) static_assert(requires { cls::kPARAM_WORDS; });
#include "ui/modules/GameMomentums.def"
#undef VLM_GAME_ROW

} // namespace

const VlkMomentumTableRow* VlmGetGameMomentumTable(uint32_t* count)
{
    // The count is optional, so a caller that wants just the rows may pass null.
    if (count)
        *count = uint32_t(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

uint32_t VlmAttachGameMomentums(VlkMomServer* server)
{
    return VlkAttachMomentumTable(server, kRows, uint32_t(sizeof kRows / sizeof kRows[0]));
}
