// The data templates test server: the real session object with the data templates screen at
// "/DataTemplates" reading its schemas from "<data folder>/program/qmv/xsd_templates", the
// variables reference of the field properties, and a test screen in the dashboard's slot that
// runs the icon picker on the value typed into "icon_current" and shows what it returned in
// "icon_result". Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include <webserver/dialogs/select_icon_dialog.h>
#include <webserver/fields/RegisterFieldScreens.h>
#include <webserver/session/qmk_screen.h>
#include <webserver/session/tests/qmv_test_server.h>
#include <webserver/templates/qmk_datatemplates.h>

#include <core/client/varn_client.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kProgram = "datatemplates_test_server";

class IconPickerTestScreen : public qmk_screen {
 public:
  int BuildView(webui::WVBoxLayout* layout, int) override {
    auto box = std::make_unique<webui::WContainerWidget>();
    auto* current = box->addNew<webui::WLineEdit>();
    current->setObjectName("icon_current");
    auto* pick = box->addNew<webui::WPushButton>("pick_icon");
    pick->setObjectName("pick_icon");
    auto* result = box->addNew<webui::WText>("", webui::TextFormat::Plain);
    result->setObjectName("icon_result");
    pick->clicked().connect([current, result] { result->setText("[" + select_icon_dialog(current->text()) + "]"); });
    layout->addWidget(std::move(box), 0);
    return 1;
  }
};

std::string ProgramFolder() {
  const char* data = std::getenv("VARN_DATA_DIR");
  return std::string(data ? data : ".") + "/program/";
}

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  std::filesystem::create_directories(ProgramFolder() + "qmv/xsd_templates");
  RegisterFieldScreens();
  qmk_register_screen(qmk_screen_slot::data_templates,
                      [] { return std::make_unique<qmk_datatemplates>(ProgramFolder()); });
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData, [] { return std::make_unique<IconPickerTestScreen>(); });
}
