/*
 * Matches a document's pages after the first against the type samples through TypeDetection,
 * gathers those that begin a new document, and has the batch cut at all of them in one call after
 * the loop.
 */
#include "TypeSplit.h"

#include "TypeDetection.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"

#include <algorithm>
#include <string>

int TypeSplit::Confidence() const {
  // The levels rise from 1000 to 1002, so max lifts kAuto to kMedium and keeps kHigh.
  return std::max<int>(detection_.options().confidence, TypeDetectionOptions::kMedium);
}

std::vector<varn_item*> TypeSplit::SplitDocument(varn_item* document) {
  std::vector<varn_item*> starts;
  const bool page_level = detection_.options().page_level;
  std::string current;
  if (page_level) {
    const TypeDetection::Match first = detection_.BestMatch(document->get_item(0));
    if (TypeDetection::IsSure(first, Confidence())) current = first.type_id;
  }
  for (int p = 1; p < document->get_item_count(); ++p) {
    varn_item* page = document->get_item(p);
    const TypeDetection::Match match = detection_.BestMatch(page);
    if (!TypeDetection::IsSure(match, Confidence())) continue;
    if (!page_level || match.type_id != current) starts.push_back(page);
    // An unsure page leaves this unchanged: A, unsure, A gives no split at page level.
    current = match.type_id;
  }
  return batch_.SplitDocumentAt(document, starts);
}
