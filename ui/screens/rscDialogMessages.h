#pragma once
// The texts the sequences show in the dialogs: constant records, one per use, named after it, in
// four catalogues (the message dialog's, the card dialog's, and the error dialog's during the
// card procedures and their resume steps). Every text a record holds is Shift-JIS, converted once
// from the source's UTF-8 when the catalogue is first used, and may hold outline-text markup,
// passed through unchanged. A null text is empty; the dialogs never fall back to the other
// language. The records live for the whole program.
#include "player/sErrorMsg.h"
#include "ui/screens/sDialogMsg.h"

namespace rscDialogMessages {
const sDialogMsg& purchase_short();
const sDialogMsg& purchase();
const sDialogMsg& exitshop_wide();
const sDialogMsg& exitshop();
const sDialogMsg& discardreject();
const sDialogMsg& reject();
const sDialogMsg& rejected();
const sDialogMsg& forbiddenword();
const sDialogMsg& cardmsg_takeit();
const sDialogMsg& cardmsg_issueing();
const sDialogMsg& cardmsg_notforget();
const sDialogMsg& cardmsg_empty0();
const sDialogMsg& cardmsg_empty1();
const sDialogMsg& needcard_netbattle();
const sDialogMsg& closing_nocardplay();
const sDialogMsg& closing_continue();
const sDialogMsg& accessing_nograyout();
const sDialogMsg& accessing_checking();
const sDialogMsg& networkerr();
const sDialogMsg& waitit();
const sDialogMsg& upgrading();
const sDialogMsg& upgradingfinish();
const sDialogMsg& ejectnoupgrading();
const sDialogMsg& ejectnoupgradingoffline();
const sDialogMsg& cannotupgrade();
const sDialogMsg& quitupgrade();
const sDialogMsg& offlineupgrade();
const sDialogMsg& issuepasswd0();
const sDialogMsg& issuepasswd1();
const sDialogMsg& issuedpasswd();
const sDialogMsg& alreadyhave();
const sDialogMsg& dotnetadv();
const sDialogMsg& search_opponent();
const sDialogMsg& found_opponent();
const sDialogMsg& notfound_publicbattle();
const sDialogMsg& betrieve_opponent();
const sDialogMsg& coursefix();
const sDialogMsg& disconnect();
const sDialogMsg& disconnect_server();
const sDialogMsg& disconnect_opponent();
const sDialogMsg& opponent_info_missing();
const sDialogMsg& opponent_vs_rival_gone();
const sDialogMsg& disconnect_first_reconnect();
const sDialogMsg& update_ranking();
const sDialogMsg& updatedb();
const sDialogMsg& success_promote();
const sDialogMsg& demote();
const sDialogMsg& avoid_demote();
const sDialogMsg& fail_promote();
const sDialogMsg& adjourn_promote();
const sDialogMsg& adjourn_demote();
const sDialogMsg& mychara();
const sDialogMsg& offline_write();
const sDialogMsg& removeit();
const sDialogMsg& cancel();
const sDialogMsg& offline_interim();
const sDialogMsg& networkerr_interim();
const sDialogMsg& disable_interim();
const sDialogMsg& carderr_empty();
const sDialogMsg& systemerr_jvs_com();
const sDialogMsg& systemerr_jvs_notfullfill();
const sDialogMsg& systemerr_eth0_linkdown();
const sDialogMsg& systemerr_unknown();

// The record under its name, null when there is none; the number of records; the record at a
// catalogue index, null outside 0 to count() - 1.
const sDialogMsg* find(const char* name);
int count();
const sDialogMsg* at(int index);

} // namespace rscDialogMessages

namespace rscCardDialog {
const sMsgLangSet& interim_inform();
const sMsgLangSet& interim_exec();
const sMsgLangSet& interim_offline();
const sMsgLangSet& interim_needappli();
const sMsgLangSet& interim_inprog();
const sMsgLangSet& interim_expire();
const sMsgLangSet& interim_cancel();
const sMsgLangSet& interim_reissue();
const sMsgLangSet& interim_done();
const sMsgLangSet& renew_setup();
const sMsgLangSet& renew_write();
const sMsgLangSet& renew_resume_load();
const sMsgLangSet& renew_done();
const sMsgLangSet& recover_offline();
const sMsgLangSet& recover_start();
const sMsgLangSet& recover_exec();
const sMsgLangSet& recover_failed();
const sMsgLangSet& recover_success();

// The record under its name, null when there is none; the number of records; the record at a
// catalogue index, null outside 0 to count() - 1.
const sMsgLangSet* find(const char* name);
int count();
const sMsgLangSet* at(int index);

} // namespace rscCardDialog

namespace rscCardError {
const sErrorMsg& retry_verup();
const sErrorMsg& error_verup();
const sErrorMsg& fail_verup();
const sErrorMsg& fail_renew();
const sErrorMsg& fail_newcard();
const sErrorMsg& fail_write();
const sErrorMsg& printerr_exceptthermal();

// The record under its name, null when there is none; the number of records; the record at a
// catalogue index, null outside 0 to count() - 1.
const sErrorMsg* find(const char* name);
int count();
const sErrorMsg* at(int index);

} // namespace rscCardError

namespace rscCardResume {
const sErrorMsg& fail_renew_eject();
const sErrorMsg& fail_renew_eject_resume();
const sErrorMsg& fail_renew_feed();
const sErrorMsg& fail_renew_feed_resume_1();
const sErrorMsg& fail_renew_jam();
const sErrorMsg& fail_renew_shutter();
const sErrorMsg& fail_renew_notnew();
const sErrorMsg& fail_renew_read();
const sErrorMsg& fail_renew_write();

// The record under its name, null when there is none; the number of records; the record at a
// catalogue index, null outside 0 to count() - 1.
const sErrorMsg* find(const char* name);
int count();
const sErrorMsg* at(int index);

} // namespace rscCardResume
