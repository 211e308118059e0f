#pragma once
// The scored candidates that reading a document's patterns (Zaredor-Udus) found for one of
// its fields: what each pattern read, where, with which score, and which one the field took.
// They are kept with the document, in its property "pat_res_candidates_<field>" (a JSON list),
// so they travel with the batch's document tree.

#include <string>
#include <vector>

class varn_item;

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

// The candidates of the field on the document, in their stored order; 1 when the document
// holds a readable list (an empty one too), 0 (and no candidates) otherwise.
int load_pat_res_candidate_vector(const std::string& field, const varn_item* document,
                                  std::vector<pat_res_candidate>& candidates);
// Keeps the candidates of the field on the document (an empty list removes them); 1 on success.
int save_pat_res_candidate_vector(const std::string& field, varn_item* document,
                                  const std::vector<pat_res_candidate>& candidates);
