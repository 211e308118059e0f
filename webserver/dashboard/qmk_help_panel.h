#pragma once
// The dashboard's help page: a greeting for the user, the online user guide (opened in a new
// browser window) and one row per tutorial video of the docroot's "qmv/videos/" folder, whose
// click opens the video in a player dialog and logs the viewing.

#include <string>
#include <vector>

class qmk_dashboard_app;

class qmk_help_panel {
 public:
  explicit qmk_help_panel(qmk_dashboard_app& dashboard) : dashboard_(dashboard) {}

  // Draws the page into the dashboard's content table; it is not remembered as an option.
  int Populate();

  // Opens the operators' guide of the configured documentation server in a new window.
  static void OpenOnlineHelp();
  // The player dialog of a video of the folder (its file name, with the extension); 1.
  static int VideoDialog(const std::string& file_name);
  // The guide's address under the documentation server `base`.
  static std::string HelpAddress(const std::string& base);
  // The ".mp4" files of the folder itself (not its sub-folders), their names sorted.
  static std::vector<std::string> VideoNames(const std::string& folder);

 private:
  void AddGreeting();
  void AddHelpRow();
  void AddVideoRow(int row, const std::string& file_name);

  qmk_dashboard_app& dashboard_;
};
