#pragma once
// A pie of one model column, as Wt's Chart::WPieChart: one slice per row, its value from
// the data column and its label from the labels column, a brush per slice (the palette
// gives the others), labels inside or outside the pie with the label text and/or the
// percentage, and the data column's tool tips on the slices. Drawn in the browser by
// Chart.js (static/webui-chart.js draws the labels); any change of the model redraws it
// with the next reply. Perspective and shadow have no counterpart: the pie is flat.

#include "../WBrush.h"
#include "WAbstractChart.h"

#include <map>

namespace webui::Chart {

enum class LabelOption : unsigned {
  None = 0x00,
  Inside = 0x01,
  Outside = 0x02,
  TextLabel = 0x80,
  TextPercentage = 0x100,
};

inline constexpr WFlags<LabelOption> operator|(LabelOption a, LabelOption b) { return WFlags<LabelOption>(a) | b; }

class WPieChart : public WAbstractChart {
 public:
  WPieChart();
  ~WPieChart() override;

  // The model column of the slice labels; -1 (the default): no label text.
  void setLabelsColumn(int modelColumn);
  int labelsColumn() const { return labelsColumn_; }
  // The model column of the slice values; -1 (the default): no slices.
  void setDataColumn(int modelColumn);
  int dataColumn() const { return dataColumn_; }
  // The fill of the slice of `modelRow`.
  void setBrush(int modelRow, const WBrush& brush);
  WBrush brush(int modelRow) const;
  // Where the labels go (Inside or Outside) and what they show (TextLabel, TextPercentage);
  // None (the default): no labels.
  void setDisplayLabels(WFlags<LabelOption> options);
  WFlags<LabelOption> displayLabels() const { return labels_; }

  nlohmann::json chartConfiguration() const override;

 protected:
  std::string extraStyle() const override;

 private:
  nlohmann::json dataset() const;
  nlohmann::json labelOptions() const;

  int labelsColumn_ = -1;
  int dataColumn_ = -1;
  std::map<int, WBrush> brushes_;
  WFlags<LabelOption> labels_;
};

}  // namespace webui::Chart
