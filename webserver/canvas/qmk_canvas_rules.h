#pragma once
// The canvas's rules for what a trigger shows: on which page, and the rectangles it carries;
// and how the canvas finds one of its objects by id.

#include <array>
#include <map>
#include <string>

// The object of that id in one of the canvas's maps, or null.
template <class Object>
Object* FindObject(const std::map<std::string, Object*>& objects, const std::string& id) {
  const auto found = objects.find(id);
  return found == objects.end() ? nullptr : found->second;
}

// A rectangle "left,top,right,bottom" (image pixels) widened by 2 pixels on every side;
// zeros when the text holds no rectangle ("%d,%d,%d,%d").
std::array<int, 4> WidenedRect(const std::string& text);

// Whether a trigger is drawn on page `page` (1-based) of `count`: a pattern trigger only on
// the page it was found on (0-based `found_page`), any other by its page rule.
bool TriggerShowsOnPage(bool pattern, int found_page, int rule, int page, int count);
