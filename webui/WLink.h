#pragma once
// The target of an anchor, image or style sheet, as Wt's WLink: a URL or an internal path.

#include <string>

namespace webui {

enum class LinkType { Url, InternalPath };

class WLink {
public:
  WLink() = default;
  WLink(const char* url) : url_(url) {}  // NOLINT: as Wt
  WLink(const std::string& url) : url_(url) {}  // NOLINT: as Wt
  WLink(LinkType type, const std::string& value) : type_(type), url_(value) {}

  LinkType type() const { return type_; }
  bool isNull() const { return url_.empty(); }
  const std::string& url() const { return url_; }
  const std::string& internalPath() const { return url_; }
  void setUrl(const std::string& url) {
    type_ = LinkType::Url;
    url_ = url;
  }
  void setInternalPath(const std::string& path) {
    type_ = LinkType::InternalPath;
    url_ = path;
  }

private:
  LinkType type_ = LinkType::Url;
  std::string url_;
};

}  // namespace webui
