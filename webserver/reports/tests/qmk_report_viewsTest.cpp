/*
 * Checks the storage of saved report views and the XML document that holds a view's state. The
 * storage tests run two owners over one database client and look at what each can list, find,
 * change and delete. The document tests write a state with ToXML, read it back with FromXML, and
 * then try incomplete, broken and oversized texts. The two halves do not depend on each other: the
 * stored texts here are short samples that are compared as they are.
 */
#include "qmk_report_view_doc.h"
#include "qmk_report_views.h"

#include <core/tests/CoreTestDatabase.h>

#include <gtest/gtest.h>

namespace {

constexpr const char* kAna = "11111111-1111-1111-1111-111111111111";
constexpr const char* kBea = "22222222-2222-2222-2222-222222222222";
constexpr const char* kView = "AAAAAAAA-0000-0000-0000-000000000001";

class ReportViewsTest : public EngineTest {};

TEST_P(ReportViewsTest, AViewIsItsOwnersAloneAndItsNameIsTakenOncePerOwner) {
  qmk_report_views ana(*client_, kAna);
  qmk_report_views bea(*client_, kBea);
  ASSERT_TRUE(ana.Insert(kView, "Mes", "<varn_view/>"));
  // The id is new, so it is the repeated name that makes this fail; the same name under bea is
  // accepted.
  EXPECT_FALSE(ana.Insert("AAAAAAAA-0000-0000-0000-000000000002", "Mes", "<other/>"));
  EXPECT_TRUE(bea.Insert("BBBBBBBB-0000-0000-0000-000000000001", "Mes", "<bea/>"));
  ASSERT_TRUE(ana.Insert("AAAAAAAA-0000-0000-0000-000000000003", "Anual", ""));

  const auto listed = ana.List();
  ASSERT_EQ(listed.size(), 2u);
  // Listed by name and not by insertion: Anual was stored after Mes.
  EXPECT_EQ(listed[0].name, "Anual");
  EXPECT_EQ(listed[1].name, "Mes");
  EXPECT_EQ(listed[1].id, kView);

  // Braces and case do not matter; another owner finds, changes and deletes nothing.
  const auto found = ana.Find("{aaaaaaaa-0000-0000-0000-000000000001}");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->view_xml, "<varn_view/>");
  EXPECT_FALSE(bea.Find(kView));
  // Update and Delete return how many views they touched, so 0 means that the id was not found for
  // this owner.
  EXPECT_EQ(bea.Update(kView, "<stolen/>"), 0);
  EXPECT_EQ(bea.Delete(kView), 0);
  EXPECT_EQ(ana.Find(kView)->view_xml, "<varn_view/>");

  EXPECT_EQ(ana.Update(kView, "<changed/>"), 1);
  EXPECT_EQ(ana.Find(kView)->view_xml, "<changed/>");
  EXPECT_EQ(ana.Delete(kView), 1);
  EXPECT_FALSE(ana.Find(kView));
  EXPECT_EQ(ana.List().size(), 1u);
  EXPECT_EQ(bea.List().size(), 1u);
}

CORE_INSTANTIATE_ENGINES(ReportViewsTest);

TEST(ReportViewDocTest, APeriodRangeAndTickedItemsGoRoundTheDocument) {
  qmk_report_view_state state;
  state.period = "between";
  state.between_date1 = "2020-03-05 00:00";
  state.between_date2 = "2020-04-01 00:00";
  // The name holds characters that XML reserves, so it survives only if writing escapes them and
  // reading undoes it.
  state.users.items = {{kAna, "Ana <a&b>"}};
  state.jobs.all = true;
  // Must not reach the document: with all set, the element is written without children and reads
  // back with no items.
  state.jobs.items = {{"ignored", "because all"}};
  state.activities.items = {{"UserLogon", ""}, {"Batch \"x\"", ""}};
  const std::string xml = qmk_report_view_doc::ToXML(state);
  EXPECT_NE(xml.find("<period type=\"between\" between_date1=\"2020-03-05 00:00\" "
                     "between_date2=\"2020-04-01 00:00\" />"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<jobs type=\"all\" />"), std::string::npos) << xml;
  // Never set above, so a list left at its defaults is still written, as selected with no items,
  // and reads back as present.
  EXPECT_NE(xml.find("<obj_types type=\"selected\" />"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<activity>UserLogon</activity>"), std::string::npos) << xml;
  // The order of the elements is part of the format checked here.
  EXPECT_LT(xml.find("<period"), xml.find("<users"));
  EXPECT_LT(xml.find("<users"), xml.find("<jobs"));
  EXPECT_LT(xml.find("<jobs"), xml.find("<obj_types"));
  EXPECT_LT(xml.find("<obj_types"), xml.find("<activities"));

  qmk_report_view_state read;
  std::string error;
  ASSERT_TRUE(qmk_report_view_doc::FromXML(xml, read, error)) << error;
  EXPECT_EQ(read.period, "between");
  EXPECT_EQ(read.between_date1, "2020-03-05 00:00");
  EXPECT_EQ(read.between_date2, "2020-04-01 00:00");
  ASSERT_EQ(read.users.items.size(), 1u);
  EXPECT_EQ(read.users.items[0].first, kAna);
  EXPECT_EQ(read.users.items[0].second, "Ana <a&b>");
  EXPECT_TRUE(read.jobs.all);
  EXPECT_TRUE(read.jobs.items.empty());
  EXPECT_TRUE(read.obj_types.present);
  EXPECT_FALSE(read.obj_types.all);
  ASSERT_EQ(read.activities.items.size(), 2u);
  EXPECT_EQ(read.activities.items[1].first, "Batch \"x\"");
}

TEST(ReportViewDocTest, MissingPartsReadAsAbsentAndBrokenOrHugeTextsAreRefused) {
  qmk_report_view_state read;
  std::string error;
  ASSERT_TRUE(qmk_report_view_doc::FromXML("<varn_view><period/><users type=\"x\"/></varn_view>", read, error));
  // A period element without a type reads as "0", while a document without the element gives an
  // empty period below.
  EXPECT_EQ(read.period, "0");
  EXPECT_TRUE(read.users.present);
  EXPECT_FALSE(read.users.all);
  EXPECT_FALSE(read.jobs.present);
  EXPECT_FALSE(read.activities.present);

  // The same state object is used again, so the "0" and the users left by the last reading must be
  // cleared by FromXML.
  ASSERT_TRUE(qmk_report_view_doc::FromXML("<varn_view/>", read, error));
  EXPECT_EQ(read.period, "");

  // No period chosen: the element has no attribute.
  EXPECT_NE(qmk_report_view_doc::ToXML({}).find("<period />"), std::string::npos);

  EXPECT_FALSE(qmk_report_view_doc::FromXML("<varn_view><users>", read, error));
  EXPECT_FALSE(error.empty());
  // Emptied so that the last check cannot pass on the message of the failure before it.
  error.clear();
  EXPECT_FALSE(qmk_report_view_doc::FromXML(std::string(qmk_report_view_doc::kMaxBytes + 1, ' '), read, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
