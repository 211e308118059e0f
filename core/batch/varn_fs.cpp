/*
 * Holds a batch's documents and their pages, and changes, saves and loads that tree. The tree owns
 * its items; callers get plain pointers, which the operations check for membership before they
 * change anything. Taking an item out goes through Detach, which hands over ownership, and then
 * either Insert puts it elsewhere or Retire keeps it alive outside the tree. A document that loses
 * its last page by a move or removal is retired as well.
 */
#include "varn_fs.h"

#include "files/XmlFields.h"

#include <common/GuidString.h>

#include <pugixml.hpp>

#include <cstdio>
#include <stdexcept>

namespace {

// Stops the load on a missing id, naming the element concerned.
std::string RequiredGuid(const pugi::xml_node& node) {
  std::string guid = node.attribute("guid").value();
  if (guid.empty()) throw std::runtime_error(std::string("A ") + node.name() + " of the tree has no id");
  return guid;
}

}  // namespace

varn_fs::varn_fs(std::string batch_folder) : folder_(std::move(batch_folder)) {}

varn_item* varn_fs::get_item(int index) const {
  if (index < 0 || index >= get_item_count()) return nullptr;
  return documents_[static_cast<size_t>(index)].get();
}

// Compares addresses, not ids, so a null or removed document gives -1.
int varn_fs::find_item_position(const varn_item* document) const {
  for (size_t i = 0; i < documents_.size(); ++i)
    if (documents_[i].get() == document) return static_cast<int>(i);
  return -1;
}

varn_item* varn_fs::find_item_parent(const varn_item* item, int /*flag*/) const {
  if (!item || item->owner_fs != this) return nullptr;
  // A removed page has no parent, and the pages of a removed document point to one that is no
  // longer listed; both end in position -1 and thus null. The other methods rely on this as their
  // membership test.
  const varn_item* document = item->item_type == varn_item::document ? item : item->parent_;
  int position = find_item_position(document);
  return position < 0 ? nullptr : documents_[static_cast<size_t>(position)].get();
}

void varn_fs::Retire(std::unique_ptr<varn_item> item) {
  if (!item) return;
  // The former document may be freed before the page, so the link is cut. Pages retired along with
  // their document keep theirs, since the document still owns them.
  if (item->item_type == varn_item::page) item->parent_ = nullptr;
  item->state_ = 1;
  for (auto& page : item->children_) page->state_ = 1;
  removed_.push_back(std::move(item));
}

// A negative position or one past the end appends.
void varn_fs::Insert(std::vector<std::unique_ptr<varn_item>>& list, std::unique_ptr<varn_item> item, int position) {
  if (position < 0 || position > static_cast<int>(list.size())) position = static_cast<int>(list.size());
  list.insert(list.begin() + position, std::move(item));
}

// The caller must keep the returned pointer, since dropping it frees the item. An item without a
// parent is looked for among the documents.
std::unique_ptr<varn_item> varn_fs::Detach(varn_item* item) {
  auto& list = item->parent_ ? item->parent_->children_ : documents_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != item) continue;
    std::unique_ptr<varn_item> detached = std::move(*it);
    list.erase(it);
    return detached;
  }
  return nullptr;
}

int varn_fs::move_item_to(varn_item* item, varn_item* parent, int position, int /*flag*/) {
  // The first check accepts only a document of this tree as the target, since a page's parent is
  // never the page itself. The second rejects an item that is not in the tree.
  if (!item || !parent || find_item_parent(parent, 0) != parent || !find_item_parent(item, 0)) return 0;
  if (item == parent) return 0;
  if (item->item_type == varn_item::document) {
    // The last move removes the emptied document: collect its pages first.
    std::vector<varn_item*> pages;
    for (int i = 0; i < item->get_item_count(); ++i) pages.push_back(item->get_item(i));
    // Each page goes one place further, which keeps their order: three pages moved to position 2
    // land at 2, 3 and 4.
    for (size_t i = 0; i < pages.size(); ++i)
      move_item_to(pages[i], parent, position < 0 ? -1 : position + static_cast<int>(i), 0);
    return 1;
  }
  varn_item* source = item->parent_;
  // Positions count in the list as it stood before the move.
  if (source == parent && position > source->find_item_position(item)) --position;
  // With pages A, B, C and A moved to 2, the position has become 1; taking A out leaves B, C, and
  // inserting at 1 gives B, A, C, so A stands before C as asked.
  std::unique_ptr<varn_item> page = Detach(item);
  page->parent_ = parent;
  Insert(parent->children_, std::move(page), position);
  if (source != parent && source->children_.empty()) Retire(Detach(source));
  return 1;
}

varn_item* varn_fs::add_document(int position) {
  auto document = std::make_unique<varn_item>(this, varn_item::document, NewGuidString());
  // Folder numbers are not reused after a removal; only clear starts them again at 1.
  document->dir_id_ = next_dir_id_++;
  varn_item* raw = document.get();
  Insert(documents_, std::move(document), position);
  return raw;
}

varn_item* varn_fs::add_page(varn_item* document, const std::string& image_name, int position) {
  if (find_item_parent(document, 0) != document) return nullptr;
  auto page = std::make_unique<varn_item>(this, varn_item::page, NewGuidString());
  page->image_name_ = image_name;
  page->parent_ = document;
  varn_item* raw = page.get();
  Insert(document->children_, std::move(page), position);
  return raw;
}

int varn_fs::remove_item(varn_item* item) {
  if (!find_item_parent(item, 0)) return 0;
  // Read before Retire, which clears a page's parent.
  varn_item* document = item->parent_;
  Retire(Detach(item));
  if (document && document->children_.empty()) Retire(Detach(document));
  return 1;
}

int varn_fs::page_count() const {
  int pages = 0;
  for (const auto& document : documents_) pages += document->get_item_count();
  return pages;
}

// Frees the removed items as well, so pointers to items of this tree must not be used afterwards.
void varn_fs::clear() {
  documents_.clear();
  removed_.clear();
  next_dir_id_ = 1;
}

std::string varn_fs::DirectoryName(int dir_id) {
  char name[16];
  // Zero-padded to ten digits: 7 gives "0000000007". The buffer has room for the widest int with
  // its sign.
  std::snprintf(name, sizeof name, "%010d", dir_id);
  return name;
}

// Positions are not written; the order of the elements is the order of the items.
void varn_fs::WriteXml(pugi::xml_node root) const {
  root.append_attribute("next_dirid") = next_dir_id_;
  for (const auto& document : documents_) {
    pugi::xml_node doc = root.append_child("doc");
    doc.append_attribute("guid") = document->guid_.c_str();
    doc.append_attribute("dirid") = document->dir_id_;
    doc.append_attribute("val_error") = document->val_error;
    doc.append_attribute("val_info") = document->val_info.c_str();
    WriteXmlFields(doc, "f", document->fields);
    for (const auto& child : document->children_) {
      pugi::xml_node page = doc.append_child("page");
      page.append_attribute("guid") = child->guid_.c_str();
      page.append_attribute("image") = child->image_name_.c_str();
      WriteXmlFields(page, "f", child->fields);
    }
  }
}

void varn_fs::ReadXml(const pugi::xml_node& root) {
  clear();
  int highest = 0;
  for (pugi::xml_node doc : root.children("doc")) {
    auto document = std::make_unique<varn_item>(this, varn_item::document, RequiredGuid(doc));
    document->dir_id_ = doc.attribute("dirid").as_int();
    document->val_error = doc.attribute("val_error").as_int();
    document->val_info = doc.attribute("val_info").value();
    highest = std::max(highest, document->dir_id_);
    ReadXmlFields(doc, "f", document->fields);
    for (pugi::xml_node node : doc.children("page")) {
      auto page = std::make_unique<varn_item>(this, varn_item::page, RequiredGuid(node));
      page->image_name_ = node.attribute("image").value();
      // The address stays valid when the document is moved into the list below, because only the
      // owning pointer moves.
      page->parent_ = document.get();
      ReadXmlFields(node, "f", page->fields);
      document->children_.push_back(std::move(page));
    }
    documents_.push_back(std::move(document));
  }
  // The stored counter is raised when a document already uses a higher number: with "next_dirid" 3
  // and a document numbered 7, the next is 8. Otherwise a new document could share a folder
  // number.
  next_dir_id_ = std::max(root.attribute("next_dirid").as_int(1), highest + 1);
}
