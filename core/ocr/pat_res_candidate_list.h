#pragma once
// The pattern candidates of a document's fields, kept with the document in its property
// "pat_res_candidates_<field>" (a JSON list), so they travel with the batch's document tree.

#include "../job/pat_res_candidate.h"

#include <string>
#include <vector>

class varn_item;

// The candidates of the field on the document, in their stored order; 1 when the document
// holds a readable list (an empty one too), 0 (and no candidates) otherwise.
int load_pat_res_candidate_vector(const std::string& field, const varn_item* document,
                                  std::vector<pat_res_candidate>& candidates);
// Keeps the candidates of the field on the document (an empty list removes them); 1 on success.
int save_pat_res_candidate_vector(const std::string& field, varn_item* document,
                                  const std::vector<pat_res_candidate>& candidates);
