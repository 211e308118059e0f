#pragma once
// One of a job's user buttons, as the workspace shows it and a script reads and changes it
// (the script's `buttons` table): the script its click runs, the caption, the tooltip and the
// key text shown after it in brackets, the style class ("" for the default look), and whether
// it is shown and enabled.

#include <string>

struct varn_user_button {
  std::string script;
  std::string caption;
  std::string tooltip;
  std::string key_text;
  std::string style_class;
  bool visible = true;
  bool enabled = true;

  bool operator==(const varn_user_button&) const = default;
};
