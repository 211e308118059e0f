#pragma once
// The thumbnail of one page of a batch in the thumbnail strip: its selection and deleted
// states, the document's status marks, the page's right-click menu request and the drop
// target for thumbnails dragged onto it.

#include <webui/Signal.h>
#include <webui/WColor.h>
#include <webui/WDropEvent.h>
#include <webui/WImage.h>
#include <webui/WMouseEvent.h>

#include <memory>
#include <string>

namespace webui {
class WCheckBox;
class WFileResource;
class WText;
}  // namespace webui

class varn_batch_docs_thumb_big;
class varn_item;
class WImageThumbDrowDown;

class WImageThumb : public webui::WImage {
 public:
  WImageThumb(const std::string& image_link, varn_batch_docs_thumb_big* owner);
  ~WImageThumb() override;

  void set_state_check(webui::WCheckBox* box);
  void set_selected(int selected, int notify);
  void set_as_deleted();
  void update_doc_status();

  void check_clicked();
  void image_clicked(const webui::WMouseEvent& event);
  void handle_mouse_up(const webui::WMouseEvent& event);

  varn_batch_docs_thumb_big* owner = nullptr;
  int selected = 0;
  int deleted = 0;
  webui::WCheckBox* check_box = nullptr;
  webui::WText* doc_caption = nullptr;
  webui::WText* page_caption = nullptr;
  webui::WText* ignored_caption = nullptr;
  WImageThumbDrowDown* drop_down = nullptr;
  webui::WImage* status_icon = nullptr;
  webui::WImage* valid_icon = nullptr;
  webui::WImage* viewed_icon = nullptr;
  // Serves the thumbnail file; shared with the image link, owned here.
  std::shared_ptr<webui::WFileResource> image_resource;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
  int page_index = 0;
  webui::WColor cell_color;
  int row = 0;
  int column = 0;
  int click_modifiers = 0;  // webui::KeyboardModifier flags of the last image click

  webui::Signal<WImageThumb*> thumb_selected;
  webui::Signal<WImageThumb*> thumb_deselected;
  webui::Signal<WImageThumb*, webui::WMouseEvent> thumb_menu;

 protected:
  void dropEvent(webui::WDropEvent event) override;
};
