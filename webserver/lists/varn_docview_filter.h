#pragma once
// The document list's conditions: the view's default filter and the search boxes, as SQL
// condition texts over the catalogue's own column SQL with "?" markers, and the values bound
// to them in marker order. Nothing typed or stored reaches the SQL text. Periods ("Hoy",
// "TODAY", …) are half-open ranges of date-times computed here from the clock (weeks from
// Monday); text conditions ignore case and read non-text columns as text; a text that is no
// number matches nothing in a number column.

#include "varn_docview_field.h"

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class DbDialect;

using varn_docview_value = std::variant<std::string, long long, double, std::tm>;

struct varn_docview_condition {
  std::string sql;  // empty: no condition
  std::vector<varn_docview_value> values;
};

struct varn_docview_filter_context {
  const DbDialect* dialect = nullptr;
  std::tm now{};            // local time of the fill
  std::string date_format;  // the user's date format ("dd/MM/yyyy")
  // The six period words of the search boxes in the session's language, in the order "Hoy",
  // "Ayer", "Esta semana", "Semana anterior", "Este mes", "Mes anterior".
  std::vector<std::string> period_words;
  // The core's variables expanded in a default condition's value.
  std::function<std::string(const std::string&)> expand;
};

// The default conditions, each "(…) " and joined by its "andor" to the next one.
varn_docview_condition varn_docview_def_filter_where(const varn_docview_definition& definition,
                                                     const varn_docview_filter_context& context);

// The boxes' conditions (column key, text), joined with " AND "; empty texts, columns outside
// the catalogue and date texts that are no period, range or date add nothing.
varn_docview_condition varn_docview_search_where(const varn_docview_definition& definition,
                                                 const std::vector<std::pair<std::string, std::string>>& boxes,
                                                 const varn_docview_filter_context& context);
