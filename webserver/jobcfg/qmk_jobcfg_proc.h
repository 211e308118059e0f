#pragma once
// The job's processing options page ("Document processing options."): which of the twelve
// processing steps run (the job's processing options text, the codes joined by ";" in the
// one step order), the options of document-type detection with its master keys, what happens
// after processing and after post-classification, the recognition event trace, and the mail
// to the job's users when a batch has been processed. Every option but the mail switch is a
// member of the job: a change saves the job and is logged; the mail switch is a job parameter.

#include <array>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Job;
namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WVBoxLayout;
class WWidget;
}  // namespace webui

class qmk_jobcfg_proc {
 public:
  // The processing steps in their one order, which the page and the text both follow.
  static constexpr int kSteps = 12;
  static constexpr std::array<const char*, kSteps> kStepCodes = {
      "CROP",          "DESKEW",    "IMGPREPRO",  "OCR",       "LANG_DETECT", "PRETRIGGERS",
      "PATTERNBTREAD", "TYPESPLIT", "TYPEDETECT", "FIELDREAD", "PATTERNREAD", "XGRIDREAD"};
  static constexpr int kTypeDetectStep = 8;

  // An entry of a list that stands for a number (precision, confidence).
  struct CodeItem {
    const char* text;
    int code;
  };
  static constexpr std::array<CodeItem, 3> kPrecisionItems = {{{"Fast", 3}, {"Balance", 2}, {"Precise", 1}}};
  static constexpr std::array<CodeItem, 3> kConfidenceItems = {
      {{"Auto", 1000}, {"Medium level", 1001}, {"High level", 1002}}};

  // A step is chosen when its code stands anywhere in the text (no code is part of another).
  static bool StepChosen(const std::string& processing_text, const char* code);
  // The text of the ticked steps (by step position), joined by ";" in step order.
  static std::string ProcessingText(const std::array<bool, kSteps>& ticked);
  // The position of the entry standing for the code; -1 when none does.
  static int ItemOfCode(const std::array<CodeItem, 3>& items, int code);
  // The code of the entry with the text; -1 when none has it.
  static int CodeOfItem(const std::array<CodeItem, 3>& items, const std::string& text);

  explicit qmk_jobcfg_proc(C_Varnex_Job* job);
  ~qmk_jobcfg_proc();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  // Rebuilds the processing options text from the twelve step boxes alone and saves the job.
  void handle_processing_configuration_changed();

  static constexpr const char* kMailKey = "OnBatchProcessed_RecipientsActive";

 private:
  webui::WContainerWidget* AddBlock(webui::WContainerWidget* page, const std::string& icon,
                                    std::unique_ptr<webui::WWidget> center, const std::string& north);
  void AddStep(webui::WContainerWidget* page, int position);
  std::unique_ptr<webui::WWidget> TypeDetectionOptions(std::unique_ptr<webui::WCheckBox> step_box);
  void AddPostProcessing(webui::WContainerWidget* page);
  void AddAfterProcessing(webui::WContainerWidget* page);

  // A box of an int member (ticked when it is 1) that stores 1 or 0 and saves the job.
  webui::WCheckBox* AddMemberSwitch(webui::WContainerWidget* parent, const std::string& caption, const char* key,
                                    int C_Varnex_Job::*member);
  // A box of a "1"/"0" text member; `on_change` uses changed() in place of clicked().
  webui::WCheckBox* AddTextSwitch(webui::WContainerWidget* parent, const std::string& caption, const char* key,
                                  std::string C_Varnex_Job::*member, bool on_change);
  // A label and a list whose entries stand for the member's numbers.
  void AddCodeList(webui::WContainerWidget* parent, const char* label, const char* key,
                   const std::array<CodeItem, 3>& items, int C_Varnex_Job::*member);
  // A label and a list of status texts; an empty member takes `fallback` in memory first.
  void AddStatusList(webui::WContainerWidget* parent, const char* label, const char* key,
                     const std::vector<const char*>& items, std::string C_Varnex_Job::*member, const char* fallback);
  void AddMailSwitch(webui::WContainerWidget* parent);

  C_Varnex_Job* job;
  std::array<webui::WCheckBox*, kSteps> step_boxes = {};
  webui::WCheckBox* postproc_box = nullptr;
  webui::WCheckBox* postproc_omit_user_batches_box = nullptr;
  webui::WCheckBox* postproc_omit_not_configured_box = nullptr;
  webui::WCheckBox* post_class_box = nullptr;
  webui::WCheckBox* mail_box = nullptr;
  webui::WCheckBox* event_trace_box = nullptr;
};
