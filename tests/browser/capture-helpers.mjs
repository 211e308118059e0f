// What the batch creation screen's browser tests share: the batch's row, its documents'
// states and the activity rows, read from the data folder's database.
import { query } from './qmv-helpers.mjs';

export function batchRow(data, name) {
  return query(data, `SELECT status, batch_documents, batch_images FROM qmv_batches_status WHERE batch_name = '${name}'`)[0];
}

export function documentStates(data, name) {
  return query(data, `SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b ON b.id_batch = d.id_batch
    WHERE b.batch_name = '${name}' ORDER BY d.docpos`).map((row) => row[0]);
}

export function activities(data, activity) {
  return query(data, `SELECT code, to_obj_type FROM qmv_user_activity WHERE activity = '${activity}' ORDER BY id`);
}
