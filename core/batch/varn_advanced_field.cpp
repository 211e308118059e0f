/*
 * Runs an ordered list of extraction steps on a text value and converts that list from and to XML.
 * For each step, execute cuts out the source lines with AdvFieldSourceText, obtains a value by
 * pattern lookup, whole line or first or last word, and then applies the rules for the target
 * field. Every step reads the original value, not the result of the step before it; steps affect
 * each other only through the target fields they fill. XML content that is not understood is
 * carried along and written back.
 */
#include "varn_advanced_field.h"

#include "C_Varnex_Batch.h"
#include "varn_item.h"
#include "../client/varn_client.h"
#include "../client/varn_label_pattern.h"
#include "../client/varn_patterns_man.h"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>
#include <sstream>

namespace {

constexpr const char* kRoot = "advfields";
constexpr const char* kStep = "step";

// Carriage returns are dropped and a final newline adds no extra line, so "a\r\nb\n" gives "a" and
// "b". Empty text gives one empty line: the result is never empty, which AdvFieldSourceText relies
// on when it takes the front and back.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() || lines.empty()) lines.push_back(current);
  return lines;
}

std::string Join(std::vector<std::string>::const_iterator begin, std::vector<std::string>::const_iterator end) {
  std::string out;
  for (auto it = begin; it != end; ++it) out += (it == begin ? "" : "\n") + *it;
  return out;
}

// Extraction skips runs of white space, so no word is empty and blank text gives no words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string ChildrenXml(const pugi::xml_node& node) {
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so repeated loading and saving does not pad the
  // kept content.
  for (const pugi::xml_node& child : node.children()) child.print(out, "", pugi::format_raw);
  return out.str();
}

void AppendChildrenXml(pugi::xml_node& node, const std::string& xml) {
  if (xml.empty()) return;
  pugi::xml_document fragment;
  // Fragment parsing accepts several top-level nodes or bare text, which kept content may have. If
  // it does not parse, the node is left as it was.
  if (!fragment.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment)) return;
  for (const pugi::xml_node& child : fragment.children()) node.append_copy(child);
}

// These are the attributes that ReadStep turns into fields. A new field must be added here as
// well, or WriteStep would write its attribute twice, once from the field and once from
// other_attributes.
bool IsKnownAttribute(const std::string& name) {
  return name == "type" || name == "line" || name == "itag_list" || name == "target_field" || name == "only_if_empty";
}

advfld_search_funtion ReadStep(const pugi::xml_node& node) {
  advfld_search_funtion step;
  // The argument is used when the attribute is missing, so a step without type or line is a
  // kAdvStepZaredorUdu step on the first line.
  step.type = node.attribute("type").as_int(kAdvStepZaredorUdu);
  step.line = node.attribute("line").as_int(kAdvLineFirst);
  step.itag_list = node.attribute("itag_list").value();
  step.target_field = node.attribute("target_field").value();
  step.only_if_empty = node.attribute("only_if_empty").as_int(0) ? 1 : 0;
  for (const pugi::xml_attribute& attribute : node.attributes())
    if (!IsKnownAttribute(attribute.name())) step.other_attributes[attribute.name()] = attribute.value();
  step.other_children = ChildrenXml(node);
  return step;
}

void WriteStep(pugi::xml_node& parent, const advfld_search_funtion& step) {
  pugi::xml_node node = parent.append_child(kStep);
  node.append_attribute("type") = step.type;
  node.append_attribute("line") = step.line;
  node.append_attribute("itag_list") = step.itag_list.c_str();
  node.append_attribute("target_field") = step.target_field.c_str();
  node.append_attribute("only_if_empty") = step.only_if_empty;
  for (const auto& [name, value] : step.other_attributes) node.append_attribute(name.c_str()) = value.c_str();
  AppendChildrenXml(node, step.other_children);
}

// Steps of other types are still loaded and saved, but execute passes over them without adding a
// result.
bool IsRunnable(int type) {
  return type == kAdvStepZaredorUdu || type == kAdvStepLine || type == kAdvStepFirstWord || type == kAdvStepLastWord;
}

}  // namespace

std::string AdvFieldSourceText(const std::string& text, int line) {
  const std::vector<std::string> lines = SplitLines(text);
  const int count = static_cast<int>(lines.size());
  switch (line) {
    case kAdvLineFirst:
      return lines.front();
    case kAdvLineLast:
      return lines.back();
    case kAdvLineAll:
      return Join(lines.begin(), lines.end());
    case kAdvLineIntermediate:
      // The lines between first and last exist only from three lines on; with fewer the text is
      // empty.
      return count < 3 ? std::string() : Join(lines.begin() + 1, lines.end() - 1);
    default: {
      // Reached only by values that match no named constant. Positive numbers count from 1 at the
      // start and negative ones from the end: with five lines, 4 gives index 3 and -4 gives index
      // 1. An index outside the text gives an empty string.
      const int index = line > 0 ? line - 1 : count + line;
      return index >= 0 && index < count ? lines[static_cast<size_t>(index)] : std::string();
    }
  }
}

int varn_advanced_field::fromXML(const std::string& xml, const std::string& path) {
  // Emptied before parsing, so a failed load leaves no steps rather than the previous ones.
  steps.clear();
  other_children_.clear();
  pugi::xml_document document;
  // No text and no path is a valid empty definition. When both are given, the text is used and the
  // file is not opened.
  if (xml.empty() && path.empty()) return 1;
  const pugi::xml_parse_result parsed =
      xml.empty() ? document.load_file(path.c_str()) : document.load_buffer(xml.data(), xml.size());
  if (!parsed) return 0;
  const pugi::xml_node root = document.child(kRoot);
  if (!root) return 0;
  std::ostringstream others;
  for (const pugi::xml_node& node : root.children()) {
    if (std::string(node.name()) == kStep)
      steps.push_back(ReadStep(node));
    else
      node.print(others, "", pugi::format_raw);
  }
  other_children_ = others.str();
  return 1;
}

std::string varn_advanced_field::toXML(int /*flag*/) const {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(kRoot);
  for (const advfld_search_funtion& step : steps) WriteStep(root, step);
  AppendChildrenXml(root, other_children_);
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
  return out.str();
}

std::string varn_advanced_field::Describe(const advfld_search_funtion& step) const {
  switch (step.type) {
    case kAdvStepZaredorUdu:
      return "Zaredor-Udu " + step.itag_list;
    case kAdvStepLine:
      return client_._loc("Extraer línea");
    case kAdvStepFirstWord:
      return client_._loc("Extraer primera palabra");
    // execute asks for a description only after IsRunnable, so from there the default case is the
    // last-word step.
    default:
      return client_._loc("Extraer última palabra");
  }
}

bool varn_advanced_field::LookUp(const advfld_search_funtion& step, const std::string& source, std::string& found) {
  // The cheap checks come first, so a step without tags or source text does not touch the pattern
  // connection.
  if (step.itag_list.empty() || source.empty() || !client_.patterns_man().CheckConnection(0)) return false;
  varn_patterns_list list;
  if (!client_.patterns_man().fill_pattern_list(step.itag_list, list, "", "", "", "", 0, "", "", "", "", ""))
    return false;
  const std::string text = Lower(source);
  // List order decides, as the first active pattern contained in the text wins. Case is ignored
  // and parts of words count: pattern "total" matches "SUBTOTAL 12", and the result is the
  // pattern's value, not the matched text.
  for (const varn_label_pattern& pattern : list.items) {
    // An empty pattern has to be skipped because find reports it at position 0 of any text.
    if (pattern.active == "0" || pattern.pattern.empty()) continue;
    if (text.find(Lower(pattern.pattern)) == std::string::npos) continue;
    found = pattern.value;
    return true;
  }
  return false;
}

int varn_advanced_field::execute(C_Varnex_Batch* batch, varn_item* document, std::string& value,
                                 const std::string& /*rect*/, std::vector<advfld_search_results>& results, int write) {
  std::map<std::string, std::string> written;  // the values of this run, written or not
  // Values found earlier in this run take precedence over what the document holds. This lets a run
  // with `write` 0 make the same only_if_empty decisions as a real one. Without a document, other
  // fields count as empty.
  auto current = [&](const std::string& field) {
    auto it = written.find(field);
    if (it != written.end()) return it->second;
    std::string held;
    if (document) document->get_FieldValue(field, held, "");
    return held;
  };
  int found_count = 0;
  for (const advfld_search_funtion& step : steps) {
    if (!IsRunnable(step.type)) continue;
    const std::string source = AdvFieldSourceText(value, step.line);
    std::string found;
    bool found_any = false;
    if (step.type == kAdvStepZaredorUdu) {
      found_any = LookUp(step, source, found);
    } else if (step.type == kAdvStepLine) {
      found = source;
      found_any = !found.empty();
    } else {
      const std::vector<std::string> words = Words(source);
      found_any = !words.empty();
      if (found_any) found = step.type == kAdvStepFirstWord ? words.front() : words.back();
    }
    // Starts as not successful, with status 0; only the last branch below sets it to 1.
    advfld_search_results result{0, Describe(step), step.target_field, found};
    if (!found_any) {
      result.description += " - " + client_._loc("No encontrado");
    } else if (step.only_if_empty && !current(step.target_field).empty()) {
      result.description += " - " + client_._loc("Campo destino no vacío");
      // The result shows the value the field keeps, not the one just found, and the step is not
      // counted. If two such steps target the same empty field and find "A" and then "B", the
      // second reports "A".
      result.value = current(step.target_field);
    } else {
      result.status = 1;
      ++found_count;
      // A step without a target field still counts as found and reports its value, but stores
      // nothing.
      if (!step.target_field.empty()) {
        written[step.target_field] = found;
        // With `write` 0 or no batch the value stays in `written` and the results, and the
        // document is left unchanged.
        if (write && batch) batch->SetUserFieldValue(document, step.target_field, found);
      }
    }
    results.push_back(result);
  }
  return found_count;
}
