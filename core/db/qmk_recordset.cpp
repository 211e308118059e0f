/*
 * Runs SQL with collected parameters and walks through the resulting rows. Callers add parameters,
 * then call do_select or do_execute, which takes them over, so the next statement starts with
 * none. After do_select the first row is already current; a loop reads fields until is_eof and
 * calls move_next. SOCI errors become a result code and last_error_, and only execute_or_throw
 * raises them as exceptions.
 */
#include "qmk_recordset.h"

#include "DbConnection.h"
#include "DbTime.h"
#include "varn_ids.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <stdexcept>

namespace {

// Ignores letter case. The casts are needed because std::tolower is undefined for negative char
// values.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// "?" placeholders become ":p1", ":p2", …; quoted text and quoted names are left alone.
std::string NumberPlaceholders(const std::string& sql, bool& positional) {
  // "a = ? AND b = '?'" becomes "a = :p1 AND b = '?'". A doubled quote inside a text closes and
  // reopens it at once, so the text after it still counts as quoted.
  std::string out;
  char quote = 0;
  int count = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += ":p" + std::to_string(++count);
    } else {
      out += c;
    }
  }
  positional = count > 0;
  return out;
}

std::string DoubleText(double value) {
  char buffer[64];
  // Writes the shortest text that reads back as the same number, with a point whatever the locale:
  // 0.1 gives "0.1".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ValueText(const soci::row& row, std::size_t index) {
  if (row.get_indicator(index) == soci::i_null) return {};
  // SOCI's typed get must match the column's type, so each type has its own case. A type not
  // listed gives empty text.
  switch (row.get_properties(index).get_data_type()) {
    case soci::dt_string:
      return row.get<std::string>(index);
    case soci::dt_integer:
      return std::to_string(row.get<int>(index));
    case soci::dt_long_long:
      return std::to_string(row.get<long long>(index));
    case soci::dt_unsigned_long_long:
      return std::to_string(row.get<unsigned long long>(index));
    case soci::dt_double:
      return DoubleText(row.get<double>(index));
    case soci::dt_date:
      return FormatDbTime(row.get<std::tm>(index));
    default:
      return {};
  }
}

}  // namespace

// Lives on the heap, so the addresses SOCI holds stay valid when do_select moves the pointer into
// cursor_.
struct qmk_recordset::Cursor {
  // The values and indicators the statement refers to; not changed while it lives.
  std::vector<Param> bound;
  std::vector<soci::indicator> indicators;
  // Declared after the bound values, so it is destroyed before them: members are destroyed in
  // reverse order.
  std::unique_ptr<soci::rowset<soci::row>> rows;
  soci::rowset<soci::row>::const_iterator at;
};

qmk_recordset::qmk_recordset(DbLease lease) : lease_(std::move(lease)), connection_(*lease_) {}

qmk_recordset::qmk_recordset(DbConnection& connection) : qmk_recordset(DbLease::Of(connection)) {}
qmk_recordset::~qmk_recordset() = default;

// Parameters keep the order in which they were added, which decides the match when the statement
// uses "?".
void qmk_recordset::add_param(const std::string& name, const std::string& value) { params_.push_back({name, value}); }
void qmk_recordset::add_param(const std::string& name, long long value) { params_.push_back({name, value}); }
void qmk_recordset::add_param(const std::string& name, double value) { params_.push_back({name, value}); }
void qmk_recordset::add_param(const std::string& name, const std::tm& value) { params_.push_back({name, value}); }
// The empty string only fills the variant; the null flag makes Bind send NULL.
void qmk_recordset::add_param_null(const std::string& name) { params_.push_back({name, std::string(), true}); }
void qmk_recordset::add_param_id(const std::string& name, const std::string& id) {
  add_param(name, varn_canonical_id(id));
}

namespace {

// Binds every parameter to the prepared statement, by name or by position.
void Bind(soci::details::prepare_temp_type& prepared, std::vector<qmk_recordset::Param>& params,
          std::vector<soci::indicator>& indicators, bool positional) {
  indicators.clear();
  // The list is completed before any element is bound. SOCI keeps references to the indicators,
  // and a later push_back could move them.
  for (const auto& param : params) indicators.push_back(param.is_null ? soci::i_null : soci::i_ok);
  for (std::size_t i = 0; i < params.size(); ++i) {
    auto& param = params[i];
    soci::indicator& indicator = indicators[i];
    std::visit(
        [&](auto& value) {
          // One "?" outside quotes makes every parameter bind by position, and the names are then
          // ignored. The visit gives soci::use the variant's actual type.
          if (positional)
            prepared, soci::use(value, indicator);
          else
            prepared, soci::use(value, indicator, param.name);
        },
        param.value);
  }
}

}  // namespace

int qmk_recordset::do_select(const std::string& sql) {
  // Ends the previous result before the new statement is prepared.
  close();
  auto cursor = std::make_unique<Cursor>();
  cursor->bound = std::move(params_);
  // A moved-from vector has no guaranteed content, so it is cleared. The parameters are used up
  // even if the statement fails.
  params_.clear();
  bool positional = false;
  std::string text = NumberPlaceholders(sql, positional);
  try {
    soci::details::prepare_temp_type prepared = (connection_.sql().prepare << text);
    Bind(prepared, cursor->bound, cursor->indicators, positional);
    // Creating the rowset executes the statement, so the parameters must be bound before this.
    // begin() then fetches the first row, so an SQL error in either step lands in the handler
    // below.
    cursor->rows = std::make_unique<soci::rowset<soci::row>>(prepared);
    cursor->at = cursor->rows->begin();
  } catch (const soci::soci_error& e) {
    Fail(e.get_error_message(), sql);
    return 0;
  }
  // Stored only on success; after a failure there is no cursor and is_eof returns 1.
  cursor_ = std::move(cursor);
  last_error_.clear();
  return 1;
}

long long qmk_recordset::execute_or_throw(const std::string& sql) {
  long long rows = do_execute(sql);
  // A negative count is do_execute's sign of failure; 0 means that the statement ran but changed
  // no rows.
  if (rows < 0) throw std::runtime_error(last_error_);
  return rows;
}

long long qmk_recordset::do_execute(const std::string& sql) {
  close();
  // A local copy is enough here, because the statement is finished before the function returns.
  std::vector<Param> bound = std::move(params_);
  std::vector<soci::indicator> indicators;
  params_.clear();
  bool positional = false;
  std::string text = NumberPlaceholders(sql, positional);
  try {
    soci::details::prepare_temp_type prepared = (connection_.sql().prepare << text);
    Bind(prepared, bound, indicators, positional);
    soci::statement statement(prepared);
    // The argument true makes SOCI exchange data with the bound variables during the execution.
    statement.execute(true);
    last_error_.clear();
    return statement.get_affected_rows();
  } catch (const soci::soci_error& e) {
    Fail(e.get_error_message(), sql);
    return -1;
  }
}

void qmk_recordset::Fail(const std::string& what, const std::string& sql) {
  last_error_ = what;
  // Logs at most the first 200 characters of the statement, and not the bound values.
  std::cerr << "qmk_recordset: " << what << " [" << sql.substr(0, 200) << "]\n";
}

int qmk_recordset::is_eof() const { return !cursor_ || cursor_->at == cursor_->rows->end() ? 1 : 0; }

void qmk_recordset::move_next() {
  if (is_eof()) return;
  try {
    ++cursor_->at;
  } catch (const soci::soci_error& e) {
    Fail(e.get_error_message(), "fetch");
    // Dropping the cursor ends the caller's loop through is_eof. A non-empty last_error_ then
    // tells a broken fetch from a normal end.
    cursor_.reset();
  }
}

int qmk_recordset::ColumnIndex(const std::string& column) const {
  // Past the end there is no row to dereference. The result is -1 here and for an unknown column;
  // of two columns with the same name, the first is found.
  if (is_eof()) return -1;
  const soci::row& row = *cursor_->at;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (SameName(row.get_properties(i).get_name(), column)) return static_cast<int>(i);
  }
  return -1;
}

std::string qmk_recordset::get_val_string(const std::string& column) const {
  return get_value(column).value_or(std::string());
}

// A missing column, a NULL and the lack of a current row all give nullopt; an empty text is
// returned as a value.
std::optional<std::string> qmk_recordset::get_value(const std::string& column) const {
  int index = ColumnIndex(column);
  if (index < 0 || cursor_->at->get_indicator(index) == soci::i_null) return std::nullopt;
  return ValueText(*cursor_->at, index);
}

std::optional<std::tm> qmk_recordset::get_val_date(const std::string& column) const {
  int index = ColumnIndex(column);
  if (index < 0 || cursor_->at->get_indicator(index) == soci::i_null) return std::nullopt;
  const soci::row& row = *cursor_->at;
  if (row.get_properties(index).get_data_type() == soci::dt_date) return row.get<std::tm>(index);
  // A column that does not arrive as a date is turned into text and parsed.
  return ParseDbTime(ValueText(row, index));
}

long long qmk_recordset::get_val_int(const std::string& column, long long fallback) const {
  const std::optional<std::string> text = get_value(column);
  if (!text) return fallback;
  const char* begin = text->data();
  const char* end = begin + text->size();
  while (begin != end && *begin == ' ') ++begin;
  // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped first.
  if (begin != end && *begin == '+') ++begin;
  long long value = 0;
  // Reading stops at the first character that is no digit, so "12.7" gives 12. Text without a
  // leading number, or a number too large for long long, gives the fallback.
  return std::from_chars(begin, end, value).ec == std::errc() ? value : fallback;
}

// The columns are known only through the current row, so an empty result reports 0 fields and
// field_name then returns empty text.
int qmk_recordset::field_count() const { return is_eof() ? 0 : static_cast<int>(cursor_->at->size()); }

std::string qmk_recordset::field_name(int index) const {
  if (index < 0 || index >= field_count()) return {};
  return cursor_->at->get_properties(index).get_name();
}

// Parameters already added are kept, which is why do_select and do_execute can call this before
// taking them.
void qmk_recordset::close() { cursor_.reset(); }
