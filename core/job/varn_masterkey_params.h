#pragma once
// The master-key value store of one job (table varnsys_masterkey_params): named values per
// master-key value, such as "MKV", "def_doc_type_<id>" or "WEBGRPST_<group>". The empty key
// holds the job's defaults.

#include <string>

class C_Varnex_Job;
class varn_client;

class varn_masterkey_params {
 public:
  varn_masterkey_params(varn_client& client, C_Varnex_Job& job);

  // Nonzero when the job knows the master-key value or the store holds values for it.
  int key_exist(const std::string& key);
  // The value, "" when absent. With `use_default` set, a value missing for the key is taken
  // from the empty key. The last flag is kept for callers; it changes nothing.
  std::string get_key_value(const std::string& key, const std::string& name, int use_default, int flag);
  int set_key_value(const std::string& key, const std::string& name, const std::string& value);
  int delete_key_value(const std::string& key, const std::string& name);

 private:
  bool Read(const std::string& key, const std::string& name, std::string& value);

  varn_client& client_;
  C_Varnex_Job& job_;
};
