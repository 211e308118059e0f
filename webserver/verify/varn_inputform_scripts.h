#pragma once
// The data-entry form's script requests: runs a job script on the bound document, and
// afterwards carries out what the script asked for (documents to reprocess, fields to
// focus, enable or show).

#include <string>

class varn_inputform;

class varn_inputform_scripts {
 public:
  explicit varn_inputform_scripts(varn_inputform& form);

  // Runs `source` as the event `event`; with `refresh` the page is bound again before the
  // requests are carried out.
  int Execute(const std::string& source, int refresh, const std::string& event);
  // Runs a field's value-changed script; the caller binds the page and the requests after.
  void RunValueChanged(const std::string& source, const std::string& field_name);
  // Reprocesses the pages of the documents a script marked for it.
  int ReprocessMarkedDocuments();
  // Focuses, enables and shows the fields a script asked for, then forgets the requests.
  int ApplyFieldRequests();

 private:
  void Run(const std::string& source, const std::string& event);

  varn_inputform& form_;
};
