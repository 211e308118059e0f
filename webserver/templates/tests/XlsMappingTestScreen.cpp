/*
 * Puts buttons and a result text on a page, so that a test can open the mapping dialog on a chosen
 * document and read back what was stored. BuildView must succeed first, as it loads batch_ and
 * creates result_, which the button actions use. OpenMapping shows how the dialog ended; the two
 * query actions turn database rows into text with Lines and show it through ShowResult.
 */
#include "XlsMappingTestScreen.h"

#include "XlsMappingFixture.h"

#include <webserver/session/qmk_app.h>
#include <webserver/templates/qmk_xls_map_opener.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <functional>

namespace {

// The name is both the label and the object name, so a test can find the button by either.
void AddButton(webui::WContainerWidget* box, const std::string& name, std::function<void()> action) {
  auto* button = box->addNew<webui::WPushButton>(name);
  button->setObjectName(name);
  button->clicked().connect([action] { action(); });
}

// The query's rows, one line each, the columns joined with "|" and NULL written "NULL".
std::string Lines(qmk_recordset& query, const std::vector<std::string>& columns) {
  // Reads from the query's current row onwards and leaves the recordset at its end.
  std::string text;
  for (; !query.is_eof(); query.move_next()) {
    std::string line;
    for (const std::string& column : columns)
      line += (line.empty() ? "" : "|") + query.get_value(column).value_or("NULL");
    text += line + "\n";
  }
  return text;
}

}  // namespace

XlsMappingTestScreen::XlsMappingTestScreen() : app_(*qmk_app::instance()) {}

XlsMappingTestScreen::~XlsMappingTestScreen() = default;

int XlsMappingTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  app_.set_current_user_id(app_.user().id());
  batch_ = std::make_unique<C_Varnex_Batch>(app_.client(), 0, nullptr);
  // On failure nothing is added to the layout and result_ is not created.
  if (!batch_->Load(XlsMappingFixture::kJob, XlsMappingFixture::kBatch, 1, 0, "")) return 0;
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* b = box.get();
  // The action captures d by value, since it runs long after the loop has ended.
  for (int d = 0; d < XlsMappingFixture::kDocuments; ++d)
    AddButton(b, "open_map_" + std::to_string(d), [this, d] { OpenMapping(d); });
  AddButton(b, "show_activity", [this] { ShowActivity(); });
  AddButton(b, "show_currencies", [this] { ShowCurrencies(); });
  result_ = b->addNew<webui::WText>("", webui::TextFormat::Plain);
  result_->setObjectName("result");
  // Keeps the line breaks that Lines writes; by default a browser would fold them into spaces.
  result_->setAttributeValue("style", "white-space:pre");
  // Ownership of the box passes to the layout here, while result_ stays a plain pointer to a
  // widget inside it.
  layout->addWidget(std::move(box), 0);
  return 1;
}

void XlsMappingTestScreen::OpenMapping(int document) {
  varn_item* item = batch_->GetFS().get_item(document);
  // Cleared before the dialog runs, so that a second "accepted" can be told from the first.
  result_->setText("");
  const bool accepted = qmk_edit_xls_map(*batch_, *item, qmk_xls_attachment_path(*item));
  result_->setText(accepted ? "accepted" : "closed");
}

void XlsMappingTestScreen::ShowActivity() {
  qmk_recordset query(app_.client());
  query.add_param("activity", "XLS_activity");
  if (!query.do_select("SELECT description, to_obj_type FROM qmv_user_activity WHERE activity = :activity "
                       "ORDER BY id")) {
    result_->setText(query.last_error());
    return;
  }
  ShowResult(Lines(query, {"description", "to_obj_type"}));
}

void XlsMappingTestScreen::ShowCurrencies() {
  qmk_recordset query(app_.client());
  if (!query.do_select("SELECT src, trans FROM varnsys_xls_currency_trans ORDER BY src")) {
    result_->setText(query.last_error());
    return;
  }
  std::string text = Lines(query, {"src", "trans"});
  qmk_recordset log(app_.client());
  // The % matches whatever follows, so activities with a suffix after the table name are found as
  // well.
  log.add_param("activity", "varnsys_xls_currency_trans%");
  // The log part is optional: if this query fails, the currency rows are shown alone, without the
  // "--" line.
  if (log.do_select("SELECT activity, description FROM qmv_user_activity WHERE activity LIKE :activity ORDER BY id"))
    text += "--\n" + Lines(log, {"activity", "description"});
  ShowResult(text);
}

// Numbered, so that every answer differs from the one before.
void XlsMappingTestScreen::ShowResult(const std::string& text) {
  // Both queries share the counter, so even an unchanged result gives a new text that a test can
  // wait for.
  result_->setText("#" + std::to_string(++answers_) + "\n" + text);
}
