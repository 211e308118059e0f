#pragma once
// A page's OCR words as the hOCR words file beside the page image holds them
// ("<image>.html", written by varn_zone_reader::WritePageWords): each word's text and its box
// in image pixels, in the file's order.

#include <string>
#include <vector>

struct varn_hocr_word {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;  // image pixels
  std::string attributes;                        // the word's hOCR title ("bbox …; x_wconf …")
};

class varn_HOCR {
 public:
  // Reads the words of the file (level 1: words, the only level kept). A file that is
  // missing or does not parse gives no words and 0 (a parse failure is logged once).
  int load(const std::string& path, int level);
  bool is_loaded() const { return loaded_; }
  const std::vector<varn_hocr_word>& words() const { return words_; }

  // The first word whose box holds the point (edges included): 1 with its text and box
  // (left, top, right, bottom), else 0 and the outputs untouched.
  int get_word_at_point(int x, int y, std::string& text, int rect[4]) const;
  // The words whose box centre lies in the rectangle (left, top, right, bottom), in the
  // file's order: their texts, boxes as "%d,%d,%d,%d" and attributes. The number of words,
  // or -1 when no words file was loaded.
  int get_words_at_rect_area(const int rect[4], std::vector<std::string>& texts, std::vector<std::string>& boxes,
                             std::vector<std::string>& attributes) const;

 private:
  bool loaded_ = false;
  std::vector<varn_hocr_word> words_;
};
