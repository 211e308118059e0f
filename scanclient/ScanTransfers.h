#pragma once
// The scan itself: the sequence that scan_now runs with the session's scanner object, and the
// two transfers that turn pages into queued page files. The whole-page ("native") transfer
// saves each page as JPEG (quality 75) or, for 1-bit pages, as TIFF group 4; the row-by-row
// ("memory") transfer, chosen per scanner in the settings, writes uncompressed TIFF through
// CTiffWriter. Both queue their pages for upload. A feeder source is read until it has no
// more documents; any other gives one page.

#include <string>

class qlr_scan_session;

// Opens the list and the named (or default) device, sets it up (with its dialog when asked)
// and transfers its pages; pageCount counts the pages queued. False when the scan did not
// start (no such device, it cannot be opened, or the dialog was cancelled: pageCount 0).
bool RunScanSequence(qlr_scan_session& session, const std::string& scannerName, bool showDialog, int& pageCount);

void NativeTransfer(qlr_scan_session& session, int& pageCount, int duplex);
void MemoryTransfer(qlr_scan_session& session, int& pageCount, int duplex);
// When the file exists: appends it to the session's upload queue and counts it in total_files.
bool QueuePageForUpload(const std::string& file, int duplex, qlr_scan_session& session);

// 1 when the source name says both sides are scanned ("Duplex"), else 0.
int DuplexOfSource(const std::string& source);
// True for a source that feeds documents one after another (a document feeder).
bool IsFeederSource(const std::string& source);
