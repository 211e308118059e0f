#pragma once
// The learning store of the Zaredor-Udu scoring (varnsys_pattern_learning) and the patterns
// ignored on a document type (varnsys_pattignoreontype_ln): what users decided among the
// scored candidates of a field. Every add or delete call writes one decision and returns
// nonzero on success; the Zaredor-Udu reading reads them back (IgnoredOnType, Decisions).

#include "pat_res_candidate_list.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class varn_client;

class pat_res_scoring_learning {
 public:
  // One stored decision of a pattern table (varnsys_pattern_learning).
  struct Decision {
    std::string kind;  // "take" or "ignore"
    std::string guid, pair_key, other_guid, masterkey, type_id;
  };

  explicit pat_res_scoring_learning(varn_client& client) : client_(client) {}

  // The user took `candidate` for a field of the document (kind "take"), with the
  // document's master-key value and type, the pattern table's id, named rectangles and
  // numbers (kept with the entry as "name=l,t,r,b" and "name=n" texts) and the flags.
  int add_user_zaredorudu_entry(const std::string& document_guid, const std::string& masterkey,
                                const std::string& type_id, long long list_id, const pat_res_candidate& candidate,
                                const std::map<std::string, std::string>& rects,
                                const std::map<std::string, double>& numbers, int flag1, int flag2, int flag3);
  // The pattern `other_guid` is to be ignored when it occurs next to `candidate` (kind
  // "ignore"; `pair_key` names the pair, `guid` the pattern ignored).
  int add_user_zaredorudu_entry_to_ignore(const std::string& guid, const std::string& pair_key, long long list_id,
                                          const pat_res_candidate& candidate, const std::string& other_guid, int flag);
  // The pattern is not used on documents of the type (once per pair).
  int add_user_ignoreitag_ondoctype(const std::string& guid, const std::string& type_id);
  // The pattern is used on the type again; nonzero when the pair was there.
  int delete_user_zaredorudu_entry_ignores_by_type(const std::string& guid, const std::string& type_id);

  // The patterns not used on documents of the type; empty on error (logged).
  std::set<std::string> IgnoredOnType(const std::string& type_id);
  // The decisions taken on candidates of the pattern table, oldest first; empty on error.
  std::vector<Decision> Decisions(long long list_id);

 private:
  int AddEntry(const char* where, const std::string& kind, const std::string& guid, const std::string& pair_key,
               const std::string& other_guid, long long list_id, const std::string& document_guid,
               const std::string& masterkey, const std::string& type_id, const pat_res_candidate& candidate, int flag);

  varn_client& client_;
};
