#pragma once
// Bitmaps made ready for the browser: the encoder lookup, the magenta-to-white copy that
// removes the transparency key of module icons, and the JPEG memory resource. A bitmap is
// an OpenCV image (8-bit, 1, 3 or 4 channels in BGR order).

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace webui {
class WMemoryResource;
}

// Stands in for an image encoder's class id: the MIME type and the file extension by which
// OpenCV chooses the encoder.
struct qmk_encoder_clsid {
  std::string mime_type;
  std::string extension;
};

// The index of the first encoder this OpenCV build has whose MIME type equals `mime_type`
// exactly, with its id in `clsid`; -1 when there is none.
int GetEncoderClsid(const std::string& mime_type, qmk_encoder_clsid& clsid);

// A new 32-bit copy (BGRA) in which every pure magenta pixel (255, 0, 255) is white; an
// empty image for an empty source. The source is left untouched.
cv::Mat CopyBitmapMagentaToWhite(const cv::Mat& bitmap);

// A new "image/jpeg" resource holding the magenta-free bitmap at quality 50; null on failure.
std::unique_ptr<webui::WMemoryResource> BitmapToJpegResource(const cv::Mat& bitmap);
