#pragma once
// The live web sessions as the session table records them: user (with a status icon, the
// session id as user data, draggable as "varn_session"), status text, session, address,
// machine, user id, start, last update, age in seconds and pending request. A session more
// than 30 s without update is marked with a warning; the viewer's own session is marked
// "Mi sesión". Column widths are kept per signed-in user ("varn_sessions_table_<column>").
// The "Sesión" column shows the kit's public page id: it names a page, but cannot act for
// it (that takes the page's cookie and token).

#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace webui {
class WLength;
class WTableView;
}  // namespace webui

class varn_sessions_Model : public webui::WStandardItemModel {
 public:
  std::string mimeType() const override { return "varn_session"; }
};

class varn_sessions_table : public webui::WObject {
 public:
  static constexpr int kColumns = 10;

  varn_sessions_table();
  ~varn_sessions_table() override;

  std::unique_ptr<webui::WTableView> CreateView();
  // Refills the list from the session table (one query), once the rows silent for longer
  // than the session time-out and one session-timer tick are removed: their browsers went
  // away. A database error leaves the rows read so far and goes to the status text.
  bool Populate();

  // Whole seconds from `then` to `now`, rounded to the nearest; none without a date.
  static std::optional<long long> SecondsSince(const std::optional<std::tm>& then,
                                               std::chrono::system_clock::time_point now);
  // "%Y-%m-%dT%H:%M:%S", or "Invalid DateTime".
  static std::string DateText(const std::optional<std::tm>& date);

  std::shared_ptr<varn_sessions_Model> model;
  webui::WTableView* view = nullptr;

 private:
  void ReadRows();
};
