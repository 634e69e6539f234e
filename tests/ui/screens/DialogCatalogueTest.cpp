// The dialog message catalogues: every record under its name with its kind, grey-out and number
// of texts; the Shift-JIS bytes of a dozen records (line feeds, markup, full-width characters, a
// missing English line); a record through the message dialog in either language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fontraster/CfFont.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "text/CodeUtils.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

using screentest::GameLayoutScope;

// Counts the texts of one language, given a pointer to the first of its six slots. The order is
// not looked at: a gap between two texts still gives 2, and an empty string counts as a text.
int textCount(const char* const* texts)
{
    int count = 0;
    for (int line = 0; line < 6; ++line)
        count += texts[line] != nullptr ? 1 : 0;
    return count;
}

// One expected row for each record of rscDialogMessages. The languages are counted apart because
// they can differ: cardmsg_notforget has 3 Japanese and 4 English texts, ejectnoupgradingoffline
// has 2 and 1.
struct DialogCase
{
    const char* name;
    // The accessor itself and not its result, so building the table fetches no record; that
    // happens when a test calls it.
    const sDialogMsg& (*record)();
    int32_t kind;
    int32_t greyOut;
    // Also the index of the first null slot, since the texts of a language stand at the front.
    int japaneseTexts;
    int englishTexts;
};

// For these records only the texts are compared, so a row has no kind or grey-out.
struct CardDialogCase
{
    const char* name;
    const sMsgLangSet& (*record)();
    int japaneseTexts;
    int englishTexts;
};

// The error records come from two catalogues, so each row brings the find function of its own one.
struct ErrorCase
{
    const char* name;
    const sErrorMsg& (*record)();
    const sErrorMsg* (*find)(const char*);
    // What record.name() returns, which is not the name that find takes. Several records share
    // one: retry_verup, error_verup and fail_verup all give FAIL TO RENEW.
    const char* key;
    int japaneseTexts;
    int englishTexts;
};

// clang-format off
const DialogCase kDIALOG_CASES[] = {
    {"purchase_short", &rscDialogMessages::purchase_short, 7, 1, 1, 1},
    {"purchase", &rscDialogMessages::purchase, 6, 1, 1, 1},
    {"exitshop_wide", &rscDialogMessages::exitshop_wide, 4, 1, 1, 1},
    {"exitshop", &rscDialogMessages::exitshop, 4, 1, 1, 1},
    {"discardreject", &rscDialogMessages::discardreject, 2, 0, 1, 1},
    {"reject", &rscDialogMessages::reject, 7, 1, 1, 1},
    {"rejected", &rscDialogMessages::rejected, 2, 0, 1, 1},
    {"forbiddenword", &rscDialogMessages::forbiddenword, 2, 1, 1, 1},
    {"cardmsg_takeit", &rscDialogMessages::cardmsg_takeit, 1, 0, 1, 1},
    {"cardmsg_issueing", &rscDialogMessages::cardmsg_issueing, 2, 0, 1, 1},
    {"cardmsg_notforget", &rscDialogMessages::cardmsg_notforget, 8, 0, 3, 4},
    {"cardmsg_empty0", &rscDialogMessages::cardmsg_empty0, 3, 1, 2, 2},
    {"cardmsg_empty1", &rscDialogMessages::cardmsg_empty1, 3, 1, 2, 2},
    {"needcard_netbattle", &rscDialogMessages::needcard_netbattle, 0, 1, 1, 1},
    {"closing_nocardplay", &rscDialogMessages::closing_nocardplay, 3, 1, 2, 2},
    {"closing_continue", &rscDialogMessages::closing_continue, 3, 1, 2, 2},
    {"accessing_nograyout", &rscDialogMessages::accessing_nograyout, 4, 0, 2, 2},
    {"accessing_checking", &rscDialogMessages::accessing_checking, 4, 1, 2, 2},
    {"networkerr", &rscDialogMessages::networkerr, 5, 1, 4, 4},
    {"waitit", &rscDialogMessages::waitit, 2, 1, 1, 1},
    {"upgrading", &rscDialogMessages::upgrading, 2, 1, 1, 1},
    {"upgradingfinish", &rscDialogMessages::upgradingfinish, 2, 1, 1, 1},
    {"ejectnoupgrading", &rscDialogMessages::ejectnoupgrading, 2, 1, 1, 1},
    {"ejectnoupgradingoffline", &rscDialogMessages::ejectnoupgradingoffline, 2, 1, 2, 1},
    {"cannotupgrade", &rscDialogMessages::cannotupgrade, 3, 1, 2, 2},
    {"quitupgrade", &rscDialogMessages::quitupgrade, 3, 1, 2, 2},
    {"offlineupgrade", &rscDialogMessages::offlineupgrade, 1, 1, 1, 1},
    {"issuepasswd0", &rscDialogMessages::issuepasswd0, 6, 0, 2, 3},
    {"issuepasswd1", &rscDialogMessages::issuepasswd1, 6, 0, 2, 3},
    {"issuedpasswd", &rscDialogMessages::issuedpasswd, 5, 0, 2, 2},
    {"alreadyhave", &rscDialogMessages::alreadyhave, 3, 0, 2, 2},
    {"dotnetadv", &rscDialogMessages::dotnetadv, 5, 0, 4, 4},
    {"search_opponent", &rscDialogMessages::search_opponent, 2, 0, 1, 1},
    {"found_opponent", &rscDialogMessages::found_opponent, 2, 1, 1, 1},
    {"notfound_publicbattle", &rscDialogMessages::notfound_publicbattle, 3, 0, 2, 2},
    {"betrieve_opponent", &rscDialogMessages::betrieve_opponent, 4, 0, 2, 2},
    {"coursefix", &rscDialogMessages::coursefix, 2, 1, 1, 1},
    {"disconnect", &rscDialogMessages::disconnect, 3, 1, 2, 2},
    {"disconnect_server", &rscDialogMessages::disconnect_server, 3, 1, 2, 2},
    {"disconnect_opponent", &rscDialogMessages::disconnect_opponent, 3, 1, 2, 2},
    {"opponent_info_missing", &rscDialogMessages::opponent_info_missing, 3, 1, 2, 2},
    {"opponent_vs_rival_gone", &rscDialogMessages::opponent_vs_rival_gone, 3, 1, 2, 2},
    {"disconnect_first_reconnect", &rscDialogMessages::disconnect_first_reconnect, 3, 1, 2, 2},
    {"update_ranking", &rscDialogMessages::update_ranking, 2, 0, 1, 1},
    {"updatedb", &rscDialogMessages::updatedb, 2, 0, 1, 1},
    {"success_promote", &rscDialogMessages::success_promote, 2, 1, 1, 1},
    {"demote", &rscDialogMessages::demote, 2, 1, 1, 1},
    {"avoid_demote", &rscDialogMessages::avoid_demote, 2, 1, 1, 1},
    {"fail_promote", &rscDialogMessages::fail_promote, 2, 1, 1, 1},
    {"adjourn_promote", &rscDialogMessages::adjourn_promote, 1, 1, 1, 1},
    {"adjourn_demote", &rscDialogMessages::adjourn_demote, 1, 1, 1, 1},
    {"mychara", &rscDialogMessages::mychara, 2, 0, 1, 1},
    {"offline_write", &rscDialogMessages::offline_write, 5, 0, 2, 2},
    {"removeit", &rscDialogMessages::removeit, 1, 0, 1, 1},
    {"cancel", &rscDialogMessages::cancel, 1, 0, 1, 1},
    {"offline_interim", &rscDialogMessages::offline_interim, 1, 1, 1, 1},
    {"networkerr_interim", &rscDialogMessages::networkerr_interim, 3, 1, 2, 2},
    {"disable_interim", &rscDialogMessages::disable_interim, 3, 1, 2, 2},
    {"carderr_empty", &rscDialogMessages::carderr_empty, 3, 1, 2, 2},
    {"systemerr_jvs_com", &rscDialogMessages::systemerr_jvs_com, 3, 1, 2, 2},
    {"systemerr_jvs_notfullfill", &rscDialogMessages::systemerr_jvs_notfullfill, 3, 1, 2, 2},
    {"systemerr_eth0_linkdown", &rscDialogMessages::systemerr_eth0_linkdown, 3, 1, 2, 2},
    {"systemerr_unknown", &rscDialogMessages::systemerr_unknown, 3, 1, 2, 2},
};

// A record added to rscCardDialog needs a row here, since the test compares these 18 rows with the
// catalogue's count.
const CardDialogCase kCARD_DIALOG_CASES[] = {
    {"interim_inform", &rscCardDialog::interim_inform, 4, 3},
    {"interim_exec", &rscCardDialog::interim_exec, 2, 2},
    {"interim_offline", &rscCardDialog::interim_offline, 4, 4},
    {"interim_needappli", &rscCardDialog::interim_needappli, 4, 4},
    {"interim_inprog", &rscCardDialog::interim_inprog, 4, 4},
    {"interim_expire", &rscCardDialog::interim_expire, 4, 4},
    {"interim_cancel", &rscCardDialog::interim_cancel, 4, 4},
    {"interim_reissue", &rscCardDialog::interim_reissue, 2, 3},
    {"interim_done", &rscCardDialog::interim_done, 4, 5},
    {"renew_setup", &rscCardDialog::renew_setup, 3, 3},
    {"renew_write", &rscCardDialog::renew_write, 2, 2},
    {"renew_resume_load", &rscCardDialog::renew_resume_load, 2, 2},
    {"renew_done", &rscCardDialog::renew_done, 4, 5},
    {"recover_offline", &rscCardDialog::recover_offline, 4, 4},
    {"recover_start", &rscCardDialog::recover_start, 3, 3},
    {"recover_exec", &rscCardDialog::recover_exec, 2, 2},
    {"recover_failed", &rscCardDialog::recover_failed, 2, 2},
    {"recover_success", &rscCardDialog::recover_success, 2, 2},
};

// Seven rows of rscCardError come first, then nine of rscCardResume. A row with the wrong find
// function would fail, as neither catalogue knows the names of the other.
const ErrorCase kERROR_CASES[] = {
    {"retry_verup", &rscCardError::retry_verup, &rscCardError::find, "FAIL TO RENEW", 3, 3},
    {"error_verup", &rscCardError::error_verup, &rscCardError::find, "FAIL TO RENEW", 3, 3},
    {"fail_verup", &rscCardError::fail_verup, &rscCardError::find, "FAIL TO RENEW", 3, 3},
    {"fail_renew", &rscCardError::fail_renew, &rscCardError::find, "FAIL TO RENEW", 2, 3},
    {"fail_newcard", &rscCardError::fail_newcard, &rscCardError::find, "FAIL TO ISSUE", 2, 3},
    {"fail_write", &rscCardError::fail_write, &rscCardError::find, "FAIL TO ISSUE", 3, 3},
    {"printerr_exceptthermal", &rscCardError::printerr_exceptthermal, &rscCardError::find, "PRINTER ERROR", 4, 4},
    {"fail_renew_eject", &rscCardResume::fail_renew_eject, &rscCardResume::find, "FAIL TO RENEW", 4, 5},
    {"fail_renew_eject_resume", &rscCardResume::fail_renew_eject_resume, &rscCardResume::find, "FAIL TO RENEW", 4, 4},
    {"fail_renew_feed", &rscCardResume::fail_renew_feed, &rscCardResume::find, "FAIL TO FEED", 3, 3},
    {"fail_renew_feed_resume_1", &rscCardResume::fail_renew_feed_resume_1, &rscCardResume::find, "FAIL TO FEED RESUME", 3, 3},
    {"fail_renew_jam", &rscCardResume::fail_renew_jam, &rscCardResume::find, "FAIL TO RENEW DUE TO JAM", 3, 3},
    {"fail_renew_shutter", &rscCardResume::fail_renew_shutter, &rscCardResume::find, "FAIL TO RENEW DUE TO SHUTTER ERROR", 3, 3},
    {"fail_renew_notnew", &rscCardResume::fail_renew_notnew, &rscCardResume::find, "FAIL TO RENEW", 3, 3},
    {"fail_renew_read", &rscCardResume::fail_renew_read, &rscCardResume::find, "FAIL TO READ", 2, 2},
    {"fail_renew_write", &rscCardResume::fail_renew_write, &rscCardResume::find, "FAIL TO FEED RESUME", 3, 3},
};
// clang-format on

TEST(DialogCatalogueTest, EveryMessageRecordStandsUnderItsName)
{
    // The loop checks only the listed records; comparing the numbers first makes a record without
    // a row show up too.
    EXPECT_EQ(rscDialogMessages::count(), int(std::size(kDIALOG_CASES)));
    for (const DialogCase& c : kDIALOG_CASES) {
        SCOPED_TRACE(c.name);
        const sDialogMsg& record = c.record();
        // Addresses are compared: find and the accessor must hand out the same object, not two
        // equal copies.
        EXPECT_EQ(rscDialogMessages::find(c.name), &record);
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.greyOut, c.greyOut);
        EXPECT_EQ(textCount(record.japanese), c.japaneseTexts);
        EXPECT_EQ(textCount(record.english), c.englishTexts);
        // The texts of a language come first; the null ones only at the end.
        for (int line = 0; line < 6; ++line) {
            EXPECT_EQ(record.japanese[line] != nullptr, line < c.japaneseTexts);
            EXPECT_EQ(record.english[line] != nullptr, line < c.englishTexts);
        }
        // Each row of the table has at least one Japanese text, so slot 0 can be measured. A text
        // that came out of the conversion empty would pass the null checks above and fail only
        // here.
        EXPECT_GT(std::strlen(record.japanese[0]), 0u) << "converted";
    }
    // An unknown name and a null name both give null, so a caller has to check the result before
    // using it.
    EXPECT_EQ(rscDialogMessages::find("no_such_record"), nullptr);
    EXPECT_EQ(rscDialogMessages::find(nullptr), nullptr);
}

TEST(DialogCatalogueTest, EveryCardDialogAndErrorRecordStandsUnderItsName)
{
    EXPECT_EQ(rscCardDialog::count(), int(std::size(kCARD_DIALOG_CASES)));
    for (const CardDialogCase& c : kCARD_DIALOG_CASES) {
        SCOPED_TRACE(c.name);
        const sMsgLangSet& record = c.record();
        EXPECT_EQ(rscCardDialog::find(c.name), &record);
        EXPECT_EQ(textCount(record.japanese), c.japaneseTexts);
        EXPECT_EQ(textCount(record.english), c.englishTexts);
    }
    // Only the sum of the two catalogues is compared, 7 + 9 = 16 rows; that a record sits in the
    // right one is told by its own find in the loop.
    EXPECT_EQ(rscCardError::count() + rscCardResume::count(), int(std::size(kERROR_CASES)));
    for (const ErrorCase& c : kERROR_CASES) {
        SCOPED_TRACE(c.name);
        const sErrorMsg& record = c.record();
        EXPECT_EQ(c.find(c.name), &record);
        EXPECT_STREQ(record.name(), c.key);
        // The texts of both languages lie in one flat array, and the two constants are the indexes
        // where a language begins. textCount reads six slots from there, so the slots of a
        // language must stay next to each other.
        EXPECT_EQ(textCount(&record.texts[sErrorMsg::kJAPANESE]), c.japaneseTexts);
        EXPECT_EQ(textCount(&record.texts[sErrorMsg::kENGLISH]), c.englishTexts);
    }
    // Each catalogue holds only its own records.
    EXPECT_EQ(rscCardError::find("fail_renew_jam"), nullptr);
    EXPECT_EQ(rscCardResume::find("retry_verup"), nullptr);
}

// The common shape of the three record types, so that one table and one loop can compare them all.
// It holds pointers and not characters, so it is good only as long as the texts of the record it
// came from.
struct Texts
{
    const char* japanese[6];
    const char* english[6];
};

// One name for the three record types lets every row of the byte table be written alike; the type
// of the record picks the overload.
Texts textsOf(const sDialogMsg& record)
{
    Texts texts{};
    // All six slots are copied, the null ones too, because the comparison has to see where the
    // texts end.
    std::copy(record.japanese, record.japanese + 6, texts.japanese);
    std::copy(record.english, record.english + 6, texts.english);
    return texts;
}

Texts textsOf(const sMsgLangSet& record)
{
    Texts texts{};
    std::copy(record.japanese, record.japanese + 6, texts.japanese);
    std::copy(record.english, record.english + 6, texts.english);
    return texts;
}

Texts textsOf(const sErrorMsg& record)
{
    Texts texts{};
    // An error record is read through its accessors, line by line, while the counting test above
    // reads its array directly. Between them both ways to a text are checked.
    for (int line = 0; line < 6; ++line) {
        texts.japanese[line] = record.japanese(line);
        texts.english[line] = record.english(line);
    }
    return texts;
}

// The expected bytes of one record. A row is a sample and needs no partner in the other tables, so
// not every record has one.
struct ByteCase
{
    // Only shown in a failure and never looked up, which is why it may carry the catalogue in
    // front, as in rscCardError::printerr_exceptthermal.
    const char* name;
    // A lambda without captures converts to this plain function pointer. It runs inside the test
    // and not while the table is built.
    Texts (*texts)();
    // Slots a row leaves out are null, so a row with one text also demands that the other five are
    // absent. In the literals a byte is parted from a following letter A to F, because a hex
    // escape takes every hex digit after it: 81 and B written together would be one escape and not
    // the bytes 0x81 0x42.
    const char* japanese[6];
    const char* english[6];
};

// The expected texts as Shift-JIS bytes, written out independently of the conversion.
// clang-format off
const ByteCase kBYTE_CASES[] = {
    {"purchase_short", [] { return textsOf(rscDialogMessages::purchase_short()); },
     {"\x8dw\x93\xfc\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H"},
     {"Purchase ?"}},
    {"issuedpasswd", [] { return textsOf(rscDialogMessages::issuedpasswd()); },
     {"\x89\xbc\x83p\x83X\x83\x8f\x81[\x83h\x94\xad\x8ds", "\n\x81@\x81@\x81@\x81@\x82R\x93\xfa\x88\xc8\x93\xe0\x82\xc9\x89\xbc\x83p\x83X\x83\x8f\x81[\x83h\x82\xc5Torvane.NET\x82\xc9\x89\xef\x88\xf5\x93o\x98^\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B"},
     {"Temporary Password Has Issued", "  Regist Torvane.NET in 10 days using this password."}},
    {"offline_write", [] { return textsOf(rscDialogMessages::offline_write()); },
     {"\x96\xc6\x8b\x96\x8f\xd8\x82\xcc\x82\xdd\x82\xd6\x82\xcc\x83" "f\x81[\x83^\x95\xdb\x91\xb6\x82\xc6\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81" "B", "\n\x81@\x81@\x81@\x81@\x8e\x9f\x89\xf1\x82\xcc\x83I\x83\x93\x83\x89\x83" "C\x83\x93\x83v\x83\x8c\x83" "C\x8e\x9e\x82\xc9\x81" "ATorvane.NET\x82\xd6\x94\xbd\x89" "f\x82\xb3\x82\xea\x82\xdc\x82\xb7\x81" "B$t[0:8]$p[8](6012)$p$t"},
     {"Data will only be saved to the license.", "It will be on Torvane.NET the next time you play online."}},
    {"ejectnoupgradingoffline", [] { return textsOf(rscDialogMessages::ejectnoupgradingoffline()); },
     {"\x83I\x83t\x83\x89\x83" "C\x83\x93\x82\xcc\x82\xbd\x82\xdf\x83o\x81[\x83W\x83\x87\x83\x93\x83" "A\x83" "b\x83v\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B", "\x96\xc6\x8b\x96\x8f\xd8\x82\xf0\x94r\x8fo\x82\xb5\x82\xdc\x82\xb7\x81" "B"},
     {"Eject the card without upgrading due to offline."}},
    {"networkerr", [] { return textsOf(rscDialogMessages::networkerr()); },
     {"\x83I\x83t\x83\x89\x83" "C\x83\x93\x82\xcc\x82\xbd\x82\xdf\x91S\x8d\x91\x91\xce\x90\xed\x82\xcd\x83v\x83\x8c\x83" "C\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1", "\x81@\x83^\x83" "C\x83\x80\x83" "A\x83^\x83" "b\x83N\x83\x82\x81[\x83h\x82\xc5\x82\xcc\x83x\x83X\x83g\x83^\x83" "C\x83\x80\x8dX\x90V\x82\xcd\x81" "A\x8e\x9f\x89\xf1\x82\xcc\x83I\x83\x93\x83\x89\x83" "C\x83\x93\x83v\x83\x8c\x83" "C\x8e\x9e\x82\xc9", "\x81@Torvane.NET\x82\xd6\x94\xbd\x89" "f\x82\xb3\x82\xea\x82\xdc\x82\xb7\x81" "B\x82\xdc\x82\xbd\x81" "A\x83p\x81[\x83" "c\x83V\x83\x87\x83" "b\x83v\x82\xc5\x83p\x81[\x83" "c\x82\xf0\x8aO\x82\xb5\x82\xbd\x8f\xea\x8d\x87\x81" "A", "\x81@\x83p\x81[\x83" "c\x83X\x83g\x83" "b\x83J\x81[\x82\xd6\x82\xcc\x95\xdb\x91\xb6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B\x81@$t[0:8]$p[8](6010)$p$t"},
     {"$x[14]Online Battle is unavailable due to being offline.$x", "Best time in Time Attack Mode will be updated on Torvane.NET", "the next time you play online. If parts were taken off in the shop,", "they will not be saved to the Stocker. $t[0:8]$p[8](6010)$p$t"}},
    {"cannotupgrade", [] { return textsOf(rscDialogMessages::cannotupgrade()); },
     {"\x96\xc6\x8b\x96\x8f\xd8\x82\xcc\x8d\xdd\x8c\xc9\x82\xaa\x96\xb3\x82\xa2\x82\xbd\x82\xdf\x96\xc6\x8b\x96\x8f\xd8\x82\xaa\x8dX\x90V\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1", "$p[17]\x96\xc6\x8b\x96\x8f\xd8\x82\xcc\x95\xe2\x8f[\x82\xf0\x93X\x88\xf5\x82\xc9\x82\xa8\x90\x5c\x82\xb5\x95t\x82\xaf\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B\x83r\x83\x85\x81[\x83`\x83" "F\x83\x93\x83W\x83{\x83^\x83\x93\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x83L\x83\x83\x83\x93\x83Z\x83\x8b\x82\xb5\x82\xdc\x82\xb7\x81" "B$p"},
     {"$x[19]There are no license cards in stock$x", "$x[13]Please call an attendant to restock licenses. Press the View Change button to cancel.$x"}},
    {"notfound_publicbattle", [] { return textsOf(rscDialogMessages::notfound_publicbattle()); },
     {"\x91\xce\x90\xed\x91\x8a\x8e\xe8\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81" "B", "\x81w\x83\x94\x83" "B\x83\x89\x83l\x90\xed\x8bL\x81x\x82\xc9\x82\xc4 \x91\xce\x90\xed\x91\x8a\x8e\xe8\x82\xcc\x97\x90\x93\xfc\x82\xf0\x91\xd2\x82\xbf\x8e\xf3\x82\xaf\x82\xdc\x82\xb7\x81" "B"},
     {"Not Found Any Opponents.", "Waiting for incoming match in Public Road Battle."}},
    {"update_ranking", [] { return textsOf(rscDialogMessages::update_ranking()); },
     {"\x83\x89\x83\x93\x83L\x83\x93\x83O\x83" "f\x81[\x83^\x82\xf0\x8dX\x90V\x92\x86\x81" "c"},
     {"Updating Record Times..."}},
    {"adjourn_promote", [] { return textsOf(rscDialogMessages::adjourn_promote()); },
     {"$x[19]COM\x82\xc6\x82\xcc\x91\xce\x90\xed\x82\xc9\x90\xd8\x82\xe8\x91\xd6\x82\xed\x82\xc1\x82\xbd\x82\xbd\x82\xdf\x81" "A\x8f\xb8\x8ai\x94\xbb\x92\xe8\x82\xcd\x8e\x9f\x89\xf1\x82\xcc\x91\xce\x90\xed\x82\xd6\x8e\x9d\x82\xbf\x82\xb1\x82\xb5\x82\xc6\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81" "B$p"},
     {"BECAUSE OF NETWORK ERROR, PROMOTION BATTLE WILL BE ADJOURNED."}},
    {"interim_done", [] { return textsOf(rscCardDialog::interim_done()); },
     {"\x8d\xc4\x94\xad\x8ds\x8a\xae\x97\xb9", "Torvane\x96\xc6\x8b\x96\x8f\xd8\x82\xcc\x8d\xc4\x94\xad\x8ds\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B", "\x90V\x82\xb5\x82\xa2\x96\xc6\x8b\x96\x8f\xd8\x82\xcd\x83Q\x81[\x83\x80\x8fI\x97\xb9\x8c\xe3\x82\xc9\x8fo\x82\xc4\x82\xab\x82\xdc\x82\xb7\x81" "B", "\x96Y\x82\xea\x82\xb8\x82\xc9\x82\xa8\x8e\x9d\x82\xbf\x8b" "A\x82\xe8\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B"},
     {"Completed", "$x[12]Reissue is completed. You will receive your $x", "$x[12]new Torvane license when you have finished$x", "$x[12]playing.$x", "$x[12]Please do not forget to take it home with you."}},
    {"renew_resume_load", [] { return textsOf(rscCardDialog::renew_resume_load()); },
     {"\x83\x8a\x83W\x83\x85\x81[\x83\x80\x83v\x83\x8d\x83Z\x83X (2)", "\x8e\xe6\x82\xe8\x8fo\x82\xb5\x82\xbdTorvane\x96\xc6\x8b\x96\x8f\xd8\x82\xf0\x91}\x93\xfc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B"},
     {"Resume Process #2", "$x[12]Please insert the removed Torvane License.$x"}},
    {"rscCardError::printerr_exceptthermal", [] { return textsOf(rscCardError::printerr_exceptthermal()); },
     {"\x88\xf3\x8d\xfc\x83G\x83\x89\x81[", "\x88\xf3\x8d\xfc\x92\x86\x82\xc9\x83G\x83\x89\x81[\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B", "\x83X\x83^\x81[\x83g\x83{\x83^\x83\x93\x82\xc6\x83r\x83\x85\x81[\x83`\x83" "F\x83\x93\x83W\x83{\x83^\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B", "\x96\xc6\x8b\x96\x8f\xd8\x82\xaa\x94r\x8fo\x82\xb3\x82\xea\x82\xc8\x82\xa2\x8f\xea\x8d\x87\x82\xc9\x82\xcd\x93X\x88\xf5\x82\xf0\x82\xa8\x8c\xc4\x82\xd1\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B"},
     {"A print error has occurred.", "$x[12]Please press the Start and View Change buttons.$x", "$x[12]If you cannot eject your license, please call an attendant$x", "$x[12]for assistance.$x"}},
    {"rscCardResume::fail_renew_jam", [] { return textsOf(rscCardResume::fail_renew_jam()); },
     {"\x83J\x81[\x83h\x83G\x83\x89\x81[", "Torvane\x96\xc6\x8b\x96\x8f\xd8\x8am\x94" "F\x8e\x9e\x82\xc9\x83G\x83\x89\x81[\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B", "\x83J\x81[\x83h\x8bl\x82\xdc\x82\xe8\x82\xc5\x82\xb7\x81" "B"},
     {"Card Error", "$x[12]An error occurred when authentication an Torvane license.$x", "$x[12]The card is stuck.$x"}},
};
// clang-format on

void expectText(const char* actual, const char* expected, const char* language, int line)
{
    SCOPED_TRACE(std::string(language) + " line " + std::to_string(line));
    // A null expectation means the line must be absent, and an empty string in its place fails.
    // The return also keeps the null out of std::string below.
    if (expected == nullptr) {
        EXPECT_EQ(actual, nullptr);
        return;
    }
    // A failure leaves only this function, so the caller goes on with the remaining lines. The
    // check has to come before the std::string made from actual, which must not be given null.
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(std::string(actual), std::string(expected));
}

#ifdef RC_GAME_FONTS
// The double-byte characters of a Shift-JIS text that `font` has no glyph for, as their codes.
std::string missingGlyphs(fonttest::OpenFont& font, int32_t encoding, const char* text)
{
    // Collects the codes as text, for example " 889F 9872". An empty result means nothing is
    // missing, and that is what the callers test for.
    std::string missing;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // A null text ends the loop at once and so lacks nothing.
    while (p != nullptr && *p != 0) {
        // A two-byte character of Shift-JIS starts with 0x81 to 0x9F or 0xE0 to 0xFC. The rest are
        // single bytes: ASCII, with markup such as $p[8], and the half-width katakana from 0xA1 to
        // 0xDF.
        const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
        // Single bytes are passed over unchecked. A lead byte right before the terminator is
        // stepped over alone too, as a step of two would jump past the end of the text.
        if (!lead || p[1] == 0) {
            ++p;
            continue;
        }
        // The first byte is the high one: 0x88 0x9F becomes 0x889F.
        const auto sjis = uint16_t(p[0] << 8 | p[1]);
        const uint16_t ucs = sarith::CodeUtils::convertCharSJIStoUCS2(sjis);
        // A conversion result of 0 counts as missing. It is tested first, so such a code is never
        // looked up in the font.
        if (ucs == 0 || font->vt->GetGlyphIndex(&font.font->base, ucs, encoding) == kNoGlyph) {
            char code[8];
            // A space, four hex digits and the terminator take 6 of the 8 bytes.
            std::snprintf(code, sizeof code, " %04X", unsigned(sjis));
            missing += code;
        }
        // The second byte must go with its lead, since it can look like a character of its own: in
        // 0x81 0x42 the 0x42 alone would be a B.
        p += 2;
    }
    return missing;
}

// On a Japanese cabinet every dialog text draws whole: each of its characters has a glyph in the
// game's generated fonts, the gothic pair the dialogs put their lines with.
TEST(DialogCatalogueTest, EveryJapaneseTextHasItsGlyphsInTheGameFonts)
{
    // Each font is asked in its own encoding, which goes to GetGlyphIndex with every character.
    const struct
    {
        const char* file;
        int32_t encoding;
    } fonts[] = {{"OlfGothL.olf", kEncodingUnicode}, {"Olf1KNovaGoth-B-U.olf", kEncodingUnicode1K}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.file);
        // RC_GAME_FONTS is a directory given at build time, and this test exists only when it is
        // defined. Binary mode keeps the bytes of the font as they are.
        std::ifstream in(std::string(RC_GAME_FONTS) + "/FONT/Olf_FONT/" + f.file, std::ios::binary);
        const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
        // A file that could not be opened leaves the image empty, and the test stops here instead
        // of handing that to the font.
        ASSERT_GT(image.size(), 100000u) << "olfgen --game wrote the double-byte set";
        fonttest::OpenFont font(image);
        // The lookups go through the opened font, so the test ends when it did not open; the
        // second font is then not tried either.
        ASSERT_EQ(font.result, kFgErrNone);
        int checked = 0;
        // A lacking text does not stop the loops, so one run names every such text with its codes.
        // What is counted is texts, not characters.
        auto check = [&](const char* name, const char* text) {
            const std::string missing = missingGlyphs(font, f.encoding, text);
            EXPECT_TRUE(missing.empty()) << name << " lacks" << missing;
            ++checked;
        };
        // The counts in the tables bound these loops, so null slots are not visited and do not add
        // to the number checked.
        for (const DialogCase& c : kDIALOG_CASES)
            for (int line = 0; line < c.japaneseTexts; ++line)
                check(c.name, c.record().japanese[line]);
        for (const CardDialogCase& c : kCARD_DIALOG_CASES)
            for (int line = 0; line < c.japaneseTexts; ++line)
                check(c.name, c.record().japanese[line]);
        for (const ErrorCase& c : kERROR_CASES)
            for (int line = 0; line < c.japaneseTexts; ++line)
                check(c.name, c.record().japanese(line));
        // The tables hold 100 + 56 + 48 = 204 Japanese texts, counted afresh for each font. The
        // limit catches loops that ran over too little and passed for that reason. It lies close
        // to the total, so taking out a few records means lowering it.
        EXPECT_GT(checked, 200);
        // A first-level kanji no text of the catalogue holds, and the last of the level.
        EXPECT_EQ(missingGlyphs(font, f.encoding, "\x88\x9F\x98\x72"), "");
    }
}
#endif

TEST(DialogCatalogueTest, RecordsHoldTheirTextsInShiftJis)
{
    for (const ByteCase& c : kBYTE_CASES) {
        SCOPED_TRACE(c.name);
        const Texts texts = c.texts();
        // All six slots are compared and not only those with an expected text, so a line too many
        // fails as well.
        for (int line = 0; line < 6; ++line) {
            expectText(texts.japanese[line], c.japanese[line], "Japanese", line);
            expectText(texts.english[line], c.english[line], "English", line);
        }
    }
    // A second look gives the same copies: the conversion is made once.
    EXPECT_EQ(rscDialogMessages::purchase().japanese[0], rscDialogMessages::purchase().japanese[0]);
    // This check and the one above compare addresses and not characters. The accessor and find
    // must lead to one record, and its texts must not move to a new buffer on a later call, as
    // callers may keep the pointers.
    EXPECT_EQ(&rscCardError::fail_renew(), rscCardError::find("fail_renew"));
}

// Puts catalogue records through the real message dialog. The scope is a member, so it is built
// before SetUp and goes after TearDown, and the dialog is made and disposed of within its life.
class DialogCatalogueDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(cVeloManager::get(), nullptr);
        cVeloManager::get()->createMessageDialog();
        // The dialog is reached through the manager, which also disposes of it in TearDown; the
        // fixture only borrows the pointer and must not delete it.
        dialog = cVeloManager::get()->messageDialog;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { cVeloManager::get()->disposeMessageDialog(); }

    GameLayoutScope scope;
    cVeloMessageDialog* dialog = nullptr;
};

TEST_F(DialogCatalogueDialogTest, AMissingEnglishLineShowsEmptyNotJapanese)
{
    // This record has two Japanese texts and one English, so the language alone decides whether
    // the second line has anything to show.
    const sDialogMsg& record = rscDialogMessages::ejectnoupgradingoffline();
    {
        // Each language object has a block of its own, so the first is gone before the second is
        // made.
        screentest::Language english(false);
        // The texts are picked by the language in force at this call, which is why the same record
        // is set again after the switch.
        dialog->set(record);
        // The first text becomes the title and the second goes to message1. A null text arrives as
        // an empty string, so whoever draws the dialog gets a string in each of these fields.
        EXPECT_EQ(std::string(dialog->title), "Eject the card without upgrading due to offline.");
        EXPECT_EQ(std::string(dialog->message1), "");
        EXPECT_EQ(std::string(dialog->message2), "");
    }
    {
        screentest::Language japanese(true);
        dialog->set(record);
        // The second Japanese text now fills the field that was empty in English, so setting a
        // record replaces what the last one left there.
        EXPECT_EQ(std::string(dialog->message1),
                  "\x96\xc6\x8b\x96\x8f\xd8\x82\xf0\x94r\x8fo\x82\xb5\x82\xdc\x82\xb7\x81"
                  "B");
    }
    // Kind and grey-out belong to the record and not to a language. They match its row in the
    // table above, kind 2 and grey-out 1.
    EXPECT_EQ(dialog->kind, 2);
    EXPECT_TRUE(dialog->greyOutWanted);
}

} // namespace
