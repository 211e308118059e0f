/*
 * Checks the markup that qmk_batch_row_text builds for a batch: the description for each dashboard
 * option, the in-process and export rows, and the filling of placeholders. The tests start from
 * the same sample batch, change the fields their case needs and pass a translation that wraps its
 * key in "T(...)". The expected strings therefore show which parts were translated and which came
 * from the batch.
 */
#include <webserver/dashboard/qmk_batch_row_text.h>

#include <gtest/gtest.h>

namespace {

// The batch name holds markup on purpose, so that a title put out without escaping would fail the
// comparison.
qmk_batch_entry Entry() {
  qmk_batch_entry entry;
  entry.job_name = "Facturas";
  entry.batch_name = "Lote <b>1</b>";
  entry.last_editor = "ana";
  entry.owner = "luis";
  entry.documents = 5;
  entry.toconfig = 2;
  entry.documents_by_state = {{"toprocess", 1}, {"toreprocess", 2}, {"manual_index", 3}};
  return entry;
}

// Marks each translated text, so the test sees which ones were looked up.
std::string Translate(const std::string& text) { return "T(" + text + ")"; }

TEST(BatchRowText, EachOptionHasItsDescription) {
  const std::string job =
      "<h5>T(Trabajo:) <em><strong>Facturas</strong>, T(Último editor:) T(yo) "
      "(<strong>2026-12-21 11:00:05</strong>)";
  struct Case {
    std::string option;
    int manual;
    std::string description;
    bool complete;
  };
  // The numbers come from the sample: 5 documents, 2 to configure, and the manual_index count set
  // by each case. They stand inside "T(...)", as in "T(2 de 5 ...)", which shows that the text is
  // translated before its placeholders are filled. Correction with no manual documents left is the
  // one case reported as complete.
  const Case cases[] = {
      {"for_pre_class", 3, job + "</em></h5><h5>T(Propietario:) luis</h5><h5><strong>5 T(documento(s))</strong></h5>",
       false},
      {"for_process", 3,
       job + "</em></h5><h5>T(Propietario:) luis</h5><h5><strong>5 T(documento(s) necesitan procesado)</strong></h5>",
       false},
      {"for_config", 3,
       job + ", T(Propietario:) luis</em></h5><h5><strong>T(2 de 5 documento(s) necesitan configuración)</strong></h5>",
       false},
      {"for_correction", 3,
       job + ", T(Propietario:) luis</em></h5><h5><strong>T(3 de 5 documento(s) esperando al usuario)</strong></h5>",
       false},
      {"for_correction", 0,
       job + ", T(Propietario:) luis</em></h5><h5><strong>T(0 de 5 documento(s) indexados, por favor finalice el "
             "lote)</strong></h5>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + std::to_string(c.manual));
    qmk_batch_entry entry = Entry();
    entry.documents_by_state["manual_index"] = c.manual;
    // The translation keeps the placeholders, which are filled after it.
    qmk_batch_row_text text(entry, "ana", "2026-12-21 11:00:05", [](const std::string& key) {
      return key.find('{') != std::string::npos ? "T(" + key + ")" : Translate(key);
    });
    // Starts as true, so the cases that expect false prove that Description writes it.
    bool complete = true;
    EXPECT_EQ(text.Description(c.option, complete), c.description);
    EXPECT_EQ(complete, c.complete);
  }
}

TEST(BatchRowText, StoredTextsAreDecodedThenEscaped) {
  qmk_batch_entry entry = Entry();
  entry.job_name = "A&amp;B &lt;script&gt;";
  entry.entity = "{3}<i>";
  entry.owner = "ana";
  qmk_batch_row_text text(entry, "ana", "", Translate);
  bool complete = false;
  const std::string description = text.Description("for_pre_class", complete);
  // The job name is decoded to "A&B <script>" and escaped again, which gives the stored form back;
  // escaping alone would give "&amp;amp;". The "{3}" in the entity stays as it is, since stored
  // text must not be taken for a placeholder.
  EXPECT_NE(description.find("<strong>A&amp;B &lt;script&gt;</strong>, T(Entidad): <strong>{3}&lt;i&gt;</strong>"),
            std::string::npos)
      << description;
  // The owner equals the signed-in user here, so "yo" replaces the name.
  EXPECT_NE(description.find("T(Propietario:) T(yo)"), std::string::npos) << description;
  EXPECT_EQ(text.Title(), "<h4><strong>Lote &lt;b&gt;1&lt;/b&gt;</strong></h4>");
  // Adds toprocess and toreprocess: 1 + 2 = 3.
  EXPECT_EQ(text.ToProcess(), 3);
  EXPECT_EQ(text.Manual(), 3);
}

// The in-process and export rows: the signed-in user's name (only in its exact case) shows
// as "yo", stored entities are decoded then escaped, and the entity part comes only with an
// entity.
TEST(BatchRowText, InProcessAndExportRowsHaveTheirOwnTexts) {
  qmk_batch_entry entry = Entry();
  entry.documents = 10;
  entry.documents_by_state = {{"toprocess", 3}, {"toreprocess", 2}};
  // Differs from the signed-in "ana" only in case, so the owner keeps the name while the last
  // editor "ana" becomes "yo".
  entry.owner = "Ana";
  entry.job_name = "A&amp;B";
  const auto keep_placeholders = [](const std::string& key) { return "T(" + key + ")"; };
  qmk_batch_row_text text(entry, "ana", "2026-12-21 11:00:05", keep_placeholders);
  // The 5 of 10 is toprocess 3 plus toreprocess 2; the export text below shows only the total of
  // 10.
  EXPECT_EQ(text.InProcessText(),
            "<h4><strong>Lote &lt;b&gt;1&lt;/b&gt;</strong></h4><h5>T(Trabajo):<em>A&amp;B, T(Último editor): T(yo) "
            "(<strong>2026-12-21 11:00:05</strong>)</em></h5><h5>T(Propietario): Ana</h5><h5>T(5 doc(s) de 10 doc(s) "
            "necesitan procesado)</h5>");
  EXPECT_EQ(text.ExportText(),
            "<h4><strong>Lote &lt;b&gt;1&lt;/b&gt;</strong></h4><h5>T(Trabajo):<em><strong>A&amp;B</strong>, "
            "T(Último editor): <strong>T(yo)</strong> (<strong>2026-12-21 11:00:05</strong>)</em></h5><h5>"
            "T(Propietario): <strong>Ana</strong></h5><h5>10 T(documento(s))</h5>");
  // The entity must appear between the job and the last editor, and its stored "&amp;" must not be
  // escaped twice.
  entry.entity = "Norte &amp; Sur";
  qmk_batch_row_text with_entity(entry, "ana", "", keep_placeholders);
  EXPECT_NE(with_entity.ExportText().find("<strong>A&amp;B</strong>, T(Entidad): <strong>Norte &amp; Sur</strong>, "
                                          "T(Último editor)"),
            std::string::npos)
      << with_entity.ExportText();
}

TEST(BatchRowText, FillReplacesEachPlaceholderOnce) {
  // The first value serves "{1}" and the eighth "{8}". The "{2}" that comes in as a value is not
  // filled again, and "{9}" and the lone brace, which have no value, stay as they are.
  const std::string values[8] = {"{2}", "b", "", "", "", "", "", "h"};
  EXPECT_EQ(qmk_batch_row_text::Fill("{1}-{2}-{8}-{9}-{", values), "{2}-b-h-{9}-{");
}

}  // namespace
