/*
 * Defines how views read, edit and follow a tabular or tree-shaped model. A view addresses items
 * through indexes the model creates, reads them by role, and listens to the signals for what to
 * redraw. Subclasses supply the counts, navigation and data, and override the editing calls they
 * support. Structural changes are announced before and after they happen, while data and layout
 * changes are emitted by the subclass through the signal accessors.
 */
#pragma once
// The item model contract, as Wt's WAbstractItemModel: a tree of rows and columns with
// data by role, header data and flags, and signals around every change so that views
// can follow. Subclasses call the begin/end pairs around their changes.

#include "Signal.h"
#include "WModelIndex.h"
#include "WObject.h"

#include <any>
#include <map>
#include <string>

namespace webui {

// Five pure virtual methods are the least a concrete model must give; the rest have defaults.
class WAbstractItemModel : public WObject {
 public:
  // An invalid parent, the default, stands for the top level, here and in the other calls that
  // take one.
  virtual int columnCount(const WModelIndex& parent = WModelIndex()) const = 0;
  virtual int rowCount(const WModelIndex& parent = WModelIndex()) const = 0;
  virtual WModelIndex parent(const WModelIndex& index) const = 0;
  // Implementations can check the position with hasIndex() and build the result with
  // createIndex().
  virtual WModelIndex index(int row, int column, const WModelIndex& parent = WModelIndex()) const = 0;
  // An empty std::any means that the item has nothing for this role.
  virtual std::any data(const WModelIndex& index, int role = ItemDataRole::Display) const = 0;

  virtual WFlags<ItemFlag> flags(const WModelIndex& index) const;
  virtual bool hasChildren(const WModelIndex& index) const;
  // Not virtual: it follows the counts, which therefore must be right for the given parent.
  bool hasIndex(int row, int column, const WModelIndex& parent = WModelIndex()) const;
  virtual std::map<int, std::any> itemData(const WModelIndex& index) const;

  virtual std::any headerData(int section, Orientation orientation = Orientation::Horizontal,
                              int role = ItemDataRole::Display) const;
  virtual WFlags<ItemFlag> headerFlags(int section, Orientation orientation = Orientation::Horizontal) const;

  // The role defaults to Edit here but to Display in data(), so a model storing by role has to
  // treat the two as one for a plain write to be seen by a plain read.
  virtual bool setData(const WModelIndex& index, const std::any& value, int role = ItemDataRole::Edit);
  // A subclass overriding this overload hides the shorter one below, unless it adds a using
  // declaration.
  virtual bool setHeaderData(int section, Orientation orientation, const std::any& value,
                             int role = ItemDataRole::Edit);
  // A horizontal header's text.
  bool setHeaderData(int section, const std::any& value) {
    return setHeaderData(section, Orientation::Horizontal, value, ItemDataRole::Edit);
  }
  // The result tells whether the model changed; an override should make its change between
  // beginInsertRows() and endInsertRows().
  virtual bool insertRows(int row, int count, const WModelIndex& parent = WModelIndex());
  virtual bool removeRows(int row, int count, const WModelIndex& parent = WModelIndex());
  virtual bool insertColumns(int column, int count, const WModelIndex& parent = WModelIndex());
  virtual bool removeColumns(int column, int count, const WModelIndex& parent = WModelIndex());
  // The single-item forms go through the virtual ones, so overriding those is enough.
  bool insertRow(int row, const WModelIndex& parent = WModelIndex()) { return insertRows(row, 1, parent); }
  bool removeRow(int row, const WModelIndex& parent = WModelIndex()) { return removeRows(row, 1, parent); }
  bool insertColumn(int column, const WModelIndex& parent = WModelIndex()) { return insertColumns(column, 1, parent); }
  bool removeColumn(int column, const WModelIndex& parent = WModelIndex()) { return removeColumns(column, 1, parent); }

  // The drag type of dragged rows of this model.
  virtual std::string mimeType() const { return "application/x-wabstractitemmodelselection"; }
  // Sorting; the base model has no order of its own and ignores it.
  virtual void sort(int column, SortOrder order = SortOrder::Ascending);

  // (parent, first, last)
  Signal<WModelIndex, int, int>& rowsAboutToBeInserted() { return rowsAboutToBeInserted_; }
  // Emitted once the rows exist, so a slot may already read them; the "about to be" signal comes
  // while the old counts still hold.
  Signal<WModelIndex, int, int>& rowsInserted() { return rowsInserted_; }
  Signal<WModelIndex, int, int>& rowsAboutToBeRemoved() { return rowsAboutToBeRemoved_; }
  Signal<WModelIndex, int, int>& rowsRemoved() { return rowsRemoved_; }
  Signal<WModelIndex, int, int>& columnsAboutToBeInserted() { return columnsAboutToBeInserted_; }
  Signal<WModelIndex, int, int>& columnsInserted() { return columnsInserted_; }
  Signal<WModelIndex, int, int>& columnsAboutToBeRemoved() { return columnsAboutToBeRemoved_; }
  Signal<WModelIndex, int, int>& columnsRemoved() { return columnsRemoved_; }
  // (topLeft, bottomRight)
  Signal<WModelIndex, WModelIndex>& dataChanged() { return dataChanged_; }
  // (orientation, first, last)
  Signal<Orientation, int, int>& headerDataChanged() { return headerDataChanged_; }
  // For changes that move items without adding or removing them, such as a sort; the subclass
  // emits both itself.
  Signal<>& layoutAboutToBeChanged() { return layoutAboutToBeChanged_; }
  Signal<>& layoutChanged() { return layoutChanged_; }
  Signal<>& modelReset() { return modelReset_; }

 protected:
  // Stamps the index with this model; the pointer is the subclass' own way to find the item again.
  WModelIndex createIndex(int row, int column, void* pointer) const { return WModelIndex(row, column, pointer, this); }
  // The range is inclusive: inserting 3 rows before row 2 is first 2, last 4.
  void beginInsertRows(const WModelIndex& parent, int first, int last);
  void endInsertRows();
  void beginRemoveRows(const WModelIndex& parent, int first, int last);
  void endRemoveRows();
  void beginInsertColumns(const WModelIndex& parent, int first, int last);
  void endInsertColumns();
  void beginRemoveColumns(const WModelIndex& parent, int first, int last);
  void endRemoveColumns();
  // Sends nothing; views hear of a reset only at its end.
  void beginResetModel() {}
  void endResetModel() { modelReset_.emit(); }
  void reset() { modelReset_.emit(); }

 private:
  // The range of the change under way, held from a begin call to its end call.
  struct Pending {
    WModelIndex parent;
    int first = 0;
    int last = 0;
  };
  Pending pending_;

  Signal<WModelIndex, int, int> rowsAboutToBeInserted_, rowsInserted_;
  Signal<WModelIndex, int, int> rowsAboutToBeRemoved_, rowsRemoved_;
  Signal<WModelIndex, int, int> columnsAboutToBeInserted_, columnsInserted_;
  Signal<WModelIndex, int, int> columnsAboutToBeRemoved_, columnsRemoved_;
  Signal<WModelIndex, WModelIndex> dataChanged_;
  Signal<Orientation, int, int> headerDataChanged_;
  Signal<> layoutAboutToBeChanged_, layoutChanged_, modelReset_;
};

}  // namespace webui
