/*
 * Puts the data-entry form next to a text dump of the bound document's fields, so that the effect
 * of an edit can be read from the page. BuildView loads the batch, creates the form, connects its
 * signals and then binds the first page. Both the form's change signals and the move to the next
 * document end in ShowTree, which writes the dump anew.
 */
#include "VerifyFormTestScreen.h"

#include "VerifyFormFixture.h"

#include <webserver/verify/varn_inputform.h>

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <webui/WContainerWidget.h>
#include <webui/WKeyEvent.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <cstdlib>

VerifyFormTestScreen::VerifyFormTestScreen() : app_(*qmk_app::instance()) {}

// The form holds plain pointers to the document type and the batch, so it goes first and the batch
// last.
VerifyFormTestScreen::~VerifyFormTestScreen() {
  form_.reset();
  doctype_.reset();
  batch_.reset();
}

// VERIFY_FORM_MODE=1 opens the form for document-type configuration.
int VerifyFormTestScreen::ModeFromEnvironment() {
  const char* mode = std::getenv("VERIFY_FORM_MODE");
  // Only the exact text "1" selects mode 1; an unset variable or any other text gives 0.
  return mode && std::string(mode) == "1" ? 1 : 0;
}

// As the workspace does in configuration: the document's type is loaded for the form.
void VerifyFormTestScreen::LoadDocumentType(const std::string& guid) {
  // Kept in a member because the form stores only a pointer to it. The form must already exist,
  // and its doctype is left unset when the load fails.
  doctype_ = std::make_unique<C_Varnex_Shared_Type>(app_.client());
  if (doctype_->Load(*batch_->GetJob(), guid)) form_->doctype = doctype_.get();
}

int VerifyFormTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  batch_ = std::make_unique<C_Varnex_Batch>(app_.client(), 0, nullptr);
  if (!batch_->Load(VerifyFormFixture::kJob, VerifyFormFixture::kBatch, 1, 0, "")) return 0;
  form_ = std::make_unique<varn_inputform>(batch_.get());
  auto box = std::make_unique<webui::WContainerWidget>();
  const int mode = ModeFromEnvironment();
  // CreateView returns a plain pointer, and the box takes over that widget; the form object itself
  // stays with the screen.
  box->addWidget(std::unique_ptr<webui::WContainerWidget>(form_->CreateView(mode, 0)));
  varn_item* first = batch_->GetFS().get_item(0);
  // Done before SetPage below, so the form already knows the type when its first page is bound.
  if (mode == 1) LoadDocumentType(first->get_FieldValue("shared_type_id", ""));
  auto* next = box->addNew<webui::WPushButton>("next document");
  next->setObjectName("next_document");
  next->clicked().connect([this] { NextDocument(); });
  tree_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  tree_->setObjectName("tree");
  tree_->setStyleClass("d-block");
  // Keeps the line breaks of the dump, which a browser would otherwise collapse into spaces.
  tree_->setAttributeValue("style", "white-space: pre");
  // Connected once the text widget exists, since ShowTree writes to it, and before SetPage, so
  // changes raised while binding are not missed.
  form_->dataChanged.connect([this] { ShowTree(); });
  form_->updatedDocument.connect([this](varn_item*) { ShowTree(); });
  // Tab moves to the next field, as the workspace's key handling does.
  form_->keyAccel.connect([this](webui::WKeyEvent event) {
    if (event.key() == webui::Key::Tab) form_->FocusNextField(0);
  });
  layout->addWidget(std::move(box));
  form_->SetPage(first->get_item(0), 1, 0);
  // Called directly so that the dump is filled even if binding the page raises no signal.
  ShowTree();
  return 1;
}

// The bound document's properties, one "name=value" line each.
void VerifyFormTestScreen::ShowTree() {
  std::string text;
  if (form_->document)
    for (const auto& [name, value] : form_->document->fields) text += name + "=" + value + "\n";
  tree_->setText(text);
}

void VerifyFormTestScreen::NextDocument() {
  varn_fs& tree = batch_->GetFS();
  // Wraps round after the last document: with three of them, index 2 goes back to 0. An empty
  // batch would make this a division by zero.
  document_index_ = (document_index_ + 1) % tree.get_item_count();
  form_->SetPage(tree.get_item(document_index_)->get_item(0), 1, 0);
  ShowTree();
}
