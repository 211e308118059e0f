#pragma once
// What the PDF and multipage option dialogs share: the "bg-info" heading with the pages
// field ("Extraer las páginas" and its examples) and the "Aceptar"/"Cancelar" footer, with
// Enter in the contents confirming like "Aceptar".

#include <functional>
#include <string>

class qmk_app;

namespace webui {
class WContainerWidget;
class WDialog;
class WLineEdit;
}  // namespace webui

// Adds the heading `heading` (translated; none when empty) and the pages row; the pages field.
webui::WLineEdit* qmk_add_pages_template(qmk_app& app, webui::WContainerWidget* parent, const std::string& heading);
// The footer buttons; "Aceptar" and Enter run `ok`, "Cancelar" rejects the dialog.
void qmk_add_ok_cancel(qmk_app& app, webui::WDialog& dialog, const std::function<void()>& ok);
