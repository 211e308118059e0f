/*
 * Builds a page of menus, a dialog, a page stack, radio buttons, key rules and a scroll area,
 * whose named widgets can be driven from a browser. Handlers on the server write what happened as
 * a short text into one shared report widget, while the hide count, click count and area size have
 * texts of their own. The constructor makes the report widget before it calls the builders, since
 * their handlers write into it. Menus and groups used after a builder returns are held by members
 * or handed to a widget.
 */
#include "MenusTestApp.h"
#include "TestNamed.h"

#include <webui/KeyRule.h>
#include <webui/WButtonGroup.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WLineEdit.h>
#include <webui/WMenuItem.h>
#include <webui/WNavigationBar.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WRadioButton.h>
#include <webui/WScrollArea.h>
#include <webui/WSplitButton.h>
#include <webui/WStackedWidget.h>
#include <webui/WText.h>

namespace webui {
namespace {

// A scroll area that reports its size, as the thumbnail strip's area does.
class SizeReportingArea : public WScrollArea {
 public:
  // Asks for layout sizes, which layoutSizeChanged below turns into text such as "size 200x100".
  explicit SizeReportingArea(WText* report) : report_(report) { setLayoutSizeAware(true); }

 protected:
  void layoutSizeChanged(int width, int height) override {
    report_->setText("size " + std::to_string(width) + "x" + std::to_string(height));
  }

 private:
  // Not owned: the text belongs to the page's root, which gets it before the area.
  WText* report_;
};

// Control is the only modifier told apart, so Ctrl+Shift with a key reads the same as Ctrl with
// that key.
std::string keyText(const WKeyEvent& event) {
  return std::to_string(static_cast<int>(event.key())) +
         (event.modifiers().test(KeyboardModifier::Control) ? " ctrl" : "");
}

}  // namespace

std::unique_ptr<WApplication> MenusTestApp::create(const WEnvironment& environment) {
  return std::make_unique<MenusTestApp>(environment);
}

MenusTestApp::MenusTestApp(const WEnvironment& environment) : WApplication(environment) {
  setTitle("webui menus");
  report_ = named(root()->addNew<WText>("", TextFormat::Plain), "report");
  buildNavigationBar();
  buildPopup();
  buildDialogMenu();
  buildSplitButton();
  buildStack();
  buildRadios();
  buildKeys();
  buildScrollArea();
}

MenusTestApp::~MenusTestApp() = default;

// Replaces the text, so only the latest event can be read; a second handler run by the same click
// overwrites the first one's words.
void MenusTestApp::report(const std::string& text) { report_->setText(text); }

// A menu without a parent, opened at the click, as the canvas and tree screens open theirs.
void MenusTestApp::buildPopup() {
  // Held by the application because no widget owns it; a local menu would be gone by the time the
  // button is clicked.
  popup_ = std::make_unique<WPopupMenu>();
  named(popup_.get(), "popup");
  popup_->addItem("icons/one.png", "Uno");
  popup_->addSeparator();
  named(popup_->addItem("Marcar"), "checkable")->setCheckable(true);
  auto sub = std::make_unique<WPopupMenu>();
  named(sub->addItem("Sub A"), "sub-a");
  named(popup_->addMenu("Más", std::move(sub)), "more");
  popup_->addItem("Nada")->setDisabled(true);
  popup_->setAutoHide(true, 300);
  // Entries of the sub-menu arrive here too. A checkable entry has already changed when this runs,
  // so the first choice of "Marcar" reports "triggered Marcar on" and the next one "triggered
  // Marcar off".
  popup_->triggered().connect([this](WMenuItem* item) {
    report("triggered " + item->text() + (item->isCheckable() ? (item->isChecked() ? " on" : " off") : ""));
  });
  auto* hideCount = named(root()->addNew<WText>("hidden 0", TextFormat::Plain), "hide-count");
  // Counted in a text of its own, because the menu hides before it reports the chosen entry and
  // that report would overwrite the count.
  popup_->aboutToHide().connect([this, hideCount] { hideCount->setText("hidden " + std::to_string(++hidden_)); });
  auto* open = named(root()->addNew<WPushButton>("abrir"), "open-popup");
  open->clicked().connect([this](const WMouseEvent& event) { popup_->popup(event); });
}

void MenusTestApp::buildNavigationBar() {
  auto* bar = named(root()->addNew<WNavigationBar>(), "navbar");
  bar->setTitle("Varnex", WLink("https://example.org/"));
  bar->addStyleClass("navbar-inverse");
  auto main = std::make_unique<WMenu>();
  main->addItem("Pizarra")->setLink(WLink(LinkType::InternalPath, "/Dashboard"));
  main->addItem("Lotes")->setLink(WLink(LinkType::InternalPath, "/Batches"));
  auto user = std::make_unique<WMenu>();
  auto userMenu = std::make_unique<WPopupMenu>();
  userMenu->addItem("Editar mi cuenta")->setLink(WLink(LinkType::InternalPath, "/editaccount"));
  userMenu->addSeparator();
  userMenu->addItem("Cerrar sesión")->setLink(WLink(LinkType::InternalPath, "/logout"));
  // Taken before the menu is moved into its parent item, so that its own itemSelected can be
  // connected below.
  WMenu* userPopup = userMenu.get();
  named(user->addMenu("usuario", std::move(userMenu)), "user-item");
  WMenu* mainMenu = bar->addMenu(std::move(main));
  bar->addMenu(std::move(user), AlignmentFlag::Right);
  // One handler serves both menus and takes the path from the chosen item's link, so "Lotes"
  // reports "selected /Batches".
  auto chosen = [this](WMenuItem* item) { report("selected " + item->link().internalPath()); };
  mainMenu->itemSelected().connect(chosen);
  userPopup->itemSelected().connect(chosen);
}

// A button with a menu inside a modal dialog: the menu is drawn outside the dialog and
// still takes its clicks.
void MenusTestApp::buildDialogMenu() {
  auto* open = named(root()->addNew<WPushButton>("diálogo"), "open-dialog");
  // exec() keeps this handler waiting until the dialog ends. That is why the dialog can be a
  // local, and why the menu's handler may hold a reference to it and a pointer to its field.
  open->clicked().connect([this] {
    WDialog dialog("Ejemplos");
    auto* button = named(dialog.contents()->addNew<WPushButton>("ejemplos"), "dialog-menu-button");
    auto menu = std::make_unique<WPopupMenu>();
    menu->addItem("0123456789");
    menu->addItem("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    WLineEdit* field = named(dialog.contents()->addNew<WLineEdit>(), "dialog-field");
    // Connected before setMenu takes the menu, since `menu` is empty after the move. Choosing an
    // entry fills the field and accepts the dialog in one step.
    menu->triggered().connect([field, &dialog](WMenuItem* item) {
      field->setText(item->text());
      dialog.accept();
    });
    button->setMenu(std::move(menu));
    // The field is still there because `dialog` lives to the end of the handler. A dialog closed
    // in another way reports nothing.
    if (dialog.exec() == DialogCode::Accepted) report("dialog " + field->text());
  });
}

void MenusTestApp::buildSplitButton() {
  auto* split = named(root()->addNew<WSplitButton>("Acciones"), "split");
  auto menu = std::make_unique<WPopupMenu>();
  menu->addItem("Copiar");
  menu->addItem("Pegar");
  // Reports choices only; opening the menu from either part of the button leaves the report as it
  // was.
  menu->triggered().connect([this](WMenuItem* item) { report("split " + item->text()); });
  split->setMenu(std::move(menu));
  // A click on the action part opens the menu too, by clicking the drop-down part.
  split->actionButton()->clicked().connect(
      [split](const WMouseEvent& event) { split->dropDownButton()->clicked().emit(event); });
}

void MenusTestApp::buildStack() {
  auto* menu = named(root()->addNew<WMenu>(), "pages-menu");
  menu->setStyleClass("nav nav-pills");
  auto* stack = named(root()->addNew<WStackedWidget>(), "pages");
  stack->addNew<WText>("página uno");
  stack->addNew<WText>("página dos");
  menu->addItem("Uno");
  menu->addItem("Dos");
  // Selected before the handler is connected, so the first page does not write a report.
  menu->select(0);
  // Items and pages are matched by position: "Dos" has index 1, shows the second page and reports
  // "page 1". Both lists must therefore be filled in the same order.
  menu->itemSelected().connect([this, menu, stack](WMenuItem*) {
    stack->setCurrentIndex(menu->currentIndex());
    report("page " + std::to_string(stack->currentIndex()));
  });
}

void MenusTestApp::buildRadios() {
  auto* box = named(root()->addNew<WContainerWidget>(), "radios");
  group_ = std::make_unique<WButtonGroup>();
  WButtonGroup* group = group_.get();
  for (const char* label : {"Todo", "Hoy", "Ayer"}) {
    auto* button = box->addNew<WRadioButton>(label);
    button->setInline(false);
    group->addButton(button);
  }
  // Done before checkedChanged is connected, so the starting choice is not reported.
  group->setSelectedButtonIndex(0);
  group->checkedChanged().connect([this, group](WRadioButton* button) {
    report("checked " + std::to_string(group->checkedId()) + " " + button->text());
  });
  auto* remember = named(box->addNew<WCheckBox>("Recordar"), "remember");
  auto* clicks = named(root()->addNew<WText>("clicks 0", TextFormat::Plain), "click-count");
  // The count lives inside the handler, which has to be mutable to raise it. It counts clicks,
  // whether they set or clear the box.
  remember->clicked().connect([clicks, count = 0]() mutable { clicks->setText("clicks " + std::to_string(++count)); });
  auto* last = named(root()->addNew<WPushButton>("último"), "check-last");
  last->clicked().connect([this, group] {
    group->setCheckedButton(group->button(2));
    // Leaves out the label, so "checked 2" can be told from the "checked 2 Ayer" that the group's
    // own handler writes.
    report("checked " + std::to_string(group->checkedId()));
  });
}

// F5 and Ctrl+arrows are the screen's accelerators: their browser defaults are prevented,
// every other key (typing) is left alone.
void MenusTestApp::buildKeys() {
  named(root()->addNew<WLineEdit>(), "typing");
  // These rules only stop the browser's own action; what gets reported is decided separately in
  // the handler below. That handler takes Ctrl with any key, which is wider than the range 37 to
  // 40 here, so a new accelerator may need a change in both places.
  preventDefaultKeys(*globalKeys(), {{116, 116, {}, {}}, {37, 40, KeyboardModifier::Control, {}}});
  globalKeyWentDown().connect([this](const WKeyEvent& event) {
    if (event.key() == Key::F5 || event.modifiers().test(KeyboardModifier::Control)) report("key " + keyText(event));
  });
}

void MenusTestApp::buildScrollArea() {
  // Kept apart from the shared report, which a size arriving after a scroll would otherwise
  // overwrite.
  auto* sizeReport = named(root()->addNew<WText>("", TextFormat::Plain), "size-report");
  auto* area = named(root()->addNew<SizeReportingArea>(sizeReport), "scroll");
  area->resize(200, 100);
  area->setScrollBarPolicy(ScrollBarPolicy::AlwaysOn);
  auto content = std::make_unique<WContainerWidget>();
  // Larger than the 200 by 100 area both ways, so it can scroll in both directions. Downwards
  // there are about 1000 - 100 = 900 pixels to go, which leaves room for the 300 set below.
  content->resize(1000, 1000);
  area->setWidget(std::move(content));
  area->scrolled().connect([this](const WScrollEvent& event) {
    report("scroll " + std::to_string(event.scrollX()) + "," + std::to_string(event.scrollY()) + " " +
           std::to_string(event.viewportWidth()) + "x" + std::to_string(event.viewportHeight()));
  });
  auto* down = named(root()->addNew<WPushButton>("bajar"), "scroll-down");
  down->clicked().connect([this, area] {
    area->verticalScrollBar()->setValue(300);
    // Reads the value back within the same handler, before a scroll event from the browser can
    // come in; that event is reported separately by the scrolled handler.
    report("moved " + std::to_string(area->verticalScrollBar()->value()));
  });
}

}  // namespace webui
