#pragma once
// The job's notifications page ("Configuración de notificaciones"): for each of the sixteen
// batch and document events, whether its e-mail is active and who receives it, both kept as
// the job's overrides of the global parameters (the event key, and the key followed by
// "Active" with "1" or "0"). While recipients are typed the users' e-mail addresses and the
// placeholders are offered; matching runs on the server, so only the matches reach the browser.

#include <webui/WSuggestionPopup.h>

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Job;
namespace webui {
class WTable;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_notifications {
 public:
  explicit qmk_jobcfg_notifications(C_Varnex_Job* job);
  ~qmk_jobcfg_notifications();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();
  // (Re)fills the events table from the job's overrides.
  void PopulateNotifications(webui::WTable* table);
  // Appends the row of one event; 1.
  int AddEvent(const std::string& key);

  // The sixteen event keys in display order, and the placeholders offered after the addresses.
  static const std::vector<std::string>& EventKeys();
  static const std::vector<std::string>& Placeholders();
  static webui::WSuggestionPopup::Options SuggestionOptions();

 private:
  void AddUserAddresses();
  void StoreFlag(const std::string& key, bool active);

  C_Varnex_Job* job;
  webui::WTable* events = nullptr;
  std::unique_ptr<webui::WSuggestionPopup> suggestions;
};
