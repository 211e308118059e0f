#pragma once
// A saved view of the report builder as its XML document: the chosen period (with the dates
// of a "between" period as "yyyy-MM-dd 00:00") and the ticks of the four list panels,
//   <varn_view><period type="between" between_date1="…" between_date2="…"/>
//     <users type="selected"><user name="Ana">B031…</user></users>
//     <jobs type="all"/><obj_types type="selected"/>
//     <activities type="selected"><activity>UserLogon</activity></activities></varn_view>
// A panel with "all" has no items; reading keeps only the items' texts.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct qmk_report_view_state {
  struct List {
    // False when the document has no element for the panel (reading only).
    bool present = true;
    // "all"; any other type means the ticked items below.
    bool all = false;
    // Key (the element's text) and display name (the `name` attribute).
    std::vector<std::pair<std::string, std::string>> items;
  };
  // "", "all", "last24", "today", "lastweek", "lastmonth" or "between" (reading: as found).
  std::string period;
  std::string between_date1, between_date2;
  List users, jobs, obj_types, activities;
};

class qmk_report_view_doc {
 public:
  // Larger documents are refused as not parsing.
  static constexpr std::size_t kMaxBytes = 1 << 20;

  static std::string ToXML(const qmk_report_view_state& state);
  // False, with the parser's reason in `error`, when the text is no XML or too large.
  static bool FromXML(const std::string& text, qmk_report_view_state& state, std::string& error);
};
