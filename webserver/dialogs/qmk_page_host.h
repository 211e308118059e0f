#pragma once
// What the shared dialogs and the error screen need of the session that shows them. The
// session object implements it, so this folder stays below the session and never includes it.

#include <string>

class qmk_page_host {
 public:
  // The page host of the calling thread's session; nullptr outside a session (unit tests).
  static qmk_page_host* current();

  // True from the start of the session's end on: the page may no longer be touched.
  virtual bool IsEnding() const = 0;
  // Drops the screens the session keeps, before the whole page is replaced.
  virtual void DeleteScreens() = 0;
  // Goes to the internal path in this session, or with `reload` through the server (a new session).
  virtual void FollowPath(const std::string& path, bool reload) = 0;

 protected:
  ~qmk_page_host() = default;
};
