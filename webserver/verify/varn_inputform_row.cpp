/*
 * Builds the widgets of one form row, namely label, control, optional fast-load link, source icon
 * and status badge, and wires their events to the form. The template takes ownership of the
 * widgets while the row keeps plain pointers, so a row can be copied but must not be used after
 * its widgets are gone. Visibility is changed through SetVisible, which treats the row as a unit
 * except for the badge.
 */
#include "varn_inputform_row.h"

#include "varn_inputform.h"
#include "varn_inputform_field.h"
#include "varn_inputform_look.h"
#include "varn_inputform_rules.h"

#include <core/job/varn_user_field_info.h>
#include <core/util/HtmlText.h>

#include <webui/KeyRule.h>
#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTemplate.h>

#include <string>
#include <vector>

namespace {

using look = varn_inputform_look;

// Keys whose browser default the workspace's shortcuts take over (Tab keeps its own: the
// browser moves the focus at once).
std::vector<webui::KeyRule> FormKeyRules() {
  using webui::KeyboardModifier;
  const webui::WFlags<KeyboardModifier> none;
  const webui::WFlags<KeyboardModifier> ctrl(KeyboardModifier::Control);
  const webui::WFlags<KeyboardModifier> shift(KeyboardModifier::Shift);
  return {{96, 105, ctrl, none},  {37, 40, ctrl, none},   {33, 34, none, none},  {35, 36, ctrl, none},
          {107, 107, ctrl, none}, {109, 109, ctrl, none}, {112, 116, none, none}};
}

}  // namespace

// ConnectControl needs the control that BuildControlTable creates, so it runs last. The handlers
// capture the form and the field, never the row, because this local object is returned by value.
varn_inputform_row varn_inputform_row::Build(varn_inputform& form, webui::WTemplate& layout,
                                             varn_user_field_info* field, int index) {
  varn_inputform_row row;
  row.BuildLabel(form, layout, field, index);
  row.BuildControlTable(form, layout, field, index);
  row.ConnectControl(form, field);
  return row;
}

void varn_inputform_row::BuildLabel(varn_inputform& form, webui::WTemplate& layout, varn_user_field_info* field,
                                    int index) {
  const std::string shown = _htmlenc(field->GetDisplayName()) + (varn_inputform_field::IsXsdItem(*field) ? ":" : "");
  auto owned = std::make_unique<webui::WLabel>(shown);
  owned->setStyleClass("text-right");
  look::SetCursor(*owned, webui::Cursor::PointingHand);
  owned->setObjectName("label_" + field->GetName());
  owned->clicked().connect([&form, field] { form.handle_FieldLabelClicked(field); });
  // Keeps the pointer before ownership moves into the template; the index must be the one
  // BuildTemplate used for this field.
  label = owned.get();
  layout.bindWidget("Label_" + std::to_string(index), std::move(owned));
}

std::unique_ptr<webui::WFormWidget> varn_inputform_row::BuildControl(const varn_user_field_info& field) {
  const varn_inputform_field::Kind kind = varn_inputform_field::KindOf(field);
  if (kind == varn_inputform_field::Kind::enumeration) {
    auto combo = std::make_unique<webui::WComboBox>();
    const auto texts = varn_inputform_rules::Lines(field.get_property(varn_inputform::kXsdEnumTexts));
    const auto values = varn_inputform_rules::Lines(field.get_property(varn_inputform::kXsdEnumValues));
    // Texts and values are paired by position and the texts set the count: with two texts and one
    // value the second entry gets an empty value, and surplus values are ignored.
    for (std::size_t i = 0; i < texts.size(); ++i)
      combo->addItem(varn_inputform_rules::ComboEntryText(texts[i], i < values.size() ? values[i] : std::string()));
    return combo;
  }
  if (kind == varn_inputform_field::Kind::checkbox) return std::make_unique<webui::WCheckBox>();
  // Dates, numbers, master keys and plain text all share a line edit; the kinds differ elsewhere,
  // not in the widget.
  auto edit = std::make_unique<webui::WLineEdit>();
  edit->setAutoComplete(false);
  return edit;
}

// Places the parts in a small table: the control at row 0, column 0, the link and icon to its
// right, and the badge in the row below.
void varn_inputform_row::BuildControlTable(varn_inputform& form, webui::WTemplate& layout, varn_user_field_info* field,
                                           int index) {
  const std::string& name = field->GetName();
  auto owned_control = BuildControl(*field);
  control = owned_control.get();
  control->setObjectName("field_" + name);
  const bool masterkey = field->GetFieldType() == varn_user_field_info::type_masterkey;
  // A master key follows the form's mode alone and is locked in mode 0, whatever its "editable"
  // property says. Other fields are locked only by the exact value "0".
  control->setReadOnly(masterkey ? form.mode == 0 : field->get_property("editable") == "0");
  webui::preventDefaultKeys(*control, FormKeyRules());

  auto table = std::make_unique<webui::WTable>();
  table->setStyleClass("qmv_form_group_table");
  table->elementAt(0, 0)->addWidget(std::move(owned_control));
  // The icon sits next to the control, in column 1, unless a fast-load link takes that place and
  // moves it to column 2.
  int icon_column = 1;
  if (field->get_property(varn_inputform::kFastLoad) == "true") {
    fastload_link =
        table->elementAt(0, 1)->addNew<webui::WAnchor>(webui::WLink("#"), std::string(look::kFastLoadIcon) + ".....");
    // Keeps the link out of the tab order, so Tab goes from one control to the next.
    fastload_link->setTabIndex(-1);
    fastload_link->setObjectName("fastload_" + name);
    fastload_link->clicked().connect([&form, field] { form.handle_FastLoadClicked(field); });
    icon_column = 2;
  }
  webui::WTableCell* icon_cell = table->elementAt(0, icon_column);
  icon_cell->setWidth(webui::WLength(17));
  source_icon = icon_cell->addNew<webui::WLabel>(look::kDefaultSourceIcon);
  source_icon->setWidth(webui::WLength(16));
  source_icon->setObjectName("source_" + name);
  source_icon->clicked().connect([&form, field] { form.handle_SourceIconClicked(field); });
  status_badge = table->elementAt(1, 0)->addNew<webui::WLabel>();
  // The badge starts hidden and empty; ShowXsdChild relies on the empty text to leave it hidden.
  status_badge->hide();
  status_badge->setObjectName("badge_" + name);
  layout.bindWidget("Control_" + std::to_string(index), std::move(table));
}

void varn_inputform_row::ConnectControl(varn_inputform& form, varn_user_field_info* field) const {
  // Focus and blur handlers carry a copy of the name, while the change handler carries the field
  // pointer, so the field must live as long as the control.
  const std::string name = field->GetName();
  control->changed().connect([&form, field] { form.input_Edit_Changed(field, 0); });
  control->focussed().connect([&form, name] { form.input_field_focussed(name); });
  // Combo boxes stop here and get no key handlers, so the form's key handling does not see keys
  // pressed in them.
  if (dynamic_cast<webui::WComboBox*>(control)) return;
  control->keyWentUp().connect([&form](webui::WKeyEvent event) { form.handle_KeyWentUp(event); });
  control->keyWentDown().connect([&form](webui::WKeyEvent event) { form.handle_KeyWentDown(event); });
  // The cast leaves out a check box that names a list, since only a line edit can have
  // suggestions.
  if (varn_inputform_field::IsListField(*field) && dynamic_cast<webui::WLineEdit*>(control))
    control->blurred().connect([&form, name] { form.input_field_with_list_blurred(name); });
}

// Passing false for with_badge leaves the badge as it is. Passing true shows it even when it has
// no text, so a caller that unfolds rows has to decide about the badge itself.
void varn_inputform_row::SetVisible(bool visible, bool with_badge) const {
  control->setHidden(!visible);
  label->setHidden(!visible);
  source_icon->setHidden(!visible);
  // The link is null for fields without fast load, the one part of a row that may be missing.
  if (fastload_link) fastload_link->setHidden(!visible);
  if (with_badge) status_badge->setHidden(!visible);
}

void varn_inputform_row::SelectAll() const {
  // Only a line edit has text to select; for a combo box or check box the call does nothing.
  if (auto* edit = dynamic_cast<webui::WLineEdit*>(control)) edit->selectAll();
}
