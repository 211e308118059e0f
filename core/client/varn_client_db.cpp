// The database helpers' constructors that take a client: they live with the client so that
// db/ stays below it and never includes it.
#include "client/varn_client.h"
#include "db/qmk_db.h"
#include "db/qmk_recordset.h"

qmk_db::qmk_db(varn_client& client) : qmk_db(client.db()) {}

qmk_recordset::qmk_recordset(varn_client& client) : qmk_recordset(client.db()) {}
