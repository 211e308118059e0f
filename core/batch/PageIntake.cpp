#include "PageIntake.h"

#include "ImportSpec.h"
#include "image/PageFileCheck.h"
#include "image/PageImage.h"
#include "image/PatchCode.h"

#include <common/FileUtils.h>
#include <common/GuidString.h>
#include <common/PathUtils.h>

#include <opencv2/core.hpp>

#include <exception>

namespace {

// One frame: `decoded` is the frame when the patch code look already decoded it.
StagedPage StageFrame(const std::filesystem::path& batch_folder, const std::string& path, int frame, bool split,
                      const std::string& name, const cv::Mat& decoded) {
  StagedPage page;
  // Named by its content, whatever the name the file came with.
  page.name = NewGuidString() + (split ? std::string(".tif") : PageImageContentExtension(path));
  const std::filesystem::path near = batch_folder / page.name;
  if (split) {
    // A frame of its own keeps the resolution its file recorded for it.
    const cv::Mat image = decoded.empty() ? DecodePageImage(path, frame, name) : decoded;
    page.file.emplace(near, EncodePageImage(image, page.name, ReadPageImageInfo(path, frame).x_resolution));
    page.width = image.cols;
    page.height = image.rows;
    return page;
  }
  // Checked before the copy, so that a refused frame leaves nothing.
  const cv::Size size = decoded.empty() ? PageImageSizeFromHeaders(path, frame, name) : decoded.size();
  page.file.emplace(near, ReadWholeFile(path));
  page.width = size.width;
  page.height = size.height;
  return page;
}

}  // namespace

StagedFile StageImageFile(const std::filesystem::path& batch_folder, const std::string& path, const std::string& spec,
                          bool patch_codes) {
  StagedFile staged;
  try {
    const ImportSpec options(spec);
    staged.source = options.Value("SrcDoc").empty() ? path : options.Value("SrcDoc");
    const std::string name = GetFileNamePart(staged.source);
    // The file is checked as a whole before its first page is taken.
    const int frames = CheckPageImageFile(path, name);
    if (frames > 1 && options.drop_files() && !options.has_pages()) {
      staged.wants_pages = true;
      return staged;
    }
    if (options.IsTrue("removeReadonly")) SetReadOnlyAttribute(path, 0);
    for (int frame = 0; frame < frames; ++frame) {
      if (!PageChoiceHolds(options.pages(), frame + 1, frames)) continue;
      const cv::Mat decoded = patch_codes ? LoadPageImage(path, frame) : cv::Mat();
      if (patch_codes && ReadPatchCode(decoded) == PatchCode::Patch1) {
        staged.pages.emplace_back().separator = true;
        continue;
      }
      staged.pages.push_back(StageFrame(batch_folder, path, frame, frames > 1, name, decoded));
    }
  } catch (const std::exception& e) {
    // A file is taken whole or not at all: the files of its earlier frames go again.
    staged.pages.clear();
    staged.error = e.what();
  }
  return staged;
}
