// C_Varnex_Batch::InputStart: a hot-folder task's import through its input module.

#include "C_Varnex_Batch.h"
#include "ImportSpec.h"
#include "IntakeRecord.h"
#include "PdfIntake.h"
#include "client/varn_client.h"
#include "job/C_Varnex_Job.h"
#include "util/ParallelWork.h"

#include <common/PathUtils.h>
#include <common/TextUtils.h>
#include <inputmodules/IVarnInputModule.h>
#include <platform/CPluginLoader.h>

#include <cstdlib>

namespace {

// The value of a "#"-joined "name=value" item of the parameter text; the last one wins.
std::string ParameterValue(const std::string& parameters, const std::string& name, const std::string& fallback) {
  std::string value = fallback;
  std::vector<std::string> items;
  SplitString("#", parameters, items);
  for (const std::string& item : items)
    if (item.compare(0, name.size() + 1, name + "=") == 0) value = item.substr(name.size() + 1);
  return value;
}

constexpr const char* kModuleProperty = "intake_module";
constexpr const char* kParametersProperty = "intake_parameters";

bool HasParameter(const std::string& parameters, const std::string& name) {
  return ("#" + parameters).find("#" + name + "=") != std::string::npos;
}

bool IsPdfName(const std::string& file) { return ToLowerAscii(GetFileExtension(GetFileNamePart(file))) == "pdf"; }

// A hot folder's file is made writable so that it can be archived.
std::string InputSpec(const std::string& file) { return ImportSpec::Item("SrcDoc", file) + "removeReadonly=true;"; }

}  // namespace

int C_Varnex_Batch::InputStart(int module_type, const std::string& parameters, int /*flag*/) {
  import_error_.clear();
  marked_for_deletion_ = false;
  const InputModuleType type = InputModuleOfType(module_type);
  auto made = platform::CPluginLoader().CreateByProgId<IVarnInputModule>(type.progid, IID_IVarnInputModule,
                                                                         type.known_clsid, kVarnStdInputLibrary);
  if (!made) {
    import_error_ = "The input module " + std::to_string(module_type) + " cannot be created: " + made.error;
    InputLog("ERROR", "InputStart:" + GetBatchName(), import_error_);
    return 0;
  }
  std::vector<std::string> files;
  made.object->GetImportFiles(parameters, files);
  // The module and its parameters stay with the batch, so that a later start can archive
  // the files a killed import had saved but not yet moved (InputFinishInterrupted).
  header_.properties[kModuleProperty] = std::to_string(module_type);
  header_.properties[kParametersProperty] = parameters;
  // The image files are read and their pages written on every active core ahead of the
  // batch's own thread, which adds them in the files' order, saves and archives each.
  std::vector<IntakeSource> sources(files.size());
  std::vector<StagedFile> staged(files.size());
  // What the threads read of the batch, taken before they start.
  const std::filesystem::path folder = folder_.path();
  const bool stage = loaded_ && !read_only_, patch_codes = PatchCodeSeparation();
  bool stopped = false;
  const auto stop_asked = [&] { return stopped || (input_cancel_ && input_cancel_()); };
  ParallelWork(client_.GetActiveCores(), ParallelWork::Order::Given)
      .Run(
          files.size(),
          [&](std::size_t index) {
            sources[index] = IntakeSource::Of(files[index]);
            if (stage && !IsPdfName(files[index]))
              staged[index] = StageImageFile(folder, files[index], InputSpec(files[index]), patch_codes);
          },
          [&](std::size_t index) {
            stopped = stop_asked() ||
                      !TakeInputFile(*made.object, parameters, files[index], sources[index], std::move(staged[index]));
            staged[index] = StagedFile{};
          },
          stop_asked);
  marked_for_deletion_ = fs_.get_item_count() == 0;
  return 1;
}

// One file of InputStart, its pages staged unless it is a PDF: added, saved and archived.
// False when the import cannot go on (the save failed).
bool C_Varnex_Batch::TakeInputFile(IVarnInputModule& module, const std::string& parameters, const std::string& file,
                                   const IntakeSource& taken, StagedFile staged) {
  const bool added = InputFile(file, parameters, std::move(staged));
  if (added) {
    InputStep("added");
    AddIntakeRecord(*this, taken);
  }
  // The save that holds the file's pages, and records the file, comes before it leaves its folder.
  if (!Save("increation")) {
    import_error_ = "Batch can't be saved: " + error_text_;
    InputLog("ERROR", "AddFileToBatch:" + GetBatchName(), import_error_);
    return false;
  }
  InputStep("saved");
  std::string move_error;
  if (platform::Failed(module.FileImported(parameters, file, added ? 1 : 0, move_error))) import_error_ = move_error;
  InputStep("moved");
  if (!added)
    import_error_ = "File cannot be imported: " + file + (intake_error_.empty() ? "" : " (" + intake_error_ + ")");
  InputLog(added ? "OK" : "ERROR", "AddFileToBatch:" + GetBatchName(), added ? file : import_error_);
  return true;
}

// One file as one document; a file that adds no page leaves no empty document behind.
bool C_Varnex_Batch::InputFile(const std::string& file, const std::string& parameters, StagedFile staged) {
  varn_item* document = StartNewDoc();
  if (!document) return false;
  bool added = false;
  if (IsPdfName(file)) {
    added = varn_ImportPdf(client_, *this, file, PdfSettings(file, parameters));
  } else {
    const int result = AddStagedFile(std::move(staged));
    added = result > 0 || result == kSeparatorPage;
  }
  EndLastDocument();
  if (document->get_item_count() == 0) fs_.remove_item(document);
  return added;
}

// The job's PDF settings, each replaced by the module's own item when its configuration has
// one: "pdf_mode" ("auto", "extract", "convert"), "pdf_res", "pdf_color", "pages".
PdfImportSettings C_Varnex_Batch::PdfSettings(const std::string& file, const std::string& parameters) {
  PdfImportSettings settings;
  if (job_) settings = varn_PdfImportSettingsOfJob(client_, job_->GetGuid(), "300");
  settings.intake.source_name = file;
  settings.mode = ParameterValue(parameters, "pdf_mode", settings.mode);
  settings.intake.pages = ParameterValue(parameters, "pages", settings.intake.pages);
  settings.intake.color = ParameterValue(parameters, "pdf_color", settings.intake.color);
  if (HasParameter(parameters, "pdf_res"))
    settings.intake.resolution = std::atoi(ParameterValue(parameters, "pdf_res", "300").c_str());
  return settings;
}

int C_Varnex_Batch::InputFinishInterrupted() {
  const auto module = header_.properties.find(kModuleProperty);
  const auto parameters = header_.properties.find(kParametersProperty);
  const std::vector<IntakeSource> sources = ReadIntakeRecord(*this);
  if (module == header_.properties.end() || parameters == header_.properties.end() || sources.empty()) return 0;
  const InputModuleType type = InputModuleOfType(std::atoi(module->second.c_str()));
  auto made = platform::CPluginLoader().CreateByProgId<IVarnInputModule>(type.progid, IID_IVarnInputModule,
                                                                         type.known_clsid, kVarnStdInputLibrary);
  if (!made) {
    import_error_ = "The input module " + module->second + " cannot be created: " + made.error;
    return -1;
  }
  int moved = 0;
  for (const IntakeSource& source : sources) {
    if (!source.StillInPlace()) continue;
    std::string error;
    if (platform::Failed(made.object->FileImported(parameters->second, source.path, 1, error))) {
      import_error_ = error;
      continue;
    }
    ++moved;
  }
  return moved;
}

void C_Varnex_Batch::InputLog(const std::string& result, const std::string& action, const std::string& message) {
  if (task_log_ && !task_log_path_.empty()) task_log_(task_log_path_, "varn_core_batch", result, action, message, "");
}
