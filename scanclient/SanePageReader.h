#pragma once
// Reads the page that sane_start began into a ScanPage: the frames of one page (one grey or
// RGB frame, or a red, a green and a blue one), 16-bit samples cut to 8 bits, a length the
// device did not know beforehand taken from the data.

#include "ScanPage.h"

#include <sane/sane.h>

#include <functional>

// SANE_STATUS_GOOD with the page; otherwise the device's status (the page is incomplete).
// Gives up with SANE_STATUS_CANCELLED once stop() is true.
SANE_Status ReadSanePage(SANE_Handle handle, int resolution, const std::function<bool()>& stop, ScanPage& page);
