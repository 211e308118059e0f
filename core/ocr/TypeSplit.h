#pragma once
// The processing step "TYPESPLIT": a page after the first of a document that surely looks
// like the sample (first) page of one of the job's types starts a new document, as a user
// splitting there by hand would (C_Varnex_Batch::SplitDocument). "Surely" is the job's
// confidence level, and at least "Medium level", so that a document's further pages, which
// often resemble a first page in part, stay with it. With page-level recognition on a page
// starts a new document only when the type it looks like differs from the one of the pages
// before it.

#include <vector>

class C_Varnex_Batch;
class TypeDetection;
class varn_item;

class TypeSplit {
 public:
  TypeSplit(C_Varnex_Batch& batch, TypeDetection& detection) : batch_(batch), detection_(detection) {}

  // Splits the document; the documents it became, itself first.
  std::vector<varn_item*> SplitDocument(varn_item* document);

 private:
  int Confidence() const;

  C_Varnex_Batch& batch_;
  TypeDetection& detection_;
};
