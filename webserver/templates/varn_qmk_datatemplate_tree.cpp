/*
 * Shows an XML schema as a tree and mixes in the instances stored for its elements in
 * qmv_data_templates_props. PopulateItem walks from the root element through ShowComplexSequence,
 * which adds a node per element and has update_item_instances load that element's instances. An
 * instance of a named complex type leads back into ShowComplexSequence for that type, so the depth
 * follows the stored instances and not the schema alone. CreateView must come before set_src,
 * since filling the tree uses view_. The template is only borrowed: it has to outlive its use
 * here, or Clear must be called first.
 */
#include "varn_qmk_datatemplate_tree.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/job/qmk_datatemplate.h>
#include <core/log/CNFLogAv.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTreeView.h>

#include <stdexcept>

namespace {

using Roles = varn_datatemplate_roles;

constexpr const char* kIcons = "qmv/icons_o/24x24/";
constexpr int kColumnWidth = 430;
constexpr int kRowHeight = 25;

void Trace(const char* method) { CNFLogAv("varn_qmv.exe", std::string("varn_qmk_datatemplate_tree::") + method); }

// Needs a running session, as the application pointer is used without a test.
std::string Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

std::string Icon(const std::string& name) { return kIcons + name; }

// An empty path adds no leading slash: "" and "b" give "b", while "a" and "b" give "a/b".
std::string Joined(const std::string& path, const std::string& step) { return path.empty() ? step : path + "/" + step; }

// The name is put between the quotes as it is. Paths built from these steps are used here only as
// tool tips; the type lookup in ShowComplexTypeElementChilds quotes its value through a helper
// instead.
std::string NamedStep(const std::string& step, const std::string& name) { return step + "[@name='" + name + "']"; }

// The multiplicity icon of a sequence element.
std::string MultiplicityIcon(const std::string& label, bool simple) {
  const std::string kind = simple ? "simple" : "tree";
  if (label == "*") return Icon("number_zero_or_more_" + kind + ".png");
  if (label == "1+") return Icon("number_one_or_more_" + kind + ".png");
  // Any label other than "*" and "1+" ends here. A label "1+" on a simple type would have given
  // "number_one_or_more_simple.png".
  return Icon("number_one_" + kind + ".png");
}

std::unique_ptr<webui::WStandardItem> NewNode(const std::string& icon, const std::string& text) {
  auto item = std::make_unique<webui::WStandardItem>(icon, text);
  item->setEditable(false);
  return item;
}

}  // namespace

varn_qmk_datatemplate_tree::varn_qmk_datatemplate_tree() : model_(std::make_shared<webui::WStandardItemModel>()) {
  Trace("varn_qmk_datatemplate_tree");
}

varn_qmk_datatemplate_tree::~varn_qmk_datatemplate_tree() = default;

std::string varn_qmk_datatemplate_tree::Role(const webui::WStandardItem* item, int role) {
  // A null item, a role never set and a value that is no string all read as "", so callers can
  // test for emptiness alone.
  if (!item) return "";
  const std::any data = item->data(role);
  const std::string* text = std::any_cast<std::string>(&data);
  return text ? *text : "";
}

std::unique_ptr<webui::WTreeView> varn_qmk_datatemplate_tree::CreateView() {
  Trace("CreateView");
  auto view = std::make_unique<webui::WTreeView>();
  view->setObjectName("data_template_tree");
  // The tree keeps the screen's 440 pixels: a label too long for them (deep down the schema)
  // elides beside its tool tip (the node's path or what it misses).
  view->addStyleClass("qmv-narrow-tree");
  view->setSelectionMode(webui::SelectionMode::Single);
  view->setModel(model_);
  view_ = view.get();
  return view;
}

void varn_qmk_datatemplate_tree::set_src(qmk_datatemplate* source) {
  Trace("set_src");
  source_ = source;
  PopulateItem();
}

void varn_qmk_datatemplate_tree::Clear() {
  // With no template set, a later update_item_instances returns at once instead of reading a
  // template that may be gone.
  source_ = nullptr;
  model_->clear();
  if (view_) view_->setModel(model_);
}

bool varn_qmk_datatemplate_tree::PopulateItem() {
  Trace("PopulateItem");
  model_->clear();
  model_->insertColumns(0, 1);
  model_->setHeaderData(0, webui::Orientation::Horizontal, Loc("Name"), webui::ItemDataRole::Display);
  view_->setModel(model_);
  view_->setColumnWidth(0, webui::WLength(kColumnWidth));
  view_->setRowHeight(kRowHeight);
  // False means that no template is set. A template without a loaded document returns true,
  // although the tree then shows only its header.
  if (!source_) return false;
  Cqel_xmlutils& xsd = source_->get_xsd();
  if (!xsd.GetDoc()) return true;
  auto complex = NewNode(Icon("document_text.png"), Loc("XSD tipo complejo"));
  // The raw pointer is taken before the item moves into the model, which owns it from then on; the
  // pointer holds until the row is removed or the model is cleared.
  webui::WStandardItem* section = complex.get();
  model_->appendRow(std::move(complex));
  if (pugi::xml_node root = qmk_datatemplate::xsd_root_element(xsd)) {
    const std::string name = xsd.NodeAttribValue(root, "name");
    auto root_node = NewNode(Icon("registry.png"), name);
    root_node->setData(name, Roles::kElement);
    webui::WStandardItem* raw = root_node.get();
    section->appendRow(std::move(root_node));
    // Covers a root whose type is written inline; the call after it covers a root that refers to a
    // type by name.
    ShowComplexTypes(NamedStep("//xs:element", name), raw, root);
    // A root declared with a named type holds that type's elements.
    ShowComplexTypeElementChilds(raw, xsd.NodeAttribValue(root, "type"), "", "");
  }
  auto simple = NewNode(Icon("folder3_document.png"), Loc("XSD tipos simples"));
  webui::WStandardItem* simple_section = simple.get();
  model_->appendRow(std::move(simple));
  ShowSimpleType(simple_section);
  return true;
}

void varn_qmk_datatemplate_tree::ShowComplexTypes(const std::string& path, webui::WStandardItem* node,
                                                  pugi::xml_node element) {
  Cqel_xmlutils& xsd = source_->get_xsd();
  for (const pugi::xpath_node& type : xsd.SelectNodes("./xs:complexType", element))
    if (xsd.NodeAttribValue(type.node(), "name").empty())
      ShowComplexSequence(node, type.node(), Joined(path, "xs:complexType"), "");
}

webui::WStandardItem* varn_qmk_datatemplate_tree::AddElementNode(webui::WStandardItem* parent, pugi::xml_node element,
                                                                 const std::string& path,
                                                                 const std::string& parent_instance, bool choice) {
  Cqel_xmlutils& xsd = source_->get_xsd();
  std::string name = xsd.NodeAttribValue(element, "name");
  // An element that only refers to another has no name of its own, so a node for ref="Line" is
  // called "Line".
  if (name.empty()) name = xsd.NodeAttribValue(element, "ref");
  if (name.empty()) name = "root";
  std::string type = xsd.NodeAttribValue(element, "type");
  const bool simple = source_->xsd_type_simplexcomplex(type) == "simpleType";
  std::string label = "choice";
  std::string icon = Icon("radio_button_group.png");
  if (!choice) {
    // AddInstances filters the stored rows by this type. Without the substitution an untyped "Tax"
    // would be searched with "basetype Is Null" instead of "TaxOutputType". Choice elements do not
    // get it.
    if (name == "Tax" && type.empty()) type = "TaxOutputType";
    label = qmk_datatemplate::xsd_multiplicity(xsd.NodeAttribValue(element, "minOccurs"),
                                               xsd.NodeAttribValue(element, "maxOccurs"));
    icon = MultiplicityIcon(label, simple);
  }
  auto node = NewNode(icon, name);
  node->setToolTip(path);
  node->setData(name, Roles::kElement);
  node->setData(type, Roles::kType);
  // The empty instance id marks an element node; update_item_instances removes only children whose
  // id is not empty.
  node->setData(std::string(), Roles::kInstance);
  node->setData(parent_instance, Roles::kParent);
  node->setData(label, Roles::kLabel);
  webui::WStandardItem* raw = node.get();
  parent->appendRow(std::move(node));
  return raw;
}

// Works in two passes, so the elements of a choice come after all direct elements of the sequence,
// whatever their order in the schema. Other nestings, such as a sequence inside a choice, match
// neither path and are not listed.
void varn_qmk_datatemplate_tree::ShowComplexSequence(webui::WStandardItem* parent, pugi::xml_node type,
                                                     const std::string& path, const std::string& parent_instance) {
  Cqel_xmlutils& xsd = source_->get_xsd();
  for (const pugi::xpath_node& found : xsd.SelectNodes("./xs:sequence/xs:element", type)) {
    const pugi::xml_node element = found.node();
    const std::string element_path =
        Joined(path, NamedStep("xs:sequence/xs:element", xsd.NodeAttribValue(element, "name")));
    webui::WStandardItem* node = AddElementNode(parent, element, element_path, parent_instance, false);
    const pugi::xpath_node_set inline_types = xsd.SelectNodes("./xs:complexType", element);
    // Elements of an inline type belong to the same stored instance as their parent, so
    // parent_instance is passed on unchanged. A named type is not opened here: its elements appear
    // only below an instance.
    for (const pugi::xpath_node& inline_type : inline_types)
      ShowComplexSequence(node, inline_type.node(), Joined(element_path, "xs:complexType"), parent_instance);
    // Runs after the inline elements are in place, so the instances are appended below them. The
    // last argument keeps an element with an inline type from being marked as lacking an instance.
    update_item_instances(node, false, !inline_types.empty());
  }
  for (const pugi::xpath_node& found : xsd.SelectNodes("./xs:sequence/xs:choice/xs:element", type)) {
    const std::string element_path =
        Joined(path, NamedStep("xs:sequence/xs:choice/xs:element", xsd.NodeAttribValue(found.node(), "name")));
    webui::WStandardItem* node = AddElementNode(parent, found.node(), element_path, parent_instance, true);
    update_item_instances(node, false, false);
  }
}

void varn_qmk_datatemplate_tree::ShowComplexTypeElementChilds(webui::WStandardItem* node, const std::string& type,
                                                              const std::string& /*path*/,
                                                              const std::string& instance) {
  // Simple and unknown types end the descent here, leaving the node as it is.
  if (source_->xsd_type_simplexcomplex(type) != "complexType") return;
  const pugi::xml_node type_node = source_->get_xsd().SelectNode(
      "//xs:complexType[@name=" + Cqel_xmlutils::GetXpathStringForAttributeValue(type) + "]");
  if (type_node) ShowComplexType(node, type, type_node, instance);
}

void varn_qmk_datatemplate_tree::ShowComplexType(webui::WStandardItem* node, const std::string& type,
                                                 pugi::xml_node type_node, const std::string& instance) {
  // The path starts again at the type instead of continuing the node's own, so a tool tip below an
  // instance reads like "xs:complexType[@name='LineType']/xs:sequence/xs:element[@name='Qty']".
  ShowComplexSequence(node, type_node, NamedStep("xs:complexType", type), instance);
}

void varn_qmk_datatemplate_tree::ShowSimpleType(webui::WStandardItem* section) {
  Cqel_xmlutils& xsd = source_->get_xsd();
  // Searches at any depth, so unnamed simple types written inside elements also get a row, with an
  // empty text.
  for (const pugi::xpath_node& simple : xsd.SelectNodes("//xs:simpleType"))
    section->appendRow(NewNode(Icon("text_field.png"), xsd.NodeAttribValue(simple.node(), "name")));
}

void varn_qmk_datatemplate_tree::AddInstances(webui::WStandardItem* node) {
  const std::string name = Role(node, Roles::kElement);
  const std::string type = Role(node, Roles::kType);
  const std::string parent = Role(node, Roles::kParent);
  qmk_recordset rows(qmk_app::instance()->client());
  rows.add_param("t", source_->id);
  rows.add_param("n", name);
  // Each optional parameter is added under the same condition that puts its question mark into the
  // SQL, and in the same order: template, element, type, parent. With a type but no parent the
  // query ends in "basetype = ? and parent_instance Is Null" and takes three values.
  if (!type.empty()) rows.add_param("b", type);
  if (!parent.empty()) rows.add_param("p", parent);
  const std::string sql = std::string(
                              "SELECT DISTINCT instance, order_instance, basetype, parent_instance FROM "
                              "qmv_data_templates_props where id_template=? and nodebase=? and ") +
                          (type.empty() ? "basetype Is Null" : "basetype = ?") +
                          (parent.empty() ? " and parent_instance Is Null ORDER BY order_instance"
                                          : " and parent_instance = ? ORDER BY order_instance");
  if (!rows.do_select(sql)) throw std::runtime_error(rows.last_error());
  int number = 0;
  for (; !rows.is_eof(); rows.move_next()) {
    const std::string instance = rows.get_val_string("instance");
    const std::string basetype = rows.get_val_string("basetype");
    // The number is the position in the sorted result, counted from 1, and not a stored value: the
    // first instance of "Line" shows as "Line[@1]".
    auto child = NewNode(Icon("paperclip.png"), name + "[@" + std::to_string(++number) + "]");
    child->setToolTip(instance);
    child->setData(name, Roles::kElement);
    child->setData(basetype, Roles::kType);
    child->setData(instance, Roles::kInstance);
    child->setData(rows.get_val_string("parent_instance"), Roles::kParent);
    child->setData(std::string(), Roles::kLabel);
    webui::WStandardItem* raw = child.get();
    node->appendRow(std::move(child));
    if (source_->xsd_type_simplexcomplex(basetype) == "complexType")
      ShowComplexTypeElementChilds(raw, basetype, "", instance);
  }
}

void varn_qmk_datatemplate_tree::update_item_instances(webui::WStandardItem* node, bool expand, bool has_inline_type) {
  Trace("update_item_instances");
  if (!node || !source_) return;
  // Goes backwards because removing a row shifts those after it. Children that are elements of an
  // inline type stay.
  for (int row = node->rowCount() - 1; row >= 0; --row)
    if (!Role(node->child(row), Roles::kInstance).empty()) node->removeRow(row);
  const std::string name = Role(node, Roles::kElement);
  const std::string label = Role(node, Roles::kLabel);
  try {
    AddInstances(node);
  } catch (const std::exception& error) {
    qmk_app::instance()->ReportDbError("varn_qmk_datatemplate_tree::update_item_instances", "qmv_data_templates_props",
                                       error.what());
    // The old instances are already gone at this point, but the node keeps its text, so a failed
    // query does not mark it as lacking an instance.
    return;
  }
  // Puts the plain name back first, which clears an earlier "(error) " once an instance exists.
  node->setText(name);
  // Only elements that must occur are marked: a "Line" labelled "1" without children becomes
  // "(error) Line", while "*" and "choice" may stay empty.
  if ((label == "1" || label == "1+") && !node->hasChildren() && !has_inline_type) {
    node->setText("(error) " + name);
    node->setToolTip(Loc("Por favor, añada una instancia a este elemento"));
  }
  if (expand && view_) view_->expand(node->index());
}
