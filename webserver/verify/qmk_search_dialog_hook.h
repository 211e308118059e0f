#pragma once
// The workspace opens the master-key search through this hook: the side panels' folder fills
// it at start (it uses this folder's widgets, so this folder never links it).

#include <functional>
#include <string>

class C_Varnex_Batch;

// Runs the search titled `title` on the batch modally; 1 when a key was chosen and the
// batch's documents filtered by it.
using qmk_search_dialog_opener = std::function<int(const std::string& title, C_Varnex_Batch* batch)>;

// Once, before serving.
void qmk_register_search_dialog(qmk_search_dialog_opener opener);
// 0 when no folder registered the dialog.
int qmk_show_search_dialog(const std::string& title, C_Varnex_Batch* batch);
