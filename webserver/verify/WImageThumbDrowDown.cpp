/*
 * Passes a click on the button image on as a menu request that carries the owning thumbnail and
 * the mouse event.
 */
#include "WImageThumbDrowDown.h"

#include <core/log/CNFLogAv.h>

WImageThumbDrowDown::WImageThumbDrowDown(WImageThumb* owner, const std::string& image_link)
    : webui::WImage(webui::WLink(image_link)), owner_(owner) {
  CNFLogAv log("varn_qmv.exe", "WImageThumbDrowDown::WImageThumbDrowDown");
  clicked().connect([this](const webui::WMouseEvent& event) { menu_clicked.emit(owner_, event); });
}
