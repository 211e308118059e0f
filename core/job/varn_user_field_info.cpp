/*
 * Answers questions about an index field from its named property texts and gives type codes their
 * display names. The list settings are XML text that is parsed anew on each call, so a change made
 * with set_property takes effect at once.
 */
#include "varn_user_field_info.h"

#include <pugixml.hpp>

#include <cstdlib>

std::string varn_user_field_info::get_property(const std::string& key, const std::string& default_value) const {
  auto found = properties.find(key);
  return found == properties.end() ? default_value : found->second;
}

std::string varn_user_field_info::GetListName() const {
  // A "list_name" that is present but empty counts as absent, so the settings are still asked.
  std::string list = get_property("list_name");
  if (!list.empty()) return list;
  std::string settings = get_property("list_settings");
  if (settings.empty()) return "";
  pugi::xml_document doc;
  if (!doc.load_string(settings.c_str())) return "";
  // When the path matches nothing, pugixml gives an empty node whose text is "", so no check is
  // needed.
  return doc.select_node("//varn_lst_fld/listname").node().text().get();
}

int varn_user_field_info::GetListMaxValues() const {
  pugi::xml_document doc;
  const std::string settings = get_property("list_settings");
  if (settings.empty() || !doc.load_string(settings.c_str())) return 100;
  const std::string text = doc.select_node("//varn_lst_fld/max_values_filter").node().text().get();
  // "25" gives 25, and "0" gives 0, which varn_lists::get_list_values takes as no limit.
  return text.empty() ? 100 : std::atoi(text.c_str());
}

std::string GetFieldTypeName(int type) {
  switch (type) {
    case varn_user_field_info::type_date:
      return "Fecha";
    case varn_user_field_info::type_amount:
      return "Importe";
    case varn_user_field_info::type_integer:
      return "Entero";
    case varn_user_field_info::type_number:
      return "Numérico";
    case varn_user_field_info::type_list:
      return "Lista";
    case varn_user_field_info::type_masterkey:
      return "Clave maestra";
    case varn_user_field_info::type_checkbox:
      return "Casilla de verificación";
    // type_text has no case of its own and ends here, together with unlisted codes such as 1 or 3.
    default:
      return "Alfanumérico";
  }
}
