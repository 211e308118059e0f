#pragma once
// The workspace's settings for the open batch, read once while the screen is built from the
// job's and the user's parameters.

struct qmk_indexview_settings {
  int simple_view = 0;
  int grid_on_open = 0;
  int close_on_back = 0;
  int allow_move = 0;
  int allow_delete = 0;
};
