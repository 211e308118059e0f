#pragma once
// What the charts share, as Wt's Chart::WAbstractChart: the item model they draw (any
// change of it redraws the chart with the next reply), the plot-area padding, and the
// canvas that carries their Chart.js configuration to static/webui-chart.js.

#include "../WFlags.h"
#include "../WWidget.h"
#include "../web/ModelWatch.h"

#include <nlohmann/json.hpp>

#include <any>
#include <memory>
#include <string>

namespace webui::Chart {

class WAbstractChart : public WWidget {
 public:
  ~WAbstractChart() override;

  void setModel(std::shared_ptr<WAbstractItemModel> model);
  const std::shared_ptr<WAbstractItemModel>& model() const { return model_; }
  void setPlotAreaPadding(int padding, WFlags<Side> sides = AllSides);
  int plotAreaPadding(Side side) const;

  // The Chart.js configuration drawn from the model as it is now.
  virtual nlohmann::json chartConfiguration() const = 0;
  void render(std::string& out) const override;

 protected:
  WAbstractChart();
  void changed() { repaint(); }
  // {"top", "bottom", "left", "right"} of the padding.
  nlohmann::json paddingOptions() const;
  // The palette colour of series or slice `index` (it repeats after ten).
  static std::string paletteColor(std::size_t index);
  // A number, or the number a text holds; null otherwise.
  static nlohmann::json numberOrNull(const std::any& value);

  std::shared_ptr<WAbstractItemModel> model_;

 private:
  ModelWatch watch_;
  int padding_[4] = {0, 0, 0, 0};  // top, bottom, left, right
};

}  // namespace webui::Chart
