#pragma once
// An XML document on pugixml with the helper calls of the core: XPath selections (on the
// document, or relative to a node), attribute reads, XPath string literals, and building a
// document node by node. Schemas (XSD) are read so that XPath finds their elements under the
// prefix "xs" whatever prefix (or default namespace) the file binds to the XML Schema
// namespace.

#include <pugixml.hpp>

#include <cstddef>
#include <string>

class Cqel_xmlutils {
 public:
  // The XML Schema namespace.
  static constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

  Cqel_xmlutils();

  // Parses the text as the document; false (no document, the reason in GetLastParseError) when it is no XML.
  bool loadXML(const std::string& text);
  // Reads the file as the document; refused when it is larger than `max_bytes`.
  bool LoadFile(const std::string& path, std::size_t max_bytes);
  // After a load: every element of the XML Schema namespace is named "xs:" + its local name.
  void MapSchemaPrefix();
  // The document, or null when none is loaded.
  pugi::xml_document* GetDoc();
  // The document as text.
  std::string xml() const;
  void Clear();

  // The nodes of the XPath, relative to `context` (the document when empty); an XPath that
  // does not compile selects nothing.
  pugi::xpath_node_set SelectNodes(const std::string& xpath, pugi::xml_node context = pugi::xml_node()) const;
  pugi::xml_node SelectNode(const std::string& xpath, pugi::xml_node context = pugi::xml_node()) const;

  // The attribute's text of `node` (the current node when empty), or the default when absent.
  std::string NodeAttribValue(pugi::xml_node node, const std::string& attribute,
                              const std::string& default_value = "") const;
  // The value as an XPath string literal: in the quotes it does not hold, or built with
  // concat() when it holds both kinds.
  static std::string GetXpathStringForAttributeValue(const std::string& value);

  // An empty document with the XML declaration, ready to be built.
  void InitXMLDoc();
  // A new element `name` under `parent` (the document when empty), with `text` as its text
  // when not empty. The namespace is not used.
  pugi::xml_node AddChildNodeToXML(pugi::xml_node parent, const std::string& name, const std::string& name_space,
                                   const std::string& text);
  void NodeSetAttribValue(pugi::xml_node element, const std::string& attribute, const std::string& value);
  // Makes the first node of the XPath the current node; nonzero when there is one.
  int GoNode(const std::string& xpath);
  pugi::xml_node CurrentNode() const { return current_; }
  // The text of the element (its text children joined).
  std::string NodeValue(pugi::xml_node element) const;
  // Why the last load failed; empty after one that succeeded.
  const std::string& GetLastParseError() const { return last_parse_error_; }

 private:
  bool Parsed(const pugi::xml_parse_result& result);

  pugi::xml_document document_;
  bool loaded_ = false;
  pugi::xml_node current_;
  std::string last_parse_error_;
};
