// What a capture zone makes of the text read in it, and what each image treatment does to a
// crop.

#include <core/image/ZoneTreatment.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/ocr/ZoneValue.h>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <map>

namespace {

// The field carries no position, since these tests start from text that has already been read.
C_Varnex_Shared_Type_DataField Zone(const std::map<std::string, std::string>& properties) {
  C_Varnex_Shared_Type_DataField field;
  field.datafield = "Importe";
  field.properties = properties;
  return field;
}

// Each case runs the text through one set of properties. A text in which the wanted value is not
// found gives an empty value, as with the date 45/45/2024.
TEST(ZoneCapture, EachKindAndCleaningFindsItsValue) {
  struct Case {
    const char* read;
    // Davezar picks the kind: in these cases 0 finds a date, 1 an amount, 2 a run of digits, 3 a
    // tax number and 5 a match of searchmask. 7 and 8 fix the decimal sign to point or comma, 9 to
    // 11 set off the last two to four digits as decimals, and 4, 6 or none keep the text.
    std::map<std::string, std::string> properties;
    // Grouping signs go and the decimal sign stays, so 1.234,50 gives 1234,50. Implied decimals
    // are padded with zeros: 5 with two decimals gives 0,05. The Buddhist year 2567 becomes 2567 -
    // 543 = 2024.
    const char* value;
  } cases[] = {
      // Kinds, "" read as any text.
      {"Factura 2024 nº 17", {}, "Factura 2024 nº 17"},
      {"Factura 2024 nº 17", {{"Davezar", "6"}}, "Factura 2024 nº 17"},
      {"Fecha: 07/03/2024 Madrid", {{"Davezar", "0"}, {"dateformat", "dd/MM/yyyy"}}, "07/03/2024"},
      {"Date 2024/03/07", {{"Davezar", "0"}, {"dateformat", "yyyy/MM/dd"}}, "2024/03/07"},
      {"วันที่ 07/03/2567", {{"Davezar", "0"}, {"dateformat", "Buddhist calendar"}}, "07/03/2024"},
      {"Fecha: 45/45/2024", {{"Davezar", "0"}, {"dateformat", "dd/MM/yyyy"}}, ""},
      {"Total 1.234,50 EUR", {{"Davezar", "1"}, {"decimalseparator", ","}}, "1234,50"},
      {"Total 1,234.50 USD", {{"Davezar", "1"}, {"decimalseparator", "."}}, "1234.50"},
      {"Pedido 00412 linea 3", {{"Davezar", "2"}}, "00412"},
      {"CIF: B-12345678 Madrid", {{"Davezar", "3"}}, "B12345678"},
      {"NIF 12345678Z", {{"Davezar", "3"}}, "12345678Z"},
      {"EU VAT ESX1234567X", {{"Davezar", "3"}}, "ESX1234567X"},
      {"Proveedor ACME", {{"Davezar", "4"}}, "Proveedor ACME"},
      {"Ref A1234 lote", {{"Davezar", "5"}, {"searchmask", "A9999"}}, "A1234"},
      {"Ref AB-1234 lote", {{"Davezar", "5"}, {"searchmask", "AA-9999"}}, "AB-1234"},
      {"Nº 12345 de", {{"Davezar", "5"}, {"searchmask", "99°"}}, "12345"},
      {"Total 1,234.5", {{"Davezar", "7"}}, "1234.5"},
      {"Total 1.234,5", {{"Davezar", "8"}}, "1234,5"},
      {"Total 123456", {{"Davezar", "9"}}, "1234.56"},
      {"Total 123456", {{"Davezar", "10"}}, "123.456"},
      {"Total 123456", {{"Davezar", "11"}}, "12.3456"},
      {"Total 5", {{"Davezar", "9"}, {"decimalseparator", ","}}, "0,05"},
      // Negative formats.
      {"Saldo -599,00", {{"Davezar", "8"}, {"negativeformat", "0"}}, "-599,00"},
      {"Saldo 599,00-", {{"Davezar", "8"}, {"negativeformat", "0"}}, "-599,00"},
      {"Saldo 599,00-", {{"Davezar", "8"}, {"negativeformat", "1"}}, "599,00"},
      {"Saldo 599,00-", {{"Davezar", "8"}, {"negativeformat", "2"}}, "-599,00"},
      {"Saldo (599,00)", {{"Davezar", "8"}, {"negativeformat", "3"}}, "-599,00"},
      {"Saldo 9.128,25C", {{"Davezar", "8"}, {"negativeformat", "4"}}, "-9128,25"},
      {"Saldo 9.128,25CR", {{"Davezar", "8"}, {"negativeformat", "5"}}, "-9128,25"},
      {"Saldo 9.128,25CR", {{"Davezar", "8"}, {"negativeformat", "4"}}, "9128,25"},
      // Capture line.
      {"uno\ndos\ntres\ncuatro", {{"captureline", "all"}}, "uno\ndos\ntres\ncuatro"},
      {"uno\ndos\ntres\ncuatro", {{"captureline", "first"}}, "uno"},
      {"uno\ndos\ntres\ncuatro", {{"captureline", "last"}}, "cuatro"},
      {"uno\ndos\ntres\ncuatro", {{"captureline", "intermedian"}}, "dos\ntres"},
      {"uno\n\ndos\ntres\ncuatro", {{"captureline", "3"}}, "tres"},
      {"uno\ndos", {{"captureline", "5"}}, ""},
      // Removal, expression, spaces and line breaks.
      {"Total: 12,50 EUR", {{"removestring", "Total:|EUR"}}, "12,50"},
      {"Cuenta 1234 5678 fin", {{"regexp", "\\d{4} \\d{4}"}}, "1234 5678"},
      {"sin cifras", {{"regexp", "\\d{10}"}}, ""},
      {"Cuenta 1234 5678", {{"regexp", "\\d{4} \\d{4}"}, {"allowspaces", "false"}}, "12345678"},
      {"Calle Mayor\n28001 Madrid", {{"allowcr", "false"}}, "Calle Mayor 28001 Madrid"},
      {"Calle Mayor\n28001 Madrid", {{"allowcr", "true"}}, "Calle Mayor\n28001 Madrid"},
      {"Calle Mayor\n28001", {{"allowcr", "false"}, {"allowspaces", "false"}}, "CalleMayor28001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    EXPECT_EQ(CaptureZoneValue(c.read, Zone(c.properties)), c.value);
  }
}

// "*" and a missing property both give the empty set, and the "hand:" prefix is cut off before the
// characters are handed on.
TEST(ZoneCapture, CharacterSetsGiveTheEngineItsCharacters) {
  EXPECT_EQ(ZoneCharacterSet(Zone({{"Charset", "*"}})), "");
  EXPECT_EQ(ZoneCharacterSet(Zone({})), "");
  EXPECT_EQ(ZoneCharacterSet(Zone({{"Charset", "0123456789"}})), "0123456789");
  EXPECT_EQ(ZoneCharacterSet(Zone({{"Charset", "hand:0123456789.,"}})), "0123456789.,");
}

// A crop with a black bar in the middle of white paper.
cv::Mat BarCrop() {
  // The bar covers 80 x 20 of 20000 pixels, 8 per cent. Its place, x 60 to 139 and y 40 to 59, is
  // what the numbers in the fitting test rest on.
  cv::Mat crop(100, 200, CV_8UC1, cv::Scalar(255));
  cv::rectangle(crop, cv::Rect(60, 40, 80, 20), cv::Scalar(0), cv::FILLED);
  return crop;
}

TEST(ZoneTreatment, StrokesGrowAndShrinkByStrength) {
  const cv::Mat crop = BarCrop();
  const double ink = InkRatio(crop);
  // Both start from the untreated ink, so strength 1 has to change the crop and strength 2 has to
  // change it further.
  double last_grown = ink, last_thinned = ink;
  for (int strength : {1, 2}) {
    SCOPED_TRACE(strength);
    ZoneTreatment thicken;
    // Here dilate means more ink. OpenCV's own dilate widens bright areas, which on dark strokes
    // over white paper would thin them.
    thicken.dilate = strength;
    const double grown = InkRatio(TreatZoneCrop(crop, thicken));
    EXPECT_GT(grown, last_grown);
    ZoneTreatment thin;
    thin.erode = strength;
    const double thinned = InkRatio(TreatZoneCrop(crop, thin));
    EXPECT_LT(thinned, last_thinned);
    last_grown = grown;
    last_thinned = thinned;
  }
  EXPECT_EQ(InkRatio(TreatZoneCrop(crop, ZoneTreatment{})), ink);
}

TEST(ZoneTreatment, ThresholdsTakeTheBackgroundAwayAndNoiseGoes) {
  // Dark grey paper, darker text: a global cut at mid-grey takes the whole crop for ink.
  cv::Mat crop(100, 200, CV_8UC1, cv::Scalar(110));
  // This bar is 480 of 20000 pixels, 2.4 per cent, so a ratio below 10 after treatment means that
  // the paper has turned white.
  cv::rectangle(crop, cv::Rect(60, 40, 80, 6), cv::Scalar(10), cv::FILLED);
  EXPECT_GT(InkRatio(crop), 99);
  for (const char* mode : {"GAUSSIAN", "MEAN"}) {
    SCOPED_TRACE(mode);
    ZoneTreatment treatment;
    treatment.threshold = mode;
    EXPECT_LT(InkRatio(TreatZoneCrop(crop, treatment)), 10);
  }
  ZoneTreatment off;
  // The word "false" switches thresholding off, and the grey paper counts as ink again.
  off.threshold = "false";
  EXPECT_GT(InkRatio(TreatZoneCrop(crop, off)), 99);

  cv::Mat specks = BarCrop();
  // The specks run diagonally from (10, 5) to (181, 81) without touching each other. Five of the
  // twenty fall inside the bar and add no ink.
  for (int i = 0; i < 20; ++i) specks.at<uchar>(5 + i * 4, 10 + i * 9) = 0;
  EXPECT_EQ(InkBlobCount(specks), 1);  // specks are not blobs
  const double with_specks = InkRatio(specks);
  ZoneTreatment noise;
  noise.remove_noise = true;
  const cv::Mat clean = TreatZoneCrop(specks, noise);
  EXPECT_LT(InkRatio(clean), with_specks);
  // The left 50 columns hold five specks and no part of the bar, so no dark pixel may remain
  // there.
  EXPECT_EQ(cv::countNonZero(clean(cv::Rect(0, 0, 50, 100)) < 128), 0);
}

TEST(ZoneTreatment, FittingShrinksTheZoneToItsInk) {
  const cv::Mat page = BarCrop();
  // The bar gains a margin of 2 pixels on each side: 60 - 2 = 58, 40 - 2 = 38, 80 + 4 = 84 and 20
  // + 4 = 24.
  EXPECT_EQ(FitZoneToInk(page, cv::Rect(10, 10, 180, 80)), cv::Rect(58, 38, 84, 24));
  EXPECT_EQ(FitZoneToInk(page, cv::Rect(0, 0, 40, 40)), cv::Rect(0, 0, 40, 40));          // no ink: kept
  // The crop is 200 x 100, which leaves 200 - 150 = 50 by 100 - 80 = 20 of the zone.
  EXPECT_EQ(FitZoneToInk(page, cv::Rect(150, 80, 100, 100)), cv::Rect(150, 80, 50, 20));  // clipped
}

TEST(ZoneTreatment, MarksAreMeasuredByInkAndBlobs) {
  cv::Mat box(60, 60, CV_8UC1, cv::Scalar(255));
  cv::rectangle(box, cv::Rect(5, 5, 50, 50), cv::Scalar(0), 2);
  // The frame of an empty box is ink too, so a mark has to be judged against this ratio and not
  // against zero.
  const double empty_ink = InkRatio(box);
  EXPECT_EQ(InkBlobCount(box), 1);
  cv::line(box, {15, 15}, {45, 45}, cv::Scalar(0), 4);
  cv::line(box, {45, 15}, {15, 45}, cv::Scalar(0), 4);
  EXPECT_GT(InkRatio(box), empty_ink + 5);
  EXPECT_EQ(InkBlobCount(cv::Mat(10, 10, CV_8UC1, cv::Scalar(255))), 0);
}

}  // namespace
