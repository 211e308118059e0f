#pragma once
// The target of an anchor, image or style sheet, as Wt's WLink: a URL, an internal path
// or a resource (whose URL follows its version), opened in the same window or a new one.

#include "WResource.h"

#include <memory>
#include <string>

namespace webui {

enum class LinkType { Url, InternalPath, Resource };
enum class LinkTarget { Self, NewWindow };

class WLink {
 public:
  WLink() = default;
  WLink(const char* url) : url_(url) {}         // NOLINT: as Wt
  WLink(const std::string& url) : url_(url) {}  // NOLINT: as Wt
  WLink(LinkType type, const std::string& value) : type_(type), url_(value) {}
  WLink(std::shared_ptr<WResource> resource)
      : type_(LinkType::Resource), resource_(std::move(resource)) {}  // NOLINT: as Wt

  LinkType type() const { return type_; }
  bool isNull() const { return url_.empty() && !resource_; }
  std::string url() const { return resource_ ? resource_->url() : url_; }
  const std::shared_ptr<WResource>& resource() const { return resource_; }
  const std::string& internalPath() const { return url_; }
  void setTarget(LinkTarget target) { target_ = target; }
  LinkTarget target() const { return target_; }
  void setUrl(const std::string& url) {
    type_ = LinkType::Url;
    resource_.reset();
    url_ = url;
  }
  void setInternalPath(const std::string& path) {
    type_ = LinkType::InternalPath;
    resource_.reset();
    url_ = path;
  }

 private:
  LinkType type_ = LinkType::Url;
  LinkTarget target_ = LinkTarget::Self;
  std::string url_;
  std::shared_ptr<WResource> resource_;
};

}  // namespace webui
