// The canvas's answers to the browser: messages, tooltip titles and details, the cursor
// each mouse mode sends, the tool target, and the registration of linked modules.

#include "qmk_grid_menus.h"
#include "qmk_imagew_canvas.h"

#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/TraceLog.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WEnvironment.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include <tests/support/IconTable.h>
#include <tests/support/TempFolder.h>
#include <tests/support/TestPageImages.h>

namespace {

// A module of the tests: it records the actions it is sent and answers some.
struct TestModule {
  // These three lists grow together, one entry per action, so the same index in each describes the
  // same call.
  std::vector<std::string> codes;
  std::vector<std::string> arguments;
  std::vector<std::intptr_t> params;
  std::string alias;
  std::string page_rule;  // the answer to "xgrid_get_i_page"; empty: unanswered
  // The canvas receives the address of this record and changes it directly, so a test can read the
  // effect here. The module has to outlive the canvas's use of that address.
  varn_linkmodule_column column;
  // When false, the column request still returns 1 but carries a null record, which is a different
  // case from not answering at all.
  bool answer_column = true;
  std::string fail_on;  // an action code the module fails on by throwing

  // Has the plain signature the canvas calls through a pointer, so it is static and finds its
  // module in the last argument, the reference given to LinkModule. Returning 1 means answered and
  // 0 unanswered; an empty alias or page rule counts as unanswered.
  static unsigned int Message(void* action_pointer, void*, void* reference) {
    auto& module = *static_cast<TestModule*>(reference);
    auto& action = *static_cast<varn_linkmodule_action*>(action_pointer);
    module.codes.push_back(action.code);
    module.arguments.push_back(action.argument1);
    module.params.push_back(action.param);
    // The throw comes after the action has been recorded, so a failing request still appears in
    // the lists.
    if (action.code == module.fail_on) throw std::runtime_error("the module failed");
    if (action.code == "xgrid_getalias") {
      action.reply = module.alias;
      return module.alias.empty() ? 0 : 1;
    }
    if (action.code == "xgrid_get_i_page") {
      action.reply = module.page_rule;
      return module.page_rule.empty() ? 0 : 1;
    }
    if (action.code == "xgrid_getcolumn") {
      // The record travels as an integer inside the action, since param is the only field of
      // pointer size used for it.
      action.param = module.answer_column ? reinterpret_cast<std::intptr_t>(&module.column) : 0;
      return 1;
    }
    return 1;
  }
};

// LinkModule takes the callback and its reference as integers, so both are converted here.
std::intptr_t Address(void* pointer) { return reinterpret_cast<std::intptr_t>(pointer); }

class qmk_imagew_canvasMessagesTest : public ::testing::Test {
 protected:
  // Shows a blank page on a canvas, registers one zone and one trigger under the ids the messages
  // use, and turns the canvas's signals into short texts. Tests can then compare what a message
  // caused as a list, including the case where nothing happened.
  qmk_imagew_canvasMessagesTest() : app_(webui::WEnvironment()) {
    // A 300 dpi page: 25.4 mm is 300 pixels.
    const std::string path = (folder_ / "page.png").string();
    EXPECT_TRUE(WriteTestPng(path, cv::Mat(3508, 2480, CV_8UC1, cv::Scalar(255)), 300));
    app_.runWork([&] {
      canvas_ = app_.root()->addNew<qmk_imagew_canvas>();
      canvas_->SetImage(path, nullptr);
    });
    field_.guid = "F1";
    field_.datafield = "Importe";
    field_.has_zone = 1;
    trigger_.trigger_id = "T1";
    trigger_.trigger_name = "Total";
    trigger_.linked_field = "Importe";
    // The maps hold plain pointers to the fixture's own members, so a test that edits field_ or
    // trigger_ changes what the canvas sees.
    canvas_->fields_by_id[field_.guid] = &field_;
    canvas_->triggers_by_id[trigger_.trigger_id] = &trigger_;
    canvas_->OnMouseAreaSelected.connect(
        [this](double l, double t, double r, double b) { signals_.push_back(Area(l, t, r, b)); });
    canvas_->OnMouseSelLeftClick.connect([this](double x, double y) { signals_.push_back(Point(x, y)); });
    canvas_->OnObjectProperties.connect([this](varn_obj_types, std::string owner, std::string code) {
      signals_.push_back("properties " + owner + " " + code);
    });
    canvas_->OnTriggerProperties.connect(
        [this](C_Varnex_Shared_OCR_Trigger* t) { signals_.push_back("trigger " + t->trigger_name); });
    canvas_->OnOCRZoneSelect.connect(
        [this](C_Varnex_Shared_Type_DataField* f) { signals_.push_back("zone " + f->datafield); });
    canvas_->OnGridLinkToTrigger.connect([this](std::string, std::string owner, qmk_imagew_canvas::mouseMode) {
      signals_.push_back("grid link " + owner);
    });
    canvas_->OnFieldLinkToTrigger.connect(
        [this](std::string, std::string owner) { signals_.push_back("field link " + owner); });
    // Cursor changes are counted apart from signals_, so that setting a mode before a message does
    // not add an entry to the expected list.
    canvas_->OnCursorChanged.connect([this](qmk_imagew_canvas::mouseMode) { ++cursor_signals_; });
    // Drops the commands queued while the page was set up, so a test's first Calls() shows only
    // its own.
    app_.takeCommands();
  }

  static std::string Area(double l, double t, double r, double b) {
    char text[96];
    // One decimal is enough to tell the expected points apart and keeps float noise out of the
    // comparison.
    std::snprintf(text, sizeof text, "area %.1f,%.1f,%.1f,%.1f", l, t, r, b);
    return text;
  }
  static std::string Point(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "click %.1f,%.1f", x, y);
    return text;
  }

  // The module linked as the owner of the table "G1", in edit mode.
  C_LinkedModule* LinkTable(TestModule& module) {
    // Links the module and then makes it the owner of "G1" by hand, because the canvas finds the
    // module for a table button through grid_owner_by_id. Edit mode is switched on since table
    // buttons are dropped without it.
    C_LinkedModule* linked = nullptr;
    app_.runWork([&] {
      linked = canvas_->LinkModule(0, 0, 0, "{MOD}", Address(reinterpret_cast<void*>(&TestModule::Message)),
                                   Address(&module));
    });
    canvas_->grid_owner_by_id["G1"] = linked;
    canvas_->SetEditMode(1);
    return linked;
  }

  void Send(const std::string& message) {
    // The message enters by the same method that handles the browser's messages, inside runWork
    // like the other canvas calls that may queue commands.
    app_.runWork([&] { canvas_->onMouseAreaSelected(message); });
  }

  // The engine calls since the last look, as "name arguments".
  std::vector<std::string> Calls() {
    // Taking the commands empties the queue, so each look shows only what came after the one
    // before. Several tests call this just to discard what a preparation step sent.
    std::vector<std::string> calls;
    for (const auto& command : app_.takeCommands()) {
      if (command[0] != "call") continue;
      nlohmann::json arguments = command[2];
      // The first argument of each call is removed, so the expected texts hold only the name and
      // the values that matter.
      arguments.erase(arguments.begin());
      calls.push_back(command[1].get<std::string>() + " " + arguments.dump());
    }
    return calls;
  }

  // The popup's lines: its texts, "-" for a separator, an icon's file after " @".
  static std::vector<std::string> Lines(const webui::WPopupMenu& popup) {
    std::vector<std::string> lines;
    for (const webui::WMenuItem* item : popup.items()) {
      if (item->isSeparator()) {
        lines.push_back("-");
        continue;
      }
      const std::string& icon = item->icon();
      // Only the file name of the icon is kept, which makes the folder irrelevant to the
      // comparison. If there were no slash, rfind gives npos, adding 1 wraps to 0, and the whole
      // name is kept.
      lines.push_back(item->text() + (icon.empty() ? "" : " @" + icon.substr(icon.rfind('/') + 1)));
    }
    return lines;
  }

  // The folder is declared before the application, so it is destroyed after it and the page's file
  // stays available for the canvas's whole life.
  TempFolder folder_;
  webui::WApplication app_;
  qmk_imagew_canvas* canvas_ = nullptr;
  C_Varnex_Shared_Type_DataField field_;
  C_Varnex_Shared_OCR_Trigger trigger_;
  std::vector<std::string> signals_;
  int cursor_signals_ = 0;
};

}  // namespace

TEST_F(qmk_imagew_canvasMessagesTest, MessagesBecomeSignalsInMillimetres) {
  struct Case {
    const char* name;
    int mode;
    const char* message;
    std::vector<std::string> signals;
  };
  // Coordinates arrive in image pixels, lose their fraction and are then converted at 300 dpi. The
  // first drag, 600,900 to 300,600, is sorted into 300,600,600,900 and becomes 25.4,50.8,50.8,76.2
  // mm. A drag from 10.7 to 10.9 collapses to zero width, and 5 pixels are 0.42 mm, under the half
  // millimetre needed for an area. For a button, the last two numbers are the image point and are
  // used only where the button counts as a click.
  const Case cases[] = {
      {"a drag, corners ordered", 2, "AREASEL,600,900,300,600", {"area 25.4,50.8,50.8,76.2"}},
      {"fractions dropped: no area", 2, "AREASEL,10.7,20.2,10.9,20.8", {}},
      {"half a millimetre is not enough", 2, "AREASEL,300,300,305,400", {}},
      {"a click", 2, "LCLICK,300.9,600", {"click 25.4,50.8"}},
      {"a click with one coordinate", 2, "LCLICK,300", {}},
      {"a button in a table edit mode is a click", 103, "OBJOPER,F1,ocrp,1,5,5,300,600", {"click 25.4,50.8"}},
      {"a zone's properties", 2, "OBJOPER,F1,ocrp,1,5,5,300,600", {"properties F1 ocrp"}},
      {"a trigger's properties", 2, "OBJOPER,T1,trgp,5,5,5,0,0", {"trigger Total"}},
      {"an unknown owner", 2, "OBJOPER,nobody,ocrp,1,5,5,0,0", {}},
      {"an anchor zone outside the picking modes", 2, "OBJOPER,T1,trigger_anchor_zone,7,5,5,0,0", {}},
      {"an anchor zone while picking a table's trigger",
       8,
       "OBJOPER,T1,trigger_anchor_zone,7,5,5,0,0",
       {"grid link T1"}},
      {"an anchor zone in anchor mode", 6, "OBJOPER,T1,trigger_anchor_zone,7,5,5,0,0", {"field link T1"}},
      {"OBJSEL without a document type", 2, "OBJSEL,F1", {}},
      {"OBJSEL of an unknown id", 2, "OBJSEL,X9", {}},
      {"an unknown message", 2, "WHATEVER,1,2", {}},
      {"an empty message", 2, "", {}},
  };
  // Edit mode is on for the whole table of cases because the property and anchor buttons would
  // otherwise be dropped, and an empty list would prove nothing about the owner or the mode.
  canvas_->SetEditMode(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signals_.clear();
    // The mode is set for each message again, since a handled button can change it and would
    // otherwise influence the next case.
    app_.runWork([&] { canvas_->SetCursorMode(c.mode); });
    Send(c.message);
    EXPECT_EQ(signals_, c.signals);
  }
  // The canvas stays usable after a malformed message.
  signals_.clear();
  // The canvas must still answer after the malformed messages above: a click with one coordinate,
  // an unknown word and an empty text.
  Send("LCLICK,0,0");
  EXPECT_EQ(signals_, (std::vector<std::string>{"click 0.0,0.0"}));
}

// Every message goes to the program's log; a malformed one is logged as an exception.
TEST_F(qmk_imagew_canvasMessagesTest, MessagesAreLoggedAndAMalformedOneAsAnException) {
  TraceLog::Instance().SetFolder(folder_.Path());
  Send("LCLICK,10,20");
  // An area needs four coordinates and this message has two. The text is logged before it is
  // parsed, so the log holds both the message and the exception, and nothing escapes to the
  // caller.
  Send("AREASEL,1,2");
  // The log must be flushed before the file is read, or the lines might not be there yet.
  TraceLog::Instance().Flush();
  // TraceLog is one object shared by the whole program, so its folder is reset before the
  // temporary folder disappears with the fixture.
  TraceLog::Instance().SetFolder("");
  const std::string log = ReadWholeFile((folder_ / "varn_qmv.log").string());
  EXPECT_NE(log.find("qmk_imagew_canvas:onMouseAreaSelected::LCLICK,10,20"), std::string::npos) << log;
  EXPECT_NE(log.find("qmk_imagew_canvas:onMouseAreaSelected::AREASEL,1,2"), std::string::npos) << log;
  EXPECT_NE(log.find("qmk_imagew_canvas:onMouseAreaSelected::exception"), std::string::npos) << log;
}

// The browser draws the edit buttons, but the server decides on its own whether they count.
// Without edit mode these messages raise no signal and leave the mouse in text mode, whatever the
// page sent.
TEST_F(qmk_imagew_canvasMessagesTest, EditButtonsAreDroppedWithoutEditMode) {
  const char* const forged[] = {"OBJOPER,F1,ocrp,1,5,5,0,0", "OBJOPER,F1,ocrp_trg_err,15,5,5,0,0",
                                "OBJOPER,F1,trga,1,5,5,0,0", "OBJOPER,T1,trgp,5,5,5,0,0",
                                "OBJOPER,T1,trigger_anchor_zone,7,5,5,0,0"};
  for (const char* message : forged) {
    SCOPED_TRACE(message);
    Send(message);
  }
  EXPECT_TRUE(signals_.empty());
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_text);
  // A zone's select button is no edit button.
  Send("OBJOPER,F1,sel,1,5,5,0,0");
  // Selecting is allowed in both states, and it is answered with a call to the engine instead of a
  // signal.
  EXPECT_EQ(Calls(), (std::vector<std::string>{R"(cvSelectItem ["F1",true])"}));
  // With edit mode the anchor button makes the zone the target of the anchor mode.
  canvas_->SetEditMode(1);
  // One button does several things here: it announces the zone, switches to anchor mode, makes the
  // zone the target that a later click is linked to, and leaves automatic zoom on.
  Send("OBJOPER,F1,trga,1,5,5,0,0");
  EXPECT_EQ(signals_, (std::vector<std::string>{"zone Importe"}));
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_anchor);
  EXPECT_EQ(canvas_->target_guid, "F1");
  EXPECT_TRUE(canvas_->auto_zoom);
}

TEST_F(qmk_imagew_canvasMessagesTest, RightClickOffersBothZoomsAndOpensAtThePointer) {
  webui::WPopupMenu* offered = nullptr;
  canvas_->OnRightMenuPopup.connect([&](webui::WPopupMenu* menu) { offered = menu; });
  Send("RCLICK,120,80");
  ASSERT_NE(offered, nullptr);
  // The signal passes the canvas's own menu, so a listener may add lines to it but does not own
  // it.
  EXPECT_EQ(offered, canvas_->right_menu.get());
  EXPECT_EQ(Lines(*offered),
            (std::vector<std::string>{"Zoom alto @arrow_spread2.png", "Zoom ancho @arrow_spread_width.png"}));
  EXPECT_FALSE(offered->isHidden());
  // Discards what opening the menu sent, so the next look shows only the effect of the chosen
  // line.
  Calls();
  // Emitting the item's signal stands for the user's click. Item 1 is the width zoom, so exactly
  // one cvZoomWidth is expected.
  app_.runWork([&] { offered->itemAt(1)->triggered().emit(offered->itemAt(1)); });
  EXPECT_EQ(Calls(), (std::vector<std::string>{"cvZoomWidth []"}));
}

TEST_F(qmk_imagew_canvasMessagesTest, TooltipTitlesAndDetails) {
  // This item is local to the test, and the canvas holds only a pointer to it, so the pointer is
  // cleared at the end.
  varn_item doc(nullptr, varn_item::document, "D1");
  struct Case {
    const char* name;
    int kind;
    const char* owner;
    const char* code;
    std::string value, search_type, validated;
    std::vector<std::string> lines;
  };
  const std::string forty(40, 'a');
  // A tooltip message carries the kind of object, its owner, the button's code and a position. The
  // title comes from the code, while the lines below depend on the kind and the field's stored
  // values. A value of 40 characters is shown whole and one of 41 is cut to 40 plus dots. Search
  // type "12" is not known: the zone's button leaves the search line out, but the full properties
  // show it empty.
  const Case cases[] = {
      {"value of 40 characters, validated, search mask",
       1,
       "F1",
       "sel",
       forty,
       "5",
       "1",
       {"Click para seleccionar: Importe @about.png", "-", "Estado: Campo validado @check_green.png",
        "Valor actual:" + forty, "buscar:search_mask @ocr_text.png"}},
      {"value of 41 characters, not validated, hand digits",
       1,
       "F1",
       "sel",
       forty + "b",
       "8",
       "",
       {"Click para seleccionar: Importe @about.png", "-", "Error en campo:falta @error.png",
        "Valor actual:" + forty + "...", "buscar:hand_digits @ocr_handdigits.png"}},
      {"an unknown search type",
       1,
       "F1",
       "ocrp",
       "",
       "12",
       "",
       {"Click para ver propiedades OCR zona: Importe @about.png", "-", "Motor OCR:Tesseract (free)", "Charset:*"}},
      {"properties with an unknown search type",
       1,
       "F1",
       "prps",
       "",
       "12",
       "",
       {"Click para propiedades: Importe @about.png", "-", "Motor OCR:Tesseract (free)", "Charset:*",
        "buscar:", "Línea captura:first", "Ajustar zonas:", "Permitir espacios:true",
        "Permitir retorno carro:", ".....Formato fecha:dd/MM/yyyy"}},
      {"a trigger not found",
       5,
       "T1",
       "sel",
       "",
       "",
       "",
       {"Click para seleccionar/mover trigger: Total @about.png", "Trigger NO encontrado @error.png"}},
      {"a trigger's properties",
       8,
       "T1",
       "trgp",
       "",
       "",
       "",
       {"Click para propiedades: Total @about.png", "Trigger no encontrado @error.png"}},
      {"a Zaredor-Udu's options",
       11,
       "T1",
       "showoptions",
       "",
       "",
       "",
       {"Click para elegir valor (Importe) @about.png"}},
      {"the toolbar", 13, "c", "zoomw", "", "", "", {"Zoom ancho @about.png"}},
  };
  field_.properties = {{"ocrengine", "Tesseract (free)"},
                       {"Charset", "*"},
                       {"captureline", "first"},
                       {"allowspaces", "true"},
                       {"dateformat", "dd/MM/yyyy"}};
  // The text under "sysval_txt_" and the field's name is the reason for an error. It appears only
  // when the flag under "sysval_" is not "1", as in "Error en campo:falta".
  doc.set_FieldValue("sysval_txt_Importe", "falta");
  canvas_->document = &doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The search type, the value and the validation flag are written anew for each case, because
    // the field and the document are shared by all of them.
    field_.properties["Davezar"] = c.search_type;
    doc.set_FieldValue("Importe", c.value);
    doc.set_FieldValue("sysval_Importe", c.validated);
    Send(std::string("TOOLTIP,") + std::to_string(c.kind) + "," + c.owner + "," + c.code + ",100,40");
    ASSERT_NE(canvas_->info_popup, nullptr);
    EXPECT_EQ(Lines(*canvas_->info_popup), c.lines);
  }
  // A tooltip without a title leaves the popup open; another message closes it.
  webui::WPopupMenu* open = canvas_->info_popup.get();
  Send("TOOLTIP,13,c,scrollL,1,1");
  EXPECT_EQ(canvas_->info_popup.get(), open);
  Send("LCLICK,1,1");
  EXPECT_EQ(canvas_->info_popup, nullptr);
  // With no popup open, a message about an unknown owner or a button without a title must not
  // create an empty one.
  for (const char* silent : {"TOOLTIP,1,unknown,sel,1,1", "TOOLTIP,7,T9,sel,1,1", "TOOLTIP,13,c,scrollL,1,1"}) {
    SCOPED_TRACE(silent);
    Send(silent);
    EXPECT_EQ(canvas_->info_popup, nullptr);
  }
  // The document ends with this function, so the canvas must let go of it before the fixture takes
  // the canvas down.
  canvas_->document = nullptr;
}

TEST_F(qmk_imagew_canvasMessagesTest, EachModeSendsItsCursorAndCaptionOnce) {
  struct Case {
    int mode;
    std::string guid, caption;
    std::string cursor;
    std::vector<std::string> calls;
  };
  // The cases run in order on one canvas, and each starts from the mode the one before left. The
  // second mode 2 changes nothing and sends nothing. In mode 1 the guid "notdefined" means a zone
  // still to be created, and another guid means one to be moved. Mode 107 switches the drawn
  // cursor off, which is why 101, coming after it, has to switch it on again.
  const Case cases[] = {
      {2, "", "", "qmv/icons/cursor_textsel.cur", {R"(cvSetMouseCursorText ["Seleccionar texto:"])"}},
      {2, "", "", "qmv/icons/cursor_textsel.cur", {}},
      {1,
       "notdefined",
       "Importe",
       "qmv/icons/cur00001.cur",
       {R"(cvSetMouseCursorText ["Crear zona de captura:Importe"])"}},
      {1, "F1", "Importe", "qmv/icons/cur00001.cur", {R"(cvSetMouseCursorText ["Mover zona de captura:Importe"])"}},
      {3, "F1", "Importe", "qmv/icons/cursor_triggersel.cur", {R"(cvSetMouseCursorText ["Crear nuevo trigger:"])"}},
      {4, "", "", "", {}},  // no module: only the cross-hair, the caption kept
      {107,
       "",
       "",
       "qmv/icons/cursor_h.cur",
       {R"(setMouseCursorActive [false])", R"(cvSetMouseCursorText ["Arrastrar para mover la imagen."])"}},
      {101,
       "",
       "",
       "qmv/icons_o/24x24/arrow_barrier.png",
       {R"(setMouseCursorActive [true])", R"(cvSetMouseCursorText ["Click en nueva posición cabecera"])"}},
      {5, "", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.guid);
    const int before = cursor_signals_;
    app_.runWork([&] {
      canvas_->target_guid = c.guid;
      canvas_->target_caption = c.caption;
      canvas_->SetCursorMode(c.mode);
    });
    // The calls are taken once and kept, because a second look would find the queue empty.
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(canvas_->decorationStyle().cursorImage(), c.cursor);
    EXPECT_EQ(canvas_->decorationStyle().cursor(), webui::Cursor::Cross);
    // Modes 4 and 5 send the browser nothing here but still change the mode, so their signal is
    // expected even without calls. Only the repeated mode 2 leaves the counter where it was.
    const bool changed = !calls.empty() || (c.mode == 4 || c.mode == 5);
    EXPECT_EQ(cursor_signals_ - before, changed ? 1 : 0);
  }
  // A caption with a line break reaches the browser as one line.
  app_.runWork([&] { canvas_->SetZoneToolTarget("F1", "Importe", "Línea\ndos"); });
  app_.runWork([&] { canvas_->SetCursorMode(2); });
  EXPECT_EQ(Calls().back(), R"(cvSetMouseCursorText ["Seleccionar texto:Línea dos"])");
}

// The cursors and the popups' icons are drawn by the build from the host's icon table.
TEST_F(qmk_imagew_canvasMessagesTest, CursorsAndPopupIconsAreInTheIconTable) {
  const std::set<std::string> files = IconTableFiles(VARN_ICONS_TSV);
  // Checked on its own so that a table that could not be read is reported as such, and not as a
  // long row of missing icons.
  ASSERT_FALSE(files.empty()) << VARN_ICONS_TSV;
  TestModule module;
  app_.runWork([&] {
    // Mode 4 has an empty cursor image while no module is linked, and an empty name is not in the
    // table, so a module is needed before the loop.
    canvas_->LinkModule(0, 0, 0, "{MOD}", Address(reinterpret_cast<void*>(&TestModule::Message)), Address(&module));
  });
  for (int mode : {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 100, 101, 102, 103, 104, 105, 106, 107}) {
    SCOPED_TRACE(mode);
    app_.runWork([&] { canvas_->SetCursorMode(mode); });
    // The name is taken from the canvas after the mode is set, so a cursor changed in the canvas
    // without an entry in the table is caught.
    EXPECT_TRUE(files.count(canvas_->decorationStyle().cursorImage())) << canvas_->decorationStyle().cursorImage();
  }
  for (const char* icon :
       {"qmv/icons_o/16x16/about.png", "qmv/icons_o/16x16/arrow_spread2.png",
        "qmv/icons_o/16x16/arrow_spread_width.png", "qmv/icons_o/16x16/check_green.png", "qmv/icons_o/16x16/error.png",
        "qmv/icons/16x16/date-time.png", "qmv/icons_o/16x16/money_dollar.png", "qmv/icons/16x16/ocr_number.png",
        "qmv/icons/16x16/ocr_text.png", "qmv/icons/16x16/money_dollar.png", "qmv/icons_o/16x16/ocr_handdigits.png",
        "qmv/icons/16x16/ocr_handdigits.png"}) {
    SCOPED_TRACE(icon);
    EXPECT_TRUE(files.count(icon));
  }
  // The capture-table menus' icons.
  for (const char* icon : {"delete", "refresh", "copy", "check", "arrow_through", "table_selection_all",
                           "split_row_over", "split_row_under", "check_user", "line_break", "formula",
                           "spreadsheed_row", "table_selection_row", "gearwheels"}) {
    SCOPED_TRACE(icon);
    EXPECT_TRUE(files.count(std::string("qmv/icons_o/16x16/") + icon + ".png"));
  }
  for (const char* icon : {"qmv/icons_o/24x24/check.png", "qmv/icons_o/24x24/delete.png"}) {
    SCOPED_TRACE(icon);
    EXPECT_TRUE(files.count(icon));
  }
}

// Table mode replaces the caption with the module's alias and clears the zone's. SaveTarget must
// therefore run before the switch, or RestoreTarget would have nothing to bring back.
TEST_F(qmk_imagew_canvasMessagesTest, ToolTargetIsSavedAndRestoredAroundTableMode) {
  TestModule module;
  module.alias = "Lineas";
  C_LinkedModule* linked = nullptr;
  app_.runWork([&] {
    linked =
        canvas_->LinkModule(0, 0, 0, "{MOD}", Address(reinterpret_cast<void*>(&TestModule::Message)), Address(&module));
    canvas_->SetCursorMode(1);
    canvas_->SetZoneToolTarget("F1", "Importe", "");
    canvas_->active_module = linked;
  });
  EXPECT_EQ(canvas_->target_caption, "Importe");
  // Empties the queue, so the selection found at the end must come from the steps below.
  Calls();
  app_.runWork([&] {
    canvas_->SaveTarget();
    canvas_->SetCursorMode(4);
  });
  EXPECT_EQ(canvas_->cursor_text, "Crear tabla captura: Lineas");
  EXPECT_TRUE(canvas_->target_caption.empty());
  app_.runWork([&] { canvas_->RestoreTarget(); });
  EXPECT_EQ(canvas_->target_guid, "F1");
  EXPECT_EQ(canvas_->target_caption, "Importe");
  EXPECT_EQ(canvas_->selected_guid, "F1");
  EXPECT_EQ(canvas_->active_module, linked);
  const auto calls = Calls();
  // Restoring also selects the zone again in the browser. It passes false where the zone's own
  // select button passes true.
  EXPECT_NE(std::find(calls.begin(), calls.end(), R"(cvSelectItem ["F1",false])"), calls.end());
}

TEST_F(qmk_imagew_canvasMessagesTest, ZoomRequestsNeedAutoZoomAndAZone) {
  varn_client client;  // not connected: the type is only the canvas's current one
  C_Varnex_Shared_Type type(client);
  // The zone is in millimetres and the call in whole pixels: at 300 dpi, 30 mm is 354.33 and
  // becomes 354, 40 gives 472, and 50 gives 590.
  field_.left = 30, field_.top = 40, field_.right = 50, field_.bottom = 50;
  canvas_->doc_type = &type;
  app_.runWork([&] { canvas_->ZoomToOCRZone(&field_); });
  EXPECT_EQ(Calls(), (std::vector<std::string>{"cvZoomAreaPx [354,472,590,590]"}));
  // The switch holds back both the zone's zoom and the direct request in pixels.
  canvas_->auto_zoom = false;
  app_.runWork([&] {
    canvas_->ZoomToOCRZone(&field_);
    canvas_->ZoomAreaPx(1, 2, 3, 4);
  });
  EXPECT_TRUE(Calls().empty());
  // The type is a local object, so the canvas drops its pointer before the test ends.
  canvas_->doc_type = nullptr;
  app_.runWork([&] { canvas_->ScrollImage(3); });
  // Scrolling does not depend on automatic zoom, which is still off here. The number 3 matches no
  // direction, and the call goes out with an empty name.
  EXPECT_EQ(Calls(), (std::vector<std::string>{R"(cvScrollImage [""])"}));
}

TEST_F(qmk_imagew_canvasMessagesTest, ModulesRegisterOncePerGuid) {
  TestModule first, second;
  const std::intptr_t message = Address(reinterpret_cast<void*>(&TestModule::Message));
  C_LinkedModule* one = nullptr;
  C_LinkedModule* again = nullptr;
  app_.runWork([&] {
    one = canvas_->LinkModule(0, 0, 0, "{MOD}", message, Address(&first));
    // Linking the same guid again returns the existing registration and only swaps its reference
    // to the second module.
    again = canvas_->LinkModule(0, 0, 0, "{MOD}", message, Address(&second));
  });
  EXPECT_EQ(one, again);
  EXPECT_EQ(canvas_->linked_modules.size(), 1u);
  EXPECT_EQ(one->reference_object, &second);
  EXPECT_EQ(first.codes, (std::vector<std::string>{"set_indexmode"}));
  EXPECT_EQ(first.arguments, (std::vector<std::string>{"mode_index"}));
  // The mode is announced when a registration is created, not when it is reused, so the second
  // module has received nothing although later actions will reach it.
  EXPECT_TRUE(second.codes.empty());
  // In template mode; an empty guid registers nothing; a zero callback is never called.
  TestModule third;
  canvas_->template_mode = 1;
  app_.runWork([&] {
    canvas_->LinkModule(0, 0, 0, "{OTHER}", message, Address(&third));
    EXPECT_EQ(canvas_->LinkModule(0, 0, 0, "", message, Address(&third)), nullptr);
    // A registration without a callback is still a valid one and is counted, so the canvas has to
    // check the callback before it sends the mode.
    EXPECT_NE(canvas_->LinkModule(0, 0, 0, "{SILENT}", 0, Address(&third)), nullptr);
  });
  EXPECT_EQ(third.arguments, (std::vector<std::string>{"mode_template_definition"}));
  // The three are "{MOD}", "{OTHER}" and "{SILENT}"; the repeated guid and the empty one added
  // nothing.
  EXPECT_EQ(canvas_->linked_modules.size(), 3u);
  // Before any module linked through the bridge, nothing is registered from it.
  if (canvas_->viewer_bridge) {
    EXPECT_EQ(canvas_->CheckViewerObjectLink(), nullptr);
  }
  EXPECT_EQ(canvas_->linked_modules.size(), 3u);
  // The first registered module is the default one.
  app_.runWork([&] { canvas_->SetCursorMode(4); });
  EXPECT_EQ(canvas_->active_module, one);
  // Asking for a guid that was not linked leaves the active module alone instead of clearing it.
  app_.runWork([&] { canvas_->SetActivateLinkedModule("{NEVER}"); });
  EXPECT_EQ(canvas_->active_module, one);
}

TEST_F(qmk_imagew_canvasMessagesTest, TableButtonsActThroughTheirModule) {
  TestModule module;
  module.column.field_name = "Cantidad";
  C_LinkedModule* linked = LinkTable(module);
  // A table's button selects the table, makes its owner the active module and then changes the
  // mode, so the click that follows goes to the right module.
  Send("OBJOPER,G1,xgrid_headmove,9,5,5,0,0");
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_grid_head);
  EXPECT_EQ(canvas_->selected_guid, "G1");
  EXPECT_EQ(canvas_->active_module, linked);
  // In that mode a button is a click at the image point.
  Send("OBJOPER,G1,xgrid_col_move:C2,9,5,5,300,600");
  // The button's own action is ignored here: the user is placing the header, so only the image
  // point 300,600 counts, which is 25.4,50.8 mm.
  EXPECT_EQ(signals_, (std::vector<std::string>{"click 25.4,50.8"}));
  // Back to table mode, because in the header mode the next button would again be taken as a
  // click.
  app_.runWork([&] { canvas_->SetCursorMode(4); });
  Send("OBJOPER,G1,xgrid_col_move:C2,9,5,5,0,0");
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_grid_column);
  // The text after the colon is the column's id. The canvas keeps the address the module answered
  // with, not a copy, so moving the column changes the module's own record.
  EXPECT_EQ(canvas_->moving_column, &module.column);
  app_.runWork([&] { canvas_->SetCursorMode(4); });
  module.codes.clear();
  Send("OBJOPER,G1,xgrid_col_line_split_toggle:C2,9,5,5,0,0");
  EXPECT_EQ(module.column.split_position, 1);
  // The order matters: the column is fetched and changed first, and only then are the rows built
  // again with the new split. The two alias requests come after that, when the canvas is back in
  // table mode.
  EXPECT_EQ(module.codes,
            (std::vector<std::string>{"xgrid_getcolumn", "xgrid_rowsregen", "xgrid_getalias", "xgrid_getalias"}));
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_table);
  Send("TOOLTIP,9,G1,xgrid_col_remove:C2,1,1");
  ASSERT_NE(canvas_->info_popup, nullptr);
  EXPECT_EQ(canvas_->info_popup->itemAt(0)->text(), "Borrar columna(Cantidad)");
  // A column request answered without a record counts as unanswered.
  module.answer_column = false;
  // The reply is 1 but the record is null, so the canvas must test the record itself before it
  // enters the column mode.
  Send("OBJOPER,G1,xgrid_col_move:C2,9,5,5,0,0");
  EXPECT_EQ(canvas_->moving_column, nullptr);
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_table);
  // A module that fails leaves the canvas as it was.
  module.answer_column = true;
  module.fail_on = "xgrid_getcolumn";
  // The module throws while the column is being fetched. The exception stays inside the canvas,
  // and neither the mode nor the moving column is touched.
  Send("OBJOPER,G1,xgrid_col_move:C2,9,5,5,0,0");
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_table);
  EXPECT_EQ(canvas_->moving_column, nullptr);
  // This time the failure comes one step later, after the column has been found, and table mode
  // still has to be kept.
  module.fail_on = "xgrid_rowsregen";
  Send("OBJOPER,G1,xgrid_col_line_split_toggle:C2,9,5,5,0,0");
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_table);
  // Without edit mode the table's buttons do nothing.
  canvas_->SetEditMode(0);
  Send("OBJOPER,G1,xgrid_headmove,9,5,5,0,0");
  EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_table);
}

// A negative rule means one given page, so each of them checks the "current page" line, even -2
// while page 5 is shown. That line's own rule is made from the page on screen: on page 5 it sends
// -5, which would replace the -2 if chosen.
TEST(GridPageRuleItems, TheCurrentRuleIsCheckedAndTheCurrentPageSentNegative) {
  struct Case {
    int rule, page;
    const char* checked;  // the caption with the check mark
    int current_page_rule;
  };
  const Case cases[] = {{-2, 5, "Usar solo en hoja actual", -5},
                        {3, 2, "Usar en todas las hojas", -2},
                        {0, 1, "Usar en primera página", -1},
                        {7, 4, "En todas menos última página", -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::vector<grid_page_rule_item> items = grid_page_rule_items(c.rule, c.page);
    ASSERT_EQ(items.size(), 9u);
    std::vector<std::string> checked;
    for (const grid_page_rule_item& item : items)
      if (item.checked) checked.push_back(item.caption);
    // Comparing the whole list shows that exactly one line is checked, not merely that the right
    // one is among them.
    EXPECT_EQ(checked, std::vector<std::string>{c.checked});
    EXPECT_EQ(items[3].caption, "Usar solo en hoja actual");
    EXPECT_EQ(items[3].rule, c.current_page_rule);
    EXPECT_EQ(items[0].rule, 0);
    EXPECT_EQ(items[8].rule, 7);
  }
}

TEST_F(qmk_imagew_canvasMessagesTest, TheTableMenuChecksTheRuleAndEveryMenuClosesToTableMode) {
  TestModule module;
  module.alias = "Lineas";
  module.page_rule = "-2";
  module.column.field_name = "Cantidad";
  C_LinkedModule* linked = LinkTable(module);
  canvas_->page_number = 5;
  // Gives the canvas a zone as its target before each menu opens. Without it there would be
  // nothing to tell a restored target from one that was lost.
  const auto prepare = [&] {
    app_.runWork([&] {
      canvas_->SetCursorMode(qmk_imagew_canvas::mode_zone);
      canvas_->SetZoneToolTarget("F1", "Importe", "");
      canvas_->active_module = linked;
    });
  };
  // Closing a menu has two effects that are checked together: the mode goes to table mode, and the
  // zone that was the target before the menu opened is the target again.
  const auto expect_table_mode = [&](const char* menu) {
    SCOPED_TRACE(menu);
    EXPECT_EQ(canvas_->mouse_mode, qmk_imagew_canvas::mode_table);
    EXPECT_EQ(canvas_->target_guid, "F1");
    EXPECT_EQ(canvas_->selected_guid, "F1");
    EXPECT_EQ(canvas_->active_module, linked);
  };

  prepare();
  Send("OBJOPER,G1,xgrid_props,9,40,50,0,0");
  ASSERT_NE(canvas_->grid_menu, nullptr);
  const std::vector<std::string> lines = Lines(*canvas_->grid_menu);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "Borrar tabla captura @delete.png");
  EXPECT_EQ(lines[3], "-");
  EXPECT_EQ(lines[7], "Usar solo en hoja actual @check.png");
  EXPECT_EQ(lines[8], "Usar en todas las hojas");
  // The lists are cleared so that index 0 is the first action caused by the choice and not one
  // sent while the menu was built.
  module.codes.clear();
  module.params.clear();
  app_.runWork([&] {
    webui::WMenuItem* item = canvas_->grid_menu->itemAt(7);
    item->triggered().emit(item);
  });
  ASSERT_FALSE(module.codes.empty());
  EXPECT_EQ(module.codes[0], "xgrid_readpage");
  // The page is sent inside the action's param as -5, although the module's stored rule was -2.
  EXPECT_EQ(module.params[0], -5) << "minus the page shown";
  // Hiding stands for the user closing the menu, which is the moment when the canvas restores its
  // target.
  app_.runWork([&] { canvas_->grid_menu->hide(); });
  expect_table_mode("table menu");

  // Unanswered, the menu has the three table items only.
  module.page_rule.clear();
  prepare();
  Send("OBJOPER,G1,xgrid_props,9,40,50,0,0");
  EXPECT_EQ(Lines(*canvas_->grid_menu).size(), 4u);
  app_.runWork([&] { canvas_->grid_menu->hide(); });
  expect_table_mode("table menu without rules");

  prepare();
  Send("OBJOPER,G1,xgrid_col_properties:C2,9,40,50,300,600");
  ASSERT_NE(canvas_->column_menu, nullptr);
  // The menu is headed by the column's field name, taken from the module's record, not by the id
  // "C2" in the message.
  EXPECT_EQ(Lines(*canvas_->column_menu)[0], "Cantidad");
  app_.runWork([&] { canvas_->column_menu->hide(); });
  expect_table_mode("column menu");
}
