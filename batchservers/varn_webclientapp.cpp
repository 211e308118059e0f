/*
 * Builds the status page that one browser page sees. The constructor creates a client of its own
 * where the profile asks for one, then CreateAppView clears the page and fills it again: the
 * toolbar first, then the view that the internal path names. Toolbar buttons for the views only
 * change that path and rebuild, so the path alone decides what is shown. The context, with its
 * stop event, and the activity list are shared with the rest of the server, and both ways of
 * stopping end in RequestStop.
 */
#include "varn_webclientapp.h"

#include "ActivityList.h"
#include "BatchServerContext.h"
#include "BatchServerWorker.h"
#include "LogView.h"
#include "ServerInfo.h"
#include "StatusTable.h"

#include <core/log/CNFLogAv.h>
#include <core/log/TraceLog.h>
#include <core/util/StaticFileUrl.h>
#include <webui/LocalRequest.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WServer.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <ctime>
#include <iostream>

namespace {

constexpr const char* kIconFolder = "qmv/icons_o/";

std::unique_ptr<webui::WPushButton> ToolButton(const std::string& text, const std::string& icon) {
  auto button = std::make_unique<webui::WPushButton>(text);
  button->setIcon(std::string(kIconFolder) + icon);
  return button;
}

void AddSeparator(webui::WToolBar& toolbar) {
  auto separator = std::make_unique<webui::WText>();
  separator->setStyleClass("toolbar-separator");
  toolbar.addWidget(std::move(separator));
}

}  // namespace

varn_webclientapp::varn_webclientapp(const webui::WEnvironment& environment, BatchServerContext& context)
    : webui::WApplication(environment), context_(context) {
  // Must come before CreateAppView, which connects this client and reads the installation folder
  // through Client().
  if (context_.profile.own_page_client) client_ = std::make_unique<C_My_vnclient>();
  CreateAppView();
}

// Defined here because the header only forward-declares the types its unique_ptr members have to
// delete.
varn_webclientapp::~varn_webclientapp() = default;

// The page's own client if it has one, otherwise the context's, which other code may be using too.
// The cast gives both branches the same type.
varn_client& varn_webclientapp::Client() { return client_ ? static_cast<varn_client&>(*client_) : context_.client; }

// Dereferences client_ without a check, so it may only be called on a page that has its own
// client, as CreateAppView makes sure.
bool varn_webclientapp::ConnectDatabase() {
  CNFLogAv log(context_.profile.build_name, "varn_webclientapp::ConnectDatabase");
  // Created once and kept over rebuilds, whereas the configuration below is loaded again on each
  // call.
  if (!user_) user_ = std::make_unique<qmv_user>(*client_);
  client_->set_PROGRAM_NAME(context_.profile.build_name);
  client_->LoadConfigFile("", 0);
  if (client_->IsQMVConnected()) {
    user_->set_system_user(*client_);
    return true;
  }
  // The status text gets the general message only; the client's last error goes to the log with
  // it.
  client_->AddStatusText(BatchServerWorker::kDatabaseError, 0, 0);
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
             std::string(BatchServerWorker::kDatabaseError) + ":" + client_->last_error());
  return false;
}

void varn_webclientapp::CreateAppView() {
  // Runs on each rebuild, so every change of view reads the configuration again. The result is
  // ignored on purpose: the views have to work without a database too.
  if (client_) ConnectDatabase();
  // Without this the widgets of the previous view would stay on the page beside the new ones.
  root()->clear();
  for (const char* sheet : {"qmv/qmv_styles_v1.css", "resources/everywidget.css"})
    useStyleSheet(url_addLastVersionToFile(sheet, Client().GetInstallationFolder()), "all");
  root()->setStyleClass("maindiv");
  root()->setOverflow(webui::Overflow::Hidden);

  auto layout = std::make_unique<webui::WVBoxLayout>();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CreateToolbar());
  const std::string& path = internalPath();
  // A path that matches no branch, or "/closeserver" where the profile does not offer it, leaves
  // the toolbar alone on the page.
  if (path == "/" || path.empty()) {
    ViewConfiguration(*layout);
  } else if (path == "/view_activity") {
    ViewActivity(*layout);
  } else if (path == "/view_log") {
    ViewLog(*layout);
  } else if (path == "/closeserver" && context_.profile.has_closeserver) {
    RequestStop();
  }
  // The root takes ownership of the layout here, so the views above must have added their widgets
  // before this line.
  root()->setLayout(std::move(layout));
}

std::unique_ptr<webui::WContainerWidget> varn_webclientapp::CreateToolbar() {
  auto container = std::make_unique<webui::WContainerWidget>();
  auto* toolbar = container->addNew<webui::WToolBar>();
  toolbar->setMargin(15, webui::Side::Right);

  // A disabled button serves as a label for the service name.
  auto* name = toolbar->addButton(ToolButton(context_.service_name, "24x24/server_earth.png"));
  name->disable();
  for (int i = 0; i < context_.profile.toolbar_separators; ++i) AddSeparator(*toolbar);
  toolbar->addButton(ToolButton("Configuration", "24x24/gearwheels.png"))->clicked().connect([this] { ShowPath("/"); });
  toolbar->addButton(ToolButton("View Activity", "24x24/step.png"))->clicked().connect([this] {
    ShowPath("/view_activity");
  });
  toolbar->addButton(ToolButton("View Log", "24x24/step.png"))->clicked().connect([this] { ShowPath("/view_log"); });
  if (context_.profile.has_stop_button) {
    AddSeparator(*toolbar);
    toolbar->addButton(ToolButton("Stop", "24x24/uninstall.png"))->clicked().connect([this] { ConfirmStopService(); });
  }
  return container;
}

void varn_webclientapp::ShowPath(const std::string& path) {
  // The path is set first because CreateAppView reads it to choose the view.
  setInternalPath(path);
  CreateAppView();
}

void varn_webclientapp::ViewConfiguration(webui::WVBoxLayout& layout) {
  setTitle(context_.profile.title);
  webui::WTable* table = StatusTable::Add(layout, {{"#"}, {"Value"}});
  ServerInfoSource source;
  source.profile = &context_.profile;
  source.client = &Client();
  source.file_version = context_.file_version;
  source.doc_root = context_.docroot;
  // A running web server's own document root replaces the one from the context; without an
  // instance the context's value stays and the application root is not filled in.
  if (webui::WServer* server = webui::WServer::instance()) {
    source.app_root = server->appRoot();
    source.doc_root = server->docRoot();
  }
  source.internal_path = internalPath();
  for (const auto& [label, value] : CollectServerInfo(source)) StatusTable::AddRow(*table, {label, value});
}

void varn_webclientapp::ViewActivity(webui::WVBoxLayout& layout) {
  setTitle(context_.profile.title);
  webui::WTable* table = StatusTable::Add(layout, {{"#", 60}, {"Date", 180}, {"Desc"}});
  for (const ActivityList::Entry& entry : ActivityList::Instance().NewestFirst())
    StatusTable::AddRow(*table, {entry.number, entry.date, entry.text});
}

void varn_webclientapp::ViewLog(webui::WVBoxLayout& layout) {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->addButton(ToolButton("", "16x16/recycle.png"));
  layout.addWidget(std::move(bar));
  webui::WTable* table = StatusTable::Add(layout, {{"#"}});
  // The trace file is looked up by the current time, so a page rebuilt after midnight asks for the
  // new day's path.
  const std::string path = TraceLog::Instance().FilePath(context_.profile.build_name, std::time(nullptr));
  for (const std::string& line : LogView::LastLines(path)) {
    StatusTable::AddRow(*table, {line});
    // The lines shown are written to the console as well, and flushed once after the loop instead
    // of per line.
    std::cout << line << "\n";
  }
  std::cout << std::flush;
}

void varn_webclientapp::ConfirmStopService() {
  const webui::StandardButton answer = webui::WMessageBox::show(
      "Warning", "Do you want to stop the service?", webui::StandardButton::Yes | webui::StandardButton::Cancel);
  // Any answer but Yes leaves the server running.
  if (answer == webui::StandardButton::Yes) RequestStop();
}

// The server ends in order after its current pass, so no import or export is cut short.
void varn_webclientapp::RequestStop() {
  // A request that fails the check is dropped without a message. Setting the event only asks for
  // the stop; this call does not wait for it.
  if (webui::LocalRequest::MayControlServer(environment())) context_.stop_event.Set();
}
