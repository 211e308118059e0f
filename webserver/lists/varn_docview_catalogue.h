#pragma once
// The column catalogue of a job's document list: the fixed columns about the document and its
// batch, the index fields of the job's document table, the user fields ("usr$…") of
// qmv_doc_status, then more fixed columns; each with its key (`dbname`), its label, its
// default settings, its flags and the SQL the list query reads for it. The query's tables
// carry the aliases of kFrom.

#include "varn_docview_field.h"

#include <functional>
#include <string>
#include <vector>

class varn_client;

struct varn_docview_catalogue_input {
  std::string job_name;
  bool entities = false;  // "Entidad" is offered
  std::function<std::string(const std::string&)> translate;
  // Called once for every value list a user field names.
  std::function<void(const std::string&)> cache_list;
  // A failed step: where and the database's text.
  std::function<void(const std::string&, const std::string&)> report;
};

// The job's table `jt`, qmv_doc_status `d`, qmv_batches_status `b`, the last editor `ue`, the
// creator `u1` and the batch owner `u2`.
std::string varn_docview_from(const std::string& quoted_job_table);

// The catalogue in its order. A job table that does not exist gives the other columns.
std::vector<view_field> varn_docview_catalogue(varn_client& client, const varn_docview_catalogue_input& input);

// The displayed columns of a catalogue without a saved view: every visible entry, in order.
std::vector<std::string> varn_docview_default_display(const std::vector<view_field>& catalogue);
