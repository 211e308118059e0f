/*
 * Fills a pane with clickable tasks, each tied to a text key that typeSelected emits on a click.
 * Populate rebuilds the whole list: fixed links first, then, if there is a batch with a job, the
 * master-key problems counted over its documents and the types read from the database. All of
 * these go through AddEntry, which keeps the list, the entry-to-key map and the running position
 * in step. create_view must have set taskList before Populate has any effect.
 */
#include "varn_doctype_config_tasks.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WBorder.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr int kFixedWidth = 136;
constexpr int kTypeWidth = 190;

// Gives the bare form of an id, "{12-ab}" becoming "12-ab", which is used as the entry's key.
std::string WithoutBraces(std::string id) {
  id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '{' || c == '}'; }), id.end());
  return id;
}

// The path goes into the markup unescaped, so it must be fixed text and not data.
std::string Image(const std::string& path) { return "<img src='" + path + "'/>"; }

// A translated format with one number.
std::string Format(const std::string& format, int count) {
  // The format must hold exactly one integer directive. A result longer than 511 bytes is cut to
  // fit.
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), count);
  return text;
}

}  // namespace

// A null batch is allowed: the pane then lists the fixed links alone. The application object must
// already exist, as its reference is taken here.
varn_doctype_config_tasks::varn_doctype_config_tasks(C_Varnex_Batch* on_batch)
    : qmk_side_panel("varn_doctype_config_tasks"), app_(*qmk_app::instance()) {
  CNFLogAv log(kModule, "varn_doctype_config_tasks::varn_doctype_config_tasks", 0);
  batch = on_batch;
}

varn_doctype_config_tasks::~varn_doctype_config_tasks() {
  CNFLogAv log(kModule, "varn_doctype_config_tasks::~varn_doctype_config_tasks", 0);
}

std::pair<std::string, std::string> varn_doctype_config_tasks::TypeMark(const std::string& editstatus,
                                                                        const std::string& status) {
  // The hold is tested before the status, so a held type that also needs review shows the open
  // lock. A hold may be written "checkout" or "1".
  if (editstatus == "checkout" || editstatus == "1") return {"lock_open", "Check in tipo:"};
  if (status == "toreview") return {"signal_flag", "Revisar tipo:"};
  return {"pencil", "Configurar tipo:"};
}

std::string varn_doctype_config_tasks::RowStatus(const std::string& status) {
  if (status == "0") return "toconfigure";
  if (status == "1") return "configured";
  return status;
}

std::string varn_doctype_config_tasks::ShownName(const std::string& name) {
  // The cut affects the entry's text alone; AddTypeEntries puts the whole name in the tool tip.
  return name.size() > kNameLength ? name.substr(0, kNameLength) + "..." : name;
}

std::unique_ptr<webui::WContainerWidget> varn_doctype_config_tasks::create_view() {
  CNFLogAv log(kModule, "varn_doctype_config_tasks::CreateView", 0);
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("varn_doctype_config_tasks");
  view->setAttributeValue("style", "padding:5px");
  view->addNew<webui::WText>("<strong>" + webui::escapeHtml(qmk_loc(app_, "Tareas pendientes")) + "</strong>")
      ->setInline(false);
  auto* bar = view->addNew<webui::WToolBar>();
  bar->setInline(false);
  auto refresh = std::make_unique<webui::WPushButton>();
  refresh->setIcon(webui::WLink("qmv/icons_o/16x16/refresh.png"));
  refresh->setToolTip(qmk_loc(app_, "Refrescar"));
  refresh->setCheckable(true);
  refresh->setChecked(true);
  refresh->setTabIndex(-1);
  refresh->setObjectName("tasks_refresh");
  btnRefresh = bar->addButton(std::move(refresh));
  auto* scroll = view->addNew<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(150));
  scroll->setHorizontalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOff);
  auto list = std::make_unique<webui::WContainerWidget>();
  list->setWidth(webui::WLength(75));
  list->setObjectName("tasks_list");
  // The entries (136 and 190 pixels) are cut at the pane's edge, not beyond it (qmv_styles_v1.css).
  list->addStyleClass("qmv-task-list");
  // Taken before the move below hands the container to the scroll area, which owns it from then
  // on.
  taskList = list.get();
  scroll->setWidget(std::move(list));
  // The first fill has to wait until taskList is set, since Populate returns at once without it.
  Populate();
  btnRefresh->clicked().connect([this] { Populate(); });
  return view;
}

// The html is shown as markup, so callers escape the text part themselves; the tip is passed
// unescaped. The key is what Select emits for this entry.
webui::WText* varn_doctype_config_tasks::AddEntry(const std::string& html, const std::string& tip,
                                                  const std::string& key, int width) {
  auto* entry = taskList->addNew<webui::WText>(html);
  entry->setInline(false);
  entry->setWidth(webui::WLength(width));
  entry->setToolTip(tip);
  // One line in the entry's width: a longer text elides, the tool tip telling it.
  entry->addStyleClass("qmv-elide-line");
  entry->decorationStyle().setCursor(webui::Cursor::PointingHand);
  // Stripes the list: positions 0, 2, 4 and so on get the pale yellow background, counted across
  // all kinds of entries.
  if (position_ % 2 == 0) entry->decorationStyle().setBackgroundColor(webui::WColor(255, 250, 205));
  entry->setObjectName("task_entry");
  entry->clicked().connect([this, entry] { Select(entry); });
  taskItems.push_back(entry);
  taskKeys[entry] = key;
  ++position_;
  return entry;
}

void varn_doctype_config_tasks::Populate() {
  CNFLogAv log(kModule, "varn_doctype_config_tasks::Populate", 0);
  // PopulateItem can be called before the view is built.
  if (!taskList) return;
  // The item list and the key map hold raw pointers to the entries, so they are emptied together
  // with the container. Resetting the position restarts the stripes and the count towards
  // kMaxEntries.
  taskList->clear();
  taskItems.clear();
  taskKeys.clear();
  position_ = 0;
  // Each row is an icon, a label to translate and the key. The starred keys travel through the
  // same signal as the type ids, and the asterisks set them apart.
  const std::pair<const char*, std::pair<const char*, const char*>> fixed[] = {
      {"qmv/icons_o/16x16/user.png", {"Historial", "**historydlg**"}},
      {"qmv/icons_o/csm16x16/search.png", {"Búsquedas", "**searchsdlg**"}},
      {"qmv/icons_o/16x16/document_information.png", {"Ver todos", "**viewall**"}}};
  for (const auto& [icon, entry] : fixed) {
    const std::string label = qmk_loc(app_, entry.first);
    AddEntry(Image(icon) + webui::escapeHtml(label), label, entry.second, kFixedWidth);
  }
  if (!batch || !batch->GetJob()) return;
  AddMasterKeyEntries();
  AddTypeEntries();
}

void varn_doctype_config_tasks::AddMasterKeyEntries() {
  C_Varnex_Job& job = *batch->GetJob();
  if (!job.MasterKeyActive()) return;
  varn_fs& fs = batch->GetFS();
  // The two counts are independent. A document counts as without when its master key is empty, and
  // as several when its detected number is above 1; an empty number reads as 0. Detected values of
  // "", "1" and "3" make several 1.
  int without = 0, several = 0;
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (batch->GetDocMasterKey(document, 0).empty()) ++without;
    if (std::atoi(document->get_FieldValue("sysval_mk_detected").c_str()) > 1) ++several;
  }
  const std::string icon = Image("qmv/icons_o/16x16/document_information.png");
  const std::pair<int, std::pair<const char*, const char*>> problems[] = {
      {without, {"%d documento(s) sin", "**nomasterkey**"}},
      {several, {"%d documento(s) con más de un", "**multimasterkey**"}}};
  for (const auto& [count, entry] : problems) {
    // A problem no document has gets no entry, so a batch in order adds nothing here.
    if (count <= 0) continue;
    // The title is the job's: it joins the formatted count, so no "%" of it is read as a format.
    const std::string text = Format(qmk_loc(app_, entry.first), count) + " " + job.GetMasterKeysTitle();
    AddEntry(icon + webui::escapeHtml(text), text, entry.second, kFixedWidth);
  }
}

// Ids are compared with varn_compare_ids and not as text, so a stored id with braces still matches
// the bare one. The walk runs once for each type row read, so its cost grows with rows times
// documents.
int varn_doctype_config_tasks::DocumentsOfType(const varn_fs& fs, const std::string& type_id) {
  int count = 0;
  for (int d = 0; d < fs.get_item_count(); ++d)
    if (varn_compare_ids(fs.get_item(d)->get_FieldValue("shared_type_id"), type_id)) ++count;
  return count;
}

void varn_doctype_config_tasks::AddTypeEntries() {
  C_Varnex_Job& job = *batch->GetJob();
  // A failure while reading ends the type rows but not the pane: the entries already added stay,
  // and the error goes to the status text.
  try {
    qmk_recordset rs(app_.client());
    rs.add_param_id("job", job.GetGuid());
    rs.add_param_id("user", app_.user().id());
    rs.add_param("toconfigure", "toconfigure");
    rs.add_param("toreview", "toreview");
    // Selects the job's types to configure or to review, whoever holds them, plus those this user
    // holds in any status. Within a status the most used types come first, which matters when the
    // list is cut short.
    if (!rs.do_select("SELECT * FROM qmv_jobtypes WHERE id_job = :job AND (status = :toconfigure OR status = "
                      ":toreview OR (editstatus = 1 AND id_edituser = :user)) ORDER BY status, uses DESC"))
      throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) {
      const std::string id = WithoutBraces(rs.get_val_string("id_type"));
      const std::string name = rs.get_val_string("name");
      const std::string status = RowStatus(rs.get_val_string("status"));
      app_.AddStatusText("Checking Type: " + name + " - id: " + id + "\n", 0, 0);
      const int count = DocumentsOfType(batch->GetFS(), id);
      // A type that no document of this batch uses takes no entry and no position, so it doesn't
      // count towards the limit.
      if (count == 0) continue;
      const auto [icon, label] = TypeMark(rs.get_val_string("editstatus"), status);
      // The translated format must keep two strings and then a number, in this order. A tip beyond
      // 1023 bytes is cut.
      char tip[1024];
      std::snprintf(tip, sizeof tip, qmk_loc(app_, "%s %s (%d documento(s))").c_str(), qmk_loc(app_, label).c_str(),
                    name.c_str(), count);
      const std::string shown = ShownName(name) + " (" + std::to_string(count) + " docs)";
      AddEntry(Image("qmv/icons_o/16x16/" + icon + ".png") + webui::escapeHtml(shown), tip, id, kTypeWidth);
      // The position also counts the fixed links and master-key entries. With three links and no
      // problems, the 98th type row brings it to 101 and ends the list. The closing line bypasses
      // AddEntry, so it has no key and no click.
      if (position_ > kMaxEntries) {
        taskList->addNew<webui::WText>(qmk_loc(app_, "Más de 100 elementos..."), webui::TextFormat::Plain)
            ->setWidth(webui::WLength(kTypeWidth));
        break;
      }
    }
  } catch (const std::exception& error) {
    const std::string text = std::string("\n***************\n\t\t\tC_Varnex_Job::TypesUsageLoad\n\t\t\tSource : ") +
                             "qmk_recordset" + "\n\t\t\tDescription : " + error.what() + " \n";
    app_.AddStatusText(text, 0, 0);
  }
}

// Clears the border of all entries before marking the new one, which keeps a single entry marked
// without remembering the previous one.
void varn_doctype_config_tasks::Select(webui::WText* entry) {
  for (webui::WText* item : taskItems) item->decorationStyle().setBorder(webui::WBorder());
  entry->decorationStyle().setBorder(webui::WBorder(webui::BorderStyle::Dotted));
  typeSelected.emit(taskKeys[entry]);
}
