/*
 * Appends rows to the event track table. The validation event gathers its values from the batch,
 * its job and the document, then goes through the general insert, which needs a connected database
 * and runs its statement under CoreGuard.
 */
#include "varn_event_track.h"

#include "C_Varnex_Batch.h"
#include "client/varn_client.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "job/C_Varnex_Job.h"
#include "log/CoreLog.h"
#include "varn_item.h"

int varn_event_track::add_event(varn_client& client, const Event& event) {
  if (!client.IsQMVConnected()) return 0;
  return CoreGuard("varn_event_track::add_event", [&] {
    qmk_recordset rs(client);
    // An empty master key is stored as NULL, so documents without one do not share an empty key.
    if (event.masterkey.empty())
      rs.add_param_null("key");
    else
      rs.add_param("key", event.masterkey);
    rs.add_param("event", event.event_id);
    rs.add_param("now", NowLocalTm());
    rs.add_param("t1", event.text1);
    rs.add_param("guid1", event.guid1);
    rs.add_param("job", event.job_id);
    rs.add_param("batch", event.batch_id);
    rs.execute_or_throw(
        "INSERT INTO varnsys_event_track (SVKEY, EVENTID, RECDATE, EVENT_T1, EVENT_GUID1, JOBID, BATCHID) VALUES "
        "(:key, :event, :now, :t1, :guid1, :job, :batch)");
    return 1;
  });
}

int varn_event_track::add_doc_validation(varn_client& client, C_Varnex_Batch& batch, varn_item* document, bool passed) {
  if (!document || !batch.GetJob()) return 0;
  // The braces fill Event by position, so these values must follow the order of its fields: key,
  // event, result, document id, job folder, batch name.
  return add_event(client, {batch.GetDocMasterKey(document, 0), kDocValidation, passed ? "1" : "0",
                            document->get_guid(), batch.GetJob()->job_basedir(), batch.GetName()});
}
