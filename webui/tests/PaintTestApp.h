#pragma once
// The test page of painting, charts and drags: a painted widget that reports clicks and
// can be recoloured, one that takes its size from the page, a category chart and a
// date chart whose models grow on a click, thumbnails dragged onto each other, a table
// whose rows drag onto the nodes of a tree, and column resizing. Served at "/paint".

#include <webui/WApplication.h>

#include <memory>

namespace webui {

class WMemoryResource;
class WText;

class PaintTestApp : public WApplication {
 public:
  explicit PaintTestApp(const WEnvironment& environment);
  static std::unique_ptr<WApplication> create(const WEnvironment& environment);

 private:
  void buildPainted();
  void buildCharts();
  void buildManySeriesCharts();
  void buildThumbs();
  void buildUserRoles();

  WText* report_ = nullptr;
  std::shared_ptr<WMemoryResource> image_;
};

}  // namespace webui
