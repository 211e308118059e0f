/*
 * Loads the words of an hOCR file into memory and finds them again by point or by rectangle,
 * scanning the list in file order. Each load drops the words of the one before, even when it then
 * fails. Words without a readable box are left out, so both searches can rely on the coordinates.
 */
#include "varn_HOCR.h"

#include "log/CoreLog.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// The "bbox l t r b" entry of an hOCR title; false when there is none.
bool ParseBox(const std::string& title, varn_hocr_word& word) {
  // "bbox 10 20 110 45; x_wconf 93" splits at the semicolon, and the first entry fills left 10,
  // top 20, right 110, bottom 45. A box with fewer than four integers also gives false.
  std::istringstream entries(title);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    std::istringstream fields(entry);
    std::string name;
    if (!(fields >> name) || name != "bbox") continue;
    return static_cast<bool>(fields >> word.left >> word.top >> word.right >> word.bottom);
  }
  return false;
}

// The word's text: its own and its children's (tesseract wraps styled words in <strong>, <em>).
std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
    else if (child.type() == pugi::node_element)
      text += TextOf(child);
  }
  return text;
}

}  // namespace

int varn_HOCR::load(const std::string& path, int) {
  loaded_ = false;
  words_.clear();
  std::error_code error;
  // The error_code overload reports trouble as false instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return 0;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (!parsed) {
    LogCoreError("varn_HOCR::load", "The words file " + path + " does not parse: " + parsed.description());
    return 0;
  }
  for (const pugi::xpath_node& found : document.select_nodes("//*[@class='ocrx_word']")) {
    varn_hocr_word word;
    word.attributes = found.node().attribute("title").value();
    word.text = TextOf(found.node());
    if (ParseBox(word.attributes, word)) words_.push_back(std::move(word));
  }
  // A file that parses but holds no words still counts as loaded, so an area search returns 0 for
  // it and not -1.
  loaded_ = true;
  return 1;
}

int varn_HOCR::get_word_at_point(int x, int y, std::string& text, int rect[4]) const {
  for (const varn_hocr_word& word : words_) {
    if (x < word.left || x > word.right || y < word.top || y > word.bottom) continue;
    text = word.text;
    rect[0] = word.left, rect[1] = word.top, rect[2] = word.right, rect[3] = word.bottom;
    return 1;
  }
  return 0;
}

int varn_HOCR::get_words_at_rect_area(const int rect[4], std::vector<std::string>& texts,
                                      std::vector<std::string>& boxes, std::vector<std::string>& attributes) const {
  if (!loaded_) return -1;
  int count = 0;
  for (const varn_hocr_word& word : words_) {
    // Dividing by 2.0 keeps the half pixel: a word from 10 to 21 has its centre at 15.5 and falls
    // outside a rectangle that ends at 15.
    const double cx = (word.left + word.right) / 2.0, cy = (word.top + word.bottom) / 2.0;
    if (cx < rect[0] || cx > rect[2] || cy < rect[1] || cy > rect[3]) continue;
    char box[64];
    std::snprintf(box, sizeof box, "%d,%d,%d,%d", word.left, word.top, word.right, word.bottom);
    // The three lists are appended to, not cleared, and grow together, so one index serves them
    // all if they start at equal length.
    texts.push_back(word.text);
    boxes.push_back(box);
    attributes.push_back(word.attributes);
    ++count;
  }
  return count;
}
