#pragma once
// Turns an application's changes into HTML: the whole page for the first load, and the
// out-of-band elements of an update batch (each changed widget once, by id; appended
// children as appends; nothing for widgets outside the tree).

#include <string>

namespace webui {

class WApplication;

class Renderer {
 public:
  // The page document; pageId and token go into meta tags for the glue.
  static std::string page(WApplication& app, const std::string& pageId, const std::string& token);
  // The elements of the changes since the last flush; clears the change marks.
  static std::string updateElements(WApplication& app);
  // Everything re-rendered, for a browser that missed batches.
  static std::string resetElements(WApplication& app);

 private:
  static void clearMarks(WApplication& app);
};

}  // namespace webui
