#pragma once
// The value suggestions of the data-entry form's list fields. The suggestions live in another
// folder, which registers its factory at start (varn_register_field_popup); the form makes
// one for each list field that has a line edit, keeps it as long as its view and never
// includes that folder. The factory binds the suggestions to the edit itself.

#include <functional>
#include <memory>

class C_Varnex_Batch;
class varn_client;
class varn_inputform;
class varn_user_field_info;

namespace webui {
class WLineEdit;
class WObject;
}  // namespace webui

using varn_field_popup_factory =
    std::function<std::unique_ptr<webui::WObject>(varn_client* client, C_Varnex_Batch* batch, varn_inputform* form,
                                                  varn_user_field_info* field, webui::WLineEdit* edit)>;

// Registers the factory (once at start-up, before serving).
void varn_register_field_popup(varn_field_popup_factory factory);
// The registered factory's suggestions for the field's edit; null without a factory.
std::unique_ptr<webui::WObject> varn_create_field_popup(varn_client* client, C_Varnex_Batch* batch,
                                                        varn_inputform* form, varn_user_field_info* field,
                                                        webui::WLineEdit* edit);
