#pragma once
// A data template: a named XML schema (XSD) installed with the program, whose elements get
// instances with properties of their own (table qmv_data_templates for the template,
// qmv_data_templates_props with one row per property of an instance). Schemas are the files
// "qmv/xsd_templates/*.xsd" of the program folder given to the constructor. A call that fails
// or is refused returns 0 and leaves its reason, translated, in GetLastError().

#include "../files/Cqel_xmlutils.h"

#include <string>
#include <vector>

class varn_client;

class qmk_datatemplate {
 public:
  // The largest schema file that is read.
  static constexpr std::size_t kMaxSchemaBytes = 8 * 1024 * 1024;

  // `program_folder` holds "qmv/xsd_templates" (with or without a trailing separator).
  qmk_datatemplate(varn_client& client, const std::string& program_folder);

  // The schema folder of a program folder, and its schema files' names in name order.
  static std::string SchemaFolder(const std::string& program_folder);
  static std::vector<std::string> SchemaFiles(const std::string& program_folder);

  // The multiplicity label of a sequence element by its minOccurs and maxOccurs ("" when
  // absent): "*" (none or more), "1+" (one or more) or "1" (exactly one).
  static std::string xsd_multiplicity(const std::string& min_occurs, const std::string& max_occurs);
  // The two letters of xml:lang that a language name's first two letters stand for ("sp" of
  // "spanish" is "es").
  static std::string LanguageCode(const std::string& lang2);

  // The record's fields; `save` stores the three texts of a new template.
  std::string id;
  std::string name;
  std::string description;
  std::string xsd_file;
  std::string created;

  const std::string& GetLastError() const { return last_error_; }

  // Reads the template record `template_id` (braces ignored); nonzero when found.
  int load(const std::string& template_id);
  // Reads the template's schema from the schema folder; nonzero when it parsed.
  int load_xsd();
  Cqel_xmlutils& get_xsd() { return xsd_; }
  // Stores a new template (a new id) or changes the loaded one. Refused for a blank name and
  // for a schema that is not a file of the schema folder or does not parse.
  int save();
  // Deletes the template with every stored instance, in one transaction.
  int xsd_delete_template();

  // The schema's root element: the global element declaration (a child of xs:schema) that no
  // other element refers to ("ref"), else the first global one; none without a global element.
  static pugi::xml_node xsd_root_element(const Cqel_xmlutils& xsd);
  // "simpleType" or "complexType" for a type that the schema defines by that name, else "".
  std::string xsd_type_simplexcomplex(const std::string& type) const;
  // Instances stored for the element (with that type, under that parent instance; empty
  // type and parent mean none).
  long xsd_node_instance_count(const std::string& element, const std::string& type, const std::string& parent);
  // The highest order number of those instances (0 when there is none).
  long xsd_node_max_instance(const std::string& element, const std::string& type, const std::string& parent);
  // The element's position in the schema (1 for its first element; 0 when it is not there).
  long xsd_node_view_order(const std::string& element, const std::string& type) const;
  // The enumeration values of the simple type, with their labels: the documentation in the
  // language `lang2` (the first two letters of xml:lang), else its first documentation.
  int xsd_simpletype_enumeration(const std::string& type, const std::string& lang2, std::vector<std::string>& values,
                                 std::vector<std::string>& labels) const;
  // The documentation of the element, else of its type.
  std::string xsd_element_documentation(const std::string& element, const std::string& type) const;

  // Stores one property of an instance (a view order of -1 keeps the stored one).
  int set_param(const std::string& element, const std::string& instance, const std::string& parent,
                const std::string& key, const std::string& value, const std::string& type, int order, int view_order);
  // The stored value of the instance's property into `value` (nonzero), else the default (0);
  // `element` and `type` receive the instance's element and type.
  int get_param(const std::string& key, const std::string& instance, std::string& element, std::string& type,
                std::string& value, const std::string& default_value, int flag);
  // The instance's parent instance and its order number as text; nonzero when it exists.
  int get_xsd_item_parent_instance_order(const std::string& instance, std::string& parent, std::string& order);
  // Deletes the instance, the instances nested under it and their properties, in one
  // transaction; the number of instances deleted.
  long xsd_node_delete_instance(const std::string& instance);

 private:
  int Refuse(const char* reason);
  bool SchemaFileAllowed(const std::string& file) const;
  long NodeAggregate(const char* aggregate, const std::string& element, const std::string& type,
                     const std::string& parent);
  int StoredViewOrder(const std::string& instance);

  varn_client& client_;
  std::string program_folder_;
  Cqel_xmlutils xsd_;
  std::string last_error_;
};
