#pragma once
// The database-link form's hold on the panel component "Cvarn_xdbPanel.1": created by its
// programmatic identifier through the plug-in binding, told its identifier and the job's
// configuration folder, and asked for a link's settings. Without a registered component
// every link takes the default settings.

#include "IXdbPanel.h"

#include <platform/CPluginPtr.h>

#include <string>

class qmv_xdbpanel_host {
 public:
  qmv_xdbpanel_host() = default;
  // Calls CloseModule (a failure is only traced) and releases the component.
  ~qmv_xdbpanel_host();
  qmv_xdbpanel_host(const qmv_xdbpanel_host&) = delete;
  qmv_xdbpanel_host& operator=(const qmv_xdbpanel_host&) = delete;

  bool exists() const { return static_cast<bool>(panel_); }
  // Creates the component when there is none yet and, right after, calls InitModule and
  // LoadJobConfiguration with the folder. False when it cannot be created (tried again on the
  // next call); throws OutsideDbError when a call of the component fails.
  bool Create(const std::string& job_config_dir);
  // The link's settings: the component's entry, else the defaults. Throws OutsideDbError when
  // the component fails.
  CdbLookupConfig ConfigOf(const std::string& link) const;
  // Registers the component's library under its programmatic identifier in a settings file
  // (the installation's registration); false when the file cannot be written.
  static bool Register(const std::string& settings_file, const std::string& library_path);

  // The link's entry, or null without component or entry.
  const CdbLookupConfig* EntryOf(const std::string& link) const;

 private:
  platform::CPluginPtr<IXdbPanel> panel_;
};
