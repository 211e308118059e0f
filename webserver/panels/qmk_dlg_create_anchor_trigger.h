#pragma once
// A new anchor trigger ("createfieldposlink") from the words of an area the user selected on
// the page: its name, pages, area and conditions; "Crear" hands it to the job (trigger-engine
// version 1 or lower) or the receiving type, may first make a type that the trigger forces,
// and may link the trigger to the target field through the workspace.

#include "qmk_trigger_form.h"

#include <webui/WDialog.h>

#include <array>
#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class qmk_indexview_app;
class varn_item;

class qmk_dlg_create_anchor_trigger : public webui::WDialog {
 public:
  explicit qmk_dlg_create_anchor_trigger(const std::string& title);
  ~qmk_dlg_create_anchor_trigger() override;

  // Makes the trigger, builds and runs the dialog; true when "Crear" made the trigger.
  bool ShowDialog();
  void handleOk();
  void handle_trigger_fuzziness_changed(int value) { form.handle_trigger_fuzziness_changed(value); }
  // The areas the dialog offers (the selected-area code is not among them).
  static const std::vector<qmk_trigger_choice>& AnchorAreaChoices();

  int linkFlag = 1;
  int createTypeFlag = 0;
  C_Varnex_Shared_Type* baseType = nullptr;
  C_Varnex_Shared_Type* receivingType = nullptr;
  int currentPage = 1;
  int pageCount = 1;
  std::array<float, 4> rect{};  // millimetres
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Job* job = nullptr;
  varn_item* document = nullptr;
  std::string targetField;
  qmk_indexview_app* workspace = nullptr;
  std::string selectedText;

  // The created trigger's id and name, for the caller.
  std::string createdId;
  std::string createdName;

  qmk_trigger_form form;

 private:
  void NewTrigger();
  void BuildForm();
  // The copy of the base type that the trigger forces, saved in the job; false when the base
  // type does not load.
  bool CreateForcedType();
  void HandOver();

  std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger_;  // until handed over
};

struct qmk_anchor_trigger_context;
// Runs the dialog as the workspace asks for it from an area of the page: 1 when it made the
// trigger, whose id and name the context then holds.
int RunAnchorTrigger(qmk_anchor_trigger_context& context);
