#pragma once
// One node of a batch's document tree: a document (item_type 1), whose children are its
// pages (item_type 2). Each node carries named text properties ("doc_status", "sysval_<f>",
// field values by field name, …). A page names its image file relative to the batch folder.

#include <map>
#include <memory>
#include <string>
#include <vector>

class varn_fs;

class varn_item {
 public:
  enum { document = 1, page = 2 };

  varn_item(varn_fs* owner, int type, std::string guid);
  varn_item(const varn_item&) = delete;
  varn_item& operator=(const varn_item&) = delete;

  // The stored value (nonzero) or the default (0).
  int get_FieldValue(const std::string& name, std::string& value, const std::string& default_value) const;
  std::string get_FieldValue(const std::string& name, const std::string& default_value = "") const;
  void set_FieldValue(const std::string& name, const std::string& value, int flag = 0);
  void delete_Field(const std::string& name);

  const std::string& get_guid() const { return guid_; }
  int get_item_count() const { return static_cast<int>(children_.size()); }
  varn_item* get_item(int index) const;
  // Index of a child, or -1.
  int find_item_position(const varn_item* child) const;
  varn_item* parent() const { return parent_; }
  // The item state word: 0 for an item of its batch's tree, 1 for one removed from it (a
  // deleted page, a document left without pages, and the pages of a removed document).
  // Operations on a selection pass over items of state 1.
  int get_state() const { return state_; }

  // The validation message of a document (empty when valid).
  const std::string& get_ValStateInfo() const { return val_info; }
  void set_selected(int state, int flag);
  void set_visible(int flag) { visible = flag ? 1 : 0; }

  // Pages: the image file (full path) and its companions beside it.
  std::string get_ImageFile() const;
  const std::string& image_name() const { return image_name_; }
  void set_image_name(const std::string& relative) { image_name_ = relative; }
  std::string get_WordsFile() const { return get_ImageFile() + ".html"; }
  std::string get_ThumbnailSmallFile() const { return get_ImageFile() + ".thumb.jpg"; }
  // Writes the small thumbnail (160 px wide JPEG) of a page; nonzero on success.
  int build_Thumbnails(const std::string& install_dir, int flag);

  // The document's folder in the batch and its number ("%010d" names the folder).
  std::string get_Directory() const;
  int get_DirectoryId() const;
  // The crop of a field's zone after image treatment, in the document's folder:
  // "<folder>/<field>.bmp" (the field's name made one file name, SafeFileName); the crop
  // before treatment is that path followed by ".src.bmp".
  std::string get_ZoneBitmap(const std::string& datafield) const;
  void set_DirectoryId(int id) { dir_id_ = id; }

  // The property map ("table of field values"), read and walked directly by callers.
  std::map<std::string, std::string> fields;
  int item_type;
  varn_fs* owner_fs;
  int val_error = 0;
  std::string val_info;
  int selected_flag = 0;
  int visible = 1;

 private:
  friend class varn_fs;

  std::string guid_;
  std::string image_name_;
  int dir_id_ = 0;
  int state_ = 0;
  varn_item* parent_ = nullptr;
  std::vector<std::unique_ptr<varn_item>> children_;
};
