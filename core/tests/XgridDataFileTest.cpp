// Capture-table data files: the forms of stored values, rows written and read back, the
// header band left out of the reading; and the batch's object for plug-ins.

#include <core/batch/VarnBatchObject.h>
#include <core/ocr/PageLines.h>
#include <core/ocr/XgridReading.h>
#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

// Dates are tried in several orders. "02/29/2024" has no month 29 when read day first, so it is
// taken month first, and "2024/02/29" is taken year first. "31/02/2024" fits no order and stays as
// typed, while a value already in the stored form passes through unchanged, so storing it twice
// does no harm.
TEST(XgridDataFileTest, ValuesAreStoredInTheFormsOfTheirType) {
  struct Case {
    const char* type;
    const char* text;
    const char* stored;
  } cases[] = {
      {"amount", "1.234,50", "1234.50"},  {"amount", " 12,5 ", "12.5"},       {"date", "29/02/2024", "20240229"},
      {"date", "02/29/2024", "20240229"}, {"date", "2024/02/29", "20240229"}, {"date", "31/02/2024", "31/02/2024"},
      {"date", "20240229", "20240229"},   {"date", "mañana", "mañana"},       {"string", " Tornillos ", "Tornillos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    EXPECT_EQ(XgridReading::StoredValue(c.type, c.text), c.stored);
  }
}

// Writer and reader are checked against each other through a real file, not against a fixed XML
// text, so the layout may change as long as both sides change together.
TEST(XgridDataFileTest, RowsComeBackAsTheyWereWritten) {
  TempFolder folder;
  std::vector<XgridRow> rows = {
      {1,
       {100, 500, 900, 530},
       {{"Concepto", "string", "Tornillos \"M6\" & <tuercas>"}, {"Importe", "amount", "12.50"}}},
      {2, {}, {{"Concepto", "string", ""}, {"Importe", "amount", ""}}}};
  const std::string path = folder.Write("0000000001.xgrid1.xml", XgridReading::DataFile(rows));
  std::vector<XgridRow> read;
  std::string error;
  ASSERT_TRUE(XgridReading::ReadDataFile(path, read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(read[r].page, rows[r].page);
    EXPECT_EQ(read[r].box.top, rows[r].box.top);
    EXPECT_EQ(read[r].box.right, rows[r].box.right);
    // The counts have to agree before the loop below indexes both lists with the same number.
    ASSERT_EQ(read[r].cells.size(), rows[r].cells.size());
    for (size_t c = 0; c < rows[r].cells.size(); ++c) {
      EXPECT_EQ(read[r].cells[c].column, rows[r].cells[c].column);
      EXPECT_EQ(read[r].cells[c].type, rows[r].cells[c].type);
      EXPECT_EQ(read[r].cells[c].value, rows[r].cells[c].value);
    }
  }
  // The file ends with its elements still open. The call has to report failure and empty the list
  // filled by the good read above.
  EXPECT_FALSE(XgridReading::ReadDataFile(folder.Write("broken.xml", "<xaccdata><rows><row>"), read, error));
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(XgridReading::ReadDataFile(folder.Path() + "/missing.xml", read, error));
}

// The same two words are read twice, and only the header height differs between the calls, so the
// lost row can come from nothing else.
TEST(XgridReadingTest, TheHeaderBandIsLeftOutOfTheRows) {
  varn_hocr_word header{"Concepto", 200, 380, 330, 410, ""}, row{"Tornillos", 200, 500, 350, 530, ""};
  XgridTable table;
  table.top = 45, table.bottom = 85, table.left = 20, table.right = 140;
  table.columns = {{"Concepto", "string", 20, 140, "", "", ""}};
  std::vector<std::string> errors;
  EXPECT_EQ(XgridReading::ReadPage(table, PageLines({header, row}), 200, 1, errors).size(), 2u);
  // Measured down from the table's top: 45 plus 8 is 53, below the first word and above the
  // second.
  table.header = 8;
  const std::vector<XgridRow> rows = XgridReading::ReadPage(table, PageLines({header, row}), 200, 1, errors);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells[0].value, "Tornillos");
}

// Creator and plug-in each hold one reference. The order matters: the plug-in takes its own before
// the batch detaches, and the object is asked for its batch while one reference is still left.
TEST(VarnBatchObjectTest, PluginsReachTheBatchWhileItLives) {
  auto* batch = reinterpret_cast<C_Varnex_Batch*>(static_cast<std::intptr_t>(0x1000));
  auto* object = new VarnBatchObject(batch);
  EXPECT_EQ(VarnBatchObject::BatchOf(object), batch);
  void* plain = nullptr;
  EXPECT_EQ(object->QueryInterface("00020400-0000-0000-C000-000000000046", &plain), platform::E_NOINTERFACE);
  EXPECT_EQ(plain, nullptr);
  object->AddRef();  // a plug-in keeps it
  object->Detach();  // the batch goes
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(VarnBatchObject::BatchOf(object), nullptr);
  EXPECT_EQ(VarnBatchObject::BatchOf(nullptr), nullptr);
  // Gives back the last reference; the object must not be used after this.
  object->Release();
}
