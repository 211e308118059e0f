#pragma once
// Patch code sheets: four bars, two wide (0.2") and two narrow (0.08"), with narrow spaces
// between them, across a page. The pattern read across the bars, wide as "1", names the
// patch: "1100" patch I (the document separator), "1001" II, "1010" III, "0110" IV, "0011"
// VI, "0101" T. A page is read left to right across upright bars and top to bottom across
// lying ones; an upside-down sheet reads as its mirror pattern.

#include <opencv2/core/mat.hpp>

enum class PatchCode { None, Patch1, Patch2, Patch3, Patch4, Patch6, PatchT };

// The patch code printed on the page, or None. A pattern counts when a quarter of the lines
// read across the page (at least five) find it with quiet space on both sides.
PatchCode ReadPatchCode(const cv::Mat& page);
