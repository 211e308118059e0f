#pragma once
// The description of one row of the dashboard's batch lists: the job, entity, last editor,
// owner, date and document counts of a batch, as markup. Every value from the batch is
// decoded from its stored entities and then escaped, so it shows as text.

#include <core/batch/qmk_batch_entry.h>

#include <ctime>
#include <functional>
#include <string>

class varn_client;

class qmk_batch_row_text {
 public:
  using Translate = std::function<std::string(const std::string&)>;

  // `user_name` is the signed-in user's: an editor or owner of that name shows as "yo".
  qmk_batch_row_text(const qmk_batch_entry& entry, const std::string& user_name, const std::string& date,
                     Translate translate);

  // The markup of the option's description; `complete` is set for an indexing batch whose
  // documents are all indexed.
  std::string Description(const std::string& option, bool& complete) const;
  // The title of the row: the batch name as text in "<h4><strong>…</strong></h4>".
  std::string Title() const;
  // The markup of a batch the servers are processing: name, job, last editor and date,
  // owner, and the documents that still need processing out of all.
  std::string InProcessText() const;
  // The markup of a batch at the export stage: name, job and entity, last editor and date,
  // owner and the number of documents.
  std::string ExportText() const;
  // Documents waiting for processing ("toprocess" and "toreprocess") and for the user
  // ("manual_index").
  int ToProcess() const;
  int Manual() const;

  // A batch's date as the database writes it; "" for a date never set.
  static std::string DateText(varn_client& client, const std::tm& date);

  // The pattern with {1} … {8} replaced in one pass (a value is never read as a pattern).
  static std::string Fill(const std::string& pattern, const std::string (&values)[8]);

 private:
  std::string Person(const std::string& name) const;
  std::string Heading(const std::string& option, int& count) const;
  std::string EntityText() const;
  std::string Label(const std::string& text) const;

  const qmk_batch_entry& entry_;
  std::string user_name_, date_;
  Translate translate_;
};
