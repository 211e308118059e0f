/*
 * Ties the document list, batch list and job screens to their screen slots, then calls the
 * registration of the job configuration and document type pages, so one call covers them all.
 */
#include "RegisterListsScreens.h"

#include "qmk_viewbatches_app.h"
#include "qmk_viewdocuments_app.h"
#include "qmk_viewjobs_app.h"

#include <webserver/doctypes/RegisterDoctypesPages.h>
#include <webserver/jobcfg/RegisterJobcfgPages.h>
#include <webserver/session/qmk_register_screen_class.h>

void RegisterListsScreens() {
  qmk_register_screen_class<qmk_viewdocuments_app>(qmk_screen_slot::document_list);
  qmk_register_screen_class<qmk_viewbatches_app>(qmk_screen_slot::batch_list);
  qmk_register_screen_class<qmk_viewjobs_app>(qmk_screen_slot::jobs);
  RegisterJobcfgPages();
  RegisterDoctypesPages();
}
