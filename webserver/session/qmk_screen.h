#pragma once
// A screen controller that the dispatcher builds for an internal path. The session's screen
// table owns it until the next switch; screens of other folders register a factory for
// their slot, so the session never links against them.

#include <functional>
#include <memory>

namespace webui {
class WVBoxLayout;
}

// The slots of the session's screen table, one per screen.
enum class qmk_screen_slot {
  user_activity,
  workspace,
  workgroups,
  entities,
  document_list,
  batch_list,
  dashboard,
  jobs,
  environment,
  batch_creation,
  data_templates,
  cloud_welcome,
  administration,
  reports,
  reports_saved_views,
  count
};

class qmk_screen {
 public:
  virtual ~qmk_screen() = default;
  // Builds the view into the dispatcher's layout (header already added); nonzero when built.
  // `argument` is the screen's own second argument where it has one (the batch creation
  // screen's mode, the workspace's template-configuration flag), else 0.
  virtual int BuildView(webui::WVBoxLayout* layout, int argument) = 0;
  // Another session was given this screen's batch: keep what the user typed before the
  // screen closes. 0 when it could not be saved; the batch then stays with this session.
  virtual int SaveBeforeClose() { return 1; }
  // A batch asked for from another session may be free now: lists of batches reload.
  virtual void RefreshBatchLists() {}
};

using qmk_screen_factory = std::function<std::unique_ptr<qmk_screen>()>;

// Registers the factory of a slot (the program does it once at start-up, before serving).
void qmk_register_screen(qmk_screen_slot slot, qmk_screen_factory factory);

// A new controller for the slot; null when no factory is registered.
std::unique_ptr<qmk_screen> qmk_create_screen(qmk_screen_slot slot);
