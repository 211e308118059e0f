#pragma once
// One scanned page whole in memory: rows top to bottom, 1 bit (a set bit is black, most
// significant bit first), 8 bits grey or 24 bits RGB per pixel.

#include <cstdint>
#include <vector>

struct ScanPage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 8;  // 1, 8 or 24
  int bytesPerLine = 0;
  int xResolution = 0;  // dots per inch
  int yResolution = 0;
  std::vector<uint8_t> data;
};
