/*
 * Builds a screen of named buttons that drives the field properties dialog and the database-link
 * form on two fixture batches. BuildView loads the first batch, wires the buttons and then adds
 * the link form, which has a batch of its own. A click runs OpenZone, OpenWithoutCheckOut or
 * ShowLink, and these read the batch, the chosen page and the chosen link from members. Outcomes
 * go to one shared text, result_, where a test can read them after the click.
 */
#include "FieldsTestScreen.h"

#include "FieldsFixture.h"
#include "XdbLinksFixture.h"

#include <webserver/fields/qmv_xdblinksform.h>

#include <webserver/dialogs/qmk_text_dialogs_hook.h>
#include <webserver/session/qmk_app.h>
#include <webserver/verify/qmk_field_properties_hook.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <functional>

namespace {

// The label doubles as the object name, so a test finds the button by the text it shows. The
// action is copied into the connection and so outlives this call.
void AddButton(webui::WContainerWidget* box, const std::string& name, std::function<void()> action) {
  auto* button = box->addNew<webui::WPushButton>(name);
  button->setObjectName(name);
  button->clicked().connect([action] { action(); });
}

// Plain format keeps paths and patterns from being read as markup, and leaving inline mode puts
// the text on a line of its own.
webui::WText* AddText(webui::WContainerWidget* box, const std::string& name, const std::string& text) {
  auto* shown = box->addNew<webui::WText>(text, webui::TextFormat::Plain);
  shown->setObjectName(name);
  shown->setInline(false);
  return shown;
}

}  // namespace

FieldsTestScreen::FieldsTestScreen() : app_(*qmk_app::instance()) {}

FieldsTestScreen::~FieldsTestScreen() = default;

int FieldsTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  app_.set_current_user_id(app_.user().id());
  batch_ = std::make_unique<C_Varnex_Batch>(app_.client(), 0, nullptr);
  // Returning here adds no button, so no handler can run on a batch that failed to load.
  if (!batch_->Load(FieldsFixture::kJob, FieldsFixture::kBatch, 1, 0, "")) return 0;
  varn_item* document = batch_->GetFS().get_item(0);

  auto box = std::make_unique<webui::WContainerWidget>();
  auto* b = box.get();
  for (int page = 1; page <= 3; ++page)
    AddButton(b, "page_" + std::to_string(page), [this, page] {
      // The page is just remembered here; it reaches the dialog with the next OpenZone.
      page_ = page;
      result_->setText("page " + std::to_string(page));
    });
  // The lambda keeps the bare pointer, which stays valid because the names are string literals.
  for (const char* field : {"Codigo", "Importe", "Marca", "Casilla", "Texto", "Enlazado", "Direccion"})
    AddButton(b, std::string("open_") + field, [this, field] { OpenZone(field, "ocrp"); });
  AddButton(b, "open_Enlazado_err", [this] { OpenZone("Enlazado", "ocrp_trg_err"); });
  AddButton(b, "open_unchecked", [this] { OpenWithoutCheckOut("Codigo"); });
  AddButton(b, "open_regexp", [this] {
    std::string regexp = "^[0-9]+$";
    // The pattern is a local string, so each click starts again from the same text. The brackets
    // in the result make an empty pattern visible.
    const bool accepted = qmk_show_regexp_editor("Expresión regular", regexp);
    result_->setText("regexp " + std::to_string(accepted ? 1 : 0) + " [" + regexp + "]");
  });
  AddButton(b, "open_variables", [this] {
    qmk_show_variables_dialog("Variables");
    result_->setText("variables closed");
  });
  // Set after the handlers above are wired; they capture this and read result_ at click time, so
  // the order does no harm.
  result_ = AddText(b, "result", "");
  const std::string type_id = document->get_FieldValue("shared_type_id");
  type_file_ = AddText(b, "type_file", batch_->GetJob()->GetDocTypesDir() + "/" + varn_canonical_id(type_id) + ".xml");
  AddText(b, "document_folder", document->get_Directory());
  layout->addWidget(std::move(box), 0);
  BuildLinksForm(layout);
  // The result is 1 even when BuildLinksForm gave up early, so the zone buttons stay usable
  // without the links batch.
  return 1;
}

void FieldsTestScreen::BuildLinksForm(webui::WVBoxLayout* layout) {
  links_batch_ = std::make_unique<C_Varnex_Batch>(app_.client(), 0, nullptr);
  // Leaving before links_form_ is made also leaves out the buttons that would use it.
  if (!links_batch_->Load(XdbLinksFixture::kJob, XdbLinksFixture::kBatch, 1, 0, "")) return;
  links_form_ = std::make_unique<qmv_xdblinksform>();
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* b = box.get();
  for (const char* link : {"Proveedores", "Clientes"})
    for (int number = 1; number <= 4; ++number)
      AddButton(b, std::string("xdb_show_") + link + "_" + std::to_string(number), [this, link, number] {
        link_ = link;
        // Buttons count from 1 and documents from 0: "xdb_show_Clientes_3" selects index 2, and
        // ShowLink adds the one back for its text.
        link_document_ = number - 1;
        ShowLink();
      });
  for (const char* word : {"BARCELONA", "B1"})
    AddButton(b, std::string("xdb_words_") + word, [this, word] { links_form_->handle_text_selected(word); });
  auto view = links_form_->create_view();
  view->setWidth(webui::WLength(400));
  // The box owns the view; this plain pointer is kept because ShowLink must hand the same view to
  // set_current.
  links_view_ = b->addWidget(std::move(view));
  layout->addWidget(std::move(box), 1);
}

void FieldsTestScreen::ShowLink() {
  varn_item* document = links_batch_->GetFS().get_item(link_document_);
  // The form gets the document's first item as the page, or null when there is no document at that
  // index.
  links_form_->set_current(link_, links_view_, links_batch_.get(), document,
                           document ? document->get_item(0) : nullptr);
  result_->setText("shown " + link_ + " " + std::to_string(link_document_ + 1));
}

void FieldsTestScreen::OpenWithoutCheckOut(const std::string& field) {
  varn_item* document = batch_->GetFS().get_item(0);
  C_Varnex_Shared_Type type(app_.client());
  C_Varnex_Job& job = *batch_->GetJob();
  if (!type.Load(job, document->get_FieldValue("shared_type_id"))) return;
  // OpenZone takes a check-out and has no check-in of its own, so a zone opened earlier could
  // otherwise still hold the type here.
  type.db_CheckIn(job, app_.user().id());
  qmk_field_properties_context context;
  context.document = document;
  context.field = type.GetField(field);
  context.batch = batch_.get();
  context.type = &type;
  result_->setText("result " + std::to_string(qmk_show_field_properties(context)));
}

void FieldsTestScreen::OpenZone(const std::string& field, const std::string& action) {
  varn_item* document = batch_->GetFS().get_item(0);
  C_Varnex_Shared_Type type(app_.client());
  C_Varnex_Job& job = *batch_->GetJob();
  // The check-out is tried only on a type that loaded; either failure ends with the same text and
  // no dialog.
  if (!type.Load(job, document->get_FieldValue("shared_type_id")) ||
      !type.db_CheckOut(batch_.get(), app_.user().id())) {
    result_->setText("not checked out");
    return;
  }
  qmk_field_properties_context context;
  context.document = document;
  context.page_number = page_;
  context.field = type.GetField(field);
  context.batch = batch_.get();
  context.type = &type;
  context.action = action;
  const int result = qmk_show_field_properties(context);
  // Only 1 counts as accepted; with another result nothing is saved here. The type is marked
  // edited before Save, and the item is validated after it. The field is looked up again by name,
  // and validation is skipped if that name no longer resolves.
  if (result == 1) {
    type.SetEdited();
    type.Save(job);
    if (type.GetField(field)) batch_->Validate_Item(document, type.GetField(field)->datafield);
  }
  result_->setText("result " + std::to_string(result));
}
