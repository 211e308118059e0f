#pragma once
// The page the look browser tests drive (entry point "/looks"): buttons that carry a state
// colour beside a light, default or the kit's own look, toggles, a menu and a split button,
// icon buttons; a table view, a tree view and a table with a selected row, the table's
// selection walked by the arrow keys; a dialog taller and wider than the window and a small
// one to move; and a few deliberately faulty fixtures for the checks' own tests (a cut label,
// a button whose state colour is covered).

#include <webui/WApplication.h>

#include <memory>

namespace webui {

class WDialog;
class WTableView;

class LooksTestApp : public WApplication {
 public:
  explicit LooksTestApp(const WEnvironment& environment);
  ~LooksTestApp() override;
  static std::unique_ptr<WApplication> create(const WEnvironment& environment);

 private:
  void buildButtons();
  void buildToggles();
  void buildSelections();
  void buildKeyWalk(WTableView* view);
  void buildDialogs();
  void buildFaults();

  std::unique_ptr<WDialog> tall_, small_;
};

}  // namespace webui
