#pragma once
// How a job separates the pages of an intake into documents: by hand, every n pages (n 0 is
// off), at a patch code I sheet (the sheet itself is dropped and a new document follows), at
// each file, and three further ways (blank page, barcode, patch code II) that the separation
// choices clear. Read from the job's settings ("split_*"); an upload or a scan may change it
// for the running session from the user's choices (UserChoices), the job is not saved.

#include <map>
#include <string>

class qmv_user;

struct JobSeparation {
  int manual = 0;
  int every_n_pages = 0;
  int num_pages = 0;
  int patch_code_1 = 0;
  // The patch code kind that separates: 0 to 4 for "Patch 1" … "Patch 4" and "Patch T".
  int patch_type = 0;
  int each_file = 0;
  int blank_page = 0;
  int barcode = 0;
  int patch_code_2 = 0;

  static JobSeparation FromSettings(const std::map<std::string, std::string>& settings);
  // Writes the flags, n and the patch kind into the settings FromSettings reads.
  void ToSettings(std::map<std::string, std::string>& settings) const;
  // Chooses one way of the three the job configuration offers (manual, every n pages, patch
  // code): it on, the other two and the three further flags off.
  enum class Mode { manual, every_n_pages, patch_code };
  void Choose(Mode mode);
  // The user's choices for the job (user parameters job name + "_split_batch_pages_…"),
  // defaulting to these flags. A choice of manual, every n pages or patch code clears the
  // three further flags.
  void ApplyUserChoices(qmv_user& user, const std::string& job_name);
  // A page-count text as n: 0 (off) when it is no whole number in 0..9999.
  static int PageCount(const std::string& text);
  // Nonzero when a document of `pages` pages is full under "every n pages".
  bool IsFull(int pages) const { return every_n_pages && num_pages > 0 && pages >= num_pages; }
};
