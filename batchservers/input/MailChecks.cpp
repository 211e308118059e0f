#include "MailChecks.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "InputServerLog.h"
#include "MailImport.h"

#include <core/db/varn_ids.h>
#include <core/mail/qmk_imap_cfg.h>

#include <vector>

long long MailChecks::Due(const std::string& key, int interval, std::chrono::system_clock::time_point now) {
  now = std::chrono::time_point_cast<std::chrono::seconds>(now);
  auto found = started_.find(key);
  if (found != started_.end()) {
    const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - found->second).count();
    if (interval > elapsed) return interval - elapsed;
  }
  started_[key] = now;
  return 0;
}

void MailChecks::CheckJob(BatchServerContext& context, PassClient& pass, const std::string& job_id,
                          const std::string& job_name) {
  if (recovered_.insert(job_id).second) MailImport(context, pass, job_id, job_name).RecoverInterruptedImports();
  std::vector<std::string> names;
  if (!qmk_imap_cfg::get_cfgs(pass.client(), names)) return;
  for (const std::string& name : names) {
    if (context.stop_event.IsSet()) return;
    qmk_imap_cfg cfg(pass.client());
    if (!cfg.fromXML(name) || !varn_compare_ids(cfg.job_guid, job_id) || !cfg.active) continue;
    // The key holds the configuration's name, never its text with the password.
    const long long left = Due(job_id + name, cfg.check_interval, std::chrono::system_clock::now());
    if (left > 0) {
      WriteServerLog(context, LogFormat("Ignoring IMAP cfg: %s (%d seconds left)\r\n", name.c_str(), int(left)),
                     "DoTheJob", __LINE__);
      continue;
    }
    // A fault in one mailbox's run is logged and ends that run only: the other mailboxes and
    // the hot folders of the pass are still served.
    try {
      MailImport(context, pass, job_id, job_name).ExecuteImapConfiguration(name);
    } catch (const std::exception& error) {
      WriteServerLog(context, "\tThe IMAP configuration " + name + " ended with an error: " + error.what() + "\r\n",
                     "DoTheJob", __LINE__);
    }
  }
}
