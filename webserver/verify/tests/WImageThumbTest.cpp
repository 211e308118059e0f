/*
 * Checks that a page thumbnail keeps its own state, its style class, its check box and the core
 * page's flag in step. The fixture builds one document with one page in memory and records the
 * thumbnail's signals as words in the order they arrive. The tests call the click handlers
 * directly with made-up mouse events, so no browser takes part.
 */
#include "WImageThumb.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <webui/WApplication.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>
#include <webui/WImage.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Builds the event from request parameters, the way one from a browser would be read. Button "0"
// is the left one and "2" the right one.
webui::WMouseEvent Click(const std::string& button, bool ctrl) {
  webui::ParameterList parameters = {{"_b", button}, {"_ctrl", ctrl ? "1" : "0"}};
  return webui::WMouseEvent::fromEvent(webui::EventData(parameters));
}

// A thumbnail of a page in a standalone tree, with its check box, recording its signals.
class WImageThumbTest : public ::testing::Test {
 protected:
  WImageThumbTest() : app_(webui::WEnvironment()) {
    document_ = fs_.add_document();
    page_ = fs_.add_page(document_, "0000000001/page.png");
    // The thumbnail and the check box belong to the application's root; the fixture keeps plain
    // pointers and must not delete them.
    thumb_ = app_.root()->addNew<WImageThumb>("page.jpg", nullptr);
    thumb_->document = document_;
    thumb_->page = page_;
    box_ = app_.root()->addNew<webui::WCheckBox>();
    thumb_->set_state_check(box_);
    thumb_->thumb_selected.connect([this](WImageThumb*) { signals_.push_back("selected"); });
    thumb_->thumb_deselected.connect([this](WImageThumb*) { signals_.push_back("deselected"); });
    thumb_->thumb_menu.connect([this](WImageThumb*, webui::WMouseEvent) { signals_.push_back("menu"); });
  }

  // Declared first so that it is constructed before any widget is added to its root and destroyed
  // after the other members.
  webui::WApplication app_;
  varn_fs fs_{"/tmp"};
  varn_item* document_ = nullptr;
  varn_item* page_ = nullptr;
  WImageThumb* thumb_ = nullptr;
  webui::WCheckBox* box_ = nullptr;
  std::vector<std::string> signals_;
};

}  // namespace

TEST_F(WImageThumbTest, ClicksToggleTheSelectionAndTheCorePageFollows) {
  thumb_->image_clicked(Click("0", false));
  EXPECT_EQ(thumb_->selected, 1);
  EXPECT_TRUE(thumb_->hasStyleClass("img_selected"));
  EXPECT_TRUE(box_->isChecked());
  EXPECT_EQ(page_->selected_flag, 1);
  thumb_->image_clicked(Click("0", false));
  EXPECT_EQ(page_->selected_flag, 0);
  EXPECT_FALSE(thumb_->hasStyleClass("img_selected"));
  thumb_->handle_mouse_up(Click("2", false));
  thumb_->handle_mouse_up(Click("0", false));  // only the right button asks for the menu
  // Comparing the whole list checks the order and also that nothing else was sent: the left
  // mouse-up adds no entry, and each click adds exactly one.
  EXPECT_EQ(signals_, (std::vector<std::string>{"selected", "deselected", "menu"}));
}

TEST_F(WImageThumbTest, ACheckBoxClickAfterACtrlClickKeepsTheControlModifier) {
  thumb_->image_clicked(Click("0", true));
  EXPECT_EQ(thumb_->click_modifiers, static_cast<int>(webui::KeyboardModifier::Control));
  // Imitates the browser, where the box has already changed by the time its handler runs.
  // check_clicked receives no mouse event, so the modifier can only come from the earlier image
  // click.
  box_->setChecked(false);
  thumb_->check_clicked();
  EXPECT_EQ(thumb_->selected, 0);
  EXPECT_EQ(thumb_->click_modifiers, static_cast<int>(webui::KeyboardModifier::Control));
  EXPECT_EQ(signals_, (std::vector<std::string>{"selected", "deselected"}));
}

TEST_F(WImageThumbTest, SelectingWithoutNotifyChangesTheLookAndThePageButEmitsNothing) {
  // The second argument switches the notification off, so code can set a selection without its own
  // listeners reacting to it.
  thumb_->set_selected(1, 0);
  EXPECT_TRUE(thumb_->hasStyleClass("img_selected"));
  EXPECT_TRUE(box_->isChecked());
  EXPECT_EQ(page_->selected_flag, 1);
  EXPECT_TRUE(signals_.empty());
}

TEST_F(WImageThumbTest, ADeletedThumbnailIgnoresEveryClickAndSelection) {
  // Selected first, because only then can the test tell the look, which deletion removes, from the
  // state, which it keeps. It is done without notification so that the signal list is still empty
  // at the end.
  thumb_->set_selected(1, 0);
  thumb_->set_as_deleted();
  EXPECT_FALSE(thumb_->hasStyleClass("img_selected"));
  EXPECT_EQ(thumb_->selected, 1);      // the state itself is kept
  EXPECT_EQ(page_->selected_flag, 1);  // and so is the core page's
  EXPECT_TRUE(box_->isHidden());
  EXPECT_EQ(thumb_->imageLink().url(), "qmv/icons/48x48/document_delete.png");
  thumb_->image_clicked(Click("0", false));
  thumb_->check_clicked();
  thumb_->handle_mouse_up(Click("2", false));
  // Even a direct request with notification on is ignored, not just clicks.
  thumb_->set_selected(0, 1);
  EXPECT_EQ(thumb_->selected, 1);
  EXPECT_EQ(page_->selected_flag, 1);
  EXPECT_TRUE(signals_.empty());
}

TEST_F(WImageThumbTest, StatusMarksFollowTheDocumentAndThePage) {
  // The icon pointers have not been assigned yet, so the call has to cope without them.
  thumb_->update_doc_status();  // without marks (show_status off) nothing changes
  auto* marks = app_.root()->addNew<webui::WContainerWidget>();
  thumb_->valid_icon = marks->addNew<webui::WImage>();
  thumb_->status_icon = marks->addNew<webui::WImage>();
  thumb_->viewed_icon = marks->addNew<webui::WImage>();
  struct Case {
    const char* name;
    int val_error;
    std::string viewed;
    std::string valid_icon, valid_tip, viewed_icon;
  };
  const Case cases[] = {
      {"valid, not viewed", 0, "0", "qmv/icons_o/16x16/check_green.png", "Documento sin errores",
       "qmv/icons_o/16x16/lightbulb_off.png"},
      {"with an error, viewed", 1, "1", "qmv/icons_o/16x16/error_red.png", "Importe: <b>no</b>",
       "qmv/icons_o/16x16/lightbulb_on.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_->val_error = c.val_error;
    // Set in both cases on purpose of contrast: without an error the fixed text is shown and this
    // one ignored, with an error it becomes the tooltip unchanged, tags included.
    document_->val_info = "Importe: <b>no</b>";
    page_->set_FieldValue("sys_web_viewed", c.viewed);
    // Both cases use the same thumbnail, so the second also shows that icons already set are
    // replaced. The error comes from the document and the viewed mark from the page.
    thumb_->update_doc_status();
    EXPECT_EQ(thumb_->valid_icon->imageLink().url(), c.valid_icon);
    EXPECT_EQ(thumb_->valid_icon->toolTip(), c.valid_tip);
    EXPECT_EQ(thumb_->viewed_icon->imageLink().url(), c.viewed_icon);
  }
}
