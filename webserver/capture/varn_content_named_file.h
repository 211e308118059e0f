#pragma once

#include <core/image/PageImage.h>

#include <filesystem>
#include <string>

// The core reads a file's kind from its name's extension, and a spool file has none: it is
// read through a link named after its content, which goes when the file has been taken.
class varn_content_named_file {
 public:
  explicit varn_content_named_file(const std::string& spool) : path_(spool) {
    const std::string extension = PageImageContentExtension(spool);
    if (extension.empty() || spool.ends_with(extension)) return;
    std::error_code error;
    std::filesystem::create_hard_link(spool, spool + extension, error);
    if (error) return;
    path_ = spool + extension;
    linked_ = true;
  }
  ~varn_content_named_file() {
    std::error_code error;
    if (linked_) std::filesystem::remove(path_, error);
  }
  varn_content_named_file(const varn_content_named_file&) = delete;
  varn_content_named_file& operator=(const varn_content_named_file&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool linked_ = false;
};
