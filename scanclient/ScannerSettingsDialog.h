#pragma once
// The small GTK dialog of a scanner's mode, resolution and source. Built and run on the main
// thread; the values chosen on OK are set on the device and kept in the client's settings.

#include "ClientSettings.h"

#include <gtk/gtk.h>
#include <sane/sane.h>

#include <functional>
#include <string>
#include <vector>

class ScannerSettingsDialog {
 public:
  // finished(true) after OK, finished(false) after Cancel or a close.
  ScannerSettingsDialog(SANE_Handle handle, std::string productName, std::function<void(bool)> finished);
  ~ScannerSettingsDialog();
  ScannerSettingsDialog(const ScannerSettingsDialog&) = delete;
  ScannerSettingsDialog& operator=(const ScannerSettingsDialog&) = delete;

  void Present();
  // Ends the dialog as cancelled.
  void Cancel();

 private:
  struct Field {
    std::string option;
    GtkWidget* widget;
    bool range;
  };
  void AddField(GtkGrid* grid, int row, const std::string& label, const std::string& option);
  void OnResponse(int response);
  ScannerOptions ChosenValues() const;
  static void ResponseThunk(GtkDialog* dialog, int response, gpointer self);

  SANE_Handle handle_;
  std::string product_name_;
  std::function<void(bool)> finished_;
  GtkWidget* dialog_ = nullptr;
  std::vector<Field> fields_;
  bool done_ = false;
};
