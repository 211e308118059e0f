#pragma once
// The file transfer output module (kind "varn_out_ftp"): delivers each document's files to a
// plain FTP server as "<MainPath>/<Dir>/<File>.<Extension>", each part with the core's
// variables expanded for the document (ParseVarnString). An empty "File" keeps the file's own
// name, an empty "Extension" its own extension. A document of several pages numbers them
// ("<File>_1", "<File>_2", …), and a name already sent in the same export is numbered again
// ("<name>_2", …). Folders are made as needed. The report gets a line per document and per
// failure; a failed file fails the delivery, the other documents are still sent.
//
// Parameters after the common ones (ParameterListModule): "host", "port" (read as a lenient
// decimal number), "pasive" ("true": passive mode), "username", "password" (sealed), "MainPath",
// "Dir", "File", "Extension".

#include "FtpClient.h"
#include "ParameterListModule.h"

#include <set>

class varn_client;

class varn_out_ftp : public ParameterListModule {
 public:
  static constexpr const char* kKind = "varn_out_ftp";

  explicit varn_out_ftp(varn_client& client);

  std::string Icon() override;
  bool Export(C_Varnex_Batch& batch, const std::vector<ExportDocument>& documents, ExportReport& report) override;

  // The server as the parameters give it.
  FtpClient::Server Server();

  // The remote names of one export: numbered pages and names already used numbered again.
  class Names {
   public:
    // `folder` is "<MainPath>/<Dir>" expanded; `file` and `extension` expanded ("" keeps the
    // page file's own); page from 1 of `pages`.
    std::string Next(const std::string& folder, const std::string& file, const std::string& extension,
                     const std::string& page_file, int page, int pages);

   private:
    std::set<std::string> used_;
  };

 private:
  bool SendDocument(FtpClient& ftp, C_Varnex_Batch& batch, const ExportDocument& document, int number, Names& names,
                    ExportReport& report);

  varn_client& client_;
};
