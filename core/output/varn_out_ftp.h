#pragma once
// The file transfer output module (kind "varn_out_ftp"): delivers each document's files to a
// plain FTP server as "<MainPath>/<Dir>/<File>.<Extension>", each part with the core's
// variables expanded for the document (ParseVarnString). An empty "File" keeps the file's own
// name, an empty "Extension" its own extension. A document of several pages numbers them
// ("<File>_1", "<File>_2", …), and a name already sent in the same export is numbered again
// ("<name>_2", …). Folders are made as needed. The report gets a line per document and per
// failure; a failed file fails the delivery, the other documents are still sent.
//
// Parameters: "qmv_module", "name", "source", "sourcefilters", "host", "port" (read as a
// lenient decimal number), "pasive" ("true": passive mode), "username", "password",
// "MainPath", "Dir", "File", "Extension". The password is kept in the configuration text
// sealed with the installation's key (CoreSeal) and opened only in memory; nothing here writes
// it to the trace or the report.

#include "ComponentParameters.h"
#include "FtpClient.h"
#include "OutputComponents.h"
#include "SealedPassword.h"

#include <set>

class varn_client;

class varn_out_ftp : public IVarn_outmod {
 public:
  static constexpr const char* kKind = "varn_out_ftp";

  explicit varn_out_ftp(varn_client& client);

  long LoadConfiguration(const std::string& configuration) override;
  // Throws when the password cannot be sealed (the key file can be neither read nor made).
  std::string GetConfiguration() override;
  std::string InstanceName() override { return parameters_.Get("name"); }
  // "password" gives the opened password; throws when the stored one cannot be opened.
  std::string GetParameter(const std::string& name) override;
  bool SetParameter(const std::string& name, const std::string& value) override;
  std::string Icon() override;
  std::string GetInformation(const std::string& name) override;
  bool Export(C_Varnex_Batch& batch, const std::vector<ExportDocument>& documents, ExportReport& report) override;

  // The server as the parameters give it.
  FtpClient::Server Server();
  // The leading decimal number of a text (blanks and a sign first), 0 without digits.
  static long LenientNumber(const std::string& text);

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
  ComponentParameters parameters_;
  SealedPassword password_;
};
