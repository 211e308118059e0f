/*
 * Counts the open batch's validation events per master key and turns the chosen key into a
 * visibility filter on the batch's documents. ShowDialog creates the table and the model, lists
 * the errors first and then runs modally. The two tool bar buttons refill that same model through
 * List with another query and count column. handle_ok reads the key back from the model's first
 * column, sets the visible flag of the batch's documents and accepts the dialog. openBatch has to
 * be set beforehand: without it List reports an error and handle_ok does nothing.
 */
#include "qmk_search_panel.h"

#include "qmk_search_parts.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_event_track.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

std::string Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// Translates the format first and then puts the title in place of the first "%s", so "Errores
// por\r\n%s" with the title "Clave" gives "Errores por\r\nClave". This is a plain text
// replacement: a percent sign within the title stays as it is, and a translation without "%s" is
// returned unchanged.
std::string WithTitle(const std::string& format, const std::string& title) {
  const std::string text = Loc(format);
  const std::size_t at = text.find("%s");
  return at == std::string::npos ? text : text.substr(0, at) + title + text.substr(at + 2);
}

}  // namespace

qmk_search_panel::qmk_search_panel(const std::string& title) : webui::WDialog(title) {
  setObjectName("qmk_search_panel");
}

qmk_search_panel::~qmk_search_panel() { CNFLogAv log(kModule, "qmk_search_panel::~qmk_search_panel", 0); }

bool qmk_search_panel::ShowDialog() {
  CNFLogAv log(kModule, "qmk_search_panel::ShowDialog", 0);
  resize(webui::WLength(640), webui::WLength(580));
  auto toolbar = std::make_unique<webui::WToolBar>();
  // Without a batch or job the title is empty and the buttons are still built; List then reports
  // the missing batch.
  const std::string title = openBatch && openBatch->GetJob() ? openBatch->GetJob()->GetMasterKeysTitle() : "";
  struct Button {
    const char* format;
    const char* name;
    void (qmk_search_panel::*handler)();
  };
  for (const Button& b : {Button{"Errores por\r\n%s", "qmk_search_errors", &qmk_search_panel::handle_supplier_errors},
                          Button{"Documentos por\r\n%s", "qmk_search_docs", &qmk_search_panel::handle_supplier_docs}}) {
    const std::string text = WithTitle(b.format, title);
    auto button = std::make_unique<webui::WPushButton>(text);
    button->setIcon(webui::WLink("qmv/icons_o/csm16x16/search.png"));
    button->setToolTip(text);
    button->setObjectName(b.name);
    // The lambda outlives the loop and its temporary list, so it captures a copy of the member
    // pointer and not the reference b.
    auto handler = b.handler;
    button->clicked().connect([this, handler] { (this->*handler)(); });
    toolbar->addButton(std::move(button));
  }
  // keyTable and keyModel must both exist before the first listing, because List clears the model
  // at once and later hands it to the table.
  keyTable = qmk_search_parts::Build(*this, std::move(toolbar), "qmk_search_keys", [this] { handle_ok(); });
  qmk_search_parts::FooterButton(*this, "Filtrar documentos", "qmv/icons_o/csm16x16/search.png", "qmk_search_apply",
                                 [this] { handle_ok(); });
  qmk_search_parts::FooterButton(*this, "Cerrar", "", "qmk_search_close", [this] { reject(); });

  keyModel = std::make_shared<webui::WStandardItemModel>(0, 2);
  handle_supplier_errors();
  return exec() == webui::DialogCode::Accepted;
}

// Counts events, not documents: a document that failed three times adds 3 to its key. A key
// without failures has no row at all.
void qmk_search_panel::handle_supplier_errors() {
  List("qmk_search_panel::handle_supplier_errors", "Errores",
       "SELECT SVKEY, COUNT(EVENT_T1) AS ERRORS FROM varnsys_event_track WHERE EVENTID = :event AND SVKEY IS NOT NULL "
       "AND EVENT_T1 = '0' AND (JOBID = :job AND BATCHID = :batch) GROUP BY SVKEY, EVENT_T1",
       "ERRORS");
}

// There is no condition on EVENT_T1, so validations count whatever their result. Events with a
// null EVENT_GUID1 add nothing to the distinct count.
void qmk_search_panel::handle_supplier_docs() {
  List("qmk_search_panel::handle_supplier_docs", "Documentos",
       // A document validated again is still one document: the validations of a key count by
       // the document each names.
       "SELECT SVKEY, COUNT(DISTINCT EVENT_GUID1) AS DOCS FROM varnsys_event_track WHERE EVENTID = :event "
       "AND SVKEY IS NOT NULL AND (JOBID = :job AND BATCHID = :batch) GROUP BY SVKEY",
       "DOCS");
}

// The shared refill behind both buttons. `count_column` must be the alias that `sql` gives its
// count, and `sql` must use the parameters event, job and batch. The old rows go before the query
// runs, so after a failure the model holds the headers and whatever rows were already read.
void qmk_search_panel::List(const char* method, const std::string& column_title, const std::string& sql,
                            const char* count_column) {
  CNFLogAv log(kModule, method, 0);
  keyModel->clear();
  keyModel->insertColumns(0, 2);
  keyModel->setHeaderData(0, webui::Orientation::Horizontal, Loc("Clave"));
  keyModel->setHeaderData(1, webui::Orientation::Horizontal, Loc(column_title));
  qmk_app& app = *qmk_app::instance();
  varn_patterns_man& patterns = app.client().patterns_man();
  try {
    // Thrown and not returned, so that a missing batch takes the same path to ReportDbError as a
    // failed connection or query.
    if (!openBatch || !openBatch->GetJob()) throw std::runtime_error("no batch is open");
    if (!patterns.CheckConnection(0)) throw std::runtime_error(patterns.GetLastError());
    qmk_recordset rs(patterns.connection());
    rs.add_param("event", varn_event_track::kDocValidation);
    rs.add_param("job", openBatch->GetJob()->job_basedir());
    rs.add_param("batch", openBatch->GetName());
    if (!rs.do_select(sql)) throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) {
      const std::string key = rs.get_val_string("SVKEY");
      webui::WStandardItem::Items row;
      auto key_item = std::make_unique<webui::WStandardItem>("qmv/icons_o/16x16/document_empty.png", key);
      key_item->setToolTip(key);
      // handle_ok takes the key from this User data, so the displayed text can change without
      // affecting the filter.
      key_item->setData(key, webui::ItemDataRole::User);
      row.push_back(std::move(key_item));
      auto count = std::make_unique<webui::WStandardItem>();
      // Stored as an int so that the sort below is numeric: 10 ranks above 9, whereas as text "9"
      // would come first.
      count->setData(std::atoi(rs.get_val_string(count_column).c_str()), webui::ItemDataRole::Edit);
      row.push_back(std::move(count));
      keyModel->appendRow(std::move(row));
    }
    rs.close();
    keyTable->setModel(keyModel);
    // The queries have no ORDER BY; the order of the rows comes from here.
    keyTable->sortByColumn(1, webui::SortOrder::Descending);
  } catch (const std::exception& error) {
    app.ReportDbError(method, "qmk_recordset", error.what());
  }
}

void qmk_search_panel::handle_ok() {
  const std::vector<webui::WModelIndex> selected = keyTable->selectedIndexes();
  // With nothing selected the dialog stays open and the documents keep their visibility.
  if (selected.empty() || !openBatch) return;
  // The table allows several rows to be selected, but the first index alone decides the key. Its
  // row number is valid in keyModel because the table shows that model directly.
  const std::string key = webui::asString(keyModel->index(selected.front().row(), 0).data(webui::ItemDataRole::User));
  // Documents get a 1 or a 0 alike, so applying a second key brings back those that the first one
  // had hidden.
  varn_fs& fs = openBatch->GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d)
    fs.get_item(d)->set_visible(openBatch->GetDocMasterKey(fs.get_item(d), 0) == key ? 1 : 0);
  accept();
}
