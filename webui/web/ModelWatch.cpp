/*
 * Connects one callback to eight signals of a model, after dropping the connections to the
 * previous model.
 */
#include "ModelWatch.h"

namespace webui {

void ModelWatch::watch(WAbstractItemModel* model, std::function<void()> changed) {
  connections_.clear();
  if (!model) return;
  // Takes and ignores whatever arguments a signal passes, so one lambda fits them all; each slot
  // holds its own copy of changed.
  auto any = [changed](auto&&...) { changed(); };
  connections_.emplace_back(model->rowsInserted().connect(any));
  connections_.emplace_back(model->rowsRemoved().connect(any));
  connections_.emplace_back(model->columnsInserted().connect(any));
  connections_.emplace_back(model->columnsRemoved().connect(any));
  connections_.emplace_back(model->dataChanged().connect(any));
  connections_.emplace_back(model->headerDataChanged().connect(any));
  connections_.emplace_back(model->layoutChanged().connect(any));
  connections_.emplace_back(model->modelReset().connect(any));
}

}  // namespace webui
