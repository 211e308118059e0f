#pragma once
// The pages of one image file made ready for a batch away from its document tree, so that
// the files of an import can be made ready at once on several threads and then added to the
// tree in their order (C_Varnex_Batch::AddStagedFile). Each frame is checked, and its file is
// written and flushed under a temporary name in the batch folder (PendingFile) until the page
// has its document: a file's only frame is copied unchanged, its size read from the headers
// (decoding a 300 dpi page only to copy it was most of an import's time); a frame of a
// multipage file is decoded and saved as a TIFF of its own at the resolution its file
// recorded for it. A refused file leaves nothing behind.

#include "../files/AtomicFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct StagedPage {
  bool separator = false;           // a patch code I sheet under patch code separation: not kept
  std::string name;                 // the page's file name in its document folder
  std::optional<PendingFile> file;  // its content, not yet in place
  int width = 0, height = 0;
};

struct StagedFile {
  std::string source;        // what the document records as its source ("SrcFile")
  bool wants_pages = false;  // a dropped multipage file without a page choice: nothing staged
  std::vector<StagedPage> pages;
  std::string error;  // why the file is refused (then nothing is staged)
};

// The file at `path` under AddElementToJob's option text `spec`, staged in `batch_folder`;
// `patch_codes` looks for patch code I sheets. Reads nothing but its arguments and the file,
// so it may run on any thread.
StagedFile StageImageFile(const std::filesystem::path& batch_folder, const std::string& path, const std::string& spec,
                          bool patch_codes);
