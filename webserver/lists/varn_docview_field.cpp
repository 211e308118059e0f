/*
 * Looks columns up by their dbname, brings the displayed order into line with the visibility of
 * the catalogue entries, and takes dbname and flags texts apart. The lookups scan view_fields on
 * each call, while Label reads column_labels, a copy that is only as fresh as the last
 * RebuildLabels. The text helpers keep no state.
 */
#include "varn_docview_field.h"

#include <algorithm>

// The first entry with the dbname wins. The pointer goes into view_fields, so it holds only until
// that vector grows, shrinks or is replaced.
const view_field* varn_docview_definition::Find(const std::string& dbname) const {
  auto found = std::find_if(view_fields.begin(), view_fields.end(),
                            [&](const view_field& field) { return field.dbname == dbname; });
  return found == view_fields.end() ? nullptr : &*found;
}

view_field* varn_docview_definition::Find(const std::string& dbname) {
  // The cast is sound because this overload runs on a non-const object.
  return const_cast<view_field*>(static_cast<const varn_docview_definition*>(this)->Find(dbname));
}

void varn_docview_definition::RebuildLabels() {
  // Labels of columns that have left the catalogue must not stay behind.
  column_labels.clear();
  for (const view_field& field : view_fields) column_labels[field.dbname] = field.viewname;
}

std::string varn_docview_definition::Label(const std::string& dbname) const {
  auto found = column_labels.find(dbname);
  return found == column_labels.end() ? dbname : found->second;
}

void varn_docview_reconcile_display(varn_docview_definition& definition) {
  std::vector<std::string>& order = definition.orderview_fields;
  auto remove_hidden = [&] {
    for (const view_field& field : definition.view_fields)
      if (!field.visible) order.erase(std::remove(order.begin(), order.end(), field.dbname), order.end());
  };
  remove_hidden();
  for (const view_field& field : definition.view_fields) {
    if (!field.visible) continue;
    auto first = std::find(order.begin(), order.end(), field.dbname);
    if (first != order.end()) order.erase(std::remove(first + 1, order.end(), field.dbname), order.end());
  }
  // The position p counts hidden entries too. With A, B, C visible and the order C, A, the missing
  // B has p = 1 and gives C, B, A.
  for (size_t p = 0; p < definition.view_fields.size(); ++p) {
    const view_field& field = definition.view_fields[p];
    if (!field.visible || std::find(order.begin(), order.end(), field.dbname) != order.end()) continue;
    if (p < order.size())
      order.insert(order.begin() + static_cast<long>(p), field.dbname);
    else
      order.push_back(field.dbname);
  }
  // A dbname held by both a visible and a hidden entry was inserted again above; this pass removes
  // it, so hidden wins.
  remove_hidden();
}

std::string varn_docview_column_of(const std::string& dbname) {
  const size_t as = dbname.find(" AS ");
  std::string column = as == std::string::npos ? dbname : dbname.substr(0, as);
  const size_t first = column.find_first_not_of(' ');
  const size_t last = column.find_last_not_of(' ');
  return first == std::string::npos ? "" : column.substr(first, last - first + 1);
}

std::vector<std::string> varn_docview_flag_items(const std::string& flags) {
  std::vector<std::string> items;
  size_t start = 0;
  // A trailing bar leaves start equal to the size: one last empty item, which is dropped. "a||b|"
  // gives "a" and "b".
  while (start <= flags.size()) {
    const size_t bar = flags.find('|', start);
    const std::string item = flags.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!item.empty()) items.push_back(item);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

std::string varn_docview_user_list(const std::string& flags) {
  std::string list;
  for (const std::string& item : varn_docview_flag_items(flags))
    if (item.rfind("usrlst=", 0) == 0) list = item.substr(7);
  return list;
}

bool varn_docview_is_equality_type(int type) {
  return (type >= 1 && type <= 7) || type == 16 || (type >= 19 && type <= 21);
}

bool varn_docview_is_right_aligned(int type) { return varn_docview_is_equality_type(type) || type == 131; }

std::string varn_docview_result_name(const std::string& dbname) {
  const size_t as = dbname.find(" AS ");
  if (as != std::string::npos) return varn_docview_column_of(dbname.substr(as + 4));
  std::string column = varn_docview_column_of(dbname);
  // Brackets are tried before the plain dot, so a dot inside them stays in the name: "jt.[a.b]"
  // gives "a.b".
  const size_t bracket = column.rfind(".[");
  if (bracket != std::string::npos && column.back() == ']') {
    std::string name = column.substr(bracket + 2, column.size() - bracket - 3), plain;
    for (size_t i = 0; i < name.size(); ++i) {
      plain += name[i];
      // A doubled closing bracket stands for one: "jt.[a]]b]" gives "a]b".
      if (name[i] == ']' && i + 1 < name.size() && name[i + 1] == ']') ++i;
    }
    return plain;
  }
  const size_t dot = column.rfind('.');
  return dot == std::string::npos ? column : column.substr(dot + 1);
}
