#pragma once
// A PDF written object by object, for tests that need a file no drawing library would write
// (a given image stream, a damaged or hostile file): objects numbered from 1, then the
// cross-reference table and the trailer.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class RawPdf {
 public:
  int Add(const std::string& object) {
    objects_.push_back(object);
    return static_cast<int>(objects_.size());
  }
  // A stream object: `dict` holds the dictionary's entries but /Length, `data` the bytes.
  int AddStream(const std::string& dict, const std::string& data) {
    return Add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  }
  // A number for an object written later with Set (a parent its children point to).
  int Reserve() { return Add(""); }
  void Set(int number, const std::string& object) { objects_[static_cast<size_t>(number - 1)] = object; }

  // The file, `root` its catalogue.
  std::string Bytes(int root) const {
    std::string out = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root " + std::to_string(root) +
           " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
  }
  bool Write(const std::string& path, int root) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Bytes(root);
    return static_cast<bool>(out);
  }

 private:
  std::vector<std::string> objects_;
};
