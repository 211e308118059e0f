#pragma once
// The document tree of one batch: top-level items are documents, their children pages. The
// tree lives in memory while the batch is open and is written as XML (see docs/core.md).

#include "varn_item.h"

#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class varn_fs {
 public:
  explicit varn_fs(std::string batch_folder = "");
  varn_fs(const varn_fs&) = delete;
  varn_fs& operator=(const varn_fs&) = delete;

  const std::string& folder() const { return folder_; }
  void set_folder(const std::string& folder) { folder_ = folder; }

  int get_item_count() const { return static_cast<int>(documents_.size()); }
  varn_item* get_item(int index) const;
  // Position of a document in the batch, or -1.
  int find_item_position(const varn_item* document) const;
  // The document that holds a page (a document gives itself); null when not in this tree.
  varn_item* find_item_parent(const varn_item* item, int flag) const;
  // Moves a page into `parent` at `position` (-1 or past the end: last). A document given
  // as `item` brings all its pages. A document left without pages is removed. Nonzero on
  // success.
  int move_item_to(varn_item* item, varn_item* parent, int position, int flag);

  // A new empty document at `position` (-1: last), with the next folder number.
  varn_item* add_document(int position = -1);
  // A new page of `document` whose image is `image_name` (relative to the batch folder).
  varn_item* add_page(varn_item* document, const std::string& image_name, int position = -1);
  // Removes a page or a document (with its pages) from the tree; the files stay. A removed
  // item reports the state word 1 and stays valid until the tree is cleared or freed, so a
  // view that still holds it (a thumbnail, a selection) never reads freed memory.
  int remove_item(varn_item* item);
  int page_count() const;
  void clear();

  // The tree as XML below `root`, and back; ReadXml throws std::runtime_error on a tree
  // that does not hold together (missing ids, pages outside documents).
  void WriteXml(pugi::xml_node root) const;
  void ReadXml(const pugi::xml_node& root);

  static std::string DirectoryName(int dir_id);

 private:
  std::unique_ptr<varn_item> Detach(varn_item* item);
  static void Insert(std::vector<std::unique_ptr<varn_item>>& list, std::unique_ptr<varn_item> item, int position);
  void Retire(std::unique_ptr<varn_item> item);

  std::string folder_;
  int next_dir_id_ = 1;
  std::vector<std::unique_ptr<varn_item>> documents_;
  std::vector<std::unique_ptr<varn_item>> removed_;  // removed items, kept for the views
};
