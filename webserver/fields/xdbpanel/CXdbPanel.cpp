/*
 * Loads the link settings of one job from an XML file and lends them out as a map keyed by link
 * name. LoadJobConfiguration fills links_, GetLookupConfigMap hands out its address, and
 * CloseModule empties it. The borrowed pointer therefore stays the same over reloads, but what it
 * shows changes with each load or close.
 */
#include "CXdbPanel.h"

#include <common/GuidString.h>

#include <pugixml.hpp>

#include <filesystem>

namespace {

// An absent number attribute takes the default given here: a field is editable, but not hidden or
// required. An absent text attribute reads as "".
void ReadField(const pugi::xml_node& node, CdbLinkFieldConf& field) {
  field.column = node.attribute("column").value();
  field.extra_text = node.attribute("extra_text").value();
  field.list_name = node.attribute("list").value();
  field.default_value = node.attribute("default").value();
  field.editable = node.attribute("editable").as_int(1);
  field.hidden = node.attribute("hidden").as_int(0);
  field.required = node.attribute("required").as_int(0);
  field.extra_flag1 = node.attribute("extra_flag1").as_int(0);
  field.extra_flag2 = node.attribute("extra_flag2").as_int(0);
}

}  // namespace

CXdbPanel::CXdbPanel(platform::CPluginModule& module, platform::IUnknown* outer) : CObjectRoot(module, outer) {}

void* CXdbPanel::FindInterface(std::string_view iid) {
  auto* panel = static_cast<IXdbPanel*>(this);
  if (SameId(iid, platform::IID_IUnknown)) return static_cast<platform::IUnknown*>(panel);
  if (SameId(iid, IID_IXdbPanel)) return panel;
  return nullptr;
}

platform::HRESULT CXdbPanel::InitModule(std::string_view progid) {
  progid_ = progid;
  return platform::S_OK;
}

platform::HRESULT CXdbPanel::LoadJobConfiguration(std::string_view folder, int& loaded) {
  // Cleared before the early returns, so a missing or unreadable file leaves no entries of the
  // previous job.
  links_.clear();
  loaded = 0;
  const std::string path = std::string(folder) + "/" + kXdbPanelConfigFile;
  // No file is a success with loaded 0; a file that exists but does not parse is E_FAIL.
  if (!std::filesystem::exists(path)) return platform::S_OK;
  pugi::xml_document document;
  if (!document.load_file(path.c_str())) return platform::E_FAIL;
  for (pugi::xml_node node : document.child("xdbpanel").children("link")) {
    // Links with the same name share one entry: the last one sets the flags, and the fields of all
    // are appended.
    CdbLookupConfig& config = links_[node.attribute("name").value()];
    config.allow_delete = node.attribute("allow_delete").as_int(1);
    config.allow_update = node.attribute("allow_update").as_int(1);
    config.allow_add = node.attribute("allow_add").as_int(1);
    for (pugi::xml_node field : node.children("field")) {
      config.fields.push_back(std::make_unique<CdbLinkFieldConf>());
      ReadField(field, *config.fields.back());
    }
  }
  loaded = 1;
  return platform::S_OK;
}

platform::HRESULT CXdbPanel::GetLookupConfigMap(const CdbLookupConfigMap*& map) {
  map = &links_;
  return platform::S_OK;
}

platform::HRESULT CXdbPanel::CloseModule() {
  links_.clear();
  return platform::S_OK;
}
