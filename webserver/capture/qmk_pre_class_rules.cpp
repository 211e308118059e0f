/*
 * Maps the screen's mode to its texts and to the status written at the end, and takes apart or
 * completes the strings it works with. The functions keep no state, and a mode without its own
 * case is treated as creation.
 */
#include "qmk_pre_class_rules.h"

#include <cstdlib>

const char* qmk_mode_title(int mode) {
  switch (mode) {
    case 1:
      return "Pre-clasificando lote '{1}' en trabajo '{2}'";
    case 2:
      return "Pos-clasificando lote '{1}' en trabajo '{2}'";
    default:
      return "Creando lote '{1}' en trabajo '{2}'";
  }
}

const char* qmk_mode_finish_text(int mode) {
  switch (mode) {
    case 1:
      return "Finalizar preclasificación";
    case 2:
      return "Finalizar posclasificación";
    default:
      return "Guardar lote";
  }
}

const char* qmk_finish_batch_status(int mode) {
  switch (mode) {
    case 2:
      return "post_class";
    default:
      // A pre-classified batch goes to processing like a new one.
      return "created";
  }
}

std::string qmk_new_batch_name(const std::string& typed, const std::string& automatic) {
  return automatic.empty() ? typed : typed + " " + automatic;
}

std::pair<std::string, std::string> qmk_job_key_parts(const std::string& job_key) {
  // Searching from the end lets a name contain "@": "a@b@7" gives "a@b" and "7". Without an "@"
  // the identifier is empty.
  const std::size_t at = job_key.rfind('@');
  if (at == std::string::npos) return {job_key, ""};
  return {job_key.substr(0, at), job_key.substr(at + 1)};
}

int qmk_viewer_width(const std::string& stored) {
  // Leading digits count, so "640px" gives 640; "-5" falls back to 500.
  const int width = std::atoi(stored.c_str());
  return width > 0 ? width : 500;
}
