/*
 * Keeps one pugixml document with a loaded flag, a current node and the last parse error. Loading
 * or InitXMLDoc sets the flag; selections, xml() and GetDoc give empty results until then. The
 * nodes handed out, current_ included, are handles into the document's own tree, so a new load,
 * Clear or InitXMLDoc ends their use. For a schema, MapSchemaPrefix has to run after the load and
 * before any XPath that uses "xs:".
 */
#include "Cqel_xmlutils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using Bindings = std::map<std::string, std::string>;

// The namespace bindings in scope at `element`, its own declarations over its parent's.
Bindings ScopeOf(const pugi::xml_node& element, const Bindings& parent) {
  // Starts from a copy, so a declaration here reaches this element and its descendants but not its
  // siblings. The default namespace is kept under the empty prefix.
  Bindings scope = parent;
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    const std::string name = attribute.name();
    if (name == "xmlns")
      scope[""] = attribute.value();
    else if (name.rfind("xmlns:", 0) == 0)
      scope[name.substr(6)] = attribute.value();
  }
  return scope;
}

// Renames depth first. The element's own declarations are read before its prefix is looked up,
// because an element may use a prefix it declares itself. With the schema namespace bound to
// "xsd", "xsd:element" becomes "xs:element"; with it as the default namespace, "element" becomes
// "xs:element" too. Only element names change: an attribute value such as type="xsd:string" keeps
// its prefix.
void RenameSchemaElements(pugi::xml_node element, const Bindings& parent) {
  const Bindings scope = ScopeOf(element, parent);
  const std::string name = element.name();
  const std::size_t colon = name.find(':');
  const std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon);
  const auto bound = scope.find(prefix);
  if (bound != scope.end() && bound->second == Cqel_xmlutils::kSchemaNamespace)
    element.set_name(("xs:" + (colon == std::string::npos ? name : name.substr(colon + 1))).c_str());
  for (pugi::xml_node child : element.children())
    if (child.type() == pugi::node_element) RenameSchemaElements(child, scope);
}

}  // namespace

Cqel_xmlutils::Cqel_xmlutils() = default;

bool Cqel_xmlutils::Parsed(const pugi::xml_parse_result& result) {
  loaded_ = static_cast<bool>(result) && document_.document_element();
  // The old current node belonged to the tree that the load has just replaced.
  current_ = pugi::xml_node();
  if (loaded_) {
    last_parse_error_.clear();
    return true;
  }
  last_parse_error_ = result ? "the document has no element"
                             : std::string(result.description()) + " at offset " + std::to_string(result.offset);
  // A failed parse can leave the nodes read up to the error; they are dropped so that no partial
  // document remains.
  document_.reset();
  return false;
}

bool Cqel_xmlutils::loadXML(const std::string& text) { return Parsed(document_.load_buffer(text.data(), text.size())); }

bool Cqel_xmlutils::LoadFile(const std::string& path, std::size_t max_bytes) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The size is checked before the file is opened, so an oversized file is never read into memory.
  if (error || !std::filesystem::is_regular_file(path, error) || size > max_bytes) {
    document_.reset();
    loaded_ = false;
    last_parse_error_ = error ? "the file cannot be read" : "the file is too large or no file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return loadXML(text);
}

void Cqel_xmlutils::MapSchemaPrefix() {
  if (loaded_) RenameSchemaElements(document_.document_element(), {});
}

pugi::xml_document* Cqel_xmlutils::GetDoc() { return loaded_ ? &document_ : nullptr; }

std::string Cqel_xmlutils::xml() const {
  std::ostringstream out;
  if (loaded_) document_.save(out, "  ");
  return out.str();
}

void Cqel_xmlutils::Clear() {
  document_.reset();
  loaded_ = false;
  current_ = pugi::xml_node();
}

// A context only affects relative paths: "//a" still searches the whole document, while ".//a"
// stays below the context node.
pugi::xpath_node_set Cqel_xmlutils::SelectNodes(const std::string& xpath, pugi::xml_node context) const {
  if (!loaded_) return {};
  try {
    return context ? context.select_nodes(xpath.c_str()) : document_.select_nodes(xpath.c_str());
  } catch (const pugi::xpath_exception&) {
    return {};
  }
}

// Takes the node of the match, so an XPath that selects an attribute gives an empty node.
pugi::xml_node Cqel_xmlutils::SelectNode(const std::string& xpath, pugi::xml_node context) const {
  if (!loaded_) return {};
  try {
    return (context ? context.select_node(xpath.c_str()) : document_.select_node(xpath.c_str())).node();
  } catch (const pugi::xpath_exception&) {
    return {};
  }
}

std::string Cqel_xmlutils::NodeAttribValue(pugi::xml_node node, const std::string& attribute,
                                           const std::string& default_value) const {
  if (!node) node = current_;
  const pugi::xml_attribute found = node.attribute(attribute.c_str());
  return found ? found.value() : default_value;
}

// XPath 1.0 has no escape for a quote inside a literal, hence the three forms. For a'b"c the loop
// emits 'a' and "'", and the tail adds 'b"c', giving concat('a', "'", 'b"c'). The last form is
// reached with at least one single quote, so concat() gets the two or more arguments it requires.
std::string Cqel_xmlutils::GetXpathStringForAttributeValue(const std::string& value) {
  if (value.find('\'') == std::string::npos) return "'" + value + "'";
  if (value.find('"') == std::string::npos) return "\"" + value + "\"";
  // Both kinds: the single-quoted runs joined with "'" literals.
  std::string literal = "concat(";
  std::size_t start = 0;
  for (std::size_t quote = value.find('\''); quote != std::string::npos; quote = value.find('\'', start)) {
    literal += "'" + value.substr(start, quote - start) + "', \"'\", ";
    start = quote + 1;
  }
  return literal + "'" + value.substr(start) + "')";
}

void Cqel_xmlutils::InitXMLDoc() {
  document_.reset();
  pugi::xml_node declaration = document_.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  // Counts as loaded although there is no element yet, so that building and GetDoc work at once.
  loaded_ = true;
  current_ = pugi::xml_node();
  last_parse_error_.clear();
}

pugi::xml_node Cqel_xmlutils::AddChildNodeToXML(pugi::xml_node parent, const std::string& name,
                                                const std::string& /*name_space*/, const std::string& text) {
  // Building may start without InitXMLDoc; an existing document is added to, not replaced.
  if (!loaded_) InitXMLDoc();
  pugi::xml_node element = (parent ? parent : static_cast<pugi::xml_node>(document_)).append_child(name.c_str());
  if (!text.empty()) element.text().set(text.c_str());
  return element;
}

void Cqel_xmlutils::NodeSetAttribValue(pugi::xml_node element, const std::string& attribute, const std::string& value) {
  if (!element) return;
  pugi::xml_attribute found = element.attribute(attribute.c_str());
  // An existing attribute is overwritten, so repeated calls leave one attribute of that name.
  if (!found) found = element.append_attribute(attribute.c_str());
  found.set_value(value.c_str());
}

// When nothing matches, the current node stays where it was.
int Cqel_xmlutils::GoNode(const std::string& xpath) {
  pugi::xml_node node = SelectNode(xpath);
  if (!node) return 0;
  current_ = node;
  return 1;
}

// Only direct text and CDATA children count: <a>x<b>y</b>z</a> gives "xz".
std::string Cqel_xmlutils::NodeValue(pugi::xml_node element) const {
  std::string text;
  for (pugi::xml_node child : element.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}
