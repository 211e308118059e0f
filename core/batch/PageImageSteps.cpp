#include "PageImageSteps.h"

#include "image/PageImage.h"
#include "image/PagePreparation.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// Below what a scanner's feed gives: such a page is left alone.
constexpr double kLeastSkewDegrees = 0.2;

struct ChangedImage {
  cv::Mat image;
  int dpi = 0;  // the preparation's new resolution; 0: unchanged
};

// The step's new image of the page; none when the page stays as it is.
std::optional<ChangedImage> ChangeImage(PageImageStep step, const cv::Mat& image, int dpi) {
  switch (step) {
    case PageImageStep::Deskew: {
      const double angle = EstimateSkewDegrees(image);
      if (std::abs(angle) < kLeastSkewDegrees) return std::nullopt;
      return ChangedImage{RotatePageImage(image, -angle)};
    }
    case PageImageStep::Crop: {
      const cv::Rect inside = PageInsideBorders(image);
      if (inside.empty() || inside.size() == image.size()) return std::nullopt;
      return ChangedImage{image(inside).clone()};
    }
    case PageImageStep::Prepare: {
      PagePreparation prepared = PreparePageImage(image, dpi);
      if (!prepared.changed) return std::nullopt;
      return ChangedImage{std::move(prepared.image), prepared.dpi != dpi ? prepared.dpi : 0};
    }
  }
  return std::nullopt;
}

}  // namespace

PageImageOutcome RunPageImageTask(const PageImageTask& task) {
  PageImageOutcome outcome;
  try {
    const cv::Mat image = LoadPageImage(task.files.image);
    if (image.empty()) throw std::runtime_error("Cannot read the image " + task.files.image);
    // The page's resolution, else the one its file records: the new file records none, and
    // OCR and every reading in millimetres need it.
    if (task.dpi <= 0)
      outcome.old_file_dpi = static_cast<int>(std::lround(ReadPageImageInfo(task.files.image).x_resolution));
    const int dpi = task.dpi > 0 ? task.dpi : outcome.old_file_dpi;
    const std::optional<ChangedImage> changed = ChangeImage(task.step, image, dpi);
    if (!changed) return outcome;
    ReplacePageFiles(task.files, changed->image);
    outcome.changed = true;
    outcome.width = changed->image.cols;
    outcome.height = changed->image.rows;
    outcome.new_dpi = changed->dpi;
  } catch (const std::exception& e) {
    outcome = PageImageOutcome{};
    outcome.error = e.what();
  }
  return outcome;
}

void ReplacePageFiles(const PageFiles& files, const cv::Mat& image) {
  SavePageImage(image, files.image);
  std::error_code error;
  std::filesystem::remove(files.words, error);
  std::filesystem::remove(files.thumbnail, error);
}
