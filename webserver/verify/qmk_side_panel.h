#pragma once
// Base of the workspace's side panels. The workspace holds each panel through it and makes
// the panels of other folders through the factories they register at start
// (qmk_register_side_panel), so this folder never includes them; a kind without factory
// gets the base, which shows one line saying the panel is not here.

#include <webui/Signal.h>
#include <webui/WContainerWidget.h>
#include <webui/WObject.h>

#include <functional>
#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
class qmk_indexview_app;
class varn_item;

namespace webui {
class WContainerWidget;
class WWidget;
}  // namespace webui

class qmk_side_panel : public webui::WObject {
 public:
  explicit qmk_side_panel(std::string name);
  ~qmk_side_panel() override;

  // The panel's view; the caller places it and the page owns it.
  virtual std::unique_ptr<webui::WContainerWidget> create_view();
  std::unique_ptr<webui::WContainerWidget> CreateView() { return create_view(); }
  // Fills the panel for what the workspace shows: the workspace, the data-entry form's
  // current field ("" for none), the batch, its current document and page. 1 when filled,
  // 0 without batch or document.
  virtual int set_current(qmk_indexview_app* owner, const std::string& field, C_Varnex_Batch* batch,
                          varn_item* document, varn_item* page);

  // The document type of the current document (may be null), and the document, for the
  // panels that show it; the base keeps nothing.
  virtual void SetDocumentType(C_Varnex_Shared_Type* type, varn_item* document);
  // Builds the panel's contents again from what it was last given.
  virtual int PopulateItem() { return 1; }
  // Brings the panel's widgets into line with what it shows.
  virtual void Activation() {}
  // How often the user set a type to "configured" in this panel.
  virtual int ConfiguredCount() const { return 0; }
  // Runs the panel's "to configure" action as its button would.
  virtual void RunToConfigure() {}

  // Emitted after the panel changed the document's type, the key's default or links; the
  // workspace reprocesses the current document.
  webui::Signal<> documentTypeChanged;
  // The document-type panels: the type's lock or status changed; the batch's documents are to
  // be read again with the changed type; a subtype by text was started; a task was chosen
  // (its key: "**historydlg**", "**searchsdlg**", "**viewall**", "**nomasterkey**",
  // "**multimasterkey**" or a type id without braces).
  webui::Signal<> typeUpdated;
  webui::Signal<> typeUpdatedReprocess;
  webui::Signal<> refineTypeByTextStarted;
  webui::Signal<std::string> typeSelected;
  // The trigger panel: 1 while it runs a trigger's dialog through the workspace.
  int busy = 0;

  C_Varnex_Batch* batch = nullptr;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
  std::string field;

 protected:
  void Remember(C_Varnex_Batch* batch, varn_item* document, varn_item* page, const std::string& field);

 private:
  std::string name_;
};

// The panels made by factories of other folders.
enum class qmk_side_panel_kind { master_key, itag, trigger, doctype_props, doctype_tasks, count };

using qmk_side_panel_factory = std::function<std::unique_ptr<qmk_side_panel>()>;

// Registers the factory of a kind (the program does it once at start-up, before serving).
void qmk_register_side_panel(qmk_side_panel_kind kind, qmk_side_panel_factory factory);

// A new panel of the kind: the registered factory's, or the base named `name` without one.
std::unique_ptr<qmk_side_panel> qmk_create_side_panel(qmk_side_panel_kind kind, const std::string& name);
