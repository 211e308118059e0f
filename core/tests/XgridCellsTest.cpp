// Capture-table cells as the panel shows them, the column records of the definition and the
// data template, the zone of a cell a module answers, the data file's forms, and the batch's
// object for plug-ins.

#include <core/batch/VarnBatchObject.h>
#include <core/files/Cqel_xmlutils.h>
#include <core/job/varn_user_field_info.h>
#include <core/ocr/PageLines.h>
#include <core/xls/Cxaccfield.h>
#include <core/xls/XgridCells.h>
#include <core/xls/XgridReading.h>
#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

#include <optional>

// The column type alone picks the form: an amount is rounded to two decimals, a date stored as
// yyyyMMdd goes through the caller's pattern, and types such as number, string and balance pass
// unchanged. The two failures differ: an amount that cannot be read shows as 0.00, while a date
// that is incomplete or not in the calendar shows as nothing. So "-3.456" with a leading space
// gives "-3.46", and "20230229" gives an empty cell.
TEST(XgridCellsTest, ShownValuesByType) {
  struct Case {
    const char* type;
    const char* value;
    const char* shown;
  } cases[] = {
      {"amount", "12.5", "12.50"},
      {"amount", "not a number", "0.00"},
      {"amount", "", "0.00"},
      {"amount", " -3.456", "-3.46"},
      {"amount", "7.5EUR", "7.50"},        // the number at the start, as C reads one
      {"date", "20240229", "29/02/2024"},  // a leap year's 29 February
      {"date", "20230229", ""},            // not in another year
      {"date", "20241301", ""},            // month 13
      {"date", "2024", ""},
      {"date", "", ""},
      {"balance", "0", "0"},
      {"string", "1.234,50", "1.234,50"},
      {"number", "12.5", "12.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    EXPECT_EQ(XgridShownValue(c.type, c.value, "dd/MM/yyyy"), c.shown);
  }
  // The stored form is the same as above; the pattern handed in decides the order and the
  // separators.
  EXPECT_EQ(XgridShownValue("date", "20240229", "yyyy-MM-dd"), "2024-02-29");
}

// Zero counts by value and not by spelling, so "0" and "0.00" agree, and an empty last row counts
// as balanced too. One cent off is enough to fail.
TEST(XgridCellsTest, TheLastRowOfABalanceColumnDecides) {
  EXPECT_TRUE(XgridBalanced("0"));
  EXPECT_TRUE(XgridBalanced("0.00"));
  EXPECT_TRUE(XgridBalanced(""));
  EXPECT_FALSE(XgridBalanced("-0.01"));
  EXPECT_FALSE(XgridBalanced("12"));
}

// The answer is the exact lower-case word "reszone" followed by page, left, top, right and bottom.
// Numbers left out at the end become 0, so "reszone,3,10" is page 3 with left 10 and zeros after
// it, and a further field such as a text is ignored. A bare "reszone" is still a zone of zeros,
// which callers must tell apart from no zone at all.
TEST(XgridCellsTest, ZoneOfACellFromTheModulesAnswer) {
  struct Case {
    const char* reply;
    std::optional<std::vector<int>> zone;
  } cases[] = {
      {"reszone,2,10,20,110,60", std::vector<int>{2, 10, 20, 110, 60}},
      {"reszone", std::vector<int>{0, 0, 0, 0, 0}},
      {"reszone,3,10", std::vector<int>{3, 10, 0, 0, 0}},
      {"reszone,2,10,20,110,60,Tornillos", std::vector<int>{2, 10, 20, 110, 60}},
      {"", std::nullopt},
      {"zone,2,10,20,110,60", std::nullopt},
      {"RESZONE,2,10,20,110,60", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const std::optional<XgridZone> zone = ParseXgridZone(c.reply);
    // Stops the test on a mismatch, because the comparison below reads *c.zone, which must hold a
    // value by then.
    ASSERT_EQ(zone.has_value(), c.zone.has_value());
    if (zone) EXPECT_EQ((std::vector<int>{zone->page, zone->left, zone->top, zone->right, zone->bottom}), *c.zone);
  }
}

// The names are matched exactly and with their case: "XS:DOUBLE" falls back to string like an
// empty base type. The number of decimals comes from the type's name, and a plain xs:double gets
// 2. Types other than amount carry an empty text for decimals, not "0".
TEST(CxaccfieldTest, TypeAndDecimalsByXsdBaseType) {
  struct Case {
    const char* xsd;
    const char* type;
    const char* decimals;
  } cases[] = {
      {"xs:number", "number", ""},
      {"xs:double", "amount", "2"},
      {"DoubleSixDecimalType", "amount", "6"},
      {"DoubleFourDecimalType", "amount", "4"},
      {"DoubleTwoDecimalType", "amount", "2"},
      {"xs:date", "date", ""},
      {"xs:string", "string", ""},
      {"", "string", ""},
      {"XS:DOUBLE", "string", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xsd);
    const Cxaccfield::TypeOfXsd type = Cxaccfield::TypeOfXsdBase(c.xsd);
    EXPECT_EQ(type.type, c.type);
    EXPECT_EQ(type.decimals, c.decimals);
  }
}

// A template field and a column record spell the same facts differently, and this pins the
// translation: the display name becomes the column name, the visibility words become "1" or "0",
// and the base type gives type and decimals together, here amount with 4.
TEST(CxaccfieldTest, TemplateFieldsBecomeRecordsOfTheirTable) {
  varn_user_field_info field("importe_linea", varn_user_field_info::type_amount);
  field.display_name = "Importe línea";
  field.set_property("xsd_item", "1");
  field.set_property("userinput", "xgrid2");
  field.set_property("xsd_basetype", "DoubleFourDecimalType");
  field.set_property("visibility", "false");
  // A constant gets a percent sign in the record, so "0" is expected as "%0". Having a default
  // also means that the value is not read from the image.
  field.set_property("default_value", "0");
  EXPECT_EQ(field.GetTemplateInput(), "xgrid2");
  EXPECT_FALSE(field.IsTemplateGroup());
  Cxaccfield record = Cxaccfield::FromTemplateField(field);
  EXPECT_EQ(record.name, "Importe línea");
  EXPECT_EQ(record.marker, 1);
  EXPECT_EQ(record.default_value, "%0");
  EXPECT_EQ(record.visible, "0");
  EXPECT_EQ(record.readonly, "0");
  EXPECT_EQ(record.type, "amount");
  EXPECT_EQ(record.decimals, "4");
  EXPECT_FALSE(record.IsFieldFromImage()) << "a constant fills it";

  // With no base type and no default value set, the record falls back to string and an empty
  // default, and its value then comes from the image.
  varn_user_field_info plain("codigo", varn_user_field_info::type_text);
  plain.set_property("visibility", "visible");
  record = Cxaccfield::FromTemplateField(plain);
  EXPECT_EQ(record.default_value, "");
  EXPECT_EQ(record.visible, "1");
  EXPECT_EQ(record.type, "string");
  EXPECT_TRUE(record.IsFieldFromImage());
}

// Attributes that an element leaves out take defaults: no type means string, and no visibility
// means visible.
TEST(CxaccfieldTest, ColumnElementsOfTheDefinition) {
  Cqel_xmlutils xml;
  ASSERT_TRUE(xml.loadXML(
      "<xaccgrid><xaccfields>"
      "<xaccfield name='Importe' type='amount' readonly='1' decimals='2' description='Total línea' "
      "remove_string='EUR|€' deleterow_regexpNotFound='\\d' field_default='grid.Precio'/>"
      "<xaccfield name='Pagina' type='page'/><xaccfield name='Saldo' type='balance'/><xaccfield name='Texto'/>"
      "</xaccfields></xaccgrid>"));
  std::vector<Cxaccfield> records;
  for (const pugi::xpath_node& node : xml.SelectNodes("//xaccgrid/xaccfields/xaccfield")) {
    records.emplace_back();
    records.back().fromXmlNode(xml, node.node());
  }
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].type, "amount");
  EXPECT_EQ(records[0].readonly, "1");
  EXPECT_EQ(records[0].description, "Total línea");
  EXPECT_EQ(records[0].remove_string, "EUR|€");
  EXPECT_EQ(records[0].deleterow_regexpNotFound, "\\d");
  // A default taken from the definition is kept as written. It gets no percent sign, unlike the
  // constant of a template field.
  EXPECT_EQ(records[0].default_value, "grid.Precio");
  EXPECT_EQ(records[0].visible, "1");
  EXPECT_FALSE(records[0].IsFieldAuto());
  EXPECT_FALSE(records[0].IsFieldFromImage());
  // Page and balance columns count as automatic by their type alone; neither element carries a
  // default.
  EXPECT_TRUE(records[1].IsFieldAuto());
  EXPECT_TRUE(records[2].IsFieldAuto());
  EXPECT_EQ(records[3].type, "string");
  EXPECT_TRUE(records[3].IsFieldFromImage());
}

// Amounts lose the grouping point and get a decimal point, but are not padded: " 12,5 " is stored
// as "12.5", and two decimals appear only when the cell is shown. A date that cannot be read keeps
// its text, so the user's input is not lost.
TEST(XgridDataFileTest, ValuesAreStoredInTheFormsOfTheirType) {
  struct Case {
    const char* type;
    const char* text;
    const char* stored;
  } cases[] = {
      {"amount", "1.234,50", "1234.50"}, {"amount", " 12,5 ", "12.5"}, {"date", "29/02/2024", "20240229"},
      {"date", "20240229", "20240229"},  {"date", "mañana", "mañana"}, {"string", " Tornillos ", "Tornillos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    EXPECT_EQ(XgridReading::StoredValue(c.type, c.text), c.stored);
  }
}

// The first row holds quotes, an ampersand and angle brackets, which have to be escaped in the XML
// and come back unchanged. The second has no box and empty values, and its cells must still be
// there after reading.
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
    ASSERT_EQ(read[r].cells.size(), rows[r].cells.size());
    for (size_t c = 0; c < rows[r].cells.size(); ++c) {
      EXPECT_EQ(read[r].cells[c].column, rows[r].cells[c].column);
      EXPECT_EQ(read[r].cells[c].type, rows[r].cells[c].type);
      EXPECT_EQ(read[r].cells[c].value, rows[r].cells[c].value);
    }
  }
  // The vector still holds the two rows read before, so a failed read has to clear it and not
  // leave old rows behind.
  EXPECT_FALSE(XgridReading::ReadDataFile(folder.Write("broken.xml", "<xaccdata><rows><row>"), read, error));
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(XgridReading::ReadDataFile(folder.Path() + "/missing.xml", read, error));
}

// Taking 200 as dots per inch and the table in millimetres, the word "Concepto" lies at about 48
// to 52 and "Tornillos" at about 63 to 67, both between top 45 and bottom 85. Until a header
// height is set, both lines count as rows.
TEST(XgridReadingTest, TheHeaderBandIsLeftOutOfTheRows) {
  varn_hocr_word header{"Concepto", 200, 380, 330, 410, ""}, row{"Tornillos", 200, 500, 350, 530, ""};
  XgridTable table;
  table.top = 45, table.bottom = 85, table.left = 20, table.right = 140;
  table.columns = {{"Concepto", "string", 20, 140, "", "", ""}};
  std::vector<std::string> errors;
  EXPECT_EQ(XgridReading::ReadPage(table, PageLines({header, row}), 200, 1, errors).size(), 2u);
  // The band now runs from 45 to 53 and covers the first word, which leaves one row.
  table.header = 8;
  const std::vector<XgridRow> rows = XgridReading::ReadPage(table, PageLines({header, row}), 200, 1, errors);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells[0].value, "Tornillos");
}

// The object is counted by reference and may outlive its batch. Detach cuts the link without
// touching the count, which goes from 1 to 2 with AddRef and back to 1 with Release.
TEST(VarnBatchObjectTest, PluginsReachTheBatchWhileItLives) {
  // A made-up address: the test compares it and must not call anything that follows the pointer.
  auto* batch = reinterpret_cast<C_Varnex_Batch*>(static_cast<std::intptr_t>(0x1000));
  auto* object = new VarnBatchObject(batch);
  EXPECT_EQ(VarnBatchObject::BatchOf(object), batch);
  void* plain = nullptr;
  EXPECT_EQ(object->QueryInterface("00020400-0000-0000-C000-000000000046", &plain), platform::E_NOINTERFACE);
  EXPECT_EQ(plain, nullptr);
  object->AddRef();  // a plug-in keeps it
  object->Detach();  // the batch goes
  EXPECT_EQ(object->Release(), 1u);
  // A plug-in that still holds the object gets null here, not the address of a batch that is gone.
  EXPECT_EQ(VarnBatchObject::BatchOf(object), nullptr);
  EXPECT_EQ(VarnBatchObject::BatchOf(nullptr), nullptr);
  object->Release();
}
