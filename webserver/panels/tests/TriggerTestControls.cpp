/*
 * Builds a row of inputs and buttons that open the two trigger dialogs against the fixture batch,
 * then prints what ended up in storage. A button first runs Prepare, which copies the inputs into
 * the batch's job and reloads both types, and then fills a dialog's fields and shows it.
 * ShowStored closes the run by loading the job and the types again into separate objects, so its
 * text reflects saved data and not the objects the dialog worked on. It relies on typeA_ and
 * typeB_, which are null until Prepare has run.
 */
#include "TriggerTestControls.h"

#include <webserver/panels/qmk_dlg_create_anchor_trigger.h>
#include <webserver/panels/qmk_dlg_trigger_props.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

#include <masterkey_testdata.h>

#include <cstdlib>

namespace {

// Indexed by the situation number, 0 to 2, that OpenAnchor receives.
constexpr const char* kTitles[] = {"Crear un nuevo tipo cuando exista el texto: TOTAL",
                                   "Añadir anclaje al campo: Importe", "Añadir trigger a tabla"};

// Empties the job's type list before loading it, so the search sees what this load yields,
// including types created by an earlier run. The first type with the name wins; an unknown name
// gives an empty id.
std::string TypeIdNamed(C_Varnex_Job& job, const std::string& name) {
  job.types.clear();
  job.LoadTypesV2();
  for (const auto& type : job.types)
    if (type->GetTypeName() == name) return type->GetGuid();
  return "";
}

webui::WLineEdit* Input(webui::WContainerWidget* box, const char* name, const char* value) {
  auto* edit = box->addNew<webui::WLineEdit>(value);
  edit->setObjectName(name);
  edit->setWidth(webui::WLength(60));
  return edit;
}

// Eight settings joined by "|" and closed by ";", in a fixed order: name, page, area, action,
// fuzziness, word start, text, forced type. A trigger "T" on page code -2 with area 2 starts as
// "T|-2|2|".
std::string Line(const C_Varnex_Shared_OCR_Trigger& t) {
  return t.trigger_name + "|" + std::to_string(t.trigger_showonpage) + "|" + std::to_string(t.trigger_area) + "|" +
         t.trigger_action + "|" + t.trigger_fuzziness + "|" + t.trigger_wordstart + "|" + t.trigger_textexist + "|" +
         t.trigger_forcetype + ";";
}

}  // namespace

TriggerTestControls::TriggerTestControls(C_Varnex_Batch& batch, webui::WContainerWidget* box) : batch_(batch) {
  engine_ = Input(box, "trigger_engine", "1");
  page_ = Input(box, "trigger_page", "1");
  pages_ = Input(box, "trigger_pages", "1");
  masterKeys_ = box->addNew<webui::WCheckBox>("master keys");
  masterKeys_->setObjectName("trigger_masterkeys");
  masterKeys_->setChecked(true);
  const std::pair<const char*, const char*> props[] = {{"open_trigger_a", "Factura A"},
                                                       {"open_trigger_b", "Factura B"}};
  for (const auto& [name, owner] : props) {
    auto* button = box->addNew<webui::WPushButton>(name);
    button->setObjectName(name);
    // The handler outlives this loop, so it captures its own string.
    const std::string owner_name = owner;
    button->clicked().connect([this, owner_name] { OpenProperties(owner_name); });
  }
  for (int situation = 0; situation < 3; ++situation) {
    auto* button = box->addNew<webui::WPushButton>("anchor " + std::to_string(situation));
    button->setObjectName("open_anchor_" + std::to_string(situation));
    button->clicked().connect([this, situation] { OpenAnchor(situation); });
  }
  stored_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  stored_->setObjectName("trigger_stored");
  stored_->setInline(false);
}

TriggerTestControls::~TriggerTestControls() = default;

// Text that is no number reads as 0 and so gives the fallback, as do zero and negative numbers;
// "3x" reads as 3.
int TriggerTestControls::Number(const webui::WLineEdit* edit, int fallback) const {
  const int value = std::atoi(edit->text().c_str());
  return value > 0 ? value : fallback;
}

// The job as the inputs set it, and both types fresh from their files.
void TriggerTestControls::Prepare() {
  // This is the batch's own job, so the engine version and master-key flag set here also hold for
  // the dialogs, which get the same batch.
  C_Varnex_Job& job = *batch_.GetJob();
  job.trigger_engine_version = Number(engine_, 1);
  job.masterkey_active = masterKeys_->isChecked() ? 1 : 0;
  varn_client& client = qmk_app::instance()->client();
  // Replacing the objects destroys those of the previous run: type and trigger pointers taken from
  // them must not be kept from one run to the next.
  typeA_ = std::make_unique<C_Varnex_Shared_Type>(client);
  typeA_->Load(job, TypeIdNamed(job, "Factura A"));
  typeB_ = std::make_unique<C_Varnex_Shared_Type>(client);
  typeB_->Load(job, TypeIdNamed(job, "Factura B"));
  // Seeds the field just once. When it exists it is left alone, so links stored by an earlier
  // anchor run stay on it.
  if (!typeA_->GetField("Importe")) {
    C_Varnex_Shared_Type_DataField* zone = typeA_->AddField("Importe");
    zone->has_zone = 1;
    zone->left = 120, zone->top = 80, zone->right = 180, zone->bottom = 90;
    // Names the trigger that EnsureTrigger creates for this type when its properties are opened.
    zone->properties["linkedtriggers"] = "CABECERA_A";
    typeA_->Save(job);
  }
}

// The trigger of that name owned by the type: with the type from engine version 2, else with the job.
C_Varnex_Shared_OCR_Trigger* TriggerTestControls::EnsureTrigger(const std::string& name, C_Varnex_Shared_Type& owner) {
  C_Varnex_Job& job = *batch_.GetJob();
  // A trigger found is returned as it stands, with the settings an earlier run stored; the
  // defaults below apply to a new one.
  if (C_Varnex_Shared_OCR_Trigger* found = job.FindTrigger(name, &owner, nullptr)) return found;
  auto trigger = std::make_unique<C_Varnex_Shared_OCR_Trigger>(&job);
  trigger->trigger_name = name;
  trigger->trigger_doctype_owned = 1;
  trigger->trigger_doctype_guid = owner.GetGuid();
  trigger->trigger_textexist = "FACTURA";
  trigger->trigger_zone = {10, 10, 60, 20};
  // The place of storage decides both who owns the trigger and what must be saved. The pointer
  // returned belongs to that type or job, and is valid no longer than it.
  if (job.TriggersKeptWithTypes()) {
    C_Varnex_Shared_OCR_Trigger* added = owner.AddTrigger(std::move(trigger));
    owner.Save(job);
    return added;
  }
  C_Varnex_Shared_OCR_Trigger* added = job.AddTrigger(std::move(trigger));
  job.Save(0);
  return added;
}

void TriggerTestControls::OpenProperties(const std::string& owner_name) {
  Prepare();
  C_Varnex_Shared_Type& owner = owner_name == "Factura A" ? *typeA_ : *typeB_;
  C_Varnex_Shared_OCR_Trigger* trigger = EnsureTrigger(owner_name == "Factura A" ? "CABECERA_A" : "CABECERA_B", owner);
  qmk_dlg_trigger_props dialog(trigger, qmk_trigger_form::Loc("Propiedades del trigger"));
  dialog.document = batch_.GetFS().get_item(0);
  dialog.currentPage = Number(page_, 1);
  dialog.batch = &batch_;
  // Type A is the dialog's type for both buttons, so opening "CABECERA_B" shows a trigger owned by
  // a different type than the one on screen.
  dialog.doctype = typeA_.get();
  // The second word carries an HTML entity, so the dialog meets a word that holds markup
  // characters.
  dialog.words = {"FACTURA", "Total&amp;IVA"};
  const bool applied = dialog.ShowDialog();
  // The trigger may be kept in the job or in the type, so an applied change saves the job and type
  // A.
  if (applied) {
    batch_.GetJob()->Save(0);
    typeA_->Save(*batch_.GetJob());
  }
  ShowStored(applied ? "applied" : "closed");
}

void TriggerTestControls::OpenAnchor(int situation) {
  Prepare();
  C_Varnex_Job& job = *batch_.GetJob();
  qmk_dlg_create_anchor_trigger dialog(qmk_trigger_form::Loc(kTitles[situation]));
  // Situation 0 creates a type and links nothing; 1 and 2 link to the field and create no type,
  // and differ from each other in the title alone.
  dialog.createTypeFlag = situation == 0 ? 1 : 0;
  dialog.linkFlag = situation == 0 ? 0 : 1;
  dialog.baseType = typeA_.get();
  dialog.receivingType = typeA_.get();
  dialog.currentPage = Number(page_, 1);
  dialog.pageCount = Number(pages_, 1);
  dialog.rect = {100, 70, 115, 76};
  dialog.batch = &batch_;
  dialog.job = &job;
  dialog.document = batch_.GetFS().get_item(0);
  dialog.targetField = "Importe";
  dialog.selectedText = "TOTAL";
  ShowStored(dialog.ShowDialog() ? "created " + dialog.createdName : "closed");
}

// The run's result, then "job:" and "type:" with each trigger's stored settings, the zone's
// links, the types of the job and the first document's type and forced-type mark.
void TriggerTestControls::ShowStored(const std::string& result) {
  C_Varnex_Job& job = *batch_.GetJob();
  // A second job object loaded from storage: an unsaved change in the batch's job would not show
  // in its triggers.
  C_Varnex_Job saved(qmk_app::instance()->client(), 0);
  saved.Load(kMasterKeyJob);
  std::string text = result + " job:";
  for (const auto& trigger : saved.triggers) text += Line(*trigger);
  C_Varnex_Shared_Type a(qmk_app::instance()->client());
  a.Load(job, typeA_->GetGuid());
  text += " typeA:";
  for (const auto& trigger : a.triggers) text += Line(*trigger);
  C_Varnex_Shared_Type b(qmk_app::instance()->client());
  b.Load(job, typeB_->GetGuid());
  text += " typeB:";
  for (const auto& trigger : b.triggers) text += Line(*trigger);
  // The field is read from the freshly loaded type; if it is missing, the links print as empty.
  const C_Varnex_Shared_Type_DataField* zone = a.GetField("Importe");
  text += " zone:" + (zone ? zone->LinkedTriggers() : std::string());
  text += " types:";
  saved.LoadTypesV2();
  for (const auto& type : saved.types) text += type->GetTypeName() + ";";
  // The document comes from the open batch, unlike the triggers and types above, so its type and
  // forced mark are those in memory. The type id is printed as a name.
  varn_item* document = batch_.GetFS().get_item(0);
  text += " doc:" + C_Varnex_Shared_Type::GetTypeName(job, document->get_FieldValue("shared_type_id")) + "|" +
          document->get_FieldValue("sys_forcedtype");
  stored_->setText(text);
}
