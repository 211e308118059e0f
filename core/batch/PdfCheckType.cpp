// varn_PdfCheckType: whether a PDF is a scanned document, each page one image drawn over the
// whole page and no text. The text is poppler's; the images and where the page's content
// stream draws them are read with qpdf (the transformation in force at each "Do" of an image
// of the page's resources, "q"/"Q" and "cm" followed).

#include "PdfChecks.h"
#include "PdfImageDecode.h"
#include "PdfIntake.h"
#include "log/CoreLog.h"

#include <common/PathUtils.h>

#include <poppler/cpp/poppler-page.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace {

// The share of the page an image must cover to count as the page's image.
constexpr double kPageCover = 0.9;
constexpr std::size_t kScannedPageContentBytes = 1 << 20;

// A PDF transformation [a b c d e f]; points are row vectors, so "cm" gives M × CTM.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Matrix Times(const Matrix& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
            c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
  }
};

struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
  double Area() const { return std::max(0.0, right - left) * std::max(0.0, top - bottom); }
};

// Where the unit square of an image lands under the matrix.
Box UnitSquare(const Matrix& m) {
  const double xs[] = {m.e, m.a + m.e, m.c + m.e, m.a + m.c + m.e};
  const double ys[] = {m.f, m.b + m.f, m.d + m.f, m.b + m.d + m.f};
  return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
          *std::max_element(ys, ys + 4)};
}

// Follows the content stream and keeps the largest share of the page that one of the page's
// images covers.
class ImageCover : public QPDFObjectHandle::ParserCallbacks {
 public:
  ImageCover(const std::map<std::string, QPDFObjectHandle>& images, const Box& page) : images_(images), page_(page) {}

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if (op == "q") {
      stack_.push_back(ctm_);
    } else if (op == "Q" && !stack_.empty()) {
      ctm_ = stack_.back();
      stack_.pop_back();
    } else if (op == "cm" && operands_.size() == 6) {
      double v[6];
      for (int i = 0; i < 6; ++i)
        v[i] = operands_[static_cast<size_t>(i)].isNumber() ? operands_[static_cast<size_t>(i)].getNumericValue() : 0;
      ctm_ = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}.Times(ctm_);
    } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName() && images_.count(operands_[0].getName())) {
      Box drawn = UnitSquare(ctm_);
      Box inside{std::max(drawn.left, page_.left), std::max(drawn.bottom, page_.bottom),
                 std::min(drawn.right, page_.right), std::min(drawn.top, page_.top)};
      if (page_.Area() > 0) cover_ = std::max(cover_, inside.Area() / page_.Area());
    }
    operands_.clear();
  }
  void handleEOF() override {}

  double cover() const { return cover_; }

 private:
  const std::map<std::string, QPDFObjectHandle>& images_;
  Box page_;
  Matrix ctm_;
  std::vector<Matrix> stack_;
  std::vector<QPDFObjectHandle> operands_;
  double cover_ = 0;
};

// The page's content, decoded into at most `limit` bytes; nullopt past it or when it cannot be decoded.
std::optional<std::string> PageContent(QPDFPageObjectHelper& page, std::size_t limit) {
  BoundedBuffer buffer(limit);
  try {
    page.pipeContents(&buffer);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (buffer.overflowed()) return std::nullopt;
  return buffer.data();
}

bool IsPageImage(QPDF& pdf, QPDFPageObjectHelper& page) {
  const std::map<std::string, QPDFObjectHandle> images = page.getImages();
  if (images.size() != 1) return false;
  // A scanned page draws its image in a few dozen bytes; a page whose content is longer than
  // this is a drawing, and its content is never held whole in memory.
  const std::optional<std::string> content = PageContent(page, kScannedPageContentBytes);
  if (!content) return false;
  const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
  ImageCover cover(images, Box{media.llx, media.lly, media.urx, media.ury});
  QPDFObjectHandle::parseContentStream(QPDFObjectHandle::newStream(&pdf, *content), &cover);
  return cover.cover() >= kPageCover;
}

// Blanks and line ends that poppler gives for a page without text do not count.
bool HasText(poppler::page& page) {
  for (char c : page.text().to_utf8())
    if (!std::isspace(static_cast<unsigned char>(c)) && c != '\f' && c != '\0') return true;
  return false;
}

int CheckType(const std::string& path) {
  CheckedPdf pdf = OpenCheckedPdf(path, GetFileNamePart(path));
  for (int index = 0; index < pdf.page_count; ++index) {
    std::unique_ptr<poppler::page> page(pdf.document->create_page(index));
    if (!page || HasText(*page) || !IsPageImage(*pdf.qpdf, pdf.pages[static_cast<size_t>(index)])) return 0;
  }
  return 1;
}

}  // namespace

int varn_PdfCheckType(varn_client& /*client*/, const std::string& path) {
  int result = -1;
  // A refused file (no PDF, over the page limit) is -1: the import that follows says why.
  CoreGuard("varn_PdfCheckType", [&] {
    result = CheckType(path);
    return 1;
  });
  return result;
}
