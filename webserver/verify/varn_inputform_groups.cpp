/*
 * Lays the form out as a template with numbered placeholders and fills the group placeholders with
 * boxes whose clicks go to the form. Folding does not rely on widget nesting: members are found by
 * comparing properties of the job's fields, then their rows in the shared table, or the boxes of
 * nested groups, are shown or hidden. The maps hold plain pointers to widgets handed over to the
 * template, so they are usable only while those widgets live. Web-group fold states are stored
 * under a master key, XSD group visibility under a document type.
 */
#include "varn_inputform_groups.h"

#include "varn_inputform.h"
#include "varn_inputform_field.h"
#include "varn_inputform_look.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/util/HtmlText.h>

#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLabel.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

namespace {

using field_role = varn_inputform_field;
using look = varn_inputform_look;

// WebGroupKey falls back to this fixed key, so fold states saved under it are shared by all
// documents without a master key of their own to use.
constexpr const char* kNoMasterKey = "NOMASTERKEYDEF";

// A form item of the web group `group` (XSD items never belong to one).
bool InWebGroup(const varn_user_field_info& field, const std::string& group) {
  // Membership is by name: the property holds the field name of the heading, which callers pass as
  // the group.
  return field.is_form_item() && !field_role::IsXsdItem(field) &&
         field.get_property(varn_inputform::kWebGroup) == group;
}

}  // namespace

// Both references are kept, not copied, so the form and its row table must outlive this object.
varn_inputform_groups::varn_inputform_groups(varn_inputform& form, varn_inputform_row::Table& rows)
    : form_(form), rows_(rows) {}

// Placeholders are numbered by the field's index in the job, and the build methods bind by that
// same index. Skipped fields still use up their number: if field 1 is not a form item, fields 0
// and 2 give Label_0 and Label_2. A null job gives an empty template.
std::unique_ptr<webui::WTemplate> varn_inputform_groups::BuildTemplate(const C_Varnex_Job* job) {
  std::string source;
  const int count = job ? job->GetUserFieldCount() : 0;
  for (int i = 0; i < count; ++i) {
    const varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item()) continue;
    const std::string n = std::to_string(i);
    if (field_role::IsGroupRow(*field))
      source += "<div class=\"row qmv_vrow\"><div class=\"col-md-12 qmv_vcol\">${Group_" + n + "}</div></div>";
    else
      source += "<div class=\"row qmv_vrow\"><div class=\"col-md-4 qmv_vcol\">${Label_" + n +
                "}</div><div class=\"col-md-8 qmv_vcol\">${Control_" + n + "}</div></div>";
  }
  return std::make_unique<webui::WTemplate>(source);
}

// Builds the clickable box of an XSD group and registers it as unfolded, so the first
// ToggleXsdChildren folds it. Only an optional group gets a check box, which is what Check later
// finds.
void varn_inputform_groups::BuildXsdGroup(webui::WTemplate& layout, varn_user_field_info* field, int index) {
  const bool optional = field_role::IsOptionalXsdGroup(*field);
  auto box = std::make_unique<webui::WContainerWidget>();
  box->setStyleClass(optional ? "qmv_group_optional" : "qmv_group_box");
  box->setObjectName("group_" + field->GetName());
  look::SetCursor(*box, webui::Cursor::PointingHand);
  if (optional) {
    auto* check = box->addNew<webui::WCheckBox>();
    check->setToolTip(form_.Loc("Permite mostrar/ocultar este grupo para este tipo de documento"));
    look::SetCursor(*check, webui::Cursor::PointingHand);
    check->setTabIndex(-1);
    // The check box edits the document type, so it is built in every mode but can be seen only in
    // mode 1.
    check->setHidden(form_.mode != 1);
    check->setObjectName("groupcheck_" + field->GetName());
    xsd_checks_[field] = check;
    check->clicked().connect([this, field, check] { form_.toggle_xsd_group_enabled(field, check); });
  }
  // The arrow is an image tag, so the text is read as markup and the display name has to be
  // encoded before it is joined on.
  auto* label =
      box->addNew<webui::WLabel>(std::string(look::kArrowDown) + "&nbsp;" + _htmlenc(field->GetDisplayName()));
  look::SetBold(*label);
  label->setToolTip(field->description);
  look::SetCursor(*label, webui::Cursor::PointingHand);
  label->setObjectName("grouplabel_" + field->GetName());
  label->clicked().connect([this, field] { form_.toggle_xsd_field_childs_visible(field); });
  // The raw pointer must be taken before bindWidget moves the box away, since the local owner is
  // empty afterwards.
  boxes_[field] = box.get();
  labels_[field] = label;
  xsd_expanded_[field] = 1;
  layout.bindWidget("Group_" + std::to_string(index), std::move(box));
}

// Builds a heading as a link when the group can collapse and as plain text otherwise. Only links
// enter webgroup_links_, so RestoreWebGroupStates leaves fixed headings alone.
void varn_inputform_groups::BuildWebGroupHeading(webui::WTemplate& layout, varn_user_field_info* field, int index) {
  auto box = std::make_unique<webui::WContainerWidget>();
  box->setStyleClass("qmv_group_box");
  box->setObjectName("group_" + field->GetName());
  boxes_[field] = box.get();
  const std::string name = _htmlenc(field->GetName());
  if (field->get_property(varn_inputform::kWebGroupCollapsible) == "true") {
    auto* link = box->addNew<webui::WAnchor>(webui::WLink("#"), std::string(look::kArrowDown) + name);
    link->setHeight(webui::WLength(20));
    look::SetBold(*link);
    link->setToolTip(form_.Loc("Click para expandir/contraer grupo"));
    link->setObjectName("grouplink_" + field->GetName());
    webgroup_links_[field] = link;
    link->clicked().connect([this, field, link] { form_.handle_WebGroupClicked(field, link); });
  } else {
    auto* text = box->addNew<webui::WText>(name);
    text->setHeight(webui::WLength(20));
    look::SetBold(*text);
    labels_[field] = text;
  }
  layout.bindWidget("Group_" + std::to_string(index), std::move(box));
}

webui::WContainerWidget* varn_inputform_groups::Box(varn_user_field_info* field) const {
  // Uses find because operator[] would add a null entry for a field without a box and could not be
  // used in a const method.
  const auto found = boxes_.find(field);
  return found == boxes_.end() ? nullptr : found->second;
}

webui::WCheckBox* varn_inputform_groups::Check(varn_user_field_info* field) const {
  const auto found = xsd_checks_.find(field);
  return found == xsd_checks_.end() ? nullptr : found->second;
}

// A heading that was never recorded reads as not collapsed, because operator[] adds it with 0;
// this is also why the method cannot be const.
bool varn_inputform_groups::IsCollapsed(varn_user_field_info* heading) { return webgroup_collapsed_[heading] != 0; }

// Flips the members of a web group, sets the arrow and saves the new state. The heading's name
// serves three purposes: it selects the members, labels the link and forms the storage key.
void varn_inputform_groups::ToggleWebGroup(varn_user_field_info* heading, webui::WAnchor* link) {
  C_Varnex_Job* job = form_.Job();
  const std::string group = heading->GetName();
  bool unfolded = false;
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    const auto row = rows_.find(field);
    if (!InWebGroup(*field, group) || row == rows_.end()) continue;
    if (!row->second.control->isHidden()) {
      row->second.SetVisible(false, false);
      // A hidden member comes back only if the form lets it show, so unfolding a group does not
      // reveal fields hidden for other reasons.
      unfolded = false;
    } else if (form_.IsFieldVisible(field, 1)) {
      row->second.SetVisible(true, false);
      unfolded = true;
    } else {
      unfolded = false;
    }
  }
  link->setText(std::string(unfolded ? look::kArrowDown : look::kArrowRight) + _htmlenc(group));
  webgroup_collapsed_[heading] = unfolded ? 0 : 1;
  if (!form_.batch) return;
  varn_masterkey_params store(form_.App().client(), *job);
  // The prefix, the name and the values must match what RestoreWebGroupStates reads: "1" stands
  // for unfolded and "0" for folded.
  store.set_key_value(WebGroupKey(), "WEBGRPST_" + group, unfolded ? "1" : "0");
}

// Hides the members' rows, badges included, and points the arrow to the right. Since
// ToggleWebGroup looks at whether a control is hidden, the next click on the link unfolds them
// again.
void varn_inputform_groups::ShowWebGroup(varn_user_field_info* heading) {
  C_Varnex_Job* job = form_.Job();
  const std::string group = heading->GetName();
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    const auto row = rows_.find(field);
    if (InWebGroup(*field, group) && row != rows_.end()) row->second.SetVisible(false, true);
  }
  const auto link = webgroup_links_.find(heading);
  if (link != webgroup_links_.end()) link->second->setText(std::string(look::kArrowRight) + _htmlenc(group));
  webgroup_collapsed_[heading] = 0;
}

std::string varn_inputform_groups::WebGroupKey() const {
  C_Varnex_Job* job = form_.Job();
  // The fallback also applies when no batch or document is open, not just when the job has no
  // master key.
  if (form_.batch && form_.document && job && job->MasterKeyActive())
    return form_.batch->GetDocMasterKey(form_.document, 0);
  return kNoMasterKey;
}

void varn_inputform_groups::RestoreWebGroupStates() {
  if (!form_.batch || !form_.document) return;
  C_Varnex_Job* job = form_.Job();
  varn_masterkey_params store(form_.App().client(), *job);
  const bool active = job->MasterKeyActive() != 0;
  const std::string key = WebGroupKey();
  for (const auto& [heading, link] : webgroup_links_) {
    if (!boxes_.count(heading)) continue;
    const std::string state = store.get_key_value(key, "WEBGRPST_" + heading->GetName(), 1, 1);
    // A stored "0" folds the group. With an active master key an absent state folds it too, so
    // groups start folded for a key that has nothing saved; without one they stay as built.
    if (state == "0" || (active && state.empty())) ShowWebGroup(heading);
  }
}

// Flips the fold state and applies it to everything below the group at any depth, not just to
// direct children.
void varn_inputform_groups::ToggleXsdChildren(varn_user_field_info* group) {
  C_Varnex_Job* job = form_.Job();
  const int expanded = xsd_expanded_[group] ? 0 : 1;
  xsd_expanded_[group] = expanded;
  // The label map also holds the WText of fixed web headings; the cast limits the new text to XSD
  // group labels and skips a missing entry.
  if (auto* label = dynamic_cast<webui::WLabel*>(labels_[group]))
    label->setText(std::string(expanded ? look::kArrowDown : look::kArrowRight) + "&nbsp;" +
                   _htmlenc(group->GetDisplayName()));
  const std::string path = group->get_property(varn_inputform::kXsdPath);
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* item = job->GetUserField(i);
    if (item == group || !item->is_form_item() || !field_role::IsXsdItem(*item)) continue;
    // Children are the items below the group's path.
    const std::string item_path = item->get_property(varn_inputform::kXsdPath);
    // The added slash keeps siblings with a common prefix out: for the path "Doc/Tax",
    // "Doc/Tax/Rate" is a child but "Doc/TaxId" is not. A group without a path has no children.
    if (path.empty() || item_path.rfind(path + "/", 0) != 0) continue;
    if (field_role::IsXsdGroup(*item)) {
      // In mode 1 an inactive optional group stays on view, as its check box is the means to
      // switch it on again.
      const bool show = expanded && (item->is_active() || (field_role::IsOptionalXsdGroup(*item) && form_.mode == 1));
      if (webui::WContainerWidget* box = Box(item)) box->setHidden(!show);
      xsd_expanded_[item] = show ? 1 : 0;
      continue;
    }
    const auto row = rows_.find(item);
    if (row == rows_.end()) continue;
    if (!expanded)
      row->second.SetVisible(false, true);
    else if (item->is_active())
      ShowXsdChild(item);
  }
}

// Icons and fast-load links are part of the row only while a document type is configured.
void varn_inputform_groups::ShowXsdChild(varn_user_field_info* item) {
  // The lookup throws for an item without a row, so ToggleXsdChildren checks the table before
  // calling.
  const varn_inputform_row& row = rows_.at(item);
  row.control->show();
  row.label->show();
  // A badge without text has nothing to say, so it stays hidden.
  if (!row.status_badge->text().empty()) row.status_badge->show();
  if (form_.mode != 1) return;
  row.source_icon->show();
  if (row.fastload_link) row.fastload_link->show();
}

// Reverses whether the loaded document type shows this group, stores that and brings the form in
// line. Without a loaded type nothing changes.
void varn_inputform_groups::ToggleXsdGroupEnabled(varn_user_field_info* group, webui::WCheckBox* check) {
  if (!form_.doctype) return;
  varn_client& client = form_.App().client();
  const std::string path = group->get_property(varn_inputform::kXsdPath);
  const std::string& type = form_.doctype->GetGuid();
  const bool shown = !C_Varnex_Shared_Type::is_group_visible_in_doc_type(client, type, path);
  C_Varnex_Shared_Type::set_group_visible_in_doc_type(client, type, path, shown);
  group->set_property("active", shown ? "1" : "0");
  check->setChecked(shown);
  // Set to the opposite of the wanted state because ToggleXsdChildren flips it: a group just shown
  // gets 0 here, becomes 1 there and unfolds.
  xsd_expanded_[group] = shown ? 0 : 1;
  // Must come before ToggleXsdChildren, which asks whether an item is active before showing it.
  SetActiveOfGroupMembers(group);
  ToggleXsdChildren(group);
}

// Copies the group's active mark, "1" when it has none, to its direct children only; deeper items
// name another parent path and keep their own.
void varn_inputform_groups::SetActiveOfGroupMembers(varn_user_field_info* group) {
  C_Varnex_Job* job = form_.Job();
  const std::string active = group->get_property("active", "1");
  const std::string path = group->get_property(varn_inputform::kXsdPath);
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (field_role::IsXsdItem(*field) && field->get_property(varn_inputform::kXsdParentPath) == path)
      field->set_property("active", active);
  }
}
