/*
 * Builds a GTK dialog from what the open device offers and writes the operator's choices back to
 * it. The constructor adds a row per supported option and remembers each widget in fields_. Both a
 * GTK response and Cancel end in OnResponse, which on OK gathers the values, sets them and saves
 * them under the product name. It then hides the window and calls finished_. The SANE handle must
 * stay open until then, as the options are set through it.
 */
#include "ScannerSettingsDialog.h"

#include "SaneLibrary.h"
#include "SaneOptions.h"

ScannerSettingsDialog::ScannerSettingsDialog(SANE_Handle handle, std::string productName,
                                             std::function<void(bool)> finished)
    : handle_(handle), product_name_(std::move(productName)), finished_(std::move(finished)) {
  dialog_ = gtk_dialog_new_with_buttons(product_name_.c_str(), nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                        GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_window_set_keep_above(GTK_WINDOW(dialog_), TRUE);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  // The row order is also the order in which OK sets the options: mode, then resolution, then
  // source.
  AddField(GTK_GRID(grid), 0, "Mode", "mode");
  AddField(GTK_GRID(grid), 1, "Resolution (dpi)", "resolution");
  AddField(GTK_GRID(grid), 2, "Source", "source");
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), grid);
  // GTK keeps the bare pointer to this object, so the object must stay at its address while the
  // dialog can still respond.
  g_signal_connect(dialog_, "response", G_CALLBACK(ResponseThunk), this);
}

ScannerSettingsDialog::~ScannerSettingsDialog() {
  if (dialog_) gtk_widget_destroy(dialog_);
}

void ScannerSettingsDialog::AddField(GtkGrid* grid, int row, const std::string& label, const std::string& option) {
  SaneOptions options(handle_);
  // An option the device lacks, or has inactive at this moment, gets no row and is therefore
  // neither set nor saved.
  if (!options.Has(option)) return;
  const std::string current = options.Get(option).value_or("");
  const std::vector<std::string> choices = options.Choices(option);
  GtkWidget* widget = nullptr;
  // The size alone cannot tell a range from a list: 100, 200 and 300 may be three choices, so the
  // constraint type is asked as well.
  const bool range = options.IsRange(option) && choices.size() == 3;
  if (range) {
    double step = std::stod(choices[2]);
    // SANE uses a step of 0 for a range without fixed steps, which a spin button cannot take. A
    // range of 50, 1200 and 0 therefore moves in steps of 1.
    widget = gtk_spin_button_new_with_range(std::stod(choices[0]), std::stod(choices[1]), step > 0 ? step : 1);
    if (!current.empty()) gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), std::stod(current));
  } else {
    widget = gtk_combo_box_text_new();
    for (size_t i = 0; i < choices.size(); ++i) {
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), choices[i].c_str());
      // When the current value is not among the choices, nothing is selected and the combo box
      // shows no value.
      if (choices[i] == current) gtk_combo_box_set_active(GTK_COMBO_BOX(widget), static_cast<int>(i));
    }
  }
  gtk_grid_attach(grid, gtk_label_new(label.c_str()), 0, row, 1, 1);
  gtk_grid_attach(grid, widget, 1, row, 1, 1);
  fields_.push_back({option, widget, range});
}

void ScannerSettingsDialog::Present() { gtk_widget_show_all(dialog_); }

void ScannerSettingsDialog::Cancel() { OnResponse(GTK_RESPONSE_CANCEL); }

// GTK calls a plain function, so the object comes back through the user data given at connection.
void ScannerSettingsDialog::ResponseThunk(GtkDialog*, int response, gpointer self) {
  static_cast<ScannerSettingsDialog*>(self)->OnResponse(response);
}

ScannerOptions ScannerSettingsDialog::ChosenValues() const {
  ScannerOptions values;
  for (const Field& field : fields_) {
    if (field.range) {
      values.emplace_back(field.option,
                          std::to_string(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(field.widget))));
      continue;
    }
    // A combo box without a selection gives null and its option is left out, so OK does not alter
    // that setting on the device. The text belongs to the caller and has to be freed.
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(field.widget));
    if (text) values.emplace_back(field.option, text);
    g_free(text);
  }
  return values;
}

void ScannerSettingsDialog::OnResponse(int response) {
  // Only the first response counts. A Cancel after OK, or a second one, changes nothing and does
  // not call finished_ again.
  if (done_) return;
  done_ = true;
  // Closing the window sends a response other than OK, so it counts as a cancel.
  const bool confirmed = response == GTK_RESPONSE_OK;
  if (confirmed) {
    ScannerOptions values = ChosenValues();
    SaneOptions options(handle_);
    for (const auto& [name, value] : values) {
      SANE_Status status = options.Set(name, value);
      // A refused value is reported and the remaining ones are still tried.
      if (status != SANE_STATUS_GOOD) ReportScanError("Cannot set the option " + name + " to " + value, status);
    }
    ClientSettings::SaveOptions(product_name_, values);
  }
  gtk_widget_hide(dialog_);
  // Comes last, after the window is hidden, and no member is used after the callback returns.
  finished_(confirmed);
}
