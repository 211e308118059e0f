/*
 * Shows the recorded web sessions with their age and a mark for those that have gone quiet.
 * Populate resets the columns, deletes the rows silent for too long and lets ReadRows append one
 * row for each session the query returns. ReadRows throws on a failed query, and Populate catches
 * that and reports it through the application. The model is made in the constructor, while the
 * view belongs to whoever called CreateView.
 */
#include "varn_sessions_table.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_column_widths.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/users/qmk_sessman.h>
#include <webserver/session/qmk_host_services.h>
#include <webui/WLength.h>
#include <webui/WServer.h>
#include <webui/WStandardItem.h>
#include <webui/WTableView.h>

#include <cmath>

namespace {

constexpr const char* kTable = "varn_sessions_table";
// The order must match the cells pushed in ReadRows.
constexpr const char* kHeaders[varn_sessions_table::kColumns] = {
    "Usuario", "Estado", "Sesión", "Ip", "Máquina", "Id usuario", "Iniciada", "Actualizada", "Segundos", "Petición"};
constexpr int kUntranslatedHeader = 3;  // "Ip"
constexpr long long kStaleSeconds = 30;

// The inner join leaves out a session whose userid has no row in qmv_users.
constexpr const char* kQuery =
    "SELECT qmv_users.name AS name, qmv_session_man.* FROM qmv_session_man INNER JOIN qmv_users ON "
    "qmv_session_man.userid = qmv_users.id";

// A live session writes its row at every tick of its session timer, and the server ends a
// page that the browser has not reached for the session time-out: a row silent for longer
// than both is left by a session whose browser went away (or whose server ended).
std::chrono::milliseconds LongestSilence() {
  // The default configuration serves only when no server instance exists. With a time-out of 600 s
  // and a tick of 10 s, for example, the result is 610 s.
  std::chrono::milliseconds timeout = webui::ServerConfig().sessionTimeout;
  if (const webui::WServer* server = webui::WServer::instance()) timeout = server->configuration().sessionTimeout;
  return timeout + qmk_host().settings.session.session_tick;
}

// Stores the value with its own type, so the age stays a double while the other cells hold text.
std::unique_ptr<webui::WStandardItem> Cell(const std::any& value) {
  auto item = std::make_unique<webui::WStandardItem>();
  item->setData(value, webui::ItemDataRole::Edit);
  return item;
}

}  // namespace

varn_sessions_table::varn_sessions_table() : model(std::make_shared<varn_sessions_Model>()) {}

varn_sessions_table::~varn_sessions_table() = default;

std::optional<long long> varn_sessions_table::SecondsSince(const std::optional<std::tm>& then,
                                                           std::chrono::system_clock::time_point now) {
  if (!then) return std::nullopt;
  std::tm local = *then;
  // -1 lets mktime work out daylight saving for that date. The work is done on a copy because
  // mktime rewrites its argument; the date is taken as local time.
  local.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&local);
  // mktime reports a date it cannot represent as -1, which is treated like a missing date.
  if (stamp == static_cast<std::time_t>(-1)) return std::nullopt;
  const double seconds = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(stamp)).count();
  // The cast cuts toward zero, so half a second is added away from zero first: 2.5 gives 3 and
  // -2.5 gives -3. Negative values arise when the date lies after now.
  return static_cast<long long>(seconds < 0 ? seconds - 0.5 : seconds + 0.5);
}

std::string varn_sessions_table::DateText(const std::optional<std::tm>& date) {
  if (!date) return "Invalid DateTime";
  char text[64];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &*date) == 0) return "Invalid DateTime";
  return text;
}

std::unique_ptr<webui::WTableView> varn_sessions_table::CreateView() {
  auto table = qmk_list_view("sessions_table", kTable);
  view = table.get();
  return table;
}

bool varn_sessions_table::Populate() {
  qmk_app* app = qmk_app::instance();
  if (!app) return true;
  std::vector<std::string> headers;
  for (int column = 0; column < kColumns; ++column)
    headers.push_back(column == kUntranslatedHeader ? kHeaders[column] : qmk_loc(*app, kHeaders[column]));
  qmk_reset_list(app->user(), model, view, headers, kTable);
  try {
    // Runs before the read so that the removed sessions do not appear. Both share one try block,
    // so a deletion that throws also skips the read and the list stays empty.
    app->sessman().delete_sessions_updated_before(std::chrono::system_clock::now() - LongestSilence());
    ReadRows();
  } catch (const std::exception& error) {
    app->ReportDbError("varn_sessions_table::Populate", "qmv_session_man", error.what());
  }
  return true;
}

void varn_sessions_table::ReadRows() {
  // Dereferenced without a test because Populate, the caller, has already returned if there is no
  // application.
  qmk_app& app = *qmk_app::instance();
  qmk_recordset query(app.client());
  if (!query.do_select(kQuery)) throw std::runtime_error(query.last_error());
  const std::string own_session = app.sessionId();
  // Taken once, so the ages of all rows refer to the same moment.
  const auto now = std::chrono::system_clock::now();
  for (; !query.is_eof(); query.move_next()) {
    const std::string session = query.get_val_string("sessionid");
    const auto started = query.get_val_date("ldat");
    const auto updated = query.get_val_date("lupt");
    const auto age = SecondsSince(started, now);
    const auto silent = SecondsSince(updated, now);

    auto user = Cell(query.get_val_string("name"));
    user->setData(session, webui::ItemDataRole::User);
    user->setDragEnabled(true);
    // Tested before the own-session case, so the viewer's own row shows the warning too once it is
    // silent for 31 s; exactly 30 s is not yet stale. A row without an update date gets no
    // warning.
    if (silent && *silent > kStaleSeconds) {
      user->setIcon("qmv/icons_o/24x24/sign_warning.png");
    } else if (session == own_session) {
      user->setIcon("qmv/icons_o/24x24/repeat.png");
      user->setToolTip(qmk_loc(app, "Mi sesión"));
    } else {
      user->setIcon("qmv/icons_o/24x24/user.png");
    }
    webui::WStandardItem::Items row;
    row.push_back(std::move(user));
    // Fills columns 1 to 5, in the order of kHeaders.
    for (const char* column : {"admstat1", "sessionid", "ip", "machineid", "userid"})
      row.push_back(Cell(query.get_val_string(column)));
    row.push_back(Cell(DateText(started)));
    row.push_back(Cell(DateText(updated)));
    // Without a start date the cell holds empty text, not 0, which would read as a session just
    // begun.
    row.push_back(Cell(age ? std::any(static_cast<double>(*age)) : std::any(std::string())));
    row.push_back(Cell(query.get_val_string("admstat2")));
    model->appendRow(std::move(row));
  }
}
