/*
 * Checks the lookups that turn a batch or document state into an icon path and a tool tip, and
 * then that those icons exist in the host's icon table. The two kinds treat an unknown state
 * differently: a batch gets an empty path, a document the question mark without a tool tip. The
 * remaining tests cover text helpers for data types, unsigned numbers, placeholders and UTF-8
 * prefixes.
 */
#include "qmk_helpers.h"
#include "qmk_status_icons.h"

#include <gtest/gtest.h>

#include <IconTable.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace {

// The lookups return the path with this folder and no leading slash, the same form in which the
// icon table lists its files.
const std::string kFolder = "qmv/icons_o/16x16/";

struct BatchCase {
  std::string state, icon;
};

TEST(qmk_status_icons, BatchStatesGiveTheirIconsAndOthersNone) {
  const BatchCase cases[] = {
      {"reprocess", "hourglass.png"},
      {"increation", "server_into.png"},
      {"in_process", "eye_scan.png"},
      {"ready_to_export", "cd_burn.png"},
      {"exported", "cd.png"},
      {"export_error_status", "sign_warning.png"},
      {"parked", "lock.png"},
      {"processing_error", "sign_warning.png"},
      {"unknow", "question.png"},
      {"processed", "eye.png"},
      {"created", "box_open.png"},
      {"pre_class", "documents_exchange.png"},
      {"post_class", "documents_exchange.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(qmk_batch_status_icon(c.state), kFolder + c.icon);
  }
  // States match exactly, including case and trailing blanks. "unknow" has an icon but "unknown"
  // has none, and "toprocess" is a state of documents only.
  for (const std::string other : {"Exported", "", "exported ", "unknown", "toprocess"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(qmk_batch_status_icon(other), "");
  }
}

struct DocumentCase {
  std::string state, icon, tooltip;
};

TEST(qmk_status_icons, DocumentStatesGiveIconAndToolTipAndOthersTheQuestionMark) {
  const DocumentCase cases[] = {
      {"manual_index", "keyboard.png", "Documento necesita indexación usuario"},
      {"toconfigure", "gearwheels.png", "Documento necesita configuración"},
      {"toreview", "signal_flag.png", "Documento necesita configuración (revisión)"},
      {"toreprocess", "eye_scan.png", "Documento necesita procesado"},
      {"toprocess", "eye_scan.png", "Documento necesita procesado"},
      {"user_indexed", "checks.png", "Documento Ok (indexado por usuario)"},
      {"system_indexed", "check.png", "Documento Ok (indexado por sistema)"},
      {"topreclass", "document_tag.png", "Documento necesita (pre)clasificación manual"},
      {"topostclass", "document_information.png", "Documento necesita (pos)clasificación manual"},
      {"exported", "cd.png", "Documento exportado"},
      {"processed", "eye_scan.png", "Documento procesado"},
      // Unknown states, and the case of known ones, keep an icon but lose the tool tip.
      {"", "question.png", ""},
      {"Processed", "question.png", ""},
      {"parked", "question.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // Icon and tool tip come from two calls that must know the same states; one known only to the
    // first would show its icon without a tool tip.
    EXPECT_EQ(qmk_document_status_icon(c.state), kFolder + c.icon);
    EXPECT_EQ(qmk_document_status_tooltip_key(c.state), c.tooltip);
  }
}

// The docroot's icons are drawn from the host's icon table; a state icon missing there would
// show as a broken image.
TEST(qmk_status_icons, EveryStateIconIsInTheDocrootsIconTable) {
  const std::set<std::string> files = IconTableFiles(VARN_ICONS_TSV);
  // With an empty table every lookup below would fail, so the test stops here and names the
  // table's path.
  ASSERT_FALSE(files.empty()) << VARN_ICONS_TSV;
  // Joins the states of both tests above, and "anything else" reaches the document fallback. A new
  // state must be added here too, or its icon goes unchecked.
  const std::string states[] = {
      "reprocess",    "increation",       "in_process",  "ready_to_export", "exported",     "export_error_status",
      "parked",       "processing_error", "unknow",      "processed",       "created",      "pre_class",
      "post_class",   "manual_index",     "toconfigure", "toreview",        "toreprocess",  "toprocess",
      "user_indexed", "system_indexed",   "topreclass",  "topostclass",     "anything else"};
  for (const auto& state : states) {
    SCOPED_TRACE(state);
    // States that only documents have give no batch icon, so there is no file to look for; the
    // document lookup has an icon for any text.
    if (const auto icon = qmk_batch_status_icon(state); !icon.empty()) {
      EXPECT_TRUE(files.count(icon));
    }
    EXPECT_TRUE(files.count(qmk_document_status_icon(state)));
  }
  // No state leads to these paths, so they are written out in full.
  for (const std::string dialog_icon : {"qmv/icons_o/16x16/error.png", "qmv/icons_o/24x24/ok.png",
                                        "qmv/icons_o/24x24/delete.png", "qmv/icons_o/24x24/check.png"}) {
    SCOPED_TRACE(dialog_icon);
    EXPECT_TRUE(files.count(dialog_icon));
  }
}

TEST(qmk_helpers, DataTypeDescriptionsWithUnknownNumbersSharingOneText) {
  // The known numbers run from 1 to 14 with a gap at 4, which shares its text with 0, 15 and -1; a
  // plain range check would miss it.
  const std::pair<int, std::string> cases[] = {
      {1, "Text."},
      {2, "32-bit integer."},
      {3, "double-precision floating point."},
      {5, "Date."},
      {6, "Time."},
      {7, "Timestamp."},
      {8, "Boolean."},
      {9, "Lookup (from a value list)."},
      {10, "Multiple selection from a value list."},
      {11, "A 64-bit integer. Not used in the properties."},
      {12, "FILETIME (a 64-bit integer). Not used in the properties."},
      {13, "Multi-line text."},
      {14, "The access control list (ACL)."},
      {0, "Unknown type (not yet set to any type)."},
      {4, "Unknown type (not yet set to any type)."},
      {15, "Unknown type (not yet set to any type)."},
      {-1, "Unknown type (not yet set to any type)."},
  };
  for (const auto& [type, text] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(mfiles_datatype_description(type), text);
  }
}

TEST(qmk_helpers, LargestUnsignedNumberKeepsAllTwentyDigits) {
  // The largest value is 2^64 - 1; passed through a signed 64-bit type it would print as -1.
  EXPECT_EQ(qmk_u64_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(qmk_u64_text(0), "0");
}

}  // namespace

namespace {

TEST(qmk_helpers, FillTextReplacesEachPlaceholderOnceInOrder) {
  EXPECT_EQ(qmk_fill_text("Solicitando lote '%s' al usuario %s", {"J\\1", "ana"}),
            "Solicitando lote 'J\\1' al usuario ana");
  // An argument holding "%s" stays as it is; missing arguments leave the placeholder.
  EXPECT_EQ(qmk_fill_text("%s y %s", {"%s"}), "%s y %s");
  // Arguments left over once the placeholders run out are ignored.
  EXPECT_EQ(qmk_fill_text("sin marcas", {"x"}), "sin marcas");
}

TEST(qmk_helpers, Utf8PrefixCountsCharactersNotBytes) {
  // "ñ" takes two bytes, so four characters are five bytes here; a cut after four bytes would give
  // "ñan".
  EXPECT_EQ(qmk_utf8_prefix("ñandú", 4), "ñand");
  EXPECT_EQ(qmk_utf8_prefix(std::string(1500, 'x'), 1200), std::string(1200, 'x'));
  // A limit beyond the length returns the whole text.
  EXPECT_EQ(qmk_utf8_prefix("abc", 10), "abc");
}

}  // namespace
