// The input page's hot-folder section: the job parameters the input server reads to import
// files from the folders it watches for the job.
#include "qmk_jobcfg_frame.h"
#include "qmk_jobcfg_input.h"
#include "qmk_jobcfg_input_support.h"

#include <webserver/session/qmk_app.h>

#include <core/db/qmk_db.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WIntValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <common/PathUtils.h>

#include <string_view>

namespace {

// Upper bound for the files per batch; the lower bound is -1, which the caption gives as no limit.
constexpr int kMaxFiles = 999999;

// The rows in the page's order: "form-group" rows hold a switch in an h5, the others are
// "form-inline".
constexpr const char* kHotfolderTemplate =
    "<div class=\"form\"><h3>Hotfolder options</h3>"
    "<div class=\"form-group\"><h5>${hotfolder_activate}</h5></div>"
    "<div class=\"form-group\"><h5>${hotfolder_removesubdirs}</h5></div>"
    "<div class=\"form-group\"><h5>${hotfolder_opt_dirname}</h5></div>"
    "<div class=\"form-group\"><h5>${hotfolder_opt_entitydirname}</h5></div>"
    "<div class=\"form-group\"><h5>${hotfolder_opt_usernametobatch}</h5></div>"
    "<div class=\"form-group\"><h5>${hotfolder_opt_sendmail}</h5></div>"
    "<div class=\"form-inline\"><label>${label_8}: ${hotfolder_opt_regexp} <label>${label_88}</label></label></div>"
    "<div class=\"form-inline\"><label>${label_2}: ${hotfolder_opt_scanfrequency}</label></div>"
    "<div class=\"form-inline\"><label>${label_3}: ${hotfolder_opt_deadtime} (${static_1})</label></div>"
    "<div class=\"form-inline\"><label>${label_4}: "
    "${hotfolder_opt_batch_base_name}</label>${hotfolder_opt_batch_base_nameW}</div>"
    "<div class=\"form-inline\"><label>${label_7}: ${hotfolder_opt_batchmaxfiles}</label></div>"
    "<h3>${label_1}</h3>"
    "<div class=\"form-group\"><h5>${hotfolder_opt_createdocforeachfile}</h5></div>"
    "<div class=\"form-group\"><h5>${hotfolder_opt_import_attachments}</h5></div>"
    "<div class=\"form-inline\">"
    "<label for=\"${id:Pages}\">${label_Pages}</label>${Pages}<label>${desc_Pages}</label></div>"
    "<h3>${label_5}</h3>"
    "<div class=\"form-inline\"><h5>"
    "<label>${hotfolder_opt_imageextraction_}</label>${hotfolder_opt_imageextraction}</h5></div>"
    "<div class=\"form-inline\"><label for=\"${id:resolution}\">${label_resolution}</label>${resolution}</div>"
    "<div class=\"form-inline\"><label for=\"${id:color}\">${label_color}</label>${color}</div>"
    "<div class=\"form-inline\">${ExtractText}</div>"
    "<div class=\"form-inline\">${ExtractTextOmitImage}</div>"
    "<div class=\"form-inline\">${OrientateAuto}</div>"
    "<div class=\"form-inline\">${SaveOriginalPDF_Page}</div>"
    "<div class=\"form-inline\">${SaveOriginalPDF_Document}</div>"
    "<h3>${label_6}</h3>"
    "<div class=\"form-group\"><strong>${qmv_input_root}</strong></div>"
    "<div class=\"form-group\"><strong>${qmv_input_root_batches}</strong></div>"
    "<div class=\"form-group\"><strong>${qmv_input_root_users}</strong></div>"
    "<div class=\"form-group\"><strong>${qmv_input_root_entities}</strong></div>"
    "</div>";

using OnRule = qmk_jobcfg_input::OnRule;

// The section's switches: template slot, then key, caption (looked up unless marked), default.
struct HotSwitch {
  // The slot can differ from the parameter: slot "ExtractText" stores "hotfolder_ExtractText". The
  // slot has to match the template, the key the stored data.
  const char* var;
  qmk_jobcfg_input::Switch row;
  bool translated;
};
// These rows use exactly_one, so a stored "01" shows off here although the web upload switches
// would show it on. SaveOriginalPDF_Page has an empty default because AddHotFolder settles its
// state from a second key when it has no text.
const HotSwitch kHotSwitches[] = {
    {"hotfolder_activate",
     {"hotfolder_activate", "Activar hotfolders para este trabajo", "0", OnRule::exactly_one},
     true},
    {"hotfolder_removesubdirs",
     {"hotfolder_removesubdirs", "Eliminar subdirectorios una vez importados los documentos", "1", OnRule::exactly_one},
     true},
    {"hotfolder_opt_dirname",
     {"hotfolder_opt_dirname", "Incluir nombre de subdirectorio en el nombre del batch (modo base y lotes)", "0",
      OnRule::exactly_one},
     true},
    {"hotfolder_opt_entitydirname",
     {"hotfolder_opt_entitydirname", "Incluir nombre de subdirectorio en el nombre del batch (modo Entidades)", "0",
      OnRule::exactly_one},
     true},
    {"hotfolder_opt_usernametobatch",
     {"hotfolder_opt_usernametobatch", "Incluir nombre de usuario en el nombre del batch (modo usuarios)", "0",
      OnRule::exactly_one},
     true},
    {"hotfolder_opt_sendmail",
     {"hotfolder_opt_sendmail", "Enviar un email a los usuarios del lote cuando nuevos lotes/documentos son añadidos",
      "0", OnRule::exactly_one},
     true},
    {"hotfolder_opt_createdocforeachfile",
     {"hotfolder_opt_createdocforeachfile", "Crear un nuevo documento por cada fichero (ficheros multipágina)", "1",
      OnRule::exactly_one},
     true},
    {"hotfolder_opt_import_attachments",
     {"hotfolder_opt_import_attachments",
      "Importar como adjuntos ficheros con el mismo nombre y diferente extensión que el fichero de origen", "0",
      OnRule::exactly_one},
     true},
    {"ExtractText", {"hotfolder_ExtractText", "Extract Text", "1", OnRule::exactly_one}, false},
    {"ExtractTextOmitImage",
     {"hotfolder_ExtractTextOmitInImages", "Omitir texto en pdf imagen", "1", OnRule::exactly_one},
     true},
    {"OrientateAuto", {"hotfolder_OrientateAuto", "Detectar orientación", "0", OnRule::exactly_one}, true},
    {"SaveOriginalPDF_Page",
     {"hotfolder_SaveOriginalPDF_Page", "Guardar página original del pdf", "", OnRule::exactly_one},
     true},
    {"SaveOriginalPDF_Document",
     {"hotfolder_SaveOriginalPDF_Document", "Guardar el pdf original", "0", OnRule::exactly_one},
     true},
};
constexpr const char* kSavePageKey = "hotfolder_SaveOriginalPDF_Page";
// Read while kSavePageKey has no text; a click on the box writes to kSavePageKey, after which this
// key no longer decides what is shown.
constexpr const char* kOlderSavePageKey = "hotfolder_SaveOriginalPDF";

// The text fields: slot, key, default, width (0: the theme's).
struct HotField {
  const char* var;
  const char* key;
  const char* default_value;
  // In pixels; with 0 AddHotFolder leaves the width unset.
  int width;
};
// The defaults fill the fields when nothing is stored and reach the job once the user changes a
// field. The row for "hotfolder_opt_batchmaxfiles" is looked up again by its slot in AddHotFolder,
// so it has to stay in this table.
const HotField kHotFields[] = {
    {"hotfolder_opt_regexp", "hotfolder_opt_regexp", "", 250},
    {"hotfolder_opt_scanfrequency", "hotfolder_opt_scanfrequency", "1", 0},
    {"hotfolder_opt_deadtime", "hotfolder_opt_deadtime", "0", 0},
    {"hotfolder_opt_batch_base_name", "hotfolder_opt_batch_base_name", "_%job_batch_counter%", 280},
    {"hotfolder_opt_batchmaxfiles", "hotfolder_opt_batchmaxfiles", "-1", 280},
    {"Pages", "hotfolder_Pages", "1-", 0},
};

// The translated captions: slot and text.
const std::pair<const char*, const char*> kHotLabels[] = {
    {"label_8", "Expresión regular"},
    {"label_88", "Importar solo ficheros directorios que cumplan la expresión regular"},
    {"label_2", "Frecuencia de barrido (minutos, def: 1)"},
    {"label_3", "Pausa de seguridad (en segundos, def: 0)"},
    {"static_1", "tiempo de espera por cambios antes de comenzar la importación"},
    {"label_4", "Nombre base para el lote"},
    {"label_7", "Número máximo de ficheros por lote (-1 sin límite)"},
    {"label_1", "Opciones de importación"},
    {"label_Pages", "Páginas"},
    {"desc_Pages", "ex: 1- o 1-2 o 2- o 1,2,8"},
    {"label_5", "Opciones PDF"},
    {"hotfolder_opt_imageextraction_", "Modo extracción imagen (PDF):"},
    {"label_resolution", "Resolución"},
    {"label_color", "Color"},
    {"label_6", "Directorio base"},
};

// The four folder modes: slot, key, caption and the folder under the job's folder.
struct HotFolder {
  const char* var;
  const char* key;
  const char* caption;
  // Appended as it stands to a path that already ends in "/", so it starts without one. "username"
  // and "entityID" are shown literally as placeholders and are not replaced.
  const char* folder;
};
// A mode counts as off until "1" is stored for its key. The modes are independent switches, so
// several can be on at once.
const HotFolder kHotFolders[] = {
    {"qmv_input_root", "hotfolder_basedir", "Entrada base", "Base"},
    {"qmv_input_root_batches", "hotfolder_batchesdir", "Entrada base (lotes)", "Batches"},
    {"qmv_input_root_users", "hotfolder_usersdir", "Entrada base (usuarios)", "Users/username"},
    {"qmv_input_root_entities", "hotfolder_entitiesdir", "Entrada base (entidades)", "Entities/entityID"},
};

// These texts are both what the user sees and what is stored and searched for, so rewording an
// entry would leave values stored earlier without a match.
constexpr const char* kResolutions[] = {"96", "120", "150", "200", "300", "400", "600"};
// Kept untranslated because the entry's own text is what gets stored.
constexpr const char* kColors[] = {"Color", "Black & White"};
constexpr const char* kImageExtractionKey = "hotfolder_opt_imageextraction";

// The job's folder under the root that the input server watches, as it joins them: the root,
// the job's name in the job table, "@" and the job's id; the modes' folders go below it.
std::string WatchedJobFolder(const std::string& root, const C_Varnex_Job* job) {
  // With root "/in/", job name "Invoices" and id "ID" the result is "/in/Invoices@ID/", to which a
  // mode adds its folder, giving "/in/Invoices@ID/Base".
  std::string path = root;
  AddPathSeparator(path);
  qmk_app* app = qmk_app::instance();
  std::string name;
  // Without a job the id and the name stay empty, and the path ends in "@/". The id is put in
  // canonical form first, as the same text serves for the lookup and for the folder name.
  const std::string id = job ? varn_canonical_id(job->GetGuid()) : std::string();
  // The name from the job table is preferred; job->Name steps in when load returns zero or false.
  // The lookup needs the app's client, so without a running app the name stays empty.
  if (app && job && !qmk_job::load(app->client(), id, name)) name = job->Name;
  return path + name + "@" + id + "/";
}

// Returns an empty root when no app is running, since the parameter is read through the app's
// client.
std::string InputRoot() {
  std::string root;
  qmk_app* app = qmk_app::instance();
  if (app) qmk_db(app->client()).qmv_sys_get_param("qmv_input_root", root, "");
  return root;
}

// Fills a list and selects the stored text. The array's size is deduced, so adding an entry needs
// no change here. Nothing is connected yet: callers attach the saver afterwards, which keeps the
// initial selection from being stored.
template <size_t N>
webui::WComboBox* BindStoredList(webui::WTemplate* t, const char* var, const char* const (&entries)[N],
                                 const std::string& stored) {
  auto* list = t->bindNew<webui::WComboBox>(var);
  for (const char* entry : entries) list->addItem(entry);
  // For the resolutions, "300" is found at position 4 and selected. A text outside the list, such
  // as "250", gives a negative position; the list then keeps its initial selection and the stored
  // value is left alone.
  const int at = list->findText(stored);
  if (at >= 0) list->setCurrentIndex(at);
  return list;
}

}  // namespace

// The numbers are positions in kImageExtractionEntries, so reordering that array means changing
// this method and ImageExtractionCode with it. An empty or unknown code gives 1.
int qmk_jobcfg_input::ImageExtractionEntry(const std::string& stored) {
  if (stored == "convert") return 0;
  if (stored == "auto") return 2;
  return 1;
}

// The reverse of ImageExtractionEntry for the three codes: "auto" gives 2 and 2 gives "auto".
// Other numbers, negative ones included, become "extract", so a caller has to rule out an empty
// selection itself.
std::string qmk_jobcfg_input::ImageExtractionCode(int entry) {
  if (entry == 0) return "convert";
  if (entry == 2) return "auto";
  return "extract";
}

// Fills one template inside a collapsed group: switches, text fields, captions, lists, then the
// folder modes. The order of binding does not set the order on the page, which comes from the
// template, but the file-limit field has to be bound before it is looked up again.
void qmk_jobcfg_input::AddHotFolder(webui::WContainerWidget* page) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddHotFolder");
  page->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/gearwheels.png", InputLoc("Servicios de entrada.")));
  page->addWidget(qmk_jobcfg_bold_line(InputLoc("HotFolder permite crear lotes desde directorios supervisados.")));
  webui::WPanel* group = page->addWidget(qmk_jobcfg_folder_group(InputLoc("Opciones servicio de entrada HotFolder.")));
  group->setObjectName("hotfolder_group");
  auto* rows = qmk_jobcfg_option_group_body(group)->addNew<webui::WTemplate>(kHotfolderTemplate);
  // Lets the template resolve "${id:Pages}" and its like to the id of the bound widget, which ties
  // those labels to their controls.
  rows->addFunction("id", &webui::WTemplate::Functions::id);

  for (const HotSwitch& hot : kHotSwitches) {
    webui::WCheckBox* box = rows->bindWidget(hot.var, NewSwitch(hot.row, hot.translated));
    // The key is copied as a pointer to a literal in the static table, so it stays valid for as
    // long as the handler can run.
    box->clicked().connect([this, box, key = hot.row.key](const webui::WMouseEvent&) { StoreSwitch(box, key); });
    // Compared as string_view to match the characters; comparing two const char* would match
    // addresses. When the page key has no text, the older key decides: "0" there leaves the box
    // off, "1" or nothing stored turns it on. A stored "0" under the page key is not empty, so it
    // wins over the older key.
    if (std::string_view(hot.row.key) == kSavePageKey && qmk_jobcfg_param(job, kSavePageKey, "").empty())
      box->setChecked(qmk_jobcfg_param(job, kOlderSavePageKey, "1") == "1");
  }
  // Has to run before resolveWidget below, whose cast relies on the slot holding the WLineEdit
  // bound here.
  for (const HotField& field : kHotFields) {
    auto* edit = rows->bindNew<webui::WLineEdit>(field.var, qmk_jobcfg_param(job, field.key, field.default_value));
    edit->setObjectName(field.key);
    if (field.width > 0) edit->setWidth(webui::WLength(field.width));
    qmk_jobcfg_save_text(edit, job, field.key);
  }
  // The most files per batch: marked when out of range, stored as typed.
  auto* max_files = static_cast<webui::WLineEdit*>(rows->resolveWidget("hotfolder_opt_batchmaxfiles"));
  // Accepts -1 to 999999 and, being mandatory, treats an empty field as invalid: "500" passes,
  // "1000000" is marked.
  auto validator = std::make_shared<webui::WIntValidator>(-1, kMaxFiles);
  validator->setMandatory(true);
  max_files->setValidator(validator);
  // A second handler on the same signal, beside the saver attached in the loop above; it updates
  // the mark and has no say in the storing.
  max_files->changed().connect([max_files] { max_files->validate(); });
  // Bound as plain text, so characters in a translation are not read as markup.
  for (const auto& [var, text] : kHotLabels) rows->bindString(var, InputLoc(text), webui::TextFormat::Plain);
  rows->bindNew<webui::WPushButton>("hotfolder_opt_batch_base_nameW", "Variables...");

  auto* extraction = rows->bindNew<webui::WComboBox>(kImageExtractionKey);
  extraction->setObjectName(kImageExtractionKey);
  for (const char* entry : kImageExtractionEntries) extraction->addItem(InputLoc(entry));
  // With nothing stored the default "auto" selects entry 2, whereas an unknown stored code selects
  // entry 1.
  extraction->setCurrentIndex(ImageExtractionEntry(qmk_jobcfg_param(job, kImageExtractionKey, "auto")));
  // Stores a code instead of the entry's text, because the entries are translated and their text
  // depends on the language.
  extraction->changed().connect([this, extraction] {
    // A negative index means no entry is chosen; without this test it would be stored as
    // "extract".
    if (extraction->currentIndex() >= 0)
      qmk_jobcfg_store_for_session(job, kImageExtractionKey, ImageExtractionCode(extraction->currentIndex()));
  });
  auto* resolution =
      BindStoredList(rows, "resolution", kResolutions, qmk_jobcfg_param(job, "hotfolder_opt_pdf_res", "300"));
  resolution->setObjectName("hotfolder_opt_pdf_res");
  // No value list is passed, so the saver stores the chosen entry's text, the same text
  // BindStoredList searches for when the page is next built.
  qmk_jobcfg_save_list(resolution, job, "hotfolder_opt_pdf_res");
  auto* color = BindStoredList(rows, "color", kColors, qmk_jobcfg_param(job, "hotfolder_opt_pdf_color", "Color"));
  color->setObjectName("hotfolder_opt_pdf_color");
  qmk_jobcfg_save_list(color, job, "hotfolder_opt_pdf_color");

  // Worked out once, ahead of the loop, so the root and the job's name are looked up once for the
  // four rows.
  const std::string job_folder = WatchedJobFolder(InputRoot(), job);
  for (const HotFolder& folder : kHotFolders) {
    // A temporary row that lets NewSwitch read the stored state; the handler below takes its key
    // from the static table, not from here.
    const Switch row{folder.key, folder.caption, "0", OnRule::exactly_one};
    webui::WCheckBox* box = rows->bindWidget(folder.var, NewSwitch(row));
    // Replaces the caption set by NewSwitch with one that also shows the folder, such as "Entrada
    // base: /in/Invoices@ID/Base". The path is display text: a click stores "1" or "0" and not the
    // folder.
    box->setText(InputLoc(folder.caption) + ": " + job_folder + folder.folder);
    box->clicked().connect([this, box, key = folder.key](const webui::WMouseEvent&) { StoreSwitch(box, key); });
  }
}
