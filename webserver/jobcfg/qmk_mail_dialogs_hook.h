#pragma once
// The job's input page opens the IMAP account dialog and the mail-rules dialog through these
// hooks; the folder of those dialogs fills them at start. Until it does, each opens a notice
// with its title and "Pantalla en preparación." and answers false.

#include <functional>
#include <string>

// Runs the account dialog of the job: a new account for an empty name, else the named one.
// True when it ended accepted (after its save).
using qmk_imap_account_opener =
    std::function<bool(const std::string& title, const std::string& job_id, const std::string& name)>;
// Runs the mail rules of the job; true when accepted.
using qmk_mail_rules_opener = std::function<bool(const std::string& title, const std::string& job_id)>;

// Once, before serving.
void qmk_register_mail_dialogs(qmk_imap_account_opener account, qmk_mail_rules_opener rules);
bool qmk_show_imap_account_dialog(const std::string& title, const std::string& job_id, const std::string& name);
bool qmk_show_mail_rules_dialog(const std::string& title, const std::string& job_id);
