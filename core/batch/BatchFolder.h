#pragma once
// The files of one batch folder: "batch_config.xml" (the batch's header, naming the current
// tree file) and "tree.<generation>.xml" (the document tree). A save writes a new tree file
// first and then renames a new header over the old one, so the header's rename is the one
// commit point: a save stopped at any step leaves the previous header and tree in place.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

class varn_fs;

// The batch's own values as the header file keeps them.
struct BatchHeader {
  std::string guid;
  std::string name;        // display name
  std::string batch_name;  // folder name
  std::string job_id;
  std::string job_basedir;
  std::string status;
  std::string entity_id;
  std::string created;  // "YYYY-MM-DD HH:MM:SS"
  long long generation = 0;
  int documents = 0, images = 0, errors = 0, toconfig = 0;
  std::map<std::string, std::string> properties;
};

// A batch folder whose files are missing or do not parse.
class BatchFilesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BatchFolder {
 public:
  static constexpr const char* kHeaderFile = "batch_config.xml";

  explicit BatchFolder(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  bool Exists() const { return std::filesystem::is_directory(path_); }

  // Throw BatchFilesError.
  void ReadHeader(BatchHeader& header) const;
  void Read(BatchHeader& header, varn_fs& tree) const;
  // Writes the tree and the header as the next generation and removes older tree files.
  void Write(BatchHeader& header, const varn_fs& tree) const;

  static std::string TreeFileName(long long generation);

 private:
  void RemoveStaleTrees(long long keep) const;

  std::filesystem::path path_;
};
