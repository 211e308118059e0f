#pragma once
// The schema tree of a data template: "XSD tipo complejo" with the schema's root element and
// its sequence and choice elements (each with its multiplicity), the instances stored for
// every element (an instance of a named complex type lists that type's elements again), and
// "XSD tipos simples" with the schema's simple types. The tree refers to the screen's current
// template without owning it.

#include <webui/WObject.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

namespace webui {
class WStandardItem;
class WStandardItemModel;
class WTreeView;
}  // namespace webui

class qmk_datatemplate;

// The facts every element and instance node carries.
struct varn_datatemplate_roles {
  static constexpr int kElement = 32 + 1;   // element name
  static constexpr int kType = 32 + 2;      // type name (an instance: its stored type)
  static constexpr int kInstance = 32 + 3;  // instance id; empty for an element node
  static constexpr int kParent = 32 + 4;    // parent instance id; empty at the top
  static constexpr int kLabel = 32 + 5;     // multiplicity: "1", "1+", "*" or "choice"
};

class varn_qmk_datatemplate_tree : public webui::WObject {
 public:
  varn_qmk_datatemplate_tree();
  ~varn_qmk_datatemplate_tree() override;

  // The view (single selection); the screen places it and connects its selection.
  std::unique_ptr<webui::WTreeView> CreateView();
  webui::WTreeView* view() const { return view_; }
  webui::WStandardItemModel& model() { return *model_; }

  // Shows the template (none: an empty tree under its header).
  void set_src(qmk_datatemplate* source);
  bool PopulateItem();
  // Empties the tree, columns too, and forgets the template.
  void Clear();
  // Rebuilds the node's instance children from the stored instances.
  void update_item_instances(webui::WStandardItem* node, bool expand, bool has_inline_type);

  // A text role of the item ("" when not set).
  static std::string Role(const webui::WStandardItem* item, int role);

 private:
  void ShowComplexTypes(const std::string& path, webui::WStandardItem* node, pugi::xml_node element);
  void ShowComplexSequence(webui::WStandardItem* parent, pugi::xml_node type, const std::string& path,
                           const std::string& parent_instance);
  void ShowComplexType(webui::WStandardItem* node, const std::string& type, pugi::xml_node type_node,
                       const std::string& instance);
  void ShowComplexTypeElementChilds(webui::WStandardItem* node, const std::string& type, const std::string& path,
                                    const std::string& instance);
  void ShowSimpleType(webui::WStandardItem* section);
  webui::WStandardItem* AddElementNode(webui::WStandardItem* parent, pugi::xml_node element, const std::string& path,
                                       const std::string& parent_instance, bool choice);
  void AddInstances(webui::WStandardItem* node);

  std::shared_ptr<webui::WStandardItemModel> model_;
  webui::WTreeView* view_ = nullptr;
  qmk_datatemplate* source_ = nullptr;
};
