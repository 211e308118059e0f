/*
 * Builds the parts of the capture-zone dialogs and fills them with values the dialogs hand over.
 * The toolbar and the engines table store no choice themselves: a click emits a signal, and the
 * new state appears when the owner calls SetState or ShowReading. The form helpers work in two
 * steps, NewForm laying out the rows with empty places and the dialog then binding a control under
 * each row's variable name. The auto-refresh choice and the progress dialog go through the current
 * qmk_app, and both cope with there being none.
 */
#include "varn_ocr_widgets.h"

#include "varn_img_view.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>

#include <core/users/qmv_user.h>

#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMenu.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WStackedWidget.h>
#include <webui/WTableColumn.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

namespace {

constexpr const char* kTableClasses = "table form-inline table-bordered table-hover table-condensed";

void SetCellText(webui::WTable* table, int row, int column, const std::string& text,
                 webui::TextFormat format = webui::TextFormat::Plain) {
  webui::WTableCell* cell = table->elementAt(row, column);
  // Cleared first, so that setting a cell again replaces its text instead of adding a second one.
  cell->clear();
  cell->addNew<webui::WText>(text, format);
}

}  // namespace

varn_ocr_helpline::varn_ocr_helpline(const std::string& text, const std::vector<std::string>& items,
                                     std::function<std::string(const std::string&)> pick) {
  setStyleClass("input-group input-group-sm");
  edit_ = addNew<webui::WLineEdit>(text);
  button_ = addNew<webui::WPushButton>("");
  button_->setStyleClass("btn-outline-secondary");
  auto menu = std::make_unique<webui::WPopupMenu>();
  // Each handler keeps its own copy of the item and of pick, since both parameters are gone by the
  // time a menu item is clicked.
  for (const std::string& item : items)
    menu->addItem(item)->triggered().connect([this, item, pick](webui::WMenuItem*) {
      edit_->setText(pick ? pick(item) : item);
      chosen_.emit();
    });
  button_->setMenu(std::move(menu));
}

varn_ocr_treatment_toolbar::varn_ocr_treatment_toolbar(const Translate& tr) : tr_(tr) {
  fit_ = addButton(std::make_unique<webui::WPushButton>("OFF"));
  fit_->setObjectName("treat_fit");
  fit_->setToolTip(tr_("Ajustar zona de captura al texto de fondo"));
  fit_->setCheckable(true);
  // Sends the opposite of the value last given to SetState; anything but "true", an empty value
  // included, counts as off and sends "true". adjusttotext_ is not changed here, so without a
  // SetState in between a second click sends the same value again.
  fit_->clicked().connect([this] { changed_.emit("adjusttotext", adjusttotext_ == "true" ? "false" : "true"); });
  mode_ = AddMenuButton("treat_mode", "Modo fondo", "backgroundmode",
                        {{tr_("Desactivado"), "false"}, {"GAUSSIAN", "GAUSSIAN"}, {"MEAN", "MEAN"}});
  filter_ = AddMenuButton("treat_filter", "Cambiar tratamiento de fondo", "backgroundfilter",
                          {{tr_("Activado"), "true"}, {tr_("Desactivado"), "false"}});
  // The strokes are a group of their own, which wraps below the background group where the
  // dialog's page is narrower than both.
  addSeparator();
  // The values are the stored property's texts: "0" for off, then "1" and "2" for the medium and
  // high strength.
  thicken_ = AddMenuButton("treat_dilate", "Engordar", "dilate",
                           {{tr_("Desactivado"), "0"}, {tr_("Engordar medio"), "1"}, {tr_("Engordar alto"), "2"}});
  thin_ = AddMenuButton("treat_erode", "Adelgazar", "erode",
                        {{tr_("Desactivado"), "0"}, {tr_("Adelgazar medio"), "1"}, {tr_("Adelgazar alto"), "2"}});
}

webui::WPushButton* varn_ocr_treatment_toolbar::AddMenuButton(
    const std::string& name, const std::string& tooltip, const std::string& property,
    const std::vector<std::pair<std::string, std::string>>& entries) {
  auto* button = addButton(std::make_unique<webui::WPushButton>(""));
  button->setObjectName(name);
  button->setToolTip(tr_(tooltip));
  auto menu = std::make_unique<webui::WPopupMenu>();
  // The value is copied by an init capture because a structured binding cannot be captured by name
  // before C++20, and because the entries do not outlive the call.
  for (const auto& [text, value] : entries)
    menu->addItem(text)->triggered().connect(
        [this, property, value = value](webui::WMenuItem*) { changed_.emit(property, value); });
  button->setMenu(std::move(menu));
  return button;
}

void varn_ocr_treatment_toolbar::Show(webui::WPushButton* button, const field_ocr::ButtonLook& look) {
  button->setText(look.caption);
  button->setIcon(webui::WLink(look.icon));
  // Sets the checked state from the stored property, whatever the click on a checkable button left
  // behind.
  button->setChecked(look.checked);
}

void varn_ocr_treatment_toolbar::SetState(const std::map<std::string, std::string>& properties) {
  // A missing key and an empty value both give the fallback, so a zone without stored strokes
  // shows the look of "0".
  auto property = [&](const char* key, const char* fallback) {
    auto found = properties.find(key);
    return found == properties.end() || found->second.empty() ? std::string(fallback) : found->second;
  };
  // Kept for the fit button's next click, which sends the opposite of it.
  adjusttotext_ = property("adjusttotext", "");
  Show(fit_, field_ocr::FitLook(adjusttotext_));
  Show(mode_, field_ocr::BackgroundModeLook(property("backgroundmode", ""), tr_));
  Show(filter_, field_ocr::BackgroundFilterLook(property("backgroundfilter", "")));
  Show(thicken_, field_ocr::StrokeLook("dilate", property("dilate", "0")));
  Show(thin_, field_ocr::StrokeLook("erode", property("erode", "0")));
}

varn_ocr_engines_table::varn_ocr_engines_table(bool own_only) {
  setStyleClass(kTableClasses);
  setHeaderCount(1);
  const char* headers[] = {"Engine", "Conf", "Result", "Raw Result"};
  for (int c = 0; c < 4; ++c) SetCellText(this, 0, c, headers[c]);
  const auto& rows = field_ocr::EngineRows();
  // Indexed by engine, not by table row; 0 can mean "no row" because table row 0 is the header.
  table_row_.assign(rows.size(), 0);
  int row = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (own_only && !rows[r].own) continue;
    // Rows are numbered without gaps. If the engines' own flags were true, false, true, own_only
    // would give table_row_ 1, 0, 2.
    table_row_[r] = ++row;
    webui::WTableCell* name = elementAt(row, 0);
    auto* label = name->addNew<webui::WText>(rows[r].label, webui::TextFormat::Plain);
    label->setObjectName(std::string("engine_") + rows[r].label);
    for (int c = 1; c < 4; ++c) SetCellText(this, row, c, "");
    // An engine that is not installed keeps its row, so a reading can still be shown there, but it
    // gets no click handler and no hand cursor.
    if (!rows[r].installed) {
      name->addStyleClass("text-muted");
      name->setToolTip("No instalado");
      continue;
    }
    name->decorationStyle().setCursor(webui::Cursor::PointingHand);
    const std::string engine = rows[r].engine;
    name->clicked().connect([this, engine] { engineChosen_.emit(engine); });
  }
}

void varn_ocr_engines_table::ShowReading(int row, const std::string& style, const std::string& confidence,
                                         const std::string& value, const std::string& raw) {
  // Starts at 1 to leave out the header. All rows are cleared because the previous reading may
  // have marked another one.
  for (int r = 1; r < rowCount(); ++r)
    for (const char* state : {"info", "danger", "warning", "success"}) rowAt(r)->removeStyleClass(state);
  // The range is tested before the lookup, so -1 or a number past the end also falls back to table
  // row 1. With table_row_ 1, 0, 2, engine 2 shows in row 2 and engine 1 in row 1.
  const int shown = row >= 0 && row < static_cast<int>(table_row_.size()) && table_row_[row] ? table_row_[row] : 1;
  rowAt(shown)->addStyleClass(style);
  SetCellText(this, shown, 1, confidence);
  SetCellText(this, shown, 2, value, webui::TextFormat::XHTML);
  SetCellText(this, shown, 3, raw);
}

namespace varn_ocr_form {

// The order here is the order on the page. Without a zone there are 12 rows; a zone adds three,
// one at the top, one after the negative format and one before "applychanges". The rows hold bare
// pointers to string literals, so copies of them stay valid.
std::vector<Row> DataRows(bool zone) {
  std::vector<Row> rows;
  if (zone) rows.push_back({"ZonePage", "Zona en página", true});
  rows.insert(rows.end(), {{"Charset", "Charset", true},
                           {"Davezar", "Davezarsearch", true},
                           {"searchmask", "SearchMask", false},
                           {"regexp", "Expresión regular", true},
                           {"captureline", "Línea captura", true},
                           {"removestring", "Eliminar cadena", true},
                           {"dateformat", "Formato fecha", true},
                           {"decimalseparator", "Separador decimales", true},
                           {"negativeformat", "Formato negativos", true}});
  if (zone) rows.push_back({"datafield", "Campo datos", true});
  rows.insert(rows.end(), {{"allowspaces", "", false}, {"allowcr", "", false}});
  if (zone) rows.push_back({"disableocr", "", false});
  rows.push_back({"applychanges", "", false});
  return rows;
}

const std::vector<Row>& CheckRows() {
  static const std::vector<Row> rows = {{"CheckMethod", "Algoritmo", true},
                                        {"TriggerLevel", "Nivel de disparo", true},
                                        {"CheckTrue", "Valor positivo", true},
                                        {"CheckFalse", "Valor negativo", true}};
  return rows;
}

// The markup is put together first and the labels are bound afterwards. A row's var must be unique
// within the form, since it names both the control's place and, after "Label_", the label's. The
// controls are left for the caller to bind.
std::unique_ptr<webui::WTemplate> NewForm(const std::vector<Row>& rows, const Translate& tr) {
  std::string markup = "<form class=\"form-horizontal\" role=\"form\">";
  for (const Row& row : rows) {
    const std::string var = row.var;
    markup +=
        "<div class=\"form-group form-group-sm row mb-1\"><label class=\"col-sm-4 control-label col-form-label\" "
        "for=\"${id:" +
        var + "}\">${Label_" + var + "}</label><div class=\"col-sm-8\">${" + var + "}</div></div>";
  }
  auto form = std::make_unique<webui::WTemplate>(markup + "</form>");
  // Resolves the id places in the markup, so that each label's "for" points at the control bound
  // under the same var.
  form->addFunction("id", &webui::WTemplate::Functions::id);
  form->addStyleClass("m-0");
  for (const Row& row : rows)
    form->bindString(std::string("Label_") + row.var,
                     *row.label ? (row.translated ? tr(row.label) : std::string(row.label)) : "&nbsp;",
                     *row.label ? webui::TextFormat::Plain : webui::TextFormat::XHTML);
  return form;
}

std::unique_ptr<webui::WComboBox> NewChoice(const std::vector<std::string>& items, const std::string& current,
                                            const std::string& name) {
  auto choice = std::make_unique<webui::WComboBox>();
  for (const std::string& item : items) choice->addItem(item);
  // The current value is matched by its text, so it has to be written as it is in items.
  choice->setCurrentIndex(choice->findText(current));
  choice->setObjectName(name);
  return choice;
}

std::unique_ptr<webui::WLineEdit> NewLine(const std::string& text, const std::string& name,
                                          const std::string& placeholder) {
  auto line = std::make_unique<webui::WLineEdit>(text);
  line->setObjectName(name);
  if (!placeholder.empty()) line->setPlaceholderText(placeholder);
  return line;
}

varn_ocr_helpline* BindHelpLine(webui::WTemplate* form, const char* var, std::unique_ptr<varn_ocr_helpline> line,
                                const std::string& placeholder, const std::string& prefix) {
  // The names are set before the line is moved into the form. With prefix "zone_" and var "regexp"
  // the edit is "zone_regexp" and the button "zone_regexp_help".
  line->edit()->setObjectName(prefix + var);
  line->menuButton()->setObjectName(prefix + var + "_help");
  if (!placeholder.empty()) line->edit()->setPlaceholderText(placeholder);
  return form->bindWidget(var, std::move(line));
}

std::unique_ptr<webui::WTable> NewResultTable(const Translate& tr, const std::string& name) {
  auto table = std::make_unique<webui::WTable>();
  table->setStyleClass(kTableClasses);
  table->setObjectName(name);
  table->setHeaderCount(1);
  const char* headers[] = {"Conf.", "Valor", "Lectura", "Motor"};
  for (int c = 0; c < 4; ++c) {
    table->elementAt(0, c)->addNew<webui::WText>(tr(headers[c]), webui::TextFormat::Plain);
    // Touches the data row's cell so that row 1 exists before the first reading is set.
    table->elementAt(1, c);
  }
  table->columnAt(0)->setWidth(webui::WLength(40));
  return table;
}

void SetResultCell(webui::WTable* table, int column, const std::string& text, webui::TextFormat format) {
  SetCellText(table, 1, column, text, format);
}

void SetResultStyle(webui::WTableRow* row, const std::string& style) {
  // The earlier state goes first, so that two confidence colours do not pile up on the row. The
  // engines table's "info" is not among the states cleared here.
  for (const char* state : {"danger", "warning", "success"}) row->removeStyleClass(state);
  row->addStyleClass(style);
}

void AddPillPages(webui::WContainerWidget* contents, const std::string& menu_name,
                  std::vector<std::pair<std::string, std::unique_ptr<webui::WWidget>>> pages, int first) {
  auto* frame = contents->addNew<webui::WContainerWidget>();
  auto* layout = frame->setLayout(std::make_unique<webui::WHBoxLayout>());
  auto stack = std::make_unique<webui::WStackedWidget>();
  // A plain pointer taken before the stack is moved into the layout; the loop and the selection
  // handler need it afterwards.
  auto* shown_pages = stack.get();
  auto menu = std::make_unique<webui::WMenu>();
  menu->setStyleClass("nav nav-pills nav-stacked");
  menu->setWidth(webui::WLength(150));
  menu->setObjectName(menu_name);
  // Menu item and page are added in the same turn, so they share an index; the handler relies on
  // this to find the page of a pill.
  for (auto& [label, page] : pages) {
    menu->addItem(label);
    shown_pages->addWidget(std::move(page));
  }
  auto* shown = layout->addWidget(std::move(menu), 0);
  layout->addWidget(std::move(stack), 1);
  shown->select(first);
  // Set by hand because the handler that ties the stack to the menu is connected later. The
  // handler's two pointers belong to widgets in the same frame.
  shown_pages->setCurrentIndex(first);
  shown->itemSelected().connect(
      [shown_pages, shown](webui::WMenuItem* item) { shown_pages->setCurrentIndex(shown->indexOf(item)); });
}

webui::WPushButton* AddFooterButton(webui::WContainerWidget* footer, const std::string& text, const char* icon,
                                    const char* name) {
  auto* button = footer->addNew<webui::WPushButton>(text);
  button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
  button->setObjectName(name);
  return button;
}

std::unique_ptr<varn_img_view> NewCropView(const std::string& name) {
  auto view = std::make_unique<varn_img_view>();
  view->resize(webui::WLength(240), webui::WLength(128));
  view->setAttributeValue("style", "border:1px inset #ddd;");
  view->setObjectName(name);
  return view;
}

namespace {
constexpr const char* kAutoRefreshParam = "dlg_fieldsetup_autorefresh";
}  // namespace

bool AutoRefreshChosen() {
  qmk_app* app = qmk_app::instance();
  // Without an application or a signed-in user the answer is false; the default "1" applies to a
  // user who has stored no choice.
  return app && app->has_user() && app->user().get_param_value(kAutoRefreshParam, "1") == "1";
}

void SaveAutoRefresh(bool on) {
  qmk_app* app = qmk_app::instance();
  // Without a signed-in user the choice is dropped silently.
  if (app && app->has_user()) app->user().save_param(kAutoRefreshParam, on ? "1" : "0");
}

// The scope is a member, so the dialog lasts as long as this object: keep it in a named local for
// the whole reading, as a temporary would end at once. When the scope holds no dialog, the object
// does nothing and the reading can go on without progress.
ReadingProgress::ReadingProgress() : scope_(qmk_app::instance(), "Field area change", "Reading area...") {
  if (!scope_) return;
  scope_.attach(100);
  scope_->SetText("Reading area....");
}

}  // namespace varn_ocr_form
