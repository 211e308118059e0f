#pragma once
// Work on many items spread over threads, as the processing steps and the intake do it: each
// thread takes the next item until none is left, and the caller learns of each finished item
// on its own thread (where the batch's tree may change), in the order they finish or in the
// order of the items. The threads are the caller's number (varn_client::GetActiveCores).

#include <cstddef>
#include <functional>

class ParallelWork {
 public:
  // One item's work, on a worker thread; it keeps its result where the caller reads it.
  using Work = std::function<void(std::size_t index)>;
  // Called once on each worker thread, so that a thread keeps its own state (an OCR engine)
  // from one item to the next.
  using WorkMaker = std::function<Work()>;
  using Done = std::function<void(std::size_t index)>;
  using Cancelled = std::function<bool()>;
  enum class Order { Finished, Given };

  explicit ParallelWork(int threads, Order order = Order::Finished);

  // Runs the work of every index of [0, count) and `on_done` for each on the calling thread
  // once its work returned. `cancelled`, asked on the calling thread between items, stops
  // further items from starting once it is true; the items under way finish and are reported
  // (in Given order, only those whose earlier items all finished). An exception from a work
  // stops the run the same way and is thrown again here once every thread ended. The number
  // of items reported.
  std::size_t Run(std::size_t count, const WorkMaker& make_work, const Done& on_done, const Cancelled& cancelled);
  std::size_t Run(std::size_t count, const Work& work, const Done& on_done, const Cancelled& cancelled);

 private:
  int threads_;
  Order order_;
};
