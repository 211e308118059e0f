#pragma once
// What the pre- and post-classification pages share: a stage's information page (500 pixels
// wide) with its heading, a ticked box naming the stage that stores nothing, and the
// explanation, all fixed texts (not looked up). The page reads and stores nothing: the stage
// is switched on the job's flow page.

#include <memory>
#include <string>

namespace webui {
class WVBoxLayout;
}

class qmk_jobcfg_stage_page {
 public:
  struct Texts {
    const char* name;  // of the page's content; its box is "<name>_stage"
    const char* icon;
    const char* title;
    const char* caption;
    const char* explanation;
  };

  ~qmk_jobcfg_stage_page();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

 protected:
  // `class_name` names the page in its traces.
  qmk_jobcfg_stage_page(std::string class_name, const Texts& texts);

 private:
  std::string class_name_;
  Texts texts_;
};
