#pragma once
// The rows of a list read page by page from a source in a total order, of which only a few
// pages are held: a list scrolled through 100,000 rows keeps the pages last used and, per page
// read, where it starts (the position of the row before it). A dropped page is read again
// from its start when one of its rows is asked for, so it comes back with the same rows in
// the same order as long as the data did not change. Without a source (rows added whole)
// nothing is ever dropped.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

template <typename Row, typename Position>
class varn_RowWindow {
 public:
  // What a source reads: up to `limit` rows after `after` (from the first row without it),
  // the position of the last row it read (it may read rows it does not give, as a filter
  // applied after the query does) and whether the rows ended.
  struct Page {
    std::vector<Row> rows;
    std::optional<Position> last;
    bool at_end = false;
  };
  using Source = std::function<Page(const std::optional<Position>& after, int limit)>;

  varn_RowWindow(int page_size, int kept_pages) : page_size_(page_size), kept_pages_(kept_pages) {}

  // Drops every row and reads from `source` from now on (none: rows are added whole).
  void Reset(Source source = nullptr) {
    source_ = std::move(source);
    pages_.clear();
    starts_.assign(1, std::nullopt);
    reached_ = 0;
    at_end_ = !source_;
  }

  // The rows read so far.
  int reached() const { return reached_; }
  // Whether the source may have rows after the last page read.
  bool more() const { return !at_end_; }
  int page_size() const { return page_size_; }
  // The pages held now (for tests and figures).
  int held_pages() const { return static_cast<int>(pages_.size()); }

  // Reads the page after the last one; the number of rows it added. Throws what the source
  // throws (nothing changes then).
  int ReadNext() {
    if (at_end_ || !source_) return 0;
    const int page = static_cast<int>(starts_.size()) - 1;
    Page read = source_(starts_.back(), page_size_);
    const int added = static_cast<int>(read.rows.size());
    // A short page is the last one: the next page would start inside it.
    at_end_ = read.at_end || added < page_size_;
    if (added == 0) return 0;
    starts_.push_back(read.last);
    reached_ += added;
    Keep(page, std::move(read.rows));
    return added;
  }

  // Rows added whole, at the end (no source).
  void Append(std::vector<Row> rows) {
    for (Row& row : rows) {
      const int page = reached_ / page_size_;
      pages_[page].rows.push_back(std::move(row));
      ++reached_;
    }
  }

  // The row, read again with its page when it was dropped; null past the rows read. Throws
  // what the source throws.
  const Row* At(int row) {
    if (row < 0 || row >= reached_) return nullptr;
    const int page = row / page_size_;
    auto found = pages_.find(page);
    if (found == pages_.end()) found = Reread(page);
    found->second.used = ++clock_;
    const size_t at = static_cast<size_t>(row - page * page_size_);
    return at < found->second.rows.size() ? &found->second.rows[at] : nullptr;
  }

  // Every row held, in order, for changes that keep no source (sorting whole rows).
  std::vector<Row> TakeAll() {
    std::vector<Row> rows;
    for (auto& [page, held] : pages_)
      for (Row& row : held.rows) rows.push_back(std::move(row));
    Reset();
    return rows;
  }

  // The held rows of which `matches` holds, as row numbers (rows not held are not looked at).
  template <typename Matches>
  int FindHeld(Matches matches) const {
    for (const auto& [page, held] : pages_)
      for (size_t i = 0; i < held.rows.size(); ++i)
        if (matches(held.rows[i])) return page * page_size_ + static_cast<int>(i);
    return -1;
  }

 private:
  struct Held {
    std::vector<Row> rows;
    std::uint64_t used = 0;
  };

  typename std::map<int, Held>::iterator Reread(int page) {
    Page read = source_(starts_[static_cast<size_t>(page)], page_size_);
    return Keep(page, std::move(read.rows));
  }

  // Holds a page as the one used last, dropping the page used longest ago beyond the kept
  // number.
  typename std::map<int, Held>::iterator Keep(int page, std::vector<Row> rows) {
    auto [at, added] = pages_.insert_or_assign(page, Held{std::move(rows), ++clock_});
    while (source_ && static_cast<int>(pages_.size()) > kept_pages_) {
      auto oldest = pages_.begin();
      for (auto it = pages_.begin(); it != pages_.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      pages_.erase(oldest);
    }
    return at;
  }

  int page_size_;
  int kept_pages_;
  Source source_;
  std::map<int, Held> pages_;
  std::vector<std::optional<Position>> starts_{std::nullopt};  // page p is read after starts_[p]
  int reached_ = 0;
  bool at_end_ = true;
  std::uint64_t clock_ = 0;
};
