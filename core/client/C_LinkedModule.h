#pragma once
// A capture-table module linked to a page canvas through the viewer bridge: its guid and the
// callbacks it gave the bridge, with its own reference object passed back on every call. The
// modules run in this process; callbacks and reference are pointer-sized (the bridge carries
// them at pointer width, never truncated).

#include <cstdint>
#include <string>

class C_LinkedModule {
 public:
  // The action channel: the action record in the first position, no message, the reference;
  // nonzero when the module handled the action.
  using MessageCallback = unsigned int (*)(void* action, void* message, void* reference);
  using CursorTextCallback = std::string (*)(void* window, void* reference);
  using CursorCallback = void* (*)(void* window, void* reference);
  // Window, graphics, rectangle, zoom, two points, reference: stored, never called here.
  using PaintCallback = unsigned int (*)(void*, void*, void*, double, void*, void*, void* reference);

  C_LinkedModule(std::string name, MessageCallback message, CursorTextCallback cursor_text, CursorCallback cursor,
                 PaintCallback paint, void* reference)
      : name(std::move(name)),
        message_callback(message),
        cursor_text_callback(cursor_text),
        cursor_callback(cursor),
        paint_callback(paint),
        reference_object(reference) {}

  std::string name;  // the module's guid, as it gave it to the bridge
  MessageCallback message_callback = nullptr;
  CursorTextCallback cursor_text_callback = nullptr;
  CursorCallback cursor_callback = nullptr;
  PaintCallback paint_callback = nullptr;
  void* reference_object = nullptr;
};
