/*
 * Maps the state texts of batches and documents to icon paths and tool tip keys, through two
 * constant tables searched from the top. The two kinds of state are separate sets, so the same
 * text can have a different icon in each: "processed" is eye.png for a batch and eye_scan.png for
 * a document.
 */
#include "qmk_status_icons.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view kIconFolder = "qmv/icons_o/16x16/";

struct BatchStateIcon {
  std::string_view state, icon;
};

// Compared case-sensitively, in this order.
constexpr std::array<BatchStateIcon, 13> kBatchIcons{{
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
}};

struct DocumentStateLook {
  std::string_view state, icon, tooltip;
};

// The tool tips are lookup keys, so a changed letter or accent here no longer matches the
// translation.
constexpr std::array<DocumentStateLook, 11> kDocumentLooks{{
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
}};

// An unknown document state still shows an icon (unlike a batch state) but no tool tip.
constexpr DocumentStateLook kUnknownDocument{"", "question.png", ""};

// Gives a look for any text, so its two callers need no check. The reference points into constant
// tables and stays valid.
const DocumentStateLook& document_look(const std::string& state) {
  for (const auto& look : kDocumentLooks)
    if (look.state == state) return look;
  return kUnknownDocument;
}

std::string icon_path(std::string_view icon) { return std::string(kIconFolder) + std::string(icon); }

}  // namespace

// "parked" gives "qmv/icons_o/16x16/lock.png", while "Parked" matches no row and gives an empty
// text, which the caller must handle before using it as an image path.
std::string qmk_batch_status_icon(const std::string& state) {
  for (const auto& row : kBatchIcons)
    if (row.state == state) return icon_path(row.icon);
  return {};
}

std::string qmk_document_status_icon(const std::string& state) { return icon_path(document_look(state).icon); }

std::string qmk_document_status_tooltip_key(const std::string& state) {
  return std::string(document_look(state).tooltip);
}
