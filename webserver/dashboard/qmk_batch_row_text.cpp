/*
 * Builds the markup of a batch row in two stages: a pattern with numbered places is put together
 * from translated texts, then Fill puts the batch's values into it. Description, InProcessText and
 * ExportText each pair their own pattern with their own array of eight values, so a number means
 * something only within one method. Texts from the batch go through Shown or Person before they
 * reach Fill, which escapes nothing itself.
 */
#include "qmk_batch_row_text.h"

#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_htmldec.h>

#include <core/db/qmk_db.h>
#include <webui/HtmlEscape.h>

namespace {

// Decoding comes first so that an ampersand stored as an entity is escaped once; escaping the
// stored form directly would show the entity's letters to the user.
std::string Shown(const std::string& stored) { return webui::escapeHtml(_htmldec_ws(stored)); }

}  // namespace

// The entry is kept by reference and must outlive this object; the name, date and translator are
// held as own copies.
qmk_batch_row_text::qmk_batch_row_text(const qmk_batch_entry& entry, const std::string& user_name,
                                       const std::string& date, Translate translate)
    : entry_(entry), user_name_(user_name), date_(date), translate_(std::move(translate)) {}

std::string qmk_batch_row_text::Person(const std::string& name) const {
  // The comparison uses the name as stored, before decoding. An empty name never counts as the
  // user's own, even when user_name_ is empty too.
  return !name.empty() && name == user_name_ ? webui::escapeHtml(translate_("yo")) : Shown(name);
}

int qmk_batch_row_text::ToProcess() const {
  return entry_.DocumentsIn("toprocess") + entry_.DocumentsIn("toreprocess");
}

int qmk_batch_row_text::Manual() const { return entry_.DocumentsIn("manual_index"); }

std::string qmk_batch_row_text::Title() const { return "<h4><strong>" + Shown(entry_.batch_name) + "</strong></h4>"; }

std::string qmk_batch_row_text::Description(const std::string& option, bool& complete) const {
  // Cleared for every option, so the caller's old value never survives; only "for_correction" with
  // no manual documents left sets it.
  complete = false;
  int count = 0;
  std::string pattern;
  const std::string job = "<h5>" + translate_("Trabajo:") + " <em><strong>{2}</strong>{3}, " +
                          translate_("Último editor:") + " {4} (<strong>{5}</strong>)";
  if (option == "for_config" || option == "for_correction") {
    std::string documents;
    if (option == "for_config") {
      // In these two patterns {8} is the count and {7} the total: 5 of 12 documents reads "5 de 12
      // documento(s)".
      count = entry_.toconfig;
      documents = translate_("{8} de {7} documento(s) necesitan configuración");
    } else {
      count = Manual();
      complete = count == 0;
      documents = translate_(complete ? "{8} de {7} documento(s) indexados, por favor finalice el lote"
                                      : "{8} de {7} documento(s) esperando al usuario");
    }
    pattern = job + ", " + translate_("Propietario:") + " {6}</em></h5><h5><strong>" + documents + "</strong></h5>";
  } else {
    // Any option not named here or above is counted as "topreclass". This pattern shows {7}, the
    // total, and leaves the count in {8} unused.
    const bool processing = option == "for_process";
    count = processing ? ToProcess() : entry_.DocumentsIn(option == "for_post_class" ? "topostclass" : "topreclass");
    pattern = job + "</em></h5><h5>" + translate_("Propietario:") + " {6}</h5><h5><strong>{7} " +
              translate_(processing ? "documento(s) necesitan procesado" : "documento(s)") + "</strong></h5>";
  }
  const std::string values[8] = {Shown(entry_.batch_name),         Shown(entry_.job_name),   EntityText(),
                                 Person(entry_.last_editor),       webui::escapeHtml(date_), Person(entry_.owner),
                                 std::to_string(entry_.documents), std::to_string(count)};
  return Fill(pattern, values);
}

std::string qmk_batch_row_text::Fill(const std::string& pattern, const std::string (&values)[8]) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // The bound on i + 2 lets a place at the very end match while never reading past it. The digit
    // picks the value one below it, so {8} takes values[7]. Anything else, such as {9} or a lone
    // brace, is copied unchanged.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '8') {
      out += values[pattern[i + 1] - '1'];
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string qmk_batch_row_text::EntityText() const {
  // The text brings its own leading comma because the patterns put {3} directly after the job
  // name; without an entity the comma goes too.
  return entry_.entity.empty() ? std::string()
                               : qmk_fill_text(", %s: <strong>%s</strong>", {Label("Entidad"), Shown(entry_.entity)});
}

std::string qmk_batch_row_text::Label(const std::string& text) const { return webui::escapeHtml(translate_(text)); }

std::string qmk_batch_row_text::InProcessText() const {
  // The labels fill the %s places first, and the last label carries {6} and {7} into the pattern
  // for Fill. There is no entity here, so {3} is the editor, not the entity as in the other two
  // methods.
  const std::string pattern = qmk_fill_text(
      "<h4><strong>{1}</strong></h4><h5>%s:<em>{2}, %s: {3} (<strong>{4}</strong>)</em></h5><h5>%s: "
      "{5}</h5><h5>%s</h5>",
      {Label("Trabajo"), Label("Último editor"), Label("Propietario"),
       Label("{7} doc(s) de {6} doc(s) necesitan procesado")});
  const std::string values[8] = {
      Shown(entry_.batch_name), Shown(entry_.job_name),           Person(entry_.last_editor),  webui::escapeHtml(date_),
      Person(entry_.owner),     std::to_string(entry_.documents), std::to_string(ToProcess()), ""};
  return Fill(pattern, values);
}

std::string qmk_batch_row_text::ExportText() const {
  const std::string pattern = qmk_fill_text(
      "<h4><strong>{1}</strong></h4><h5>%s:<em><strong>{2}</strong>{3}, %s: <strong>{4}</strong> "
      "(<strong>{5}</strong>)</em></h5><h5>%s: <strong>{6}</strong></h5><h5>{7} %s</h5>",
      {Label("Trabajo"), Label("Último editor"), Label("Propietario"), Label("documento(s)")});
  const std::string values[8] = {Shown(entry_.batch_name),
                                 Shown(entry_.job_name),
                                 EntityText(),
                                 Person(entry_.last_editor),
                                 webui::escapeHtml(date_),
                                 Person(entry_.owner),
                                 std::to_string(entry_.documents),
                                 ""};
  return Fill(pattern, values);
}

std::string qmk_batch_row_text::DateText(varn_client& client, const std::tm& date) {
  // Days of the month count from 1, so a zero day can only come from a date left zeroed.
  return date.tm_mday == 0 ? std::string() : qmk_db::db_date_tostring(client, date);
}
