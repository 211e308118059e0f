/*
 * Builds the surroundings of a capture-table module test: temporary job and batch folders, a
 * one-page document with a words file, a viewer bridge and module 1. SetUp makes the bridge before
 * the module because Module hands it over, and Send later asks that bridge for the module's
 * callback. SendAt and the text form of Send only fill an action; both end in the Send that takes
 * one, which sets page 1.
 */
#include "XgridModuleFixture.h"

#include <core/files/AtomicFile.h>
#include <core/ocr/XgridDefinition.h>

namespace {

std::string Word(int left, int top, int right, int bottom, const std::string& text) {
  return "<span class='ocrx_word' title='bbox " + std::to_string(left) + " " + std::to_string(top) + " " +
         std::to_string(right) + " " + std::to_string(bottom) + "; x_wconf 95'>" + text + "</span> ";
}

// The fixed box, 150 to 1100 px across and 30 px high, encloses the words InvoiceWords puts on a
// line, which lie between 200 and 1050 px.
std::string Line(int top, const std::string& words) {
  return "<span class='ocr_line' title='bbox 150 " + std::to_string(top) + " 1100 " + std::to_string(top + 30) + "'>" +
         words + "</span>";
}

// Positions are pixels at 200 dpi and must agree with the millimetres of DrawTwoColumnTable. Its
// area, 45 to 85 mm down, is about 354 to 669 px, so the header and the items (380 to 650) fall
// inside and the total (900) outside. The split at 100 mm is about 787 px, between the names
// (ending by 360) and the amounts (from 900). The amounts add up: 12,50 + 3,75 + 1.234,50 =
// 1.250,75.
std::string InvoiceWords() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
         "<div class='ocr_page' title='bbox 0 0 1654 2339'>" +
         Line(380, Word(200, 380, 330, 410, "Concepto") + Word(900, 380, 1020, 410, "Importe")) +
         Line(500, Word(200, 500, 350, 530, "Tornillos") + Word(900, 500, 980, 530, "12,50")) +
         Line(560, Word(200, 560, 330, 590, "Tuercas") + Word(900, 560, 970, 590, "3,75")) +
         Line(620, Word(200, 620, 360, 650, "Arandelas") + Word(900, 620, 1040, 650, "1.234,50")) +
         Line(900, Word(200, 900, 300, 930, "Total") + Word(900, 900, 1050, 930, "1.250,75")) +
         "</div></body></html>\n";
}

}  // namespace

void XgridModuleFixture::SetUp() {
  job_folder_ = folder_.Path() + "/job";
  std::filesystem::create_directories(job_folder_);
  fs_.set_folder(folder_.Path() + "/batch");
  document_ = fs_.add_document();
  varn_item* page = fs_.add_page(document_, "p1.tif");
  // Has to match the resolution the word boxes were laid out for.
  page->set_FieldValue("ImageDpi", "200");
  std::filesystem::create_directories(document_->get_Directory());
  std::filesystem::create_directories(std::filesystem::path(page->get_WordsFile()).parent_path());
  WriteFileAtomically(page->get_WordsFile(), InvoiceWords());
  auto bridge = Loader(VARN_PROGRAMS_DIR)
                    .Create<IQmvViewerBridge>(CLSID_QmvViewerBridge, IID_IQmvViewerBridge, kQmvViewerInterfaceLibrary);
  ASSERT_TRUE(bridge) << bridge.error;
  bridge_ = std::move(bridge.object);
  module_ = Module(1);
  ASSERT_TRUE(module_);
}

void XgridModuleFixture::TearDown() {
  // SetUp may have stopped before a module existed, and GoogleTest runs TearDown even then. The
  // module was given the bridge as a bare pointer, so it is closed and released first.
  if (module_) module_->Close();
  module_.Reset();
  bridge_.Reset();
}

platform::CPluginLoader XgridModuleFixture::Loader(const std::string& program_folder) const {
  return platform::CPluginLoader({folder_.Path() + "/user.ini", folder_.Path() + "/machine.ini", program_folder});
}

platform::CPluginPtr<IZuriGridPanel> XgridModuleFixture::Module(int table) {
  auto made = CreateZuriGridPanel(table, Loader(VARN_PROGRAMS_DIR));
  EXPECT_TRUE(made) << made.error;
  if (!made) return {};
  IZuriGridPanel& module = *made.object;
  short result = 0;
  std::int32_t state = 0;
  std::string definition;
  module.SetViewer(bridge_.get());
  // Tables count from 1 and the array from 0: table 1 takes entry 0.
  module.SetModuleName(kZuriGridProgIds[table - 1]);
  module.SetClient(nullptr);
  module.SetBatch(nullptr);
  module.OpenConfig(job_folder_, result);
  module.InitState(-1, state);
  module.GetDefinitionFile(job_folder_, definition);
  // The document crosses the interface as an integer and stays the fixture's. It is set before
  // LoadData, which is given no path of its own.
  module.SetDocument(reinterpret_cast<std::intptr_t>(document_));
  module.LoadData("", result);
  module.SetPageInfo(1, 1);
  return std::move(made.object);
}

XgridModuleFixture::Sent XgridModuleFixture::Send(varn_linkmodule_action action) {
  Sent sent{0, std::move(action)};
  sent.action.page = 1;
  std::intptr_t message = 0, reference = 0;
  // Looked up on each send, so a test that replaces module_ reaches the callbacks the bridge holds
  // at that moment.
  bridge_->GetLinkedCB("cbMouseEvent", message);
  bridge_->GetLinkedCB("refobj", reference);
  EXPECT_NE(message, 0) << "the module linked itself to the bridge";
  if (!message) return sent;
  auto* callback = reinterpret_cast<unsigned int (*)(void*, void*, void*)>(message);
  // The callback writes its answer into the action it is given. That is the copy in `sent`, so
  // tests read replies from the result and not from the action they passed.
  sent.handled = callback(&sent.action, nullptr, reinterpret_cast<void*>(reference));
  return sent;
}

XgridModuleFixture::Sent XgridModuleFixture::Send(const std::string& code, const std::string& argument1,
                                                  const std::string& argument2, const std::string& argument3) {
  varn_linkmodule_action action;
  action.code = code;
  action.argument1 = argument1;
  action.argument2 = argument2;
  action.argument3 = argument3;
  return Send(std::move(action));
}

XgridModuleFixture::Sent XgridModuleFixture::SendAt(const std::string& code, float x, float y, float width,
                                                    float height, std::intptr_t param, const std::string& argument1) {
  varn_linkmodule_action action;
  action.code = code;
  action.object_id = "xgrid1";
  action.x_mm = x, action.y_mm = y, action.width_mm = width, action.height_mm = height;
  action.param = param;
  action.argument1 = argument1;
  return Send(std::move(action));
}

void XgridModuleFixture::DrawTwoColumnTable() {
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_EQ(SendAt("xgrid_create", 20, 45, 120, 40).action.reply, "xgrid1");
  ASSERT_EQ(SendAt("xgrid_splitcolumn", 100, 60, 0, 0, 0, "C1").handled, 1u);
}

std::string XgridModuleFixture::DefinitionText() const {
  return ReadWholeFile(XgridDefinition::PathIn(job_folder_, 1));
}

std::string XgridModuleFixture::DataPath() const { return XgridDefinition::DataPath(*document_, 1); }
