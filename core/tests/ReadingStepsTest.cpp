// The reading steps through processing on pages drawn by the test and read by Tesseract:
// Zaredor-Udus fill fields and leave their candidates, capture tables become rows, languages
// are recorded for the next OCR, and image preparation keeps each page's file and place.

#include "BatchTestSupport.h"

#include <core/batch/varn_fs.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/LanguageDetection.h>
#include <core/ocr/XgridDefinition.h>
#include <core/ocr/pat_res_candidate_list.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <pugixml.hpp>

#include <tests/support/SyntheticReading.h>

#include <fstream>
#include <iterator>

namespace {

// The position is the left end of the text's baseline in pixels, the origin cv::putText takes, so
// the letters stand above y.
struct Text {
  int x, y;
  std::string text;
};

// The tests share one path: draw pages into folder_, put them in a batch with NewBatch, run named
// steps through CBatch_processing::process_batch, then read the results from the documents' fields
// and files.
class ReadingStepsTest : public BatchTest {
 protected:
  // The top of an A4 page at 200 dpi with the texts drawn at their baselines.
  std::string DrawPage(const std::string& name, const std::vector<Text>& texts, int grey_paper = 255) {
    // cv::Mat takes rows before columns. 1654 pixels is the 210 mm width of A4 at 200 dpi (210 /
    // 25.4 * 200), while 1000 rows cover only the top 127 mm.
    cv::Mat page(1000, 1654, CV_8UC3, cv::Scalar(grey_paper, grey_paper, grey_paper));
    // The Hershey fonts draw plain ASCII, so the texts passed in carry no accents, not even the
    // Spanish and French ones.
    for (const Text& t : texts)
      cv::putText(page, t.text, {t.x, t.y}, cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0, 0, 0), 3, cv::LINE_AA);
    const std::string path = (folder_ / name).string();
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and compile only in
    // void functions. NewBatch does the same.
    EXPECT_TRUE(cv::imwrite(path, page));
    return path;
  }

  // A batch with one document per image.
  std::unique_ptr<C_Varnex_Batch> NewBatch(const std::string& name, const std::vector<std::string>& images) {
    auto batch = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    EXPECT_TRUE(batch->Load(kJob, name, 0, 0, "created"));
    for (const std::string& image : images) {
      // A new document is opened before each image, so the document at index n holds images[n] as
      // its page 0. An empty list gives a batch without documents, which the caller fills itself.
      batch->StartNewDoc();
      EXPECT_EQ(batch->AddElementToJob(0, image, ""), 1);
    }
    return batch;
  }

  // A failed ASSERT in here leaves only this helper. The failure is recorded, but the calling test
  // goes on.
  void AddPattern(const std::string& table, const std::string& label, const std::string& value,
                  const std::string& regexp = "", bool active = true) {
    varn_patterns_man& patterns = client_->patterns_man();
    // The list is made on first use, so several patterns can be added to one table by calling this
    // again with the same name.
    if (patterns.exist_pattern_List(table) <= 0) ASSERT_TRUE(patterns.add_pattern_list(table));
    const int id = patterns.add_pattern(-1, 0, table, label, "", value, "fuz:1", "1", regexp, "", "", "", "", "", "",
                                        "", "", "", "", "", "", 0, 0, 0, 0, 0.0, 0.0, 0);
    ASSERT_GT(id, 0) << patterns.GetLastError();
    // The pattern is added first and switched off afterwards by its id, so it stays in the list as
    // an inactive entry.
    if (!active) ASSERT_TRUE(patterns.activate_pattern(id, "0"));
  }

  // The job's fields Numero, Fecha and Importe read by Zaredor-Udus.
  void ConfigurePatterns() {
    // Both tests that use this call it before NewBatch, so the batch loads a job that already has
    // its pattern lists.
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob));
    // Numero is added here. Fecha and Importe are only looked up, so the job behind kJob must
    // already have them.
    job.AddUserField("Numero", varn_user_field_info::type_text)->set_property("pattern_list", "NUMEROS");
    job.GetUserField("Fecha")->set_property("pattern_list", "FECHAS");
    job.GetUserField("Importe")->set_property("pattern_list", "TOTALES");
    // Runs once the pattern_list properties are set and before Save, so that what it changes in
    // the job is saved as well.
    job.CheckFieldPatternsTriggers();
    ASSERT_TRUE(job.Save(0));
    AddPattern("NUMEROS", "FACTURA NUMERO", "%RIGHTCODE%");
    // The group in this expression is never closed, so it cannot compile. The next pattern has the
    // same label and has to supply the date alone.
    AddPattern("FECHAS", "FECHA", "%RIGHTREGEXP%", "([0-9]");  // broken: reported on the field
    AddPattern("FECHAS", "FECHA", "%NEARESTDATE%");
    AddPattern("TOTALES", "TOTAL", "%RIGHTAMOUNT%");
    AddPattern("TOTALES", "TOTAL", "0.00", "", false);  // a constant, switched off
  }

  // Label and value are drawn as one string and so share a line. "Pedido 4471" stands on the
  // date's line as a second number, which the date reading must pass over.
  std::vector<Text> InvoiceTexts(const std::string& number, const std::string& date, const std::string& total) {
    return {{150, 300, "FACTURA NUMERO: " + number},
            {150, 420, "FECHA: " + date},
            {900, 420, "Pedido 4471"},
            {150, 800, "TOTAL: " + total}};
  }
};

TEST_P(ReadingStepsTest, ZaredoruduReadingFillsFieldsAndKeepsItsCandidates) {
  ConfigurePatterns();
  auto batch = NewBatch("Lote etiquetas", {DrawPage("a.png", InvoiceTexts("A-2024-0017", "12/03/2024", "1.234,56")),
                                           DrawPage("b.png", InvoiceTexts("B-77", "01/02/2025", "98,10"))});
  varn_item* first = batch->GetFS().get_item(0);
  varn_item* second = batch->GetFS().get_item(1);
  second->set_FieldValue("Importe", "100.00", 0);  // typed by a user: kept
  CBatch_processing processing(*client_);
  // OCR has to come first: it writes each page's words file, and PATTERNREAD works from those
  // words.
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "OCR;PATTERNREAD"));
  EXPECT_EQ(processing.result_status(), "processed");

  EXPECT_EQ(first->get_FieldValue("Numero"), "A-2024-0017");
  EXPECT_EQ(first->get_FieldValue("Fecha"), "12/03/2024");
  // The page shows "1.234,56". The dot for thousands is dropped and the decimal comma becomes a
  // point.
  EXPECT_EQ(first->get_FieldValue("Importe"), "1234.56");
  EXPECT_EQ(second->get_FieldValue("Numero"), "B-77");
  // This page shows "98,10", so a reading that overwrote the typed value would be seen here.
  EXPECT_EQ(second->get_FieldValue("Importe"), "100.00");

  // Where the value came from, as the workspace and the candidates dialog read it.
  EXPECT_EQ(first->get_FieldValue("FIELD_OCR_ENGINE_Numero"), "Zaredor-Udu");
  // The confidence is stored as text. An empty field would make std::stoi throw, which also fails
  // the test.
  EXPECT_GE(std::stoi(first->get_FieldValue("FIELD_OCR_CONF_Numero")), 40);
  EXPECT_EQ(first->get_FieldValue("FIELD_STATUS_Numero"), "OCR");
  EXPECT_EQ(first->get_FieldValue("sysval_dbKeyvalField_Numero"), "FACTURA NUMERO");
  // The trigger's pattern and condition are kept on the page, while the page's index is kept on
  // the document.
  varn_item* page = first->get_item(0);
  EXPECT_EQ(page->get_FieldValue("trigger_pat_itag_Numero"), "1");
  // rfind with position 0 tries only the start of the string, so this is a "starts with" check.
  // What follows the value and label is left open.
  EXPECT_EQ(page->get_FieldValue("trigger_condition_itag_Numero").rfind("pat:A-2024-0017|FACTURA NUMERO", 0), 0u);
  // This index counts from 0, while the candidate's page below counts from 1: the same first page
  // is "0" here and 1 there.
  EXPECT_EQ(first->get_FieldValue("trigger_page_itag_Numero"), "0");

  std::vector<pat_res_candidate> candidates;
  ASSERT_TRUE(load_pat_res_candidate_vector("Importe", first, candidates));
  ASSERT_EQ(candidates.size(), 2u) << "the switched-off pattern is listed too";
  // With flags of 0 or 1, a sum of 1 means that exactly one candidate is selected.
  EXPECT_EQ(candidates[0].selected + candidates[1].selected, 1);
  // The order of the candidates is not assumed. If both were active, this would pick the second
  // one and the check on its active flag would fail.
  const pat_res_candidate& off = candidates[0].active ? candidates[1] : candidates[0];
  EXPECT_EQ(off.active, 0);
  EXPECT_EQ(off.selected, 0);
  const pat_res_candidate& taken = candidates[0].selected ? candidates[0] : candidates[1];
  EXPECT_EQ(taken.result, "1234.56");
  EXPECT_EQ(taken.page, 1);
  // Element 0 of a rectangle is used as its left edge and element 2 as its right edge.
  EXPECT_GT(taken.data_rect[0], taken.text_rect[2]) << "the amount stands right of its label";
  ASSERT_TRUE(load_pat_res_candidate_vector("Importe", second, candidates));
  EXPECT_FALSE(candidates.empty()) << "candidates are kept even where the field keeps its value";

  // The broken expression is reported on its field; the other pattern still read the date.
  EXPECT_NE(first->get_FieldValue("sysval_lk_err_Fecha").find("FECHA"), std::string::npos);
  EXPECT_EQ(first->get_FieldValue("sysval_lk_err_Numero"), "");

  // Switched off for the document's master-key value, the field is not read again.
  C_Varnex_Job& job = *batch->GetJob();
  // Codigo holds the document's master-key value. The switch is stored under that value, with a
  // key made of the job's GUID, the field name and a suffix. The second document has no "AB1" and
  // keeps being read.
  first->set_FieldValue("Codigo", "AB1", 0);
  varn_masterkey_params(*client_, job).set_key_value("AB1", job.GetGuid() + "_Numero_itag_read_disabled", "1");
  // Emptied first, so that a reading that ignored the switch would show by putting "A-2024-0017"
  // back.
  first->set_FieldValue("Numero", "", 0);
  // OCR is not repeated, since the words files of the first run are still there.
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "PATTERNREAD"));
  EXPECT_EQ(first->get_FieldValue("Numero"), "");
  EXPECT_EQ(second->get_FieldValue("Numero"), "B-77");
}

// A date whose words OCR got wrong ("12,103/2024") is read again from the image beside its
// label.
TEST_P(ReadingStepsTest, AMisreadDateIsReadAgainFromTheImage) {
  ConfigurePatterns();
  auto batch = NewBatch("Lote fecha", {DrawPage("a.png", InvoiceTexts("A-2024-0017", "12/03/2024", "1.234,56"))});
  varn_item* document = batch->GetFS().get_item(0);
  CBatch_processing processing(*client_);
  // OCR runs alone here so that its words file can be changed before the patterns read it.
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "OCR"));
  const std::string words_file = document->get_item(0)->get_WordsFile();
  std::ifstream in(words_file);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string words((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The angle brackets make the match the whole text of one element, so the date must have been
  // read as a single word. If it was not, the file is printed with the failure.
  const size_t at = words.find(">12/03/2024<");
  ASSERT_NE(at, std::string::npos) << words;
  // 12 is the length of the text searched for: ten characters of date and two brackets. The
  // replacement is one character longer, which replace allows.
  words.replace(at, 12, ">12,103/2024<");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next step reads it.
  std::ofstream(words_file, std::ios::trunc) << words;

  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "PATTERNREAD"));
  EXPECT_EQ(document->get_FieldValue("Fecha"), "12/03/2024");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_ENGINE_Fecha"), "Zaredor-Udu");
}

TEST_P(ReadingStepsTest, CaptureTablesBecomeRowsOfTheDocument) {
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob));
  // std::ofstream does not create folders, so this one must exist before the definition is
  // written.
  std::filesystem::create_directories(job.GetJobConfigDir() + "/capture_tables");
  // Millimetres per pixel at 200 dpi, 0.127. The definition takes its column edges in millimetres,
  // so pixel 800 becomes 101.6.
  const float mm = 25.4f / 200;
  // Rows are taken between the line with CONCEPTO and the one with TOTAL, which keeps the total's
  // own amount out. The columns span about 0 to 101.6, 108 to 146 and 152.4 to 210 mm. The last
  // attribute drops a row whose amount has no digit, as happens with "Entrega parcial".
  std::ofstream(XgridDefinition::Path(job, 1))
      << "<xaccgrid page_rule=\"0\" start_text=\"CONCEPTO\" stop_text=\"TOTAL\"><xaccfields>"
      << "<xaccfield name=\"Concepto\" type=\"string\" left=\"0\" right=\"" << 800 * mm << "\"/>"
      << "<xaccfield name=\"Cantidad\" type=\"number\" left=\"" << 850 * mm << "\" right=\"" << 1150 * mm << "\"/>"
      << "<xaccfield name=\"Importe\" type=\"amount\" left=\"" << 1200 * mm << "\" right=\"" << 1654 * mm
      << "\" deleterow_regexpNotFound=\"[0-9]\"/></xaccfields></xaccgrid>";
  // The second heading is UNIDADES although the column is named Cantidad: cells are assigned by
  // their horizontal position, not by the heading. Each x below falls inside its column's band,
  // for example 950 between 850 and 1150.
  const std::string page = DrawPage("table.png", {{150, 500, "CONCEPTO"},
                                                  {900, 500, "UNIDADES"},
                                                  {1250, 500, "IMPORTE"},
                                                  {150, 600, "Tornillos"},
                                                  {950, 600, "10"},
                                                  {1250, 600, "12,50"},
                                                  {150, 680, "Arandelas"},
                                                  {950, 680, "200"},
                                                  {1250, 680, "1.300,00"},
                                                  {150, 760, "Entrega parcial"},
                                                  {150, 900, "TOTAL"},
                                                  {1250, 900, "1.312,50"}});
  // Both documents show the same page, so any difference in their results comes from the blocked
  // data file alone.
  auto batch = NewBatch("Lote tablas", {page, page});
  varn_item* first = batch->GetFS().get_item(0);
  varn_item* second = batch->GetFS().get_item(1);
  // The second document's rows cannot be written: its data file's place is taken by a folder.
  std::filesystem::create_directories(XgridDefinition::DataPath(*second, 1));
  CBatch_processing processing(*client_);
  // Must return true although the second document fails: one document's error does not fail the
  // run or cost the first its rows.
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "OCR;XGRIDREAD"));

  EXPECT_EQ(first->get_FieldValue("xgrid_rows_1"), "2") << "the line without an amount is dropped";
  EXPECT_EQ(first->get_FieldValue("xgrid_error_1"), "");
  pugi::xml_document data;
  ASSERT_TRUE(data.load_file(XgridDefinition::DataPath(*first, 1).c_str()));
  std::vector<std::string> cells;
  for (const pugi::xpath_node& col : data.select_nodes("//xaccdata/rows/row/col"))
    cells.push_back(std::string(col.node().attribute("colname").as_string()) + "=" +
                    col.node().attribute("value").as_string());
  // Cells come row by row in column order, with amounts normalised: "12,50" becomes 12.50 and
  // "1.300,00" becomes 1300.00.
  EXPECT_EQ(cells, (std::vector<std::string>{"Concepto=Tornillos", "Cantidad=10", "Importe=12.50", "Concepto=Arandelas",
                                             "Cantidad=200", "Importe=1300.00"}));
  EXPECT_NE(second->get_FieldValue("xgrid_error_1"), "") << "the failure is kept on its document";
}

TEST_P(ReadingStepsTest, TheDetectedLanguageIsTheNextOcrsWhenItsDataIsThere) {
  const std::vector<Text> spanish = {{150, 300, "La factura se enviara por correo al cliente"},
                                     {150, 400, "junto con el albaran de entrega y las"},
                                     {150, 500, "condiciones de pago del pedido."}};
  const std::vector<Text> french = {{150, 300, "La facture sera envoyee par courrier au client"},
                                    {150, 400, "avec le bon de livraison et les conditions"},
                                    {150, 500, "de paiement de la commande."}};
  const std::vector<Text> english = {{150, 300, "The invoice will be sent by mail to the customer"},
                                     {150, 400, "together with the delivery note and the terms"},
                                     {150, 500, "of payment of the order."}};
  auto batch =
      NewBatch("Lote idiomas", {DrawPage("es.png", spanish), DrawPage("fr.png", french), DrawPage("en.png", english)});
  varn_fs& fs = batch->GetFS();
  // Passing this list limits OCR to the first two pages, so that language detection meets both a
  // page with words and one without.
  std::vector<varn_item*> read = {fs.get_item(0)->get_item(0), fs.get_item(1)->get_item(0)};
  CBatch_processing processing(*client_);
  ASSERT_TRUE(processing.process_batch(batch.get(), &read, 0, "OCR"));
  // The third document has no words yet: its first page's script and text decide.
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "LANG_DETECT"));
  // Each case pairs the detected code with the languages the next OCR should use. For French the
  // detected code is still recorded, but OCR falls back to "spa+eng".
  struct Case {
    int document;
    std::string code, ocr;
  } cases[] = {{0, "es", "spa"}, {1, "fr", "spa+eng"}, {2, "en", "eng"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    varn_item* document = fs.get_item(c.document);
    EXPECT_EQ(document->get_FieldValue("sys_lang_code1"), c.code);
    EXPECT_NE(document->get_FieldValue("sys_lang_name1"), "");
    EXPECT_EQ(LanguageDetection::OcrLanguagesOf(document), c.ocr) << "French data is not installed: the job's";
  }
  // This run covers the whole batch with the languages just recorded, and gives the third page its
  // first words file.
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "OCR"));
  EXPECT_TRUE(std::filesystem::exists(fs.get_item(2)->get_item(0)->get_WordsFile()));
}

TEST_P(ReadingStepsTest, ImagePreparationKeepsEachPagesFileAndPlace) {
  auto batch = NewBatch("Lote imagen", {DrawPage("p1.png", {{150, 300, "Primera"}}, 190),
                                        DrawPage("p2.png", {{150, 300, "Segunda"}}, 170)});
  varn_fs& fs = batch->GetFS();
  // The paths are noted before the step runs, so that each page can be compared by index
  // afterwards.
  std::vector<std::string> files;
  for (int d = 0; d < fs.get_item_count(); ++d) files.push_back(fs.get_item(d)->get_item(0)->get_ImageFile());
  CBatch_processing processing(*client_);
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "IMGPREPRO"));
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* page = fs.get_item(d)->get_item(0);
    EXPECT_EQ(page->get_ImageFile(), files[static_cast<size_t>(d)]);
    // IMREAD_UNCHANGED keeps the stored channel count. The default mode would turn a grey file
    // into three channels and hide what is checked next.
    const cv::Mat image = cv::imread(page->get_ImageFile(), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(image.channels(), 1) << "grey paper without colour is stored grey";
    // Row 900, column 800 is bare paper, far below the word drawn at baseline 300. It started at
    // 190 or 170, depending on the page.
    EXPECT_GT(image.at<uchar>(900, 800), 240) << "the paper turned white";
  }
}

// A generated batch (each invoice and letter layout once, at 150 dpi, with its words) read by
// the steps as processing runs them: every field and table row of the invoices, the letters'
// language, all kept through a save.
TEST_P(ReadingStepsTest, AGeneratedBatchIsReadWholeAndKept) {
  const auto types = synthetic::ConfigureReadingJob(*client_, kJob);
  // The fixed seed gives the same batch on each run, which lets the scores below be compared with
  // fixed counts.
  synthetic::Generator generator({.dpi = 150, .seed = 11});
  const synthetic::Batch generated = generator.MakeBatch(5);
  std::unique_ptr<C_Varnex_Batch> batch = NewBatch("Lote generado", {});
  // Counts pages across all documents, so that the image names stay unique within the folder.
  int number = 0;
  for (const synthetic::Document& truth : generated.documents) {
    varn_item* document = batch->StartNewDoc();
    for (const synthetic::Page& page : truth.pages) {
      const std::string image = (folder_ / ("gen" + std::to_string(number++) + ".png")).string();
      ASSERT_TRUE(synthetic::WritePage(image, page));
      ASSERT_EQ(batch->AddElementToJob(0, image, ""), 1);
      // The words can be written only after the page is added, since the path comes from the new
      // item, the last one in the document. They stand in for OCR, which is therefore not among
      // the steps below.
      ASSERT_TRUE(synthetic::WritePageWords(document->get_item(document->get_item_count() - 1)->get_WordsFile(), page));
    }
    // The type has to be set before processing. The lookup with at() throws for a layout that has
    // no type.
    document->set_FieldValue("shared_type_id", types.at(truth.layout), 0);
  }
  CBatch_processing processing(*client_);
  // Must match the resolution the pages were generated at, since these are not the 200 dpi pages
  // of the other tests.
  processing.page_dpi = 150;
  ASSERT_TRUE(processing.process_batch(batch.get(), nullptr, 0, "LANG_DETECT;PATTERNBTREAD;PATTERNREAD;XGRIDREAD"));
  ASSERT_TRUE(batch->Save(""));

  // A second batch object loads the saved batch by name, so the checks below see what was stored
  // and not what the first object still holds in memory.
  C_Varnex_Batch kept(*client_, 0, nullptr);
  ASSERT_TRUE(kept.Load(kJob, "Lote generado", 0, 0, ""));
  synthetic::ReadingScore score;
  for (size_t d = 0; d < generated.documents.size(); ++d) {
    const synthetic::Document& truth = generated.documents[d];
    varn_item* document = kept.GetFS().get_item(static_cast<int>(d));
    SCOPED_TRACE(synthetic::LayoutName(truth.layout));
    // The score adds up over all documents, which is why its totals are checked only after the
    // loop.
    synthetic::ScoreDocument(truth, *document, score);
    if (synthetic::IsInvoice(truth.layout)) {
      EXPECT_EQ(document->get_FieldValue("FIELD_OCR_ENGINE_Total"), "Zaredor-Udu");
      EXPECT_EQ(document->get_FieldValue("xgrid_rows_1"), std::to_string(truth.rows.size()));
      std::vector<pat_res_candidate> candidates;
      EXPECT_TRUE(load_pat_res_candidate_vector("Numero", document, candidates));
    } else {
      EXPECT_EQ(document->get_FieldValue("Numero"), "");
      // The second argument comes back when the field is missing, which tells a field that was
      // never written from one holding an empty value.
      EXPECT_EQ(document->get_FieldValue("xgrid_rows_1", "none"), "none") << "letters have no table";
      EXPECT_EQ(document->get_FieldValue("sys_lang_code1"), "en");
      EXPECT_EQ(document->get_FieldValue("sys_lang_ocr"), "eng");
    }
  }
  // Three is one per invoice: of the five documents, the other two are letters, which have none of
  // these fields.
  EXPECT_EQ(score.number.right, 3);
  EXPECT_EQ(score.date.right, 3);
  EXPECT_EQ(score.total.right, 3);
  EXPECT_EQ(score.rows.right, score.rows.all);
  EXPECT_EQ(score.cells.right, score.cells.all);
  // Guards the two comparisons above, which would also hold with no rows at all.
  EXPECT_GT(score.rows.all, 8);
}

}  // namespace

// TEST_P only defines the tests. None of them runs until the suite is instantiated with its
// parameters, as this macro does.
CORE_INSTANTIATE_ENGINES(ReadingStepsTest);
