/*
 * Lists the job's document types and hands back the id of the one chosen. Typing restarts
 * filterTimer, whose timeout runs ApplyFilter, and that queries again through handle_Populate when
 * the cleaned text has changed. Each row carries its type id as User data in the first column,
 * where SelectedTypeId finds it for both choosing and viewing. ShowDialog must create the table
 * and the model before the first handle_Populate, and the caller reads selectedTypeId once
 * ShowDialog has returned true.
 */
#include "qmk_search_type.h"

#include "qmk_search_parts.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/verify/qmk_dlg_viewdoctype.h>

#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

std::string Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// Turns "{12AB}" into "12AB". The ids kept in the rows, and so selectedTypeId and the id given to
// the viewer, have this form.
std::string WithoutBraces(std::string id) {
  id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '{' || c == '}'; }), id.end());
  return id;
}

// The value is kept as text, numbers such as the version and the uses included, so sorting in the
// view would compare them as strings; the query gives the order instead.
std::unique_ptr<webui::WStandardItem> TextItem(const std::string& text) {
  auto item = std::make_unique<webui::WStandardItem>();
  item->setData(text, webui::ItemDataRole::Edit);
  return item;
}

}  // namespace

// The timer is only prepared here; it starts with the first key released in the filter box.
qmk_search_type::qmk_search_type(C_Varnex_Job* job, const std::string& title)
    : webui::WDialog(title), batchJob(job), filterTimer(std::make_unique<webui::WTimer>()) {
  setObjectName("qmk_search_type");
  filterTimer->setInterval(std::chrono::milliseconds(1000));
  filterTimer->timeout().connect([this](const webui::WMouseEvent&) { ApplyFilter(); });
}

qmk_search_type::~qmk_search_type() {
  CNFLogAv log(kModule, "qmk_search_type::~qmk_search_type", 0);
  filterTimer->stop();
  filterTimer.reset();
}

// For example, "AB'c\"1" becomes "abc1". Lower case is needed because the query compares with
// LOWER() of the columns. Cleaning a text twice gives the same text, so handle_Populate can repeat
// it. The cast to unsigned char matters because tolower is undefined for negative char values.
std::string qmk_search_type::CleanFilter(const std::string& typed) {
  std::string text;
  for (char c : typed)
    if (c != '"' && c != '\'') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool qmk_search_type::ShowDialog() {
  CNFLogAv log(kModule, "qmk_search_type::ShowDialog", 0);
  resize(webui::WLength(840), webui::WLength(580));
  auto toolbar = std::make_unique<webui::WToolBar>();
  auto filter = std::make_unique<webui::WLineEdit>();
  filter->setPlaceholderText(Loc("Escriba filtro..."));
  filter->setWidth(webui::WLength(220));
  filter->setObjectName("qmk_search_type_filter");
  filterBox = toolbar->addWidget(std::move(filter), webui::AlignmentFlag::Right);
  // Stopping and starting again makes the 1000 ms count from the last key: keys at 0 and 600 ms
  // lead to one query at 1600 ms, not two.
  filterBox->keyWentUp().connect([this](const webui::WKeyEvent&) {
    filterTimer->stop();
    filterTimer->start();
  });
  typeTable = qmk_search_parts::Build(*this, std::move(toolbar), "qmk_search_type_table", [this] { handle_ok(); });
  const std::string icon = "qmv/icons_o/csm16x16/search.png";
  qmk_search_parts::FooterButton(*this, "Visualizar", icon, "qmk_search_type_view", [this] { handle_view(); });
  qmk_search_parts::FooterButton(*this, "Seleccionar", icon, "qmk_search_type_ok", [this] { handle_ok(); });
  qmk_search_parts::FooterButton(*this, "Cerrar", "", "qmk_search_type_close", [this] { reject(); });

  // Created before handle_Populate, which clears it first; the table was already set by Build
  // above.
  typeModel = std::make_shared<webui::WStandardItemModel>(0, 5);
  handle_Populate();
  return exec() == webui::DialogCode::Accepted;
}

void qmk_search_type::ApplyFilter() {
  if (!filterBox) return;
  // Stopped so that one pause in typing gives one run and the timer does not fire again until the
  // next key.
  filterTimer->stop();
  const std::string typed = CleanFilter(filterBox->text());
  // Arrow keys, a change of case or an added quote leave the cleaned text equal, and then the
  // query is spared and the selection kept.
  if (typed == filterText) return;
  filterText = typed;
  handle_Populate();
}

// Can also be called directly after setting filterText, which is why the text is cleaned again
// here. An empty filter lists the job's types without a text condition.
void qmk_search_type::handle_Populate() {
  CNFLogAv log(kModule, "qmk_search_type::handle_Populate", 0);
  filterText = CleanFilter(filterText);
  // Counted as the refill starts, so a run whose query fails counts too.
  ++populations;
  typeModel->clear();
  typeModel->insertColumns(0, 5);
  const char* headers[] = {"Clave maestra", "Nombre tipo", "Version", "Creado", "Usos"};
  for (int c = 0; c < 5; ++c) typeModel->setHeaderData(c, webui::Orientation::Horizontal, Loc(headers[c]));
  typeTable->setColumnWidth(0, webui::WLength(180));
  typeTable->setColumnWidth(1, webui::WLength(180));
  typeTable->setColumnWidth(2, webui::WLength(80));
  // The last two keep their default width within the table's 640 pixels.
  typeTable->setColumnWidth(3, webui::WLength(100));
  // The five widths add up to the table's own: 180 + 180 + 80 + 100 + 100 = 640.
  typeTable->setColumnWidth(4, webui::WLength(100));
  typeTable->setColumnAlignment(2, webui::AlignmentFlag::Right);
  typeTable->setColumnAlignment(4, webui::AlignmentFlag::Right);
  qmk_app& app = *qmk_app::instance();
  varn_patterns_man& patterns = app.client().patterns_man();
  try {
    if (!patterns.CheckConnection(0)) throw std::runtime_error(patterns.GetLastError());
    qmk_recordset rs(patterns.connection());
    rs.add_param_id("job", batchJob ? batchJob->GetGuid() : std::string());
    // The left joins keep types that have no master key or no matching user. A type linked to
    // three keys comes back as three rows with the same id, and choosing any of them gives the
    // same result.
    std::string sql =
        "SELECT t.id_type, t.name, t.uses, t.version, k.SVKEY, u.name AS createdname FROM qmv_jobtypes t "
        "LEFT JOIN qmv_users u ON t.id_edituser = u.id LEFT JOIN varnsys_masterkey_types k ON t.id_type = k.IDTYPE "
        "WHERE t.id_type IS NOT NULL AND t.id_job = :job";
    // The typed text travels as parameters and not inside the SQL: "abc" is bound as "%abc%" once
    // for the key and once for the name. A type without a key can still match by its name.
    if (!filterText.empty()) {
      rs.add_param("key", "%" + filterText + "%");
      rs.add_param("name", "%" + filterText + "%");
      sql += " AND (LOWER(k.SVKEY) LIKE :key OR LOWER(t.name) LIKE :name)";
    }
    if (!rs.do_select(sql + " ORDER BY t.uses DESC, t.name, k.SVKEY")) throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) {
      webui::WStandardItem::Items row;
      auto key = std::make_unique<webui::WStandardItem>("qmv/icons_o/16x16/form.png", rs.get_val_string("SVKEY"));
      // SelectedTypeId reads the id from this first column, whichever cell of the row was
      // selected.
      key->setData(WithoutBraces(rs.get_val_string("id_type")), webui::ItemDataRole::User);
      row.push_back(std::move(key));
      row.push_back(TextItem(rs.get_val_string("name")));
      row.push_back(TextItem(rs.get_val_string("version")));
      row.push_back(TextItem(rs.get_val_string("createdname")));
      row.push_back(TextItem(rs.get_val_string("uses")));
      typeModel->appendRow(std::move(row));
    }
    rs.close();
    typeTable->setModel(typeModel);
  } catch (const std::exception& error) {
    // A failure leaves the headers and the rows added so far; the dialog stays open.
    app.ReportDbError("qmk_search_type::handle_Populate", "qmk_recordset", error.what());
  }
}

// With several rows selected the first index decides. An empty result means no selection, and both
// handlers then do nothing.
std::string qmk_search_type::SelectedTypeId() const {
  const std::vector<webui::WModelIndex> selected = typeTable->selectedIndexes();
  if (selected.empty()) return "";
  return webui::asString(typeModel->index(selected.front().row(), 0).data(webui::ItemDataRole::User));
}

void qmk_search_type::handle_ok() {
  const std::string id = SelectedTypeId();
  if (id.empty()) return;
  // Set before accept, since the caller reads it after the modal loop ends. Closing the dialog
  // leaves the member as it was.
  selectedTypeId = id;
  accept();
}

// Viewing neither accepts the dialog nor touches selectedTypeId, so the user can look at several
// types before choosing one.
void qmk_search_type::handle_view() {
  const std::string id = SelectedTypeId();
  if (id.empty()) return;
  qmk_dlg_viewdoctype viewer(Loc("Tipo de documento:") + " " + id);
  viewer.show(batchJob, id);
}
