/*
 * Fills a two-column table of names and values with the station configuration and the details of
 * the request that started the session, for administrators only. CreateAppView checks the user,
 * creates the model and the view, and only then lets AddConfiguration and AddRequest append their
 * rows. Both go through AddItem, which decides by the row's name whether the value or the mask is
 * stored, so a secret is already hidden when it enters the model. The order matters: AddItem drops
 * rows silently while there is no model.
 */
#include "qmk_env_view_app.h"

#include "qmk_app.h"
#include "qmk_loc.h"
#include "qmk_session_map.h"

#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>
#include <webui/WHBoxLayout.h>
#include <webui/WServer.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The icon that AddItem gives to the first cell of a row.
constexpr const char* kIcon = "qmv/icons_o/16x16/html_tag2.png";

// Station keys shown by their configuration value, in the order of the table.
constexpr std::array kConfigurationHead{"current_config_file",
                                        "installation_directory",
                                        "program_data_dir",
                                        "program_files_dir",
                                        "station_id",
                                        "station_name",
                                        "station_output_dir",
                                        "station_work_dir",
                                        "station_config_dir",
                                        "station_hotfolder_dir",
                                        "station_notifications",
                                        "station_snapshot_dir",
                                        "station_udl_dir",
                                        "station_lists_dir",
                                        "station_log_dir",
                                        "station_gswin32c",
                                        "station_wkhtmltopdf",
                                        "station_RenderWith_gswin32c",
                                        "OCR_engine_type",
                                        "OCR_Tesseract_exe_path",
                                        "OCR_ScanSoft_exe_path",
                                        "OCR_Pegasus_exe_path",
                                        "OCR_NicomSoft_exe_path",
                                        "OCR_timeout_full",
                                        "OCR_timeout_field",
                                        "station_admin_smtp_Server",
                                        "station_admin_smtp_Port",
                                        "station_admin_smtp_Security",
                                        "station_admin_smtp_User",
                                        "station_admin_smtp_SenderName",
                                        "station_admin_smtp_SenderMail",
                                        "station_admin_smtp_ReplyTo",
                                        "station_admin_smtp_Def_Subject",
                                        "station_admin_mail",
                                        "qmv_serverid",
                                        "qmv_reverseproxy_root",
                                        "qmv_sqlinstance",
                                        "qmv_sqlcatalog",
                                        "qmv_provider",
                                        "qmv_sqllogintype",
                                        "qmv_sqluser",
                                        "qmv_maxsessions"};
// Kept apart from the head so that AddConfiguration can put two computed rows, the session count
// and the cloud directory, between the two groups. The value of dts_password never reaches the
// table, because its name contains "password".
constexpr std::array kConfigurationTail{"qmv_mainurl", "dts_host",     "dts_port",
                                        "dts_user",    "dts_password", "dts_startmode"};

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// the bytes of a UTF-8 name would be where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

qmk_env_view_app::~qmk_env_view_app() = default;

// Looks for the words anywhere in the lowered name, not for whole names: "dts_password" and
// "X-Token-Id" both count as secret, "station_admin_smtp_User" does not. A new configuration key
// that holds a secret is masked only if its name contains one of these words.
bool qmk_env_view_app::IsSecretName(const std::string& name) {
  const std::string lower = Lower(name);
  for (const char* word : {"password", "passwd", "pwd", "secret", "token"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Returns a pointer that the caller does not own: the row layout belongs to its container, which
// belongs to `layout`. Null means that nothing was added to `layout`.
webui::WHBoxLayout* qmk_env_view_app::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log("varn_qmv.exe", "qmk_env_view_app::CreateAppView");
  qmk_app* app = qmk_app::instance();
  // The dispatcher checks the right too; the page holds the server's configuration, so it
  // refuses on its own as well.
  if (!app || !app->has_user() || !app->user().IsAdministrator()) return nullptr;
  auto row = std::make_unique<webui::WHBoxLayout>();
  auto view = std::make_unique<webui::WTableView>();
  view->setObjectName("qmk_env_view");
  view->setWidth(webui::WLength(400));
  view->setSelectionMode(webui::SelectionMode::Extended);
  env_model = std::make_shared<webui::WStandardItemModel>(0, 0);
  // The model starts with no columns, so both must exist before the headers are set and before
  // AddItem writes a value into column 1.
  env_model->insertColumns(0, 2);
  env_model->setHeaderData(0, webui::Orientation::Horizontal, std::string(qmk_loc(*app, "Elemento")));
  env_model->setHeaderData(1, webui::Orientation::Horizontal, std::string(qmk_loc(*app, "Valor")));
  view->setModel(env_model);
  view->setColumnWidth(0, webui::WLength(200));
  view->setColumnWidth(1, webui::WLength(500));
  view->sortByColumn(0, webui::SortOrder::Ascending);
  // The plain pointer is taken while the unique_ptr still holds the view; the later move changes
  // the owner, not the object, so it stays valid as long as the page's widgets do.
  env_view = view.get();
  AddConfiguration();
  AddRequest();
  row->addWidget(std::move(view));
  // The kit's layouts do not nest: the row layout sits in a container of its own.
  auto holder = std::make_unique<webui::WContainerWidget>();
  // Read before the move below, after which `row` is null and could no longer give the return
  // value.
  auto* result = row.get();
  holder->setLayout(std::move(row));
  layout->addWidget(std::move(holder), 1);
  return result;
}

// Dereferences the application without a check, so it may run only after CreateAppView has found
// one with a signed-in administrator.
void qmk_env_view_app::AddConfiguration() {
  qmk_app& app = *qmk_app::instance();
  for (const char* key : kConfigurationHead) AddItem(key, app.GetConfigValue(key));
  // The sessions are counted only while a server instance exists; without one the row still
  // appears, with an empty value.
  AddItem("qmv_server_sessions",
          webui::WServer::instance() ? std::to_string(qmk_session_map::instance().size()) : std::string());
  AddItem("qmv_cloud_directory", app.cloud_directory());
  for (const char* key : kConfigurationTail) AddItem(key, app.GetConfigValue(key));
  AddItem("capture_dateformat", app.getDateFormat());
}

// Needs the application as AddConfiguration does. The parameters come from the client, and their
// names pass through the same test as the configuration keys, so a parameter called "token" shows
// the mask.
void qmk_env_view_app::AddRequest() {
  const webui::WEnvironment& environment = qmk_app::instance()->environment();
  auto parameters = environment.getParameterMap();
  // Sorts a local copy, leaving the environment alone. The sort compares names only and is stable,
  // so entries of equal name would keep their relative order.
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, value] : parameters) AddItem(name, value);
  AddItem("environment.clientAddress", environment.clientAddress());
  AddItem("environment.hostName", environment.hostName());
  AddItem("Headers.Accept-Language", environment.headerValue("Accept-Language"));
}

void qmk_env_view_app::AddItem(const std::string& name, const std::string& value) {
  if (!env_model) return;
  auto item = std::make_unique<webui::WStandardItem>(kIcon, name);
  item->setData(name, webui::ItemDataRole::User);
  // The count before the append is the index of the new row: with 5 rows present, the new one is
  // row 5, and its value goes to column 1 of that row.
  const int row = env_model->rowCount();
  env_model->appendRow(std::move(item));
  // The mask has a fixed length and replaces empty values too, so it tells neither how long a
  // secret is nor whether one is set.
  env_model->setData(env_model->index(row, 1), IsSecretName(name) ? std::string(kMask) : value,
                     webui::ItemDataRole::Edit);
}
