// The document management output module: the names of its property table (class ids read from
// the class text, row entries split, row parameters), its ordered row list through the
// reserved parameter names kept across the configuration text, and its password sealed there.

#include "BatchTestSupport.h"

#include <core/output/MFilesRowNames.h>
#include <core/output/OutputComponentFactory.h>
#include <core/output/ShippedComponents.h>
#include <core/output/varn_out_mfiles.h>

namespace {

// The first character is skipped whatever it is, so "x9]Primero" gives 9, and reading stops at the
// first character that cannot continue the number, so "[5x]Resto" gives 5. A bracket with no
// number before it gives 0, while a text with no closing bracket gives -1.
TEST(MFilesRowNames, TheClassIdIsTheNumberBeforeTheFirstClosingBracket) {
  const struct {
    const char* text;
    long id;
  } cases[] = {{"[12]Factura", 12}, {"[ 7]Con blancos", 7}, {"[-3]Negativo", -3}, {"[5x]Resto", 5}, {"[]Sin número", 0},
               {"]Raro", 0},        {"[abc]Letras", 0},     {"Sin corchete", -1}, {"", -1},         {"[4]Con ] dos", 4},
               {"x9]Primero", 9}};
  for (const auto& c : cases) EXPECT_EQ(MFilesRowNames::ClassId(c.text), c.id) << c.text;
}

// The class text ends at the first bar and the label starts after the last one; whatever stands
// between them, such as "value", is dropped. With a single bar the two halves meet, as in
// "[1]A|solo", and without a bar the whole entry is the label and the class text stays empty.
TEST(MFilesRowNames, AnEntrySplitsIntoItsClassTextAndItsLabel) {
  const struct {
    const char* entry;
    const char* class_text;
    const char* label;
  } cases[] = {{"[3]Factura|value|Importe", "[3]Factura", "Importe"},
               {"[3]Factura|value|Owner (Cliente)", "[3]Factura", "Owner (Cliente)"},
               {"Sin barras", "", "Sin barras"},
               {"[1]A|value|", "[1]A", ""},
               {"|value|Nombre", "", "Nombre"},
               {"[1]A|solo", "[1]A", "solo"}};
  for (const auto& c : cases) {
    const MFilesRowNames::Entry entry = MFilesRowNames::SplitEntry(c.entry);
    EXPECT_EQ(entry.class_text, c.class_text) << c.entry;
    EXPECT_EQ(entry.label, c.label) << c.entry;
  }
}

// These builders are the counterparts of ClassId and SplitEntry: the id goes in brackets ahead of
// the class name, and bars join the three parts. The last two lines take an owner label through
// Parameter and back through SplitEntry, so its blank and parentheses must survive unchanged.
TEST(MFilesRowNames, RowParametersJoinTheClassTextTheAspectAndTheLabel) {
  EXPECT_EQ(MFilesRowNames::ItemText(101, "Factura 100%"), "[101]Factura 100%");
  EXPECT_EQ(MFilesRowNames::Parameter("[101]Factura", "include", "Importe"), "[101]Factura|include|Importe");
  EXPECT_EQ(MFilesRowNames::OwnerLabel("Cliente"), "Owner (Cliente)");
  EXPECT_EQ(MFilesRowNames::EntryName(3), "internal_fieldsOrderVal_3");
  const std::string entry = MFilesRowNames::Parameter("[101]Factura", "value", MFilesRowNames::OwnerLabel("Cliente"));
  EXPECT_EQ(MFilesRowNames::SplitEntry(entry).label, "Owner (Cliente)");
}

class MFilesOutputTest : public BatchTest {};

// Three modules hand the configuration on as text: the first is filled by hand, the second loads
// its text and then shortens the list, and the third loads the shortened text. The row list and
// the row values are kept apart, so a value may exist for a row that is not listed.
TEST_P(MFilesOutputTest, TheRowListAndTheRowParametersComeBackFromTheConfigurationText) {
  varn_out_mfiles module(*client_);
  EXPECT_EQ(module.GetParameter("qmv_module"), "varn_out_mfiles");
  EXPECT_EQ(module.GetParameter(MFilesRowNames::kCount), "0");
  for (const char* entry : {"[1]A|value|Uno", "[1]A|value|Dos", "[1]A|value|Tres"})
    module.SetParameter(MFilesRowNames::kAdd, entry);
  module.SetParameter("[1]A|value|Uno", "%batch_name% <1>");
  module.SetParameter("[1]A|include|Uno", "true");
  module.SetParameter("[2]B|value|Otro", "kept for another class");
  // Both reserved names refuse a direct write by returning false, and the count read afterwards is
  // still 3.
  EXPECT_FALSE(module.SetParameter(MFilesRowNames::kCount, "9")) << "the list changes through reset and add only";
  EXPECT_FALSE(module.SetParameter(MFilesRowNames::EntryName(0), "x"));
  EXPECT_EQ(module.GetParameter(MFilesRowNames::kCount), "3");
  EXPECT_EQ(module.GetParameter(MFilesRowNames::EntryName(1)), "[1]A|value|Dos");
  // Valid positions here are 0 to 2, so 3 is one past the end. The position must also be written
  // in its plain form: "01" is not taken for 1. A name outside the list reads as an empty string.
  for (const char* outside : {"internal_fieldsOrderVal_3", "internal_fieldsOrderVal_-1", "internal_fieldsOrderVal_",
                              "internal_fieldsOrderVal_01"})
    EXPECT_EQ(module.GetParameter(outside), "") << outside;
  const std::string three = module.GetConfiguration();

  varn_out_mfiles reloaded(*client_);
  reloaded.LoadConfiguration(three);
  EXPECT_EQ(reloaded.GetParameter(MFilesRowNames::kCount), "3");
  EXPECT_EQ(reloaded.GetParameter(MFilesRowNames::EntryName(2)), "[1]A|value|Tres");
  EXPECT_EQ(reloaded.GetParameter("[1]A|value|Uno"), "%batch_name% <1>");
  EXPECT_EQ(reloaded.GetParameter("[1]A|include|Uno"), "true");
  // A shorter list leaves no entry of the longer one behind.
  reloaded.SetParameter(MFilesRowNames::kReset, "");
  reloaded.SetParameter(MFilesRowNames::kAdd, "[2]B|value|Otro");
  varn_out_mfiles again(*client_);
  again.LoadConfiguration(reloaded.GetConfiguration());
  EXPECT_EQ(again.GetParameter(MFilesRowNames::kCount), "1");
  EXPECT_EQ(again.GetParameter(MFilesRowNames::EntryName(1)), "");
  // This value was set before its row was ever listed, and it has come through two configuration
  // texts.
  EXPECT_EQ(again.GetParameter("[2]B|value|Otro"), "kept for another class");
  EXPECT_EQ(again.GetParameter("[1]A|value|Uno"), "%batch_name% <1>") << "the values of every class stay";
  // A count that is not a number is an empty list.
  varn_out_mfiles broken(*client_);
  // The text does hold an entry numbered 0, so the stored count decides the length of the list,
  // not the entries found.
  broken.LoadConfiguration(
      "<varn_component><p n=\"internal_fieldsOrder_count\">many</p><p n=\"internal_fieldsOrderVal_0\">x</p>"
      "</varn_component>");
  EXPECT_EQ(broken.GetParameter(MFilesRowNames::kCount), "0");
}

// The module is made through the factory here, by its name and its program id, which shows that it
// is registered there. Sealing happens on the way into the text and opening on the way back, so
// callers of GetParameter see the plain password.
TEST_P(MFilesOutputTest, ThePasswordIsSealedInTheConfigurationTextAndTheModuleIsShipped) {
  std::string error;
  auto module =
      OutputComponentFactory::CreateModule(*client_, "varn_out_mfiles", ShippedComponents::kMFilesProgId, error);
  ASSERT_TRUE(module) << error;
  EXPECT_FALSE(module->Icon().empty());
  module->SetParameter("password", "clave del almacén");
  module->SetParameter("Vault", "Demo");
  const std::string text = module->GetConfiguration();
  // Looking for a single word of the password also catches a text that hides only part of it. The
  // "sb1:" mark then shows that a sealed value was written and not simply left out.
  EXPECT_EQ(text.find("almacén"), std::string::npos) << text;
  EXPECT_NE(text.find("sb1:"), std::string::npos) << text;
  varn_out_mfiles reloaded(*client_);
  reloaded.LoadConfiguration(text);
  EXPECT_EQ(reloaded.GetParameter("password"), "clave del almacén");
  EXPECT_EQ(reloaded.GetParameter("Vault"), "Demo");
}

// The TEST_P bodies above get their parameter values from this instantiation; without it they
// would not run.
CORE_INSTANTIATE_ENGINES(MFilesOutputTest);

}  // namespace
