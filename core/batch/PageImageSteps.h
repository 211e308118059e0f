#pragma once
// The steps that change a page's image (deskew, crop, preparation) on the page's files alone,
// apart from the batch's tree, so that the processing steps run them on many pages at once
// as they read words: RunPageImageTask reads the image, changes it and writes it back in
// place, and removes the words and thumbnail that no longer match it; the caller then records
// the outcome on the page (C_Varnex_Batch::ApplyPageImageOutcome) on the batch's own thread.

#include <opencv2/core.hpp>

#include <string>

enum class PageImageStep { Deskew, Crop, Prepare };

struct PageFiles {
  std::string image, words, thumbnail;
};

struct PageImageTask {
  PageImageStep step = PageImageStep::Deskew;
  PageFiles files;
  int dpi = 0;  // the page's "ImageDpi"; 0: none recorded on the page
};

struct PageImageOutcome {
  bool changed = false;  // false: the page was left as it was
  int width = 0, height = 0;
  int old_file_dpi = 0;  // what the old file recorded: the new file records none of its own
  int new_dpi = 0;       // the resolution the preparation brought the page to (0: unchanged)
  std::string error;     // why the step failed (then nothing changed)
};

// Any thread; one task per page at a time.
PageImageOutcome RunPageImageTask(const PageImageTask& task);
// The new image written over the page's, and its words and thumbnail, which no longer match
// it, removed; throws when the image cannot be written.
void ReplacePageFiles(const PageFiles& files, const cv::Mat& image);
