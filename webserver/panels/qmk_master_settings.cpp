/*
 * Edits a handful of reading parameters of a master key, one table row for each. Building a row
 * reads the stored value to select the matching entry, and a change by the user is written back at
 * once through Write. Read and Write both go through WithStore, which opens the store of the job
 * that the panel holds at that moment. The builder itself is short-lived, so each handler keeps
 * the panel and a copy of the key and makes a temporary builder to write with.
 */
#include "qmk_master_settings.h"

#include "qmk_master_panel.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_masterkey_params.h>
#include <webserver/session/qmk_app.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WTableCell.h>

#include <cstdlib>

namespace {

webui::WLength Full() { return webui::WLength(100, webui::LengthUnit::Percentage); }

// The store of the panel's batch's job at the time of the change.
void WithStore(qmk_master_panel& panel, const std::function<void(varn_masterkey_params&)>& work) {
  // Without a batch or job the work is skipped: Read then returns an empty text, which shows as
  // the default, and Write changes nothing.
  if (!panel.batch || !panel.batch->GetJob()) return;
  varn_masterkey_params store(panel.app().client(), *panel.batch->GetJob());
  work(store);
}

}  // namespace

// The position in this list is what gets stored, so reordering or inserting entries would change
// the meaning of values already saved; add new ones at the end.
const std::vector<std::string>& qmk_master_settings::NegativeFormats() {
  static const std::vector<std::string> formats = {
      "Símbolo \"-\" a la izquierda o derecha", "Símbolo \"-\" a la izquierda -599",
      "Símbolo \"-\" a la derecha 599-",        "Número entre paréntesis (599)",
      "C a la derecha (Credit) 9.128,25C",      "CR a la derecha (Credit) 9.128,25CR"};
  return formats;
}

// The box has the default entry at item 0, so a stored index moves up by one: "2" selects item 3,
// the format "599-". An index outside the list, such as "6" or "-1", selects the default.
int qmk_master_settings::NegativeItemOfValue(const std::string& stored) {
  if (stored.empty()) return 0;
  const int index = std::atoi(stored.c_str());
  return index >= 0 && index < static_cast<int>(NegativeFormats().size()) ? index + 1 : 0;
}

// The inverse of NegativeItemOfValue: item 3 gives "2". Item 0, and -1 for no selection, give the
// empty text that makes Write delete the entry.
std::string qmk_master_settings::NegativeValueOfItem(int item) {
  return item <= 0 ? std::string() : std::to_string(item - 1);
}

qmk_master_settings::qmk_master_settings(qmk_master_panel& panel, std::string key)
    : panel_(panel), key_(std::move(key)) {}

int qmk_master_settings::Build(int row) {
  // The entries of the choice rows are not translated, because the text selected is itself the
  // value stored.
  ChoiceRow(row++, "Formato fecha", "capture_dateformat",
            {kDefault, "system", "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "Buddhist calendar"});
  ChoiceRow(row++, "Decimales", "capture_numberformat", {kDefault, "system", ".", ","});
  NegativeRow(row++);
  ChoiceRow(row++, "Auto-corrección de importes (facturas)", "Amounts_correction", {kDefault, "true", "false"});
  ManualIndexRow(row++);
  return row;
}

std::string qmk_master_settings::Read(const std::string& parameter) const {
  std::string value;
  WithStore(panel_, [&](varn_masterkey_params& store) { value = store.get_key_value(key_, parameter, 0, 0); });
  return value;
}

// An empty value stands for "not set" and deletes the entry, so that Read returns to the default.
void qmk_master_settings::Write(const std::string& parameter, const std::string& value) const {
  const std::string key = key_;
  WithStore(panel_, [&](varn_masterkey_params& store) {
    if (value.empty())
      store.delete_key_value(key, parameter);
    else
      store.set_key_value(key, parameter, value);
  });
}

// An empty label skips the translation but still gets its label cell, which keeps the row aligned
// with the others.
webui::WTableCell* qmk_master_settings::EditorCell(int row, const std::string& label) {
  webui::WTableCell* cell = panel_.LabelRow(row, label.empty() ? std::string() : panel_.Loc(label));
  panel_.TightCells(row);
  return cell;
}

void qmk_master_settings::ChoiceRow(int row, const std::string& label, const std::string& parameter,
                                    const std::vector<std::string>& items) {
  auto* box = EditorCell(row, label)->addNew<webui::WContainerWidget>();
  box->setWidth(Full());
  auto* choice = box->addNew<webui::WComboBox>();
  choice->setWidth(Full());
  choice->setObjectName("qmk_master_" + parameter);
  for (const std::string& item : items) choice->addItem(item);
  const std::string stored = Read(parameter);
  // An absent value is mapped to the default entry here, and the handler below maps that entry
  // back to an empty text, so "<<default>>" itself is not stored.
  choice->setValueText(stored.empty() ? kDefault : stored);
  choice->changed().connect([choice, parameter, panel = &panel_, key = key_] {
    const std::string text = choice->currentText();
    qmk_master_settings(*panel, key).Write(parameter, text == kDefault ? std::string() : text);
  });
}

void qmk_master_settings::NegativeRow(int row) {
  auto* box = EditorCell(row, "Formato negativos")->addNew<webui::WContainerWidget>();
  box->setWidth(Full());
  auto* choice = box->addNew<webui::WComboBox>();
  choice->setWidth(Full());
  choice->setObjectName("qmk_master_capture_negativeformat");
  choice->addItem(kDefault);
  // These entries can be translated, since the row stores the item's index and not its text.
  for (const std::string& format : NegativeFormats()) choice->addItem(panel_.Loc(format));
  choice->setCurrentIndex(NegativeItemOfValue(Read("capture_negativeformat")));
  choice->changed().connect([choice, panel = &panel_, key = key_] {
    qmk_master_settings(*panel, key).Write("capture_negativeformat", NegativeValueOfItem(choice->currentIndex()));
  });
}

void qmk_master_settings::ManualIndexRow(int row) {
  auto* box = EditorCell(row, "")->addNew<webui::WContainerWidget>();
  box->setWidth(Full());
  auto* check = box->addNew<webui::WCheckBox>(panel_.Loc("Forzar indexación manual"));
  check->setWidth(Full());
  check->setObjectName("qmk_master_force_manual_index");
  // Only the exact text "true" ticks the box; an absent entry or another text leaves it clear.
  check->setChecked(Read("force_manual_index") == "true");
  check->changed().connect([check, panel = &panel_, key = key_] {
    // Unticking passes an empty text, so the entry is deleted and "false" is not written.
    qmk_master_settings(*panel, key).Write("force_manual_index", check->isChecked() ? "true" : "");
  });
}
