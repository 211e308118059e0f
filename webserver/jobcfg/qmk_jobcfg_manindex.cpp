/*
 * Builds a page of check boxes from one static table whose rows give section, caption, parameter
 * key, default and indent. CreateLayoutView walks the table, AddOption makes a box and sets it
 * from the job's parameter, and a click ends in Store, which writes "1" or "0" under the same key.
 * The first rows go through named handlers that read member pointers; the rest use a lambda
 * holding its own box and key. The named handlers rely on members that CreateLayoutView fills, so
 * it has to run before them.
 */
#include "qmk_jobcfg_manindex.h"

#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <cstring>
#include <functional>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kPageWidth = 500;
constexpr int kIndent = 20;

std::string Loc(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

}  // namespace

// A row is known by its position: the handlers at the end take their key by index 0 to 5, and the
// pointer and handler arrays in CreateLayoutView follow the same order. A null section continues
// the section above. A row inserted among the first nine shifts the boxes against their members,
// so those arrays and indexes have to be changed with it, and kOptions with any change in the
// number of rows.
const qmk_jobcfg_manindex::Option qmk_jobcfg_manindex::kOptionList[kOptions] = {
    {"Indexación documentos.",
     "Marcar automáticamente los documentos como indexados si se cumplen las reglas de validación.",
     "input_autoindex_docs", "1", false},
    {nullptr, "Excluir documentos procedentes de lotes hotfolder de usuario",
     "input_autoindex_docs_exclude_hotfolder_user_docs", "0", true},
    {nullptr, "Excluir documentos sin tipo o con tipo sin configurar",
     "input_autoindex_docs_exclude_not_configured_types", "0", true},
    {"Opciones de interface.", "Permitir a los operadores forzar validación de documentos con errores.",
     "index_allows_validate_error_docs", "0", false},
    {nullptr, "Permitir a los operadores eliminar páginas/documentos en la vista de indexación",
     "input_allows_deleteonindexview", "1", false},
    {nullptr, "Permitir a los operadores mover páginas/documentos en la vista de indexación",
     "input_allows_moveonindexview", "1", false},
    {nullptr, "Mostrar siempre todos los documentos al abrir el lote para indexacion", "input_view_viewalldocs_on_open",
     "0", false},
    {"Paneles", "Mostrar tabla de datos al abrir el lote", "input_view_gridonopen", "0", false},
    {"Opciones enlaces IMAP.", "Permitir volver la pizarra desde enlaces IMAP", "input_view_gobackonlinks", "0", false},
    {kOperatorSection, "Ver interface simplificado", "input_view_operator_simple_view", "0", false},
    {nullptr, "Ver barra de herramientas superior", "input_view_operator_toolbar_main", "1", false},
    {nullptr, "Ver herramientas de Zaredorudus", "input_view_operator_toolbar_itags", "1", false},
    {nullptr, "Ver herramientas de enlace de datos", "input_view_operator_toolbar_lookups", "1", false},
    {nullptr, "Permitir cambiar a modo avanzado", "input_view_operator_allows_advmode", "1", false},
};

qmk_jobcfg_manindex::qmk_jobcfg_manindex(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_manindex::qmk_jobcfg_manindex");
}

qmk_jobcfg_manindex::~qmk_jobcfg_manindex() { CNFLogAv log(kTraceModule, "qmk_jobcfg_manindex::~qmk_jobcfg_manindex"); }

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_manindex::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_manindex::CreateLayoutView");
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_manindex");
  webui::WContainerWidget* container = page.get();
  container->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/keyboard.png", Loc("Opciones entrada de datos.")));
  // The boxes the named handlers read, by position in the list; the rest keep their own.
  webui::WCheckBox** members[kOptions] = {&autoindex_box,
                                          &exclude_hotfolder_box,
                                          &exclude_not_configured_box,
                                          &allows_validate_error_box,
                                          &allows_delete_box,
                                          &allows_move_box,
                                          &viewalldocs_box,
                                          &gridonopen_box,
                                          &gobackonlinks_box};
  // Handlers of rows 0 to 5, in table order. They capture this, so the page object has to live as
  // long as its boxes can be clicked.
  const std::function<void()> named[] = {[this] { handle_input_AutoValidation(); },
                                         [this] { handle_input_AutoValidation_ExcludeUserHotfolderBatches(); },
                                         [this] { handle_input_AutoValidation_ExcludeNotConfiguredTypes(); },
                                         [this] { handle_cballowsvalidatedocumentwitherrors(); },
                                         [this] { handle_input_allows_delete(); },
                                         [this] { handle_input_allows_move(); }};
  for (int i = 0; i < kOptions; ++i) {
    const Option& option = kOptionList[i];
    webui::WCheckBox* box = AddOption(container, option);
    // The array has nine initializers for fourteen places, so entries 9 to 13 are null and those
    // boxes are known just to their lambda.
    if (members[i]) *members[i] = box;
    // Row 5 is the last with a named handler; row 6, input_view_viewalldocs_on_open, takes the
    // general lambda although it has a member. That lambda copies the key pointer, which stays
    // valid after the loop because it points to a literal of the static table.
    if (i < static_cast<int>(std::size(named)))
      box->clicked().connect([handler = named[i]](const webui::WMouseEvent&) { handler(); });
    else
      box->clicked().connect([this, box, key = option.key](const webui::WMouseEvent&) { Store(box, key); });
  }
  return qmk_jobcfg_page_layout(std::move(page), kPageWidth);
}

// Writes the section title, if the row starts a section, ahead of the box, so titles appear where
// the table has them. The page container keeps the box and the caller gets a plain pointer to it.
webui::WCheckBox* qmk_jobcfg_manindex::AddOption(webui::WContainerWidget* page, const Option& option) {
  // strcmp cannot take a null pointer, so the section is tested first; rows without a section skip
  // both branches.
  if (option.section && std::strcmp(option.section, kOperatorSection) == 0)
    page->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/keyboard.png", Loc(option.section)));
  else if (option.section)
    page->addWidget(qmk_jobcfg_bold_line(Loc(option.section)));
  auto* box = page->addNew<webui::WCheckBox>(Loc(option.caption));
  box->setInline(false);
  box->setObjectName(option.key);
  // The row's default goes along with the key. Nothing is stored while the page is built: Store
  // runs from a click, so a box can show its default without the job being given the parameter.
  box->setChecked(qmk_jobcfg_is_on(qmk_jobcfg_param(job, option.key, option.default_value)));
  if (option.indented) box->setMargin(webui::WLength(kIndent), webui::Side::Left);
  return box;
}

void qmk_jobcfg_manindex::Store(const webui::WCheckBox* box, const char* key) {
  qmk_jobcfg_store_for_session(job, key, box->isChecked() ? "1" : "0");
}

// Ticking this box stores "1" under input_autoindex_docs, the key of row 0. Each handler has to
// pair its member with the row that filled it.
void qmk_jobcfg_manindex::handle_input_AutoValidation() { Store(autoindex_box, kOptionList[0].key); }
void qmk_jobcfg_manindex::handle_input_AutoValidation_ExcludeUserHotfolderBatches() {
  Store(exclude_hotfolder_box, kOptionList[1].key);
}
void qmk_jobcfg_manindex::handle_input_AutoValidation_ExcludeNotConfiguredTypes() {
  Store(exclude_not_configured_box, kOptionList[2].key);
}
// Row 3 of the table. The place in the table decides the key, not the order of the members in the
// class, where this box is declared last.
void qmk_jobcfg_manindex::handle_cballowsvalidatedocumentwitherrors() {
  Store(allows_validate_error_box, kOptionList[3].key);
}
void qmk_jobcfg_manindex::handle_input_allows_delete() { Store(allows_delete_box, kOptionList[4].key); }
void qmk_jobcfg_manindex::handle_input_allows_move() { Store(allows_move_box, kOptionList[5].key); }
