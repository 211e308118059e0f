#pragma once
// What lists_bench measures of a list model scrolled as a person scrolls it: the heap its rows
// hold after the first page, after a number of rows and after the last row, and the way back
// to the top from there (the first page read again after it was dropped).

#include "BenchTiming.h"

#include <webui/WAbstractItemModel.h>

#include <malloc.h>

#include <cstddef>

// Bytes allocated and not freed: the heap's blocks in use and the large blocks malloc maps
// apart.
inline std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What the view asks of the rows it draws: every cell's text of rows [first, last).
inline void Draw(const webui::WAbstractItemModel& model, int first, int last) {
  for (int r = first; r < last; ++r)
    for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(r, c));
}

struct ScrollFigures {
  std::size_t first_page = 0, scrolled = 0, to_end = 0;  // heap above `before`
  int rows = 0, all = 0;                                 // rows read at `scrolled` and at the end
  double back_ms = 0;
};

// Scrolls a model that holds its first page, page by page (each drawn), past `deep_row`
// and then to the end; `before` is the heap before the model was made.
template <typename Model>
ScrollFigures ScrollThrough(Model& model, std::size_t before, int deep_row, int runs) {
  ScrollFigures figures;
  const int page = Model::kPageRows;
  figures.first_page = HeapInUse() - before;
  while (model.rowCount() < deep_row && model.ReadNext() > 0) Draw(model, model.rowCount() - page, model.rowCount());
  figures.scrolled = HeapInUse() - before;
  figures.rows = model.rowCount();
  while (model.ReadNext() > 0) Draw(model, model.rowCount() - page, model.rowCount());
  figures.to_end = HeapInUse() - before;
  figures.all = model.rowCount();
  const int last_pages = figures.all - Model::kKeptPages * page;
  figures.back_ms = MedianMs(
      runs, [&] { Draw(model, last_pages, figures.all); }, [&] { Draw(model, 0, page); });
  return figures;
}
