/*
 * Writes a document list as semicolon-separated text in a given code page, one piece per call. The
 * first call of varn_docview_csv_source gives the header, and later calls give up to kPieceRows
 * rows read over a connection of its own. Open starts the query at the first row piece; Finish
 * releases it at the end or after an error, and from then on calls return false.
 */
#include "varn_docview_csv.h"

#include <common/CodePageText.h>
#include <common/CsvText.h>
#include <common/RegExpMatch.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>

#include <stdexcept>
#include <utility>

// Null gives an empty field and equality types pass unchanged. In other values "\r" becomes "<CR>"
// and "\n" is dropped, so "a\r\nb" gives "a<CR>b" on one line.
std::string varn_docview_csv_value(const std::optional<std::string>& value, int db_type) {
  if (!value) return "";
  if (varn_docview_is_equality_type(db_type)) return *value;
  std::string text;
  for (char c : *value) {
    if (c == '\n') continue;
    if (c == '\r')
      text += "<CR>";
    else
      text += c;
  }
  return text;
}

// Skips keys the definition does not find, as the constructor does, so labels and cells stay
// aligned.
std::vector<std::string> varn_docview_csv_header(const varn_docview_definition& definition) {
  std::vector<std::string> header = {"id_batch", "id_doc"};
  for (const std::string& dbname : definition.orderview_fields)
    if (const view_field* field = definition.Find(dbname)) header.push_back(field->viewname);
  return header;
}

varn_docview_csv_source::varn_docview_csv_source(const DbSettings& settings, const varn_docview_definition& definition,
                                                 varn_docview_query_input input, const std::string& batch_name_filter,
                                                 std::string code_page)
    : settings_(settings), definition_(definition), input_(std::move(input)), code_page_(std::move(code_page)) {
  if (!batch_name_filter.empty()) batch_filter_ = std::make_unique<RegExpMatcher>(batch_name_filter);
  for (size_t k = 0; k < definition_.orderview_fields.size(); ++k)
    if (const view_field* field = definition_.Find(definition_.orderview_fields[k])) {
      // Keeps the position in orderview_fields, not a running count: if the second of three is not
      // found, the cells are read from "c0" and "c2".
      columns_.push_back(k);
      types_.push_back(field->db_type);
    }
}

varn_docview_csv_source::~varn_docview_csv_source() = default;

void varn_docview_csv_source::Open() {
  if (rows_) return;
  connection_ = std::make_unique<DbConnection>(settings_);
  const varn_docview_statement statement = varn_docview_select(definition_, input_);
  rows_ = std::make_unique<qmk_recordset>(*connection_);
  varn_docview_bind(*rows_, statement.values);
  // rows_ is already set when this throws, and a second Open would return at once; operator()
  // therefore calls Finish after a failure.
  if (!rows_->do_select(statement.sql)) throw std::runtime_error(rows_->last_error());
}

std::string varn_docview_csv_source::Encoded(const std::vector<std::string>& fields) {
  CodePageText text = ToCodePage(CsvLine(fields, ';'), code_page_);
  replaced_ += text.replaced;
  return std::move(text.bytes);
}

void varn_docview_csv_source::Finish() {
  done_ = true;
  // The recordset was built on the connection, so it goes first.
  rows_.reset();
  connection_.reset();
  if (replaced_ > 0) {
    CNFLogAv log("varn_qmv.exe", "varn_docview_csv_source");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
               "The document list's CSV file has " + std::to_string(replaced_) + " character(s) that " + code_page_ +
                   " cannot hold, written as \"?\"");
  }
}

bool varn_docview_csv_source::operator()(std::string& chunk) {
  chunk.clear();
  if (!header_written_) {
    header_written_ = true;
    chunk = Encoded(varn_docview_csv_header(definition_));
    return true;
  }
  // An expression that is not valid filters nothing.
  const bool filtering = batch_filter_ && batch_filter_->valid();
  // A piece whose rows the batch name expression all leaves out gives no text; read on, as an
  // empty piece would end the body.
  while (chunk.empty() && !done_) {
    try {
      Open();
      // Counts rows read, not rows written; move_next stands in the loop header so that skipped
      // rows advance too.
      for (int read = 0; read < kPieceRows && !rows_->is_eof(); rows_->move_next(), ++read) {
        if (filtering && !batch_filter_->Matches(rows_->get_val_string("sysbatch_name"))) continue;
        std::vector<std::string> fields = {rows_->get_val_string("sysidbatch"), rows_->get_val_string("sysiddoc")};
        for (size_t i = 0; i < columns_.size(); ++i)
          fields.push_back(varn_docview_csv_value(rows_->get_value("c" + std::to_string(columns_[i])), types_[i]));
        chunk += Encoded(fields);
      }
      if (rows_->is_eof()) Finish();
    } catch (const std::exception& error) {
      CNFLogAv log("varn_qmv.exe", "varn_docview_csv_source");
      log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
                 std::string("The document list's CSV file ends early: ") + error.what());
      // Sets done_, which ends the loop; rows already in chunk are still handed out.
      Finish();
    }
  }
  // The last rows still return true; the call after them returns false.
  return !chunk.empty();
}
