/*
 * Turns constant UTF-8 tables of dialog and error texts, in Japanese and English, into Shift-JIS
 * records and hands out references or pointers to them. There are four catalogues, one per table;
 * the first call into one, be it a named accessor, find, at or count, builds it whole, and later
 * calls just read it. Building measures the texts, allocates one pool of that size and then
 * converts row by row, so the records point into the pool. The named accessors index the records
 * by a literal number, so a table's row order and those numbers must change together.
 */
#include "ui/screens/rscDialogMessages.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "carmodel/spec/ShiftJisText.h"

// A named namespace around the file's own, so that a unity batch sees no clash.
namespace dialogcatalogue {
namespace {

// The catalogues as written: UTF-8, null texts left out at the end.
struct DialogRow
{
    // Search key for find, compared as written; fill does not convert it or copy it into the
    // record. It must not be null, since find passes it to strcmp, and should be unique within its
    // table, since the first match wins.
    const char* name;
    // Copied to the record as it stands; the rows use 0 to 8. purchase_short and purchase have the
    // same texts and differ just here, 7 against 6, so merging the two rows would lose that
    // choice.
    int32_t kind;
    // Either 0 or 1 in the rows, and also copied unchanged. It is independent of kind:
    // accessing_nograyout has 0 and accessing_checking has 1, though both are kind 4.
    int32_t greyOut;
    // Up to six texts. Slots without an initialiser are null and stay null in the record. Line
    // breaks, full-width spaces and the $ codes inside a text belong to it and go through the
    // conversion with it.
    const char* japanese[6];
    // Filled independently of the Japanese: cardmsg_notforget has three Japanese texts and four
    // English ones, so the line count of one language says nothing about the other.
    const char* english[6];
};

// Has no kind or greyOut, because its sMsgLangSet record is filled with nothing but the two blocks
// of texts. Being a type of its own also lets overloading pick the matching fill and keySize.
struct CardDialogRow
{
    const char* name;
    // The longest rows, interim_done and renew_done, use four slots here and five in English, so a
    // null still follows the last text. A row with all six in use would leave no such end mark.
    const char* japanese[6];
    const char* english[6];
};

// Serves both kCARD_ERROR and kCARD_RESUME. These have seven and nine rows, and the row count is a
// template argument, so they still become two different Catalogue classes.
struct ErrorRow
{
    const char* name;
    // A short text converted into the record's kNAME slot; find does not look at it. Several rows
    // share one key, such as FAIL TO RENEW, so it cannot identify a row. It must not be null,
    // because keySize calls strlen on it without a check.
    const char* key;
    const char* japanese[6];
    const char* english[6];
};

// clang-format off
constexpr DialogRow kDIALOG_MESSAGES[] = {
    {"purchase_short", 7, 1,
     {"購入しますか？"},
     {"Purchase ?"}},
    {"purchase", 6, 1,
     {"購入しますか？"},
     {"Purchase ?"}},
    {"exitshop_wide", 4, 1,
     {"チューニングパーツの購入を終了します"},
     {"Exit From Tuning Parts Shop"}},
    {"exitshop", 4, 1,
     {"チューニングパーツの購入を終了します"},
     {"Exit From Tuning Parts Shop"}},
    {"discardreject", 2, 0,
     {"新規に購入しなかった為、廃棄を取りやめました"},
     {"$x[19]New car data was not registered. Scrapping has been aborted.$x"}},
    {"reject", 7, 1,
     {"この車を廃棄しますか？"},
     {"Reject this vehicle?"}},
    {"rejected", 2, 0,
     {"車を廃棄しました"},
     {"Rejected it."}},
    {"forbiddenword", 2, 1,
     {"使用禁止用語が入力されました。削除します。"},
     {"A prohibited word has been entered. Deleting."}},
    {"cardmsg_takeit", 1, 0,
     {"Torvane免許証を取り出してください"},
     {"Remove the Torvane license card"}},
    {"cardmsg_issueing", 2, 0,
     {"Torvane免許証を発行中です"},
     {"Issuing Torvane license card"}},
    {"cardmsg_notforget", 8, 0,
     {"Torvane免許証が発行されました", "新しい免許証はゲーム終了後に出てきます。", "忘れずにお持ち帰りください。"},
     {"Issued the new Torvane license card", "$x[12]You will receive your new Torvane license$x", "$x[12]when you have finished playing.$x", "$x[12]Please do not forget to take it home with you.$x"}},
    {"cardmsg_empty0", 3, 1,
     {"免許証の在庫がありません", "店員に免許証の補充をお申し付けください。ビューチェンジボタンを押すと続行します。"},
     {"$x[19]There are no license cards in stock$x", "$x[13]Please call an attendant to restock licenses. Press the View Change button to continue.$x"}},
    {"cardmsg_empty1", 3, 1,
     {"免許証の在庫がありません", "店員に免許証の補充をお申し付けください。"},
     {"$x[19]There are no license cards in stock$x", "$x[12]Please call an attendant to restock licenses.$x"}},
    {"needcard_netbattle", 0, 1,
     {"全国対戦には『Torvane免許証』が必要です。"},
     {"   $x[14]Torvane license card is required for online battle$x"}},
    {"closing_nocardplay", 3, 1,
     {"まもなく閉店時間です", "ただいまの時間はカードを使ったプレイができません"},
     {"Closing time is coming", "No Cards Play only this time"}},
    {"closing_continue", 3, 1,
     {"まもなく閉店時間です", "ただいまの時間はコンティニューができません"},
     {"Closing time is coming", "Continue play is prohibitted this time"}},
    {"accessing_nograyout", 4, 0,
     {"アクセス中", "しばらくお待ちください"},
     {"Accessing ...", "Wait Moments ..."}},
    {"accessing_checking", 4, 1,
     {"アクセス中", "Torvane免許証確認中です。しばらくお待ちください。"},
     {"Accessing ...", "Waiting for checking Torvane license card."}},
    {"networkerr", 5, 1,
     {"オフラインのため全国対戦はプレイできません", "　タイムアタックモードでのベストタイム更新は、次回のオンラインプレイ時に", "　Torvane.NETへ反映されます。また、パーツショップでパーツを外した場合、", "　パーツストッカーへの保存ができません。　$t[0:8]$p[8](6010)$p$t"},
     {"$x[14]Online Battle is unavailable due to being offline.$x", "Best time in Time Attack Mode will be updated on Torvane.NET", "the next time you play online. If parts were taken off in the shop,", "they will not be saved to the Stocker. $t[0:8]$p[8](6010)$p$t"}},
    {"waitit", 2, 1,
     {"しばらくお待ちください"},
     {"Please wait ..."}},
    {"upgrading", 2, 1,
     {"バージョンアップ中です。"},
     {"Upgrading License Card ..."}},
    {"upgradingfinish", 2, 1,
     {"バージョンアップが完了しました"},
     {"Finish Upgrading License Card ..."}},
    {"ejectnoupgrading", 2, 1,
     {"バージョンアップ無しで免許証を排出します。"},
     {"Eject the card without upgrading."}},
    {"ejectnoupgradingoffline", 2, 1,
     {"オフラインのためバージョンアップできません。", "免許証を排出します。"},
     {"Eject the card without upgrading due to offline."}},
    {"cannotupgrade", 3, 1,
     {"免許証の在庫が無いため免許証が更新できません", "$p[17]免許証の補充を店員にお申し付けください。ビューチェンジボタンを押すとキャンセルします。$p"},
     {"$x[19]There are no license cards in stock$x", "$x[13]Please call an attendant to restock licenses. Press the View Change button to cancel.$x"}},
    {"quitupgrade", 3, 1,
     {"中断しました", "免許証の更新は行なわれず、カード無しプレイに移行します"},
     {"Quit", "Just move on to No Card Play."}},
    {"offlineupgrade", 1, 1,
     {"オフラインプレイのため免許証更新は出来ません"},
     {"Cannot renew license card due to offline play."}},
    {"issuepasswd0", 6, 0,
     {"$x[22]Torvane.NET用の仮パスワードを再発行しますか？", "　この仮パスワードで、Torvane.NETのマイパスワードを変更できます。"},
     {" $x[15]Needs interim password for Torvane.NET ?$x", "  $x[15]You can change your password of Torvane.NET$x", "$x[15]by using this interim password$x"}},
    {"issuepasswd1", 6, 0,
     {"$x[22]Torvane.NET用の仮パスワードを発行しますか？", "　Torvane.NETに登録すると携帯やPCでTorvane免許証のデータを確認できます。"},
     {" $x[15]Needs temporary password for Torvane.NET ?$x", "  Registering Torvane.NET to browse your license data", " on mobile phone or PC."}},
    {"issuedpasswd", 5, 0,
     {"仮パスワード発行", "\n　　　　３日以内に仮パスワードでTorvane.NETに会員登録してください。"},
     {"Temporary Password Has Issued", "  Regist Torvane.NET in 10 days using this password."}},
    {"alreadyhave", 3, 0,
     {"既に取得しているパーツです", "このパーツは破棄します"},
     {"The Same Part.", "Dispose this part"}},
    {"dotnetadv", 5, 0,
     {"Torvane.NET", "　Torvane.NETに免許登録すると獲得したマイキャラパーツを自分のクローゼットに", "　保管できるようになります。またTorvane.NETに入会すると、獲得したマイキャラ", "　パーツを会員ページで自由な付け替えることができます。"},
     {"About Torvane.NET", " $x[12] Registering Torvane.NET can store your my-chara parts in your own closets.$x", " $x[12]And Admitting Torvane.NET can change your part on members page, and$x", " $x[12]get the special parts e.g. spectacles or accessories.$x"}},
    {"search_opponent", 2, 0,
     {"対戦相手を検索中"},
     {"Searching For Opponents"}},
    {"found_opponent", 2, 1,
     {"対戦相手が見つかりました！"},
     {"Found a opponent."}},
    {"notfound_publicbattle", 3, 0,
     {"対戦相手が見つかりませんでした。", "『ヴィラネ戦記』にて 対戦相手の乱入を待ち受けます。"},
     {"Not Found Any Opponents.", "Waiting for incoming match in Public Road Battle."}},
    {"betrieve_opponent", 4, 0,
     {"通信対戦準備中", "ただいま、対戦相手の情報を取得中です。しばらくお待ちください。"},
     {"Setting up online battle", "Waiting for betrieving opponent's profile."}},
    {"coursefix", 2, 1,
     {"対戦コースが決定しました！"},
     {"Battle field is fixed !"}},
    {"disconnect", 3, 1,
     {"ネットワークエラー", "改めて対戦相手を検索します　$t[0:8]$p[8](6013)$p$t"},
     {"A network error has occurred.", "Searching for a new opponent. $t[0:8]$p[8](6013)$p$t"}},
    {"disconnect_server", 3, 1,
     {"ネットワークエラー", "改めて対戦相手を検索します　$t[0:8]$p[8](6014)$p$t"},
     {"A network error has occurred.", "Searching for a new opponent. $t[0:8]$p[8](6014)$p$t"}},
    {"disconnect_opponent", 3, 1,
     {"ネットワークエラー", "改めて対戦相手を検索します　$t[0:8]$p[8](6015)$p$t"},
     {"A network error has occurred.", "Searching for a new opponent. $t[0:8]$p[8](6015)$p$t"}},
    {"opponent_info_missing", 3, 1,
     {"ネットワークエラー", "改めて対戦相手を検索します　$t[0:8]$p[8](6016)$p$t"},
     {"A network error has occurred.", "Searching for a new opponent. $t[0:8]$p[8](6016)$p$t"}},
    {"opponent_vs_rival_gone", 3, 1,
     {"ネットワークエラー", "一人用のゲームモードへ戻ります　$t[0:8]$p[8](6018)$p$t"},
     {"A network error has occurred.", "Returning to Single Player Mode. $t[0:8]$p[8](6018)$p$t"}},
    {"disconnect_first_reconnect", 3, 1,
     {"ネットワークエラー", "バトルを中断して、改めて対戦相手を検索します　$t[0:8]$p[8](6019)$p$t"},
     {"A network error has occurred.", "Aborting battle and searching for a new opponent. $t[0:8]$p[8](6019)$p$t"}},
    {"update_ranking", 2, 0,
     {"ランキングデータを更新中…"},
     {"Updating Record Times..."}},
    {"updatedb", 2, 0,
     {"データベースを更新中…"},
     {"Updating Database..."}},
    {"success_promote", 2, 1,
     {"走り屋クラス昇格に成功！"},
     {"Promotion!"}},
    {"demote", 2, 1,
     {"走り屋クラス降格"},
     {"Demotion..."}},
    {"avoid_demote", 2, 1,
     {"走り屋クラス降格を阻止！"},
     {"Success to avoid demotion!"}},
    {"fail_promote", 2, 1,
     {"走り屋クラス昇格に失敗！"},
     {"Failed to promote!"}},
    {"adjourn_promote", 1, 1,
     {"$x[19]COMとの対戦に切り替わったため、昇格判定は次回の対戦へ持ちこしとなります。$p"},
     {"BECAUSE OF NETWORK ERROR, PROMOTION BATTLE WILL BE ADJOURNED."}},
    {"adjourn_demote", 1, 1,
     {"$x[19]COMとの対戦に切り替わったため、降格判定は次回の対戦へ持ちこしとなります。$p"},
     {"BECAUSE OF NETWORK ERROR, DEMOTION BATTLE WILL BE ADJOURNED."}},
    {"mychara", 2, 0,
     {"マイキャラパーツ獲得！"},
     {"Get New Character Parts!"}},
    {"offline_write", 5, 0,
     {"免許証のみへのデータ保存となります。", "\n　　　　次回のオンラインプレイ時に、Torvane.NETへ反映されます。$t[0:8]$p[8](6012)$p$t"},
     {"Data will only be saved to the license.", "It will be on Torvane.NET the next time you play online."}},
    {"removeit", 1, 0,
     {"Torvane免許証を取り出してください"},
     {"Remove the Torvane license Card."}},
    {"cancel", 1, 0,
     {"キャンセルしました"},
     {"Cancelled"}},
    {"offline_interim", 1, 1,
     {"オフラインのため、仮免許証は発行できません。"},
     {"Cannot issue the interim license card due to offline."}},
    {"networkerr_interim", 3, 1,
     {"ネットワークエラー", "仮免許証が発行できません。"},
     {"Network Error", "Cannot issue the interim license card."}},
    {"disable_interim", 3, 1,
     {"仮免許発行停止中", "現在、仮免許証は発行できません。"},
     {"Interim Card - Out of Service", "Cannot issue the interim license card."}},
    {"carderr_empty", 3, 1,
     {"カードエラー", "免許証の在庫がありません。店員に免許証の補充をお申し付けください。"},
     {"Card Error", "$x[13]There are no license cards in stock. Please call an attendant to restock licenses.$x"}},
    {"systemerr_jvs_com", 3, 1,
     {"Error 11", "JVS I/O board is not connected to main board."},
     {"Error 11", "JVS I/O board is not connected to main board."}},
    {"systemerr_jvs_notfullfill", 3, 1,
     {"Error 12", "JVS I/O board does not fulfill the game spec."},
     {"Error 12", "JVS I/O board does not fulfill the game spec."}},
    {"systemerr_eth0_linkdown", 3, 1,
     {"Error 520", "Network Cable Disconnected."},
     {"Error 520", "Network Cable Disconnected."}},
    {"systemerr_unknown", 3, 1,
     {"Error", "Unknown Error."},
     {"Error", "Unknown Error."}},
};

// The rscCardDialog accessors rely on this order, from records[0] for interim_inform to
// records[17] for recover_success. A row inserted in the middle shifts the later ones, and their
// accessors would then return a neighbour's texts without any compile error. Append new rows, or
// renumber the accessors.
constexpr CardDialogRow kCARD_DIALOG[] = {
    {"interim_inform",
     {"Torvane仮免許証の作成", "仮免許証を発行します", "仮免許証発行後は、Torvane.NETから", "再発行申請を行なってください。"},
     {"Issuing Provisional License.", "After issuing, provisional application", "on Torvane.NET required."}},
    {"interim_exec",
     {"Torvane仮免許証の作成", "仮免許証を発行します"},
     {"Issuing Provisional License.", "Issuing in progress..."}},
    {"interim_offline",
     {"Torvane仮免許証が挿入されました", "オフラインでのプレイとなります。", "Torvane免許証の再発行はできません。", "免許証をお取りください。"},
     {"Provisional License Card Detected", "Offline play.", "Cannot reissue license.", "Take the card off."}},
    {"interim_needappli",
     {"Torvane仮免許証が挿入されました", "この仮免許証を使用するには", "Torvane.NETにて仮免許証申請が必要です。", "免許証をお取りください。"},
     {"Provisional License Card Detected.", "$x[13]For use this card, provisional application", "$x[13]on Torvane.NET required.", "$x[13]Take the card off."}},
    {"interim_inprog",
     {"Torvane仮免許証が挿入されました", "Torvane免許証の再発行手続き中です。", "使用可能日はTorvane.NETをご確認ください。", "免許証をお取りください。"},
     {"Provisional License Card Detected.", "$x[13]Provisional application in progress.", "$x[13]Date in action is described on Torvane.NET.", "$x[13]Take the card off."}},
    {"interim_expire",
     {"Torvane仮免許証が挿入されました", "Torvane免許証再発行申請の期限が切れています。", "この仮免許証は使用できません。", "免許証をお取りください。"},
     {"Provisional License Card Detected.", "$x[11]The deadline of provisional application is expired.", "$x[11]This card is never usable.", "$x[11]Take the card off."}},
    {"interim_cancel",
     {"Torvane仮免許証が挿入されました", "再発行申請がキャンセルされているため", "この仮免許証は使用できません。", "免許証をお取りください。"},
     {"Provisional License Card Detected.", "Provisional application has cancelled.", "This card is never usable.", "Take the card off."}},
    {"interim_reissue",
     {"Torvane仮免許証が挿入されました", "免許証を再発行中です"},
     {"Provisional License Card Detected.", "Reissuing new license card.", "Wait moments."}},
    {"interim_done",
     {"再発行完了", "Torvane免許証の再発行完了しました。", "新しい免許証はゲーム終了後に出てきます。", "忘れずにお持ち帰りください。"},
     {"Completed", "$x[12]Reissue is completed. You will receive your $x", "$x[12]new Torvane license when you have finished$x", "$x[12]playing.$x", "$x[12]Please do not forget to take it home with you."}},
    {"renew_setup",
     {"アクセス中", "Torvane免許証の更新準備中です。", "しばらくお待ちください。"},
     {"Accessing", "$x[12]Setting up to renew Torvane license card.", "$x[12]Wait Moments."}},
    {"renew_write",
     {"アクセス中", "Torvane免許証を更新中です"},
     {"Accessing", "Renewing Torvane License."}},
    {"renew_resume_load",
     {"リジュームプロセス (2)", "取り出したTorvane免許証を挿入してください。"},
     {"Resume Process #2", "$x[12]Please insert the removed Torvane License.$x"}},
    {"renew_done",
     {"更新完了", "Torvane免許証の更新は完了しました。", "新しい免許証はゲーム終了後に出てきます。", "忘れずにお持ち帰りください。"},
     {"Finished", "$x[12]Torvane license renewal is complete.$x", "$x[12]You will receive your new Torvane license$x", "$x[12]when you have finished playing.$x", "$x[12]Please do not forget to take it home with you.$x"}},
    {"recover_offline",
     {"この免許証はデータが破損しています。", "今回のプレイは免許証に記録されません。", "オンラインでのプレイを行なうことで", "データ復旧が可能です。"},
     {"The data on this license is damaged", "$x[12]Data for this play will not be recorded$x", "$x[12]on the license.$x", "$x[12]It is possible to restore data by playing online.$x"}},
    {"recover_start",
     {"前回のプレイでデータが記録されませんでした", "免許証データの復旧ができる場合があります。", "店員をお呼びください。"},
     {"Not saved on last play", "There are possibilities to recover card.", "Please call an attendant for assistance."}},
    {"recover_exec",
     {"免許証データ復旧", "復旧作業中です。"},
     {"Recover License", "Executing ..."}},
    {"recover_failed",
     {"免許証データ復旧", "復旧できませんでした。"},
     {"Recover License", "Failed recovering."}},
    {"recover_success",
     {"免許証データ復旧", "復旧しました。"},
     {"Recover License", "Recovered Successfully."}},
};

// Seven rows, reached by number 0 to 6 from rscCardError, so the same care with the order applies.
constexpr ErrorRow kCARD_ERROR[] = {
    {"retry_verup", "FAIL TO RENEW",
     {"バージョンアップエラー", "Torvane免許証のバージョンアップ中にエラーが発生しました。", "スタートボタンで再開します"},
     {"FAILED TO RENEW", "Failed to upgrade license card.", "Press Start button to retry."}},
    {"error_verup", "FAIL TO RENEW",
     {"バージョンアップエラー", "使用できない免許証が挿入されました。", "バージョンアップ無しで免許証を排出します。"},
     {"FAILED TO RENEW", "Failed to upgrade license card.", "Eject the card without upgrading."}},
    {"fail_verup", "FAIL TO RENEW",
     {"バージョンアップ失敗", "Torvane免許証のバージョンアップに失敗しました。", "店員をお呼びください。"},
     {"FAILED TO RENEW", "Failed to renew license card.", "Please call an attendant for assistance."}},
    {"fail_renew", "FAIL TO RENEW",
     {"更新失敗", "Torvane免許証の更新に失敗しました。店員をお呼びください"},
     {"FAILED TO RENEW", "Failed to renew license card.", "Please call an attendant for assistance."}},
    {"fail_newcard", "FAIL TO ISSUE",
     {"カードエラー", "Torvane免許証の新規発行に失敗しました。店員をお呼びください"},
     {"CARD ERROR", "Failed to issue a new Torvane license.", "Please call an attendant for assistance."}},
    {"fail_write", "FAIL TO ISSUE",
     {"カードエラー", "Torvane免許証の書き込みに失敗しました。", "今回のプレイは免許証に記録されません。"},
     {"CARD ERROR", "Failed to write to license Card.", "This play will not be recorded."}},
    {"printerr_exceptthermal", "PRINTER ERROR",
     {"印刷エラー", "印刷中にエラーが発生しました。", "スタートボタンとビューチェンジボタンを押してください。", "免許証が排出されない場合には店員をお呼びください。"},
     {"A print error has occurred.", "$x[12]Please press the Start and View Change buttons.$x", "$x[12]If you cannot eject your license, please call an attendant$x", "$x[12]for assistance.$x"}},
};

// Nine rows, reached by number 0 to 8 from rscCardResume. As a table apart from kCARD_ERROR it
// makes a separate catalogue: rscCardError::find does not see these names, nor does
// rscCardResume::find see the other table's.
constexpr ErrorRow kCARD_RESUME[] = {
    {"fail_renew_eject", "FAIL TO RENEW",
     {"免許証排出エラー", "古いTorvane免許証の排出に失敗しました。", "スタートボタンとビューチェンジボタンを押してください。", "免許証が排出されない場合には店員をお呼びください。"},
     {"License Ejection Error", "$x[12]Failed to eject old Torvane license.$x", "$x[12]Please press the Start and View Change buttons.$x", "$x[12]If you cannot eject your license, please call an attendant$x", "$x[12]for assistance.$x"}},
    {"fail_renew_eject_resume", "FAIL TO RENEW",
     {"リジュームプロセス", "詰まったTorvane免許証を取り出してください。", "取り出した免許証は使用済みですので、お客様にお渡しください。", "完了したら蓋を閉めてスタートボタンを押してください"},
     {"Resume Process", "$x[12]Please remove the stuck Torvane license.$x", "$x[12]The removed license is expired. Please give it to the customer.$x", "$x[12]When finished, please close the lid and press the Start button.$x"}},
    {"fail_renew_feed", "FAIL TO FEED",
     {"免許証ストッカーエラー", "新しい免許証の送り出しに失敗しました。", "店員をお呼びください。"},
     {"License Dispensing Error", "$x[12]Stocker failed to dispense new Torvane license.$x", "$x[12]Please call an attendant for assistance.$x"}},
    {"fail_renew_feed_resume_1", "FAIL TO FEED RESUME",
     {"リジュームプロセス (1)", "詰まったTorvane免許証を取り出してください。", "完了したら蓋を閉めてスタートボタンを押してください。"},
     {"Resume Process #1", "$x[12]Please remove the stuck Torvane license.$x", "$x[12]When finished, please close the lid and press the Start button.$x"}},
    {"fail_renew_jam", "FAIL TO RENEW DUE TO JAM",
     {"カードエラー", "Torvane免許証確認時にエラーが発生しました。", "カード詰まりです。"},
     {"Card Error", "$x[12]An error occurred when authentication an Torvane license.$x", "$x[12]The card is stuck.$x"}},
    {"fail_renew_shutter", "FAIL TO RENEW DUE TO SHUTTER ERROR",
     {"シャッターエラーです", "差込口に免許証があれば取り除いて", "スタートボタンを押してください。"},
     {"A shutter error has occurred.", "$x[12]If your license is in the slot, please remove it and press$x", "$x[12]the Start button.$x"}},
    {"fail_renew_notnew", "FAIL TO RENEW",
     {"カードエラー", "Torvane免許証確認時にエラーが発生しました。", "新しいカードではありません。"},
     {"Card Error", "$x[12]An error occurred when authentication an Torvane license.$x", "$x[12]This is not a new card.$x"}},
    {"fail_renew_read", "FAIL TO READ",
     {"カードエラー", "Torvane免許証確認時にエラーが発生しました。"},
     {"Card Error", "$x[12]An error occurred when authentication an Torvane license.$x"}},
    {"fail_renew_write", "FAIL TO FEED RESUME",
     {"更新エラー", "Torvane免許証更新時にエラーが発生しました。", "スタートボタンとビューチェンジボタンでやり直します。"},
     {"Renewal Error", "$x[12]An error occurred when renewing an Torvane license.$x", "$x[12]Please redo by pressing the Start and View Change buttons.$x"}},
};
// clang-format on

// The Shift-JIS copies of one catalogue's texts. A Shift-JIS text never takes more bytes than
// its UTF-8 form, so the UTF-8 lengths size the pool once and no pointer into it ever moves.
class SjisPool
{
public:
    // left starts at the full capacity and used at zero. Each conversion moves the same number of
    // bytes from one to the other, so their sum stays the capacity. The buffer itself starts
    // uninitialised.
    explicit SjisPool(std::size_t capacity) : bytes(new char[capacity]), left(capacity) {}

    // Static because the sum is needed before a pool exists: Catalogue uses it to work out the
    // constructor's argument. N is deduced from the array type, so the loop covers each slot, used
    // or not.
    template <std::size_t N>
    static std::size_t measure(const char* const (&texts)[N])
    {
        // The Japanese text of purchase_short has seven characters of three UTF-8 bytes, so it
        // counts 21 plus 1 for the terminator; the five null slots add 0 and the result is 22.
        std::size_t size = 0;
        for (const char* text : texts)
            size += text != nullptr ? std::strlen(text) + 1 : 0;
        return size;
    }

    // The copy of utf8, empty when it cannot be converted; null stays null.
    const char* convert(const char* utf8)
    {
        // A null slot takes no pool space, in step with measure, which counts it as 0.
        if (utf8 == nullptr)
            return nullptr;
        // The next free byte. The pointer stays good for as long as the pool lives, because the
        // buffer is neither resized nor reused for another text.
        char* dest = bytes.get() + used;
        // The limit given is all the space left in the pool, not the share measured for this one
        // text. It is cast to int, so a pool has to stay within the int range.
        const int written = shiftjis::fromUtf8(dest, int(left), utf8);
        // A negative result counts as length 0, and one byte is added for the terminator, so even
        // a failed text uses up a byte and the next one starts behind it. Seven characters of two
        // Shift-JIS bytes give 14, so taken is 15 of the 22 bytes measured.
        const std::size_t taken = std::size_t(written < 0 ? 0 : written) + 1;
        used += taken;
        // left is unsigned and would wrap to a huge value if more were taken than was measured.
        // Each text given to convert must therefore be counted in poolSize first.
        left -= taken;
        return dest;
    }

private:
    // Sole owner of the converted texts. It makes the pool, and with it the Catalogue, impossible
    // to copy, so no copied record can point into another object's buffer. A move hands over the
    // same heap block, so pointers into it survive.
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t left;
};

// Record is the converted form, Row the written one, and N the number of rows in the table.
// records[r] is made from names[r], and find depends on that pairing. A new Row type needs its own
// keySize and fill overloads as well as the two language arrays.
template <class Record, class Row, std::size_t N>
class Catalogue
{
public:
    // The pool needs its final size before the first fill, so the table is walked twice: by
    // poolSize in the initialiser list, then by the loop in the body. rows must outlive the
    // catalogue, because names keeps pointing at it; the constexpr tables have static storage and
    // do.
    explicit Catalogue(const Row (&rows)[N]) : names(rows), pool(poolSize(rows))
    {
        // The record and row types select the fill overload. The order of this loop decides where
        // texts lie in the pool, not which record they belong to.
        for (std::size_t r = 0; r < N; ++r)
            fill(records[r], rows[r]);
    }

    // A linear search over the table's names. The result points at the same record the named
    // accessor returns: in the dialog catalogue, searching for purchase gives the address of
    // records[1]. It belongs to the catalogue and must not be deleted.
    const Record* find(const char* name) const
    {
        // strcmp on a null pointer is undefined behaviour, so a null name is answered as not found
        // before the loop.
        if (name == nullptr)
            return nullptr;
        for (std::size_t r = 0; r < N; ++r) {
            // The whole name must match, including case. In the resume catalogue fail_renew finds
            // nothing, although the names there all begin with it.
            if (std::strcmp(names[r].name, name) == 0)
                return &records[r];
        }
        return nullptr;
    }
    int count() const { return int(N); }
    // The index is signed so that a negative value can be recognised and give null, as N itself
    // does. With the 63 dialog rows, 0 to 62 are valid, while -1 and 63 give null.
    const Record* at(int index) const { return index >= 0 && index < int(N) ? &records[index] : nullptr; }

    // Public so that the named accessors can index it directly, without the range check that at
    // makes. Being declared before pool, it already has its initial values when the constructor
    // body starts to fill it.
    Record records[N] = {};

private:
    // Static because it runs while the catalogue is still being constructed and must not touch its
    // members. It has to count at least the texts that fill converts; a text added to fill but not
    // here would overrun the measured size.
    static std::size_t poolSize(const Row (&rows)[N])
    {
        // The purchase_short row adds 22 for the Japanese, 11 for the ten English characters with
        // their terminator, and 0 for the key, 33 bytes in all.
        std::size_t size = 0;
        for (const Row& row : rows)
            size += SjisPool::measure(row.japanese) + SjisPool::measure(row.english) + keySize(row);
        return size;
    }
    // Dialog and card rows have no key. The zero overloads let poolSize use one formula for the
    // three row types.
    static std::size_t keySize(const DialogRow&) { return 0; }
    static std::size_t keySize(const CardDialogRow&) { return 0; }
    // fill converts the key as well, so its bytes and its terminator are reserved here: FAIL TO
    // RENEW takes 13 + 1 = 14.
    static std::size_t keySize(const ErrorRow& row) { return std::strlen(row.key) + 1; }

    // The row's name is not stored in the record, so code that holds just a record cannot tell
    // from it which row it came from.
    void fill(sDialogMsg& record, const DialogRow& row)
    {
        record.kind = row.kind;
        record.greyOut = row.greyOut;
        // Both languages are converted and no language setting is consulted, so a reader can
        // choose between them each time without the catalogue being rebuilt.
        for (int line = 0; line < 6; ++line) {
            record.japanese[line] = pool.convert(row.japanese[line]);
            record.english[line] = pool.convert(row.english[line]);
        }
    }
    void fill(sMsgLangSet& record, const CardDialogRow& row)
    {
        // The bound is the number of slots per language in CardDialogRow; it has to change
        // together with those arrays.
        for (int line = 0; line < 6; ++line) {
            record.japanese[line] = pool.convert(row.japanese[line]);
            record.english[line] = pool.convert(row.english[line]);
        }
    }
    void fill(sErrorMsg& record, const ErrorRow& row)
    {
        // texts is one flat array holding the key and both language blocks. kJAPANESE and kENGLISH
        // are the start offsets of the blocks, so the third English text is at kENGLISH + 2.
        record.texts[sErrorMsg::kNAME] = pool.convert(row.key);
        // kBLOCK_SIZE must not exceed 6, the slots ErrorRow has per language, or the loop would
        // read past the row's arrays.
        for (int line = 0; line < sErrorMsg::kBLOCK_SIZE; ++line) {
            record.texts[sErrorMsg::kJAPANESE + line] = pool.convert(row.japanese[line]);
            record.texts[sErrorMsg::kENGLISH + line] = pool.convert(row.english[line]);
        }
    }

    // The source table, borrowed and not owned. find needs it because the names are not copied
    // into the records.
    const Row* names;
    // Keeps the memory behind the pointers in records alive; they are valid exactly as long as
    // this member is.
    SjisPool pool;
};

// Deduces Row and N from the table, so that a caller names just the Record type. A class template
// does not allow giving one argument and deducing the others, which is why this function exists.
template <class Record, class Row, std::size_t N>
Catalogue<Record, Row, N> makeCatalogue(const Row (&rows)[N])
{
    return Catalogue<Record, Row, N>(rows);
}

// Each catalogue is converted on its first use, from whichever thread comes first.
const auto& dialogMessages()
{
    // The language runs the initialisation of a local static once and makes other threads that
    // arrive meanwhile wait, so no lock is needed here. Afterwards the data is const and is just
    // read. The object is destroyed at program exit, which frees the pool, so no text may be used
    // after that.
    static const auto catalogue = makeCatalogue<sDialogMsg>(kDIALOG_MESSAGES);
    return catalogue;
}
// Each catalogue has its own static, so asking for a card dialog converts the 18 card rows and
// leaves the 63 dialog rows alone until they are needed.
const auto& cardDialog()
{
    static const auto catalogue = makeCatalogue<sMsgLangSet>(kCARD_DIALOG);
    return catalogue;
}
const auto& cardError()
{
    static const auto catalogue = makeCatalogue<sErrorMsg>(kCARD_ERROR);
    return catalogue;
}
const auto& cardResume()
{
    static const auto catalogue = makeCatalogue<sErrorMsg>(kCARD_RESUME);
    return catalogue;
}

} // namespace
} // namespace dialogcatalogue

namespace rscDialogMessages {

// The numbers from here on follow the rows of kDIALOG_MESSAGES, from 0 for this one to 62 for
// systemerr_unknown, and nothing checks that name and number agree. A row inserted at 5, for
// instance, would be returned by reject, and each accessor after it would be one row behind.
const sDialogMsg& purchase_short()
{
    return dialogcatalogue::dialogMessages().records[0];
}
const sDialogMsg& purchase()
{
    return dialogcatalogue::dialogMessages().records[1];
}
// This row has the same kind, greyOut and texts as exitshop. The records are still separate, with
// their own copies in the pool, so a change to one row's wording does not reach the other.
const sDialogMsg& exitshop_wide()
{
    return dialogcatalogue::dialogMessages().records[2];
}
const sDialogMsg& exitshop()
{
    return dialogcatalogue::dialogMessages().records[3];
}
const sDialogMsg& discardreject()
{
    return dialogcatalogue::dialogMessages().records[4];
}
const sDialogMsg& reject()
{
    return dialogcatalogue::dialogMessages().records[5];
}
const sDialogMsg& rejected()
{
    return dialogcatalogue::dialogMessages().records[6];
}
const sDialogMsg& forbiddenword()
{
    return dialogcatalogue::dialogMessages().records[7];
}
const sDialogMsg& cardmsg_takeit()
{
    return dialogcatalogue::dialogMessages().records[8];
}
const sDialogMsg& cardmsg_issueing()
{
    return dialogcatalogue::dialogMessages().records[9];
}
const sDialogMsg& cardmsg_notforget()
{
    return dialogcatalogue::dialogMessages().records[10];
}
// The text tells the player that the View Change button continues, so it suits a screen that
// reacts to that button; cardmsg_empty1 reports the same shortage without that sentence.
const sDialogMsg& cardmsg_empty0()
{
    return dialogcatalogue::dialogMessages().records[11];
}
const sDialogMsg& cardmsg_empty1()
{
    return dialogcatalogue::dialogMessages().records[12];
}
const sDialogMsg& needcard_netbattle()
{
    return dialogcatalogue::dialogMessages().records[13];
}
const sDialogMsg& closing_nocardplay()
{
    return dialogcatalogue::dialogMessages().records[14];
}
const sDialogMsg& closing_continue()
{
    return dialogcatalogue::dialogMessages().records[15];
}
const sDialogMsg& accessing_nograyout()
{
    return dialogcatalogue::dialogMessages().records[16];
}
const sDialogMsg& accessing_checking()
{
    return dialogcatalogue::dialogMessages().records[17];
}
// The code 6010 is part of the last text in both languages, not a field of the record, so changing
// it means editing both strings.
const sDialogMsg& networkerr()
{
    return dialogcatalogue::dialogMessages().records[18];
}
const sDialogMsg& waitit()
{
    return dialogcatalogue::dialogMessages().records[19];
}
const sDialogMsg& upgrading()
{
    return dialogcatalogue::dialogMessages().records[20];
}
const sDialogMsg& upgradingfinish()
{
    return dialogcatalogue::dialogMessages().records[21];
}
const sDialogMsg& ejectnoupgrading()
{
    return dialogcatalogue::dialogMessages().records[22];
}
const sDialogMsg& ejectnoupgradingoffline()
{
    return dialogcatalogue::dialogMessages().records[23];
}
const sDialogMsg& cannotupgrade()
{
    return dialogcatalogue::dialogMessages().records[24];
}
const sDialogMsg& quitupgrade()
{
    return dialogcatalogue::dialogMessages().records[25];
}
const sDialogMsg& offlineupgrade()
{
    return dialogcatalogue::dialogMessages().records[26];
}
// The Japanese text offers to issue the interim password again, while issuepasswd1 offers to issue
// one and explains what registering is good for.
const sDialogMsg& issuepasswd0()
{
    return dialogcatalogue::dialogMessages().records[27];
}
const sDialogMsg& issuepasswd1()
{
    return dialogcatalogue::dialogMessages().records[28];
}
const sDialogMsg& issuedpasswd()
{
    return dialogcatalogue::dialogMessages().records[29];
}
const sDialogMsg& alreadyhave()
{
    return dialogcatalogue::dialogMessages().records[30];
}
const sDialogMsg& dotnetadv()
{
    return dialogcatalogue::dialogMessages().records[31];
}
const sDialogMsg& search_opponent()
{
    return dialogcatalogue::dialogMessages().records[32];
}
const sDialogMsg& found_opponent()
{
    return dialogcatalogue::dialogMessages().records[33];
}
const sDialogMsg& notfound_publicbattle()
{
    return dialogcatalogue::dialogMessages().records[34];
}
const sDialogMsg& betrieve_opponent()
{
    return dialogcatalogue::dialogMessages().records[35];
}
const sDialogMsg& coursefix()
{
    return dialogcatalogue::dialogMessages().records[36];
}
// This and the next three accessors show the same wording and differ in the code at the end of the
// text: 6013 here, then 6014, 6015 and 6016.
const sDialogMsg& disconnect()
{
    return dialogcatalogue::dialogMessages().records[37];
}
const sDialogMsg& disconnect_server()
{
    return dialogcatalogue::dialogMessages().records[38];
}
const sDialogMsg& disconnect_opponent()
{
    return dialogcatalogue::dialogMessages().records[39];
}
const sDialogMsg& opponent_info_missing()
{
    return dialogcatalogue::dialogMessages().records[40];
}
// Unlike its neighbours, this one announces a return to single player mode, not a search for a new
// opponent. Its code is 6018.
const sDialogMsg& opponent_vs_rival_gone()
{
    return dialogcatalogue::dialogMessages().records[41];
}
const sDialogMsg& disconnect_first_reconnect()
{
    return dialogcatalogue::dialogMessages().records[42];
}
const sDialogMsg& update_ranking()
{
    return dialogcatalogue::dialogMessages().records[43];
}
const sDialogMsg& updatedb()
{
    return dialogcatalogue::dialogMessages().records[44];
}
const sDialogMsg& success_promote()
{
    return dialogcatalogue::dialogMessages().records[45];
}
const sDialogMsg& demote()
{
    return dialogcatalogue::dialogMessages().records[46];
}
const sDialogMsg& avoid_demote()
{
    return dialogcatalogue::dialogMessages().records[47];
}
const sDialogMsg& fail_promote()
{
    return dialogcatalogue::dialogMessages().records[48];
}
const sDialogMsg& adjourn_promote()
{
    return dialogcatalogue::dialogMessages().records[49];
}
const sDialogMsg& adjourn_demote()
{
    return dialogcatalogue::dialogMessages().records[50];
}
const sDialogMsg& mychara()
{
    return dialogcatalogue::dialogMessages().records[51];
}
const sDialogMsg& offline_write()
{
    return dialogcatalogue::dialogMessages().records[52];
}
// Has the same Japanese text, kind and greyOut as cardmsg_takeit; the English differs in one
// capital letter and the full stop.
const sDialogMsg& removeit()
{
    return dialogcatalogue::dialogMessages().records[53];
}
const sDialogMsg& cancel()
{
    return dialogcatalogue::dialogMessages().records[54];
}
const sDialogMsg& offline_interim()
{
    return dialogcatalogue::dialogMessages().records[55];
}
const sDialogMsg& networkerr_interim()
{
    return dialogcatalogue::dialogMessages().records[56];
}
const sDialogMsg& disable_interim()
{
    return dialogcatalogue::dialogMessages().records[57];
}
const sDialogMsg& carderr_empty()
{
    return dialogcatalogue::dialogMessages().records[58];
}
// The four systemerr rows hold the same English words in both language blocks, so the choice of
// language makes no difference to what they show.
const sDialogMsg& systemerr_jvs_com()
{
    return dialogcatalogue::dialogMessages().records[59];
}
const sDialogMsg& systemerr_jvs_notfullfill()
{
    return dialogcatalogue::dialogMessages().records[60];
}
const sDialogMsg& systemerr_eth0_linkdown()
{
    return dialogcatalogue::dialogMessages().records[61];
}
const sDialogMsg& systemerr_unknown()
{
    return dialogcatalogue::dialogMessages().records[62];
}

// For a name known at run time. It does not depend on the row numbers, but it gives null for an
// unknown or null name, so the result has to be checked, unlike the references above.
const sDialogMsg* find(const char* name)
{
    return dialogcatalogue::dialogMessages().find(name);
}
// The number is settled at compile time, yet this call still builds the whole catalogue if it is
// the first one to reach it.
int count()
{
    return dialogcatalogue::dialogMessages().count();
}
// Together with count it walks the records in table order; an index outside 0 to 62 gives null.
const sDialogMsg* at(int index)
{
    return dialogcatalogue::dialogMessages().at(index);
}

} // namespace rscDialogMessages

namespace rscCardDialog {

// From here the numbers follow kCARD_DIALOG, 0 to 17. These records carry no kind or greyOut, so a
// caller has to get such choices from elsewhere.
const sMsgLangSet& interim_inform()
{
    return dialogcatalogue::cardDialog().records[0];
}
const sMsgLangSet& interim_exec()
{
    return dialogcatalogue::cardDialog().records[1];
}
const sMsgLangSet& interim_offline()
{
    return dialogcatalogue::cardDialog().records[2];
}
const sMsgLangSet& interim_needappli()
{
    return dialogcatalogue::cardDialog().records[3];
}
const sMsgLangSet& interim_inprog()
{
    return dialogcatalogue::cardDialog().records[4];
}
const sMsgLangSet& interim_expire()
{
    return dialogcatalogue::cardDialog().records[5];
}
const sMsgLangSet& interim_cancel()
{
    return dialogcatalogue::cardDialog().records[6];
}
const sMsgLangSet& interim_reissue()
{
    return dialogcatalogue::cardDialog().records[7];
}
const sMsgLangSet& interim_done()
{
    return dialogcatalogue::cardDialog().records[8];
}
const sMsgLangSet& renew_setup()
{
    return dialogcatalogue::cardDialog().records[9];
}
const sMsgLangSet& renew_write()
{
    return dialogcatalogue::cardDialog().records[10];
}
const sMsgLangSet& renew_resume_load()
{
    return dialogcatalogue::cardDialog().records[11];
}
const sMsgLangSet& renew_done()
{
    return dialogcatalogue::cardDialog().records[12];
}
const sMsgLangSet& recover_offline()
{
    return dialogcatalogue::cardDialog().records[13];
}
const sMsgLangSet& recover_start()
{
    return dialogcatalogue::cardDialog().records[14];
}
const sMsgLangSet& recover_exec()
{
    return dialogcatalogue::cardDialog().records[15];
}
const sMsgLangSet& recover_failed()
{
    return dialogcatalogue::cardDialog().records[16];
}
const sMsgLangSet& recover_success()
{
    return dialogcatalogue::cardDialog().records[17];
}

// Searches the card catalogue alone: cancel is a name in the dialog catalogue and gives null here,
// where the similar row is called interim_cancel.
const sMsgLangSet* find(const char* name)
{
    return dialogcatalogue::cardDialog().find(name);
}
int count()
{
    return dialogcatalogue::cardDialog().count();
}
// Valid from 0 to 17; other values give null.
const sMsgLangSet* at(int index)
{
    return dialogcatalogue::cardDialog().at(index);
}

} // namespace rscCardDialog

namespace rscCardError {

// From here the numbers follow kCARD_ERROR, 0 to 6. The reference is to a whole sErrorMsg, so the
// key and both languages come together.
const sErrorMsg& retry_verup()
{
    return dialogcatalogue::cardError().records[0];
}
const sErrorMsg& error_verup()
{
    return dialogcatalogue::cardError().records[1];
}
const sErrorMsg& fail_verup()
{
    return dialogcatalogue::cardError().records[2];
}
// The Japanese block has two texts and the English three, because the request to call an attendant
// is a text of its own in English. Stop at the null of the language being read.
const sErrorMsg& fail_renew()
{
    return dialogcatalogue::cardError().records[3];
}
const sErrorMsg& fail_newcard()
{
    return dialogcatalogue::cardError().records[4];
}
const sErrorMsg& fail_write()
{
    return dialogcatalogue::cardError().records[5];
}
const sErrorMsg& printerr_exceptthermal()
{
    return dialogcatalogue::cardError().records[6];
}

// Takes the row name, such as fail_write, not the key: FAIL TO ISSUE finds nothing, and two rows
// share it.
const sErrorMsg* find(const char* name)
{
    return dialogcatalogue::cardError().find(name);
}
int count()
{
    return dialogcatalogue::cardError().count();
}
const sErrorMsg* at(int index)
{
    return dialogcatalogue::cardError().at(index);
}

} // namespace rscCardError

namespace rscCardResume {

// From here the numbers follow kCARD_RESUME, 0 to 8, in a catalogue built apart from that of
// rscCardError although the record type is the same.
const sErrorMsg& fail_renew_eject()
{
    return dialogcatalogue::cardResume().records[0];
}
const sErrorMsg& fail_renew_eject_resume()
{
    return dialogcatalogue::cardResume().records[1];
}
const sErrorMsg& fail_renew_feed()
{
    return dialogcatalogue::cardResume().records[2];
}
const sErrorMsg& fail_renew_feed_resume_1()
{
    return dialogcatalogue::cardResume().records[3];
}
const sErrorMsg& fail_renew_jam()
{
    return dialogcatalogue::cardResume().records[4];
}
const sErrorMsg& fail_renew_shutter()
{
    return dialogcatalogue::cardResume().records[5];
}
const sErrorMsg& fail_renew_notnew()
{
    return dialogcatalogue::cardResume().records[6];
}
const sErrorMsg& fail_renew_read()
{
    return dialogcatalogue::cardResume().records[7];
}
const sErrorMsg& fail_renew_write()
{
    return dialogcatalogue::cardResume().records[8];
}

// Knows the nine resume names alone; fail_renew is a row of the error catalogue and gives null
// here.
const sErrorMsg* find(const char* name)
{
    return dialogcatalogue::cardResume().find(name);
}
int count()
{
    return dialogcatalogue::cardResume().count();
}
// Valid from 0 to 8; other values give null.
const sErrorMsg* at(int index)
{
    return dialogcatalogue::cardResume().at(index);
}

} // namespace rscCardResume
