/*
 * Sets up a client and user pair for one pass and builds the callbacks that tie a batch run to the
 * server. The constructor only names the client; LoadConfiguration comes next, then Connect, which
 * needs the settings and gives the user its system identity. Log writes through the same client.
 */
#include "PassClient.h"

#include "BatchServerContext.h"

#include <common/KillPoint.h>
#include <core/ocr/CBatch_processing.h>

#include <cstdio>

PassClient::PassClient(const BatchServerContext& context) : client_(std::make_unique<C_My_vnclient>()) {
  client_->set_SERVICE_NAME(context.service_name);
  client_->set_LOG_FILE(std::string(context.profile.build_name) + ".exe");
  client_->SetInstallationFolder(context.docroot);
  // The user is built on the client, so the client has to exist first.
  user_ = std::make_unique<qmv_user>(*client_);
}

PassClient::~PassClient() { user_.reset(); }  // before the client it uses

void PassClient::LoadConfiguration() {
  client_->LoadConfigFile("", 0);
  client_->LoadTranslationTable("QMV", "spanish");
}

bool PassClient::Connect() {
  client_->ConnectQMVDatabase();
  // Success is judged by the connection state, and the user is left untouched when there is no
  // connection.
  if (!client_->IsQMVConnected()) return false;
  user_->set_system_user(*client_);
  return true;
}

bool PassClient::Log(const std::string& activity, const std::string& description, int code,
                     const std::string& object_id, const std::string& object_type, double seconds) {
  return qmv_user::log_user_activity(*client_, qmv_user::kSystemUserId, activity, description, code, object_id,
                                     object_type, seconds) != 0;
}

// The context is captured by reference and must outlive the callback; the event is tested anew on
// each call, so a stop set during a run is seen.
std::function<bool()> PassCancelCallback(BatchServerContext& context) {
  return [&context] { return context.stop_event.IsSet(); };
}

// Holds the client by reference, so the client must live as long as the run that reports through
// it. Both paths return 1.
std::function<int(int, int, int, int, const std::string&)> PassProgressCallback(C_My_vnclient& client) {
  return [&client](int steps, int step, int items, int item, const std::string& text) {
    if (steps == -1) {
      client.AddStatusText(text, 0, 0);
      return 1;
    }
    // Tests end the server at a step's n-th item: VARN_PASS_KILL_AT="OCR:2", say.
    KillPoint("VARN_PASS_KILL_AT", text.substr(0, text.find(' ')).c_str());
    char head[96];
    // Step and item count from 0 and are shown from 1: steps 3, step 0, items 20, item 4 gives
    // "Steep 1/3 (Item 5/20): ". Four ints of up to 11 characters plus the fixed text fit in the
    // 96 bytes.
    std::snprintf(head, sizeof head, "Steep %d/%d (Item %d/%d): ", step + 1, steps, item + 1, items);
    client.AddStatusText(head + text, 0, 0);
    return 1;
  };
}

void AttachPassCallbacks(CBatch_processing& processing, BatchServerContext& context, C_My_vnclient& client) {
  processing.SetCancelCallback(PassCancelCallback(context));
  processing.SetProgressCallback(PassProgressCallback(client));
}

std::string BatchCountersText(const std::string& name, int documents, int images, int errors, int toconfig) {
  return name + " (" + std::to_string(documents) + " documents, " + std::to_string(images) + " images, " +
         std::to_string(errors) + " errors, " + std::to_string(toconfig) + " to config templates)";
}
