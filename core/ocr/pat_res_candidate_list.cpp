/*
 * Turns a field's candidates into a JSON array and back, and keeps that text as one property of
 * the document. Saving replaces the whole stored list, and loading rebuilds it entry by entry.
 * ToJson and FromJson must agree on every key, because loading is all or nothing: one unreadable
 * entry discards the list.
 */
#include "pat_res_candidate_list.h"

#include "batch/varn_item.h"

#include <nlohmann/json.hpp>

namespace {

std::string PropertyOf(const std::string& field) { return "pat_res_candidates_" + field; }

nlohmann::json Rect(const int rect[4]) { return {rect[0], rect[1], rect[2], rect[3]}; }

void ReadRect(const nlohmann::json& value, int rect[4]) {
  // at(i) throws when an element is missing, so a rectangle of three numbers makes the whole load
  // fail.
  for (int i = 0; i < 4; ++i) rect[i] = value.at(i).get<int>();
}

nlohmann::json ToJson(const pat_res_candidate& c) {
  return {{"pattern_guid", c.pattern_guid}, {"label", c.label},     {"text", c.text},
          {"text_rect", Rect(c.text_rect)}, {"result", c.result},   {"page", c.page},
          {"data_rect", Rect(c.data_rect)}, {"score", c.score},     {"active", c.active},
          {"ignored_type", c.ignored_type}, {"ignored", c.ignored}, {"key_type", c.key_type},
          {"selected", c.selected}};
}

pat_res_candidate FromJson(const nlohmann::json& value) {
  pat_res_candidate c;
  // Each key is mandatory here. A key added to both converters makes lists stored without it load
  // as 0, unless its reading gets a default.
  c.pattern_guid = value.at("pattern_guid").get<std::string>();
  c.label = value.at("label").get<std::string>();
  c.text = value.at("text").get<std::string>();
  ReadRect(value.at("text_rect"), c.text_rect);
  c.result = value.at("result").get<std::string>();
  c.page = value.at("page").get<int>();
  ReadRect(value.at("data_rect"), c.data_rect);
  c.score = value.at("score").get<double>();
  c.active = value.at("active").get<int>();
  c.ignored_type = value.at("ignored_type").get<std::string>();
  c.ignored = value.at("ignored").get<int>();
  c.key_type = value.at("key_type").get<int>();
  c.selected = value.at("selected").get<int>();
  return c;
}

}  // namespace

int load_pat_res_candidate_vector(const std::string& field, const varn_item* document,
                                  std::vector<pat_res_candidate>& candidates) {
  candidates.clear();
  if (!document) return 0;
  std::string text;
  if (!document->get_FieldValue(PropertyOf(field), text, "")) return 0;
  try {
    // An empty text is not valid JSON either, so it throws and ends in the catch below.
    for (const nlohmann::json& value : nlohmann::json::parse(text)) candidates.push_back(FromJson(value));
    return 1;
  } catch (const nlohmann::json::exception&) {
    candidates.clear();
    return 0;
  }
}

int save_pat_res_candidate_vector(const std::string& field, varn_item* document,
                                  const std::vector<pat_res_candidate>& candidates) {
  if (!document) return 0;
  if (candidates.empty()) {
    document->delete_Field(PropertyOf(field));
    return 1;
  }
  nlohmann::json list = nlohmann::json::array();
  for (const pat_res_candidate& c : candidates) list.push_back(ToJson(c));
  // The replace handler writes U+FFFD for bytes that are not UTF-8; the default one would throw,
  // and nothing here catches it.
  document->set_FieldValue(PropertyOf(field), list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0);
  return 1;
}
