// The client's text services: the core's variables in a text, and the administrator's mail.
// The host interface fixes both on the client; they live with the batches, whose variables
// they read (the batch and its job, the current user's name), above the mail layer.
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "client/varn_client.h"
#include "job/C_Varnex_Job.h"
#include "mail/qmk_mail.h"
#include "users/qmv_user.h"

#include <common/DateUtils.h>
#include <common/FileUtils.h>

#include <ctime>
#include <map>

namespace {

// Keys are matched exactly, so "Date" is not found here. ParseVarnString looks in this table
// before it tries the other names.
const std::map<std::string, const char*>& TimeVariables() {
  static const std::map<std::string, const char*> variables = {
      {"date", "%Y%m%d"}, {"time", "%H%M%S"}, {"year", "%Y"},   {"month", "%m"},
      {"day", "%d"},      {"hour", "%H"},     {"minute", "%M"}, {"second", "%S"},
  };
  return variables;
}

}  // namespace

std::string varn_client::ParseVarnString(const std::string& text, C_Varnex_Batch* batch, varn_item* item) {
  // One clock reading serves the whole text, so "%date%" and "%time%" in it agree even when
  // midnight passes during the expansion.
  const std::time_t now = std::time(nullptr);
  auto value_of = [&](const std::string& name, std::string& value) {
    auto time_format = TimeVariables().find(name);
    if (time_format != TimeVariables().end()) {
      value = FormatLocalTime(now, time_format->second);
    } else if (name == "computername") {
      GetComputerNameString(value);
    } else if (name == "varnex_user_id") {
      value = current_user_id();
    } else if (name == "varnex_user") {
      // The name is looked up only with a user id and a connection; otherwise the variable expands
      // to nothing and its percent signs go too.
      value = current_user_id().empty() || !IsQMVConnected() ? "" : qmv_user::get_user_name(*this, current_user_id());
    } else if (batch && name == "batch_name") {
      value = batch->GetBatchName();
    } else if (batch && name == "batch_entity") {
      value = batch->GetBatchEntityID();
    } else if (batch && batch->GetJob() && name == "job_name") {
      value = batch->GetJob()->Name;
    } else if (batch && batch->GetJob() && name == "job_id") {
      value = batch->GetJob()->GetGuid();
    } else if (item && name.rfind("field:", 0) == 0) {
      value = item->get_FieldValue(name.substr(6));
    } else {
      value = vnx_get_variable_value(name, 0, nullptr, item);
      // A name no branch above takes counts as a variable only when this lookup yields text. The
      // branches above return true even for an empty value, so their marker disappears, while an
      // unknown one stays in the text.
      return !value.empty();
    }
    return true;
  };
  std::string out;
  size_t position = 0;
  while (position < text.size()) {
    size_t open = text.find('%', position);
    size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    if (close == std::string::npos) break;
    std::string value;
    // In "100% of %year%" the first pair encloses " of ", which is no variable, so "100% of " is
    // copied and the search resumes at the second "%", which then opens "%year%". "%%" encloses no
    // name and is never looked up.
    if (close > open + 1 && value_of(text.substr(open + 1, close - open - 1), value)) {
      out += text.substr(position, open - position) + value;
      position = close + 1;
    } else {
      // Not a variable: the first "%" stays and the second may open one.
      out += text.substr(position, close - position);
      position = close;
    }
  }
  // Adds what follows the last pair, including a lone "%" without a partner.
  return out + text.substr(position);
}

int varn_client::SendSmtpEmailToAdmin(const std::string& subject, const std::string& body, std::string& error) {
  error.clear();
  const std::string& address = station_config().mail.admin_address;
  if (address.empty()) {
    error = "The station has no administrator address";
    return 0;
  }
  if (!qmk_mail::fast_notification(*this, address, subject, body)) {
    error = "The mail to " + address + " could not be sent (see the trace)";
    return 0;
  }
  return 1;
}
