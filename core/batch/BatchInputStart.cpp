// C_Varnex_Batch::InputStart: a hot-folder task's import through its input module.

#include "C_Varnex_Batch.h"
#include "ImportSpec.h"
#include "PdfIntake.h"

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
  for (const std::string& file : files) {
    if (input_cancel_ && input_cancel_()) break;
    const bool added = InputFile(file, parameters);
    // The save that holds the file's pages comes before the file leaves its folder.
    if (!Save("increation")) {
      import_error_ = "Batch can't be saved: " + error_text_;
      InputLog("ERROR", "AddFileToBatch:" + GetBatchName(), import_error_);
      break;
    }
    std::string move_error;
    if (platform::Failed(made.object->FileImported(parameters, file, added ? 1 : 0, move_error)))
      import_error_ = move_error;
    if (!added) import_error_ = "File cannot be imported: " + file;
    InputLog(added ? "OK" : "ERROR", "AddFileToBatch:" + GetBatchName(), file);
  }
  marked_for_deletion_ = fs_.get_item_count() == 0;
  return 1;
}

// One file as one document; a file that adds no page leaves no empty document behind.
bool C_Varnex_Batch::InputFile(const std::string& file, const std::string& parameters) {
  varn_item* document = StartNewDoc();
  if (!document) return false;
  bool added = false;
  if (ToLowerAscii(GetFileExtension(GetFileNamePart(file))) == "pdf") {
    PdfIntakeOptions options;
    options.source_name = file;
    options.pages = ParameterValue(parameters, "pages", "1-");
    options.color = ParameterValue(parameters, "pdf_color", "Color");
    options.resolution = std::atoi(ParameterValue(parameters, "pdf_res", "300").c_str());
    added = varn_AddPdfConvertToImageO2Sol(*this, file, options) == 1;
  } else {
    const int result = AddElementToJob(0, file, ImportSpec::Item("SrcDoc", file) + "removeReadonly=true;");
    added = result > 0 || result == kSeparatorPage;
  }
  EndLastDocument();
  if (document->get_item_count() == 0) fs_.remove_item(document);
  return added;
}

void C_Varnex_Batch::InputLog(const std::string& result, const std::string& action, const std::string& message) {
  if (task_log_ && !task_log_path_.empty()) task_log_(task_log_path_, "varn_core_batch", result, action, message, "");
}
