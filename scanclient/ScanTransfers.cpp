/*
 * Drives a scan from opening the scanner to queued page files. RunScanSequence takes the session's
 * TwainApp through opening, choosing and enabling a source, then hands over to one of two
 * transfers. Both share TransferPages, which starts and reads each page and passes it to a
 * callback that saves and queues it. The TwainApp state follows along: 6 while a page is pending,
 * 7 while its data is read, and back to 5 when the transfers end.
 */
#include "ScanTransfers.h"

#include "CTiffWriter.h"
#include "ClientSettings.h"
#include "PageFile.h"
#include "SaneLibrary.h"
#include "SaneOptions.h"
#include "SanePageReader.h"
#include "qlr_scan_session.h"

#include <common/FileUtils.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr int kJpegQuality = 75;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A device without a readable source option gives an empty text, which counts as neither feeder
// nor duplex, so one page is scanned.
std::string CurrentSource(TwainApp& twain) { return SaneOptions(twain.handle()).Get("source").value_or(""); }

// Starts the next page; false at the end of the documents or on a failure (reported).
bool StartPage(TwainApp& twain, bool firstPage) {
  SANE_Status status = sane_start(twain.handle());
  if (status == SANE_STATUS_GOOD) return true;
  // An empty feeder after the first page is the normal end.
  if (status == SANE_STATUS_NO_DOCS && !firstPage) return false;
  // An empty feeder on the very first page arrives here and is reported, as nothing was scanned.
  ReportScanError(status == SANE_STATUS_CANCELLED ? "Canceled transfer image" : "Failed to transfer image", status);
  return false;
}

// Reads the started page; false when it could not be read (reported).
bool ReadPage(TwainApp& twain, int resolution, ScanPage& page) {
  twain.setState(7);
  SANE_Status status = ReadSanePage(
      twain.handle(), resolution, [&] { return twain.ShouldStop(); }, page);
  twain.setState(6);
  if (status == SANE_STATUS_GOOD) return true;
  ReportScanError(status == SANE_STATUS_CANCELLED ? "Canceled transfer image" : "Failed to transfer image", status);
  return false;
}

// Runs one transfer step per page until the source is done or the scan is to stop.
template <class SavePage>
void TransferPages(qlr_scan_session& session, SavePage savePage) {
  TwainApp& twain = *session.twain;
  // Read before the scan starts: a device may refuse its options while it scans.
  const bool feeder = IsFeederSource(CurrentSource(twain));
  const int resolution = twain.Resolution();
  // The first page is tried for any source. Without a feeder the loop then ends, because another
  // sane_start would scan the same glass again.
  for (bool first = true; first || feeder; first = false) {
    if (twain.ShouldStop() || !StartPage(twain, first)) break;
    twain.setState(6);
    ScanPage page;
    // A page that cannot be read or saved ends the whole run; pages queued before it stay queued.
    if (!ReadPage(twain, resolution, page) || !savePage(page)) break;
  }
  // Reached on each way out of the loop, so the device gets its sane_cancel after success as well
  // as after a failure. SANE needs it to finish a scan before options are set or a new one begins.
  twain.DisableSource();
  twain.setState(5);
}

// The 1-bit rows of a TIFF without compression count a zero bit as black.
std::vector<uint8_t> InvertedRow(const uint8_t* row, int bytes) {
  // Works on a copy, so the page itself keeps its set-bit-is-black form: 0xF0 becomes 0x0F.
  std::vector<uint8_t> inverted(row, row + bytes);
  for (uint8_t& byte : inverted) byte = static_cast<uint8_t>(~byte);
  return inverted;
}

bool WriteTiffRows(const ScanPage& page, const std::string& path) {
  CTiffWriter writer(static_cast<uint32_t>(page.height), static_cast<uint32_t>(page.bitsPerPixel), path,
                     static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.bytesPerLine));
  writer.x_resolution[0] = static_cast<uint32_t>(page.xResolution);
  writer.y_resolution[0] = static_cast<uint32_t>(page.yResolution);
  writer.WriteHeader();
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.data.data() + static_cast<size_t>(y) * page.bytesPerLine;
    // The inverted row is a temporary that lives until the AppendRow call returns, so its pointer
    // is valid just for that call.
    if (page.bitsPerPixel == 1)
      writer.AppendRow(InvertedRow(row, page.bytesPerLine).data());
    else
      writer.AppendRow(row);
  }
  bool written = writer.good();
  writer.Finish();
  return written;
}

}  // namespace

int DuplexOfSource(const std::string& source) { return Lower(source).find("duplex") != std::string::npos ? 1 : 0; }

// The match ignores case and looks for parts of the name: "ADF Front" and "Automatic Document
// Feeder" are feeders, "Flatbed" is not.
bool IsFeederSource(const std::string& source) {
  std::string name = Lower(source);
  for (const char* word : {"adf", "feeder", "duplex"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

bool QueuePageForUpload(const std::string& file, int duplex, qlr_scan_session& session) {
  if (!FileExists(file)) return false;
  // The entry carries the duplex mark beside the path, so both travel together through the queue.
  session.Append({file, duplex});
  ++session.total_files;
  return true;
}

void NativeTransfer(qlr_scan_session& session, int& pageCount, int duplex) {
  TransferPages(session, [&](const ScanPage& page) {
    std::string file = MakePageFile();
    if (file.empty() || !SaveDibToFile(page, file, true, kJpegQuality)) {
      ReportScanError("Failed to save the page", SANE_STATUS_IO_ERROR);
      RemoveFile(file);
      return false;
    }
    // The count follows the queue, not the saves: a file that is absent at this point is not
    // counted, and the scan goes on with the next page.
    if (QueuePageForUpload(file, duplex, session)) ++pageCount;
    return true;
  });
}

// Differs from NativeTransfer in how a page is written; starting, stopping and counting pages work
// the same way.
void MemoryTransfer(qlr_scan_session& session, int& pageCount, int duplex) {
  TransferPages(session, [&](const ScanPage& page) {
    std::string file = MakePageFile();
    if (file.empty() || !WriteTiffRows(page, file)) {
      ReportScanError("Error while trying to get a strip of data from the source!", SANE_STATUS_IO_ERROR);
      RemoveFile(file);
      return false;
    }
    if (QueuePageForUpload(file, duplex, session)) ++pageCount;
    return true;
  });
}

bool RunScanSequence(qlr_scan_session& session, const std::string& scannerName, bool showDialog, int& pageCount) {
  TwainApp& twain = *session.twain;
  pageCount = 0;
  if (!twain.OpenDSM()) return false;
  const int id = twain.FindSource(scannerName);
  // An unknown scanner name gives 0 and must stop here, because OpenSource would take 0 as a
  // request for the default device.
  if (id <= 0 || !twain.OpenSource(id)) {
    twain.Shutdown();
    return false;
  }
  if (!twain.EnableSource(showDialog)) {
    twain.Shutdown();
    return !twain.ShouldStop();
  }
  // Read only after EnableSource, since the stored options and the dialog can both change the
  // source. "ADF Duplex" gives 1 and "Flatbed" gives 0, and the value applies to all pages of this
  // run.
  const int duplex = DuplexOfSource(CurrentSource(twain));
  if (ClientSettings::UsesMemoryTransfer(twain.currentSource()->ProductName))
    MemoryTransfer(session, pageCount, duplex);
  else
    NativeTransfer(session, pageCount, duplex);
  twain.Shutdown();
  return true;
}
