#pragma once
// PDF files into a batch: each chosen page rendered (poppler, or Ghostscript when the station
// asks for it) at the asked colour and resolution, or its own page image taken, and added as a
// page image, with the page's text layer as its words and the original page or document kept
// when asked; the check whether a PDF is made of page images without text; and the import of
// a PDF by a job's settings, which the input server's folders, tasks and mail share.
//
// Every routine that adds pages takes a file whole or not at all: a file that is no PDF by
// its content, cannot be read, is locked with a password, has more pages than the page limit
// or a chosen page (or an image on it) over the pixel limit (IntakeLimits) adds nothing, and
// neither does one whose import fails or is stopped half way. The batch's
// GetLastIntakeError() then gives the reason, naming the file ("PDF 'x.pdf': 5,000 pages is
// over the limit of 3,000").

#include <functional>
#include <string>

class C_Varnex_Batch;
class varn_client;

struct PdfIntakeOptions {
  std::string source_name;      // the name the document records ("SrcFile")
  std::string pages = "1-";     // page choice ("1-3,5"; "" or "1-": all)
  std::string color = "Color";  // "Color", "Gray" or "BW"
  int resolution = 300;         // dots per inch, 10..1200
  // The page's words taken from the PDF's own text layer (hOCR beside the page image, page
  // property "OCR" = "varn_ascii2hocr"), so the OCR step leaves the page alone. A page
  // without text gets no words file and is read by OCR as any other.
  bool extract_text = false;
  // Under image extraction: a page taken as its one image gets no words from the text layer.
  bool omit_text_in_images = false;
  // The PDF page kept beside each page image ("<image>.pdf", one page; page properties
  // "pdf_source_file" and "pdf_source_page" = "1"), and the whole PDF kept once in the folder
  // of each document it filled ("<document folder>/<id>.pdf"; document property
  // "pdf_source_document").
  bool keep_page = false;
  bool keep_document = false;
  // Asked before each page is added: true stops the import (a screen's cancel button). A
  // stopped import, like a failed one, takes its pages back and gives 0.
  std::function<bool()> cancel;
  // Told before each page is added: the pages added so far and the number chosen (a
  // screen's progress bar).
  std::function<void(int done, int total)> progress;
};

// A job's PDF settings for an import (the "hotfolder_*" job parameters of the input server).
struct PdfImportSettings {
  std::string mode = "auto";  // "auto", "extract" or "convert"
  bool orientate = false;     // straighten turned pages first (varn_CheckPDFOrientation)
  PdfIntakeOptions intake;
};

// 1 when every page of the PDF is one image drawn over (at least 90 % of) the whole page and
// carries no text (a scanned document), 0 otherwise, -1 when the file cannot be read as a PDF.
int varn_PdfCheckType(varn_client& client, const std::string& path);
// Renders the chosen pages into the batch's current document (a new one when none is open)
// with poppler. 1 on success; 0 when the file is refused or a page cannot be added.
int varn_AddPdfConvertToImageO2Sol(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options);
// Pages scanned turned (a quarter or half turn), found by Tesseract's orientation detection:
// the path of a corrected temporary copy, which the caller imports in place of the file and
// deletes; "" when no page needed turning or the file cannot be read.
std::string varn_CheckPDFOrientation(varn_client& client, const std::string& path);
// The page images as the PDF stores them, at their own resolution: a page made of one image
// gives that image (a JPEG byte for byte); any other page is rendered at the options'
// resolution. 1 on success; 0 when the file is refused or a page cannot be added.
int varn_AddPdfExtractImagesDrop(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options);
// The same, each page rendered by Ghostscript ("gs", run with -dSAFER and a time limit).
int varn_AddPdfConvertToImageGhostcript(C_Varnex_Batch& batch, const std::string& path,
                                        const PdfIntakeOptions& options);
// True when the station renders PDFs through Ghostscript (`<pdf_import ghostscript="true"/>`).
bool varn_PdfUseGhostscript(varn_client& client);

// The settings read from the job's parameters; `default_resolution` is the import's own
// default of "hotfolder_opt_pdf_res" (300 for folders and tasks, 200 for mail).
PdfImportSettings varn_PdfImportSettingsOfJob(varn_client& client, const std::string& job_id,
                                              const std::string& default_resolution);
// Imports the PDF by the settings: straightened first when asked (the temporary copy deleted
// afterwards); "auto" takes the page images when varn_PdfCheckType gives 1 (then without text
// when both text flags are set), else renders; rendering through Ghostscript when the station
// asks for it. `source_name` of the options names the original. True when the pages were added;
// `used`, when given, receives the way taken ("extract" or "convert"), "auto" decided.
bool varn_ImportPdf(varn_client& client, C_Varnex_Batch& batch, const std::string& path,
                    const PdfImportSettings& settings, std::string* used = nullptr);
