#pragma once
// The scored candidates that reading a document's patterns (Zaredor-Udus) found for one of
// its fields: what each pattern read, where, with which score, and which one the field took.
// A trigger carries those of the document shown; the reading keeps them with the document
// (pat_res_candidate_list.h).

#include <string>

struct pat_res_candidate {
  std::string pattern_guid;  // the pattern's GUID ("PATTGUID")
  std::string label;
  std::string text;
  int text_rect[4] = {0, 0, 0, 0};  // left, top, right, bottom of the text's area (image pixels)
  std::string result;               // the value the pattern reads
  int page = 0;                     // 1-based
  int data_rect[4] = {0, 0, 0, 0};  // the value's area
  double score = 0;
  int active = 1;            // 0: the pattern is switched off
  std::string ignored_type;  // the document type on which the pattern is ignored
  int ignored = 0;
  int key_type = 0;
  int selected = 0;  // 1: the candidate the field took
};
