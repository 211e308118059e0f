/*
 * Exercises the bridge as a client of the loaded plugin library, through both direct calls and
 * name or id lookups. The helpers above the tests read one value each and check the status on the
 * way, and Snapshot joins them into one text so that a test can show that nothing else moved. Each
 * test makes its own bridge through the fixture, so no state passes from one to the next. The last
 * test follows the library's object and lock counts instead of the bridge's values.
 */
#include <platform/CPluginLoader.h>
#include <platform/IClassFactory.h>

#include <functional>
#include <sstream>
#include <vector>

#include "ViewerBridgeFixture.h"

namespace {

using namespace platform;
using Bridge = CPluginPtr<IQmvViewerBridge>;

// A value cut to 32 bits anywhere on the way would lose the upper part and fail the comparisons.
constexpr std::intptr_t kHigh = 0x7FFF00000000;  // above 32 bits, as addresses are here

// In the order of LinkModule's parameters: Link gives entry i the value kHigh + 1 + i, and the
// full-width test relies on that.
const char* const kLinkedNames[] = {"cbPaint", "cbMouseEvent", "cbCursor", "cbCursorText", "refobj"};

// An unknown name leaves the value at start, so the default of -5 keeps "not found" distinct from
// a stored 0.
std::intptr_t Linked(IQmvViewerBridge& bridge, std::string_view name, std::intptr_t start = -5) {
  std::intptr_t value = start;
  EXPECT_EQ(bridge.GetLinkedCB(name, value), S_OK);
  return value;
}

// Starts from "x" so that an empty answer proves the bridge wrote the string.
std::string LinkedGuid(IQmvViewerBridge& bridge) {
  std::string guid = "x";
  EXPECT_EQ(bridge.GetLinkedGuid(guid), S_OK);
  return guid;
}

// Reading has a side effect: the bridge drops the braces from its stored guid. The returned text
// is the same on every later read, so Snapshot can call this repeatedly.
std::string ActiveModule(IQmvViewerBridge& bridge) {
  std::string guid = "x";
  EXPECT_EQ(bridge.GetActiveControlModule(guid), S_OK);
  return guid;
}

// Links with five different values, so a callback stored in the wrong field shows up.
void Link(IQmvViewerBridge& bridge, std::string_view guid) {
  short res = -1;
  EXPECT_EQ(bridge.LinkModule(guid, kHigh + 1, kHigh + 2, kHigh + 3, kHigh + 4, kHigh + 5, res), S_OK);
  EXPECT_EQ(res, 1);
}

// Everything a reader can see of the bridge, as one text.
std::string Snapshot(IQmvViewerBridge& bridge) {
  float zoom = 0, x = 0, y = 0;
  double resx = 0, resy = 0;
  short labels = 0, text = 0;
  std::intptr_t words = 0;
  bridge.get_Zoom(zoom);
  bridge.get_PositionXmm(x);
  bridge.get_PositionYmm(y);
  bridge.get_xResolution(resx);
  bridge.get_yResolution(resy);
  bridge.get_ShowLabels(labels);
  bridge.get_ShowText(text);
  bridge.GetHOCRPointer(words);
  std::ostringstream out;
  out << zoom << " " << x << " " << y << " " << resx << " " << resy << " " << labels << " " << text << " " << words
      << " " << LinkedGuid(bridge) << " " << ActiveModule(bridge);
  // Linked values come last, in the order of kLinkedNames; the expected text in the updateinfo
  // test depends on this layout.
  for (const char* name : kLinkedNames) out << " " << Linked(bridge, name);
  return out.str();
}

// Looks the name up first and invokes by the id found, as a scripting caller does; a failed lookup
// is returned without invoking.
HRESULT LateGet(IDispatch& object, std::string_view name, CVariant& result) {
  DISPID id = 0;
  HRESULT hr = object.GetIDsOfNames(name, id);
  return Failed(hr) ? hr : object.Invoke(id, DISPATCH_PROPERTYGET, {}, result);
}

// The new value travels as a one-element argument span, and the result variant is needed only to
// satisfy the signature.
HRESULT LatePut(IDispatch& object, std::string_view name, const CVariant& value) {
  DISPID id = 0;
  HRESULT hr = object.GetIDsOfNames(name, id);
  CVariant ignored;
  return Failed(hr) ? hr : object.Invoke(id, DISPATCH_PROPERTYPUT, {&value, 1}, ignored);
}

// Wraps a typed getter so that getters of float, double, short and string fit one table column. T
// follows from the getter's out parameter.
template <class T>
std::function<CVariant(IQmvViewerBridge&)> Early(HRESULT (IQmvViewerBridge::*get)(T&)) {
  return [get](IQmvViewerBridge& bridge) {
    T value{};
    EXPECT_EQ((bridge.*get)(value), S_OK);
    return CVariant(value);
  };
}

using ViewerBridgeTest = ViewerBridgeFixture;

TEST_F(ViewerBridgeTest, PropertiesStartAtTheirInitialValuesAndRoundTrip) {
  using I = IQmvViewerBridge;
  // The early getter reads the same property without the dispatch table, which separates a wrong
  // table row from a wrong field.
  struct Case {
    const char* name;
    CVariant initial;
    CVariant put;
    CVariant after;
    std::function<CVariant(I&)> early;
  };
  // Two rows are special: AnimRate is read back early through get_Zoom because they share a value,
  // and checkprop accepts a put yet still reads as empty.
  const Case cases[] = {
      {"Zoom", 1.0f, 0.5f, 0.5f, Early(&I::get_Zoom)},
      {"PositionXmm", 0.0f, 12.5f, 12.5f, Early(&I::get_PositionXmm)},
      {"PositionYmm", 0.0f, -3.25f, -3.25f, Early(&I::get_PositionYmm)},
      {"AnimRate", 1.0f, 2.5f, 2.5f, Early(&I::get_Zoom)},
      {"ShowLabels", int16_t{0}, int16_t{1}, int16_t{1}, Early(&I::get_ShowLabels)},
      {"xResolution", 200.0, 300.5, 300.5, Early(&I::get_xResolution)},
      {"yResolution", 200.0, 150.0, 150.0, Early(&I::get_yResolution)},
      {"ShowText", int16_t{0}, int16_t{-1}, int16_t{-1}, Early(&I::get_ShowText)},
      {"checkprop", "", "any text", "", Early(&I::get_checkprop)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bridge for each case is required: on a shared one, the 0.5 put into Zoom would be
    // AnimRate's starting value instead of 1.0.
    Bridge bridge = NewBridge();
    ASSERT_TRUE(bridge);
    CVariant value;
    EXPECT_EQ(LateGet(*bridge, c.name, value), S_OK);
    EXPECT_EQ(value, c.initial);
    EXPECT_EQ(c.early(*bridge), c.initial);
    EXPECT_EQ(LatePut(*bridge, c.name, c.put), S_OK);
    EXPECT_EQ(LateGet(*bridge, c.name, value), S_OK);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(c.early(*bridge), c.after);
  }
}

// Checks the sharing in both directions, since a put on either property must be visible through
// the other.
TEST_F(ViewerBridgeTest, AnimRateIsTheZoom) {
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  float value = 0;
  EXPECT_EQ(bridge->put_AnimRate(2.5f), S_OK);
  bridge->get_Zoom(value);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(bridge->put_Zoom(0.5f), S_OK);
  bridge->get_AnimRate(value);
  EXPECT_EQ(value, 0.5f);
}

TEST_F(ViewerBridgeTest, NewBridgeHoldsNoLink) {
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  EXPECT_EQ(LinkedGuid(*bridge), "");
  EXPECT_EQ(ActiveModule(*bridge), "");
  for (const char* name : kLinkedNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Linked(*bridge, name), 0);
  }
  // Starts at -1 so that the 0 must come from the bridge.
  std::intptr_t words = -1;
  EXPECT_EQ(bridge->GetHOCRPointer(words), S_OK);
  EXPECT_EQ(words, 0);
}

TEST_F(ViewerBridgeTest, LinkedValuesComeBackByNameAtFullWidth) {
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  Link(*bridge, "{B0B0B0B0-0000-0000-0000-000000000001}");
  for (size_t i = 0; i < std::size(kLinkedNames); ++i) {
    SCOPED_TRACE(kLinkedNames[i]);
    // For example, cbCursor is entry 2, so it must return kHigh + 3.
    EXPECT_EQ(Linked(*bridge, kLinkedNames[i]), kHigh + 1 + static_cast<std::intptr_t>(i));
  }
  // Names compare with case; anything else leaves the caller's value.
  for (const char* name : {"CBPAINT", "RefObj", "cbPaint ", "", "cbunknown"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Linked(*bridge, name, 1234), 1234);
  }
}

TEST_F(ViewerBridgeTest, ActiveControlModuleLosesItsBracesAndLinkedGuidKeepsThem) {
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  Link(*bridge, "{B0B0B0B0-0000-0000-0000-000000000001}");
  EXPECT_EQ(ActiveModule(*bridge), "B0B0B0B0-0000-0000-0000-000000000001");
  // The second read covers the case where the stored guid has already lost its braces.
  EXPECT_EQ(ActiveModule(*bridge), "B0B0B0B0-0000-0000-0000-000000000001");
  EXPECT_EQ(LinkedGuid(*bridge), "{B0B0B0B0-0000-0000-0000-000000000001}");
}

// After a link and then a view update, the current guid is the view's, while the active module is
// still the linked one.
TEST_F(ViewerBridgeTest, UpdateinfoSetsTheViewAndLeavesTheLink) {
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  Link(*bridge, "{LINKED}");
  EXPECT_EQ(bridge->updateinfo(2.0f, 300.0f, 301.0f, 4.5f, 5.5f, 1, 1, "{VIEW}", kHigh + 0x12345678), S_OK);
  // The word value is kHigh + 0x12345678, that is 140733193388032 + 305419896 = 140733498807928.
  // The resolutions 300 and 301 and positions 4.5 and 5.5 differ so that swapped axes would be
  // noticed.
  EXPECT_EQ(Snapshot(*bridge), "2 4.5 5.5 300 301 1 1 140733498807928 {VIEW} LINKED " + std::to_string(kHigh + 1) +
                                   " " + std::to_string(kHigh + 2) + " " + std::to_string(kHigh + 3) + " " +
                                   std::to_string(kHigh + 4) + " " + std::to_string(kHigh + 5));
}

TEST_F(ViewerBridgeTest, MembersThatAnswerZeroChangeNothing) {
  using I = IQmvViewerBridge;
  // checkobj and the checkprop put have no result parameter, so their lambdas set r to 0
  // themselves and only the status and the snapshot are really tested.
  struct Case {
    const char* name;
    std::function<HRESULT(I&, short&)> call;
  };
  const Case cases[] = {
      {"ZoomWidth", [](I& b, short& r) { return b.ZoomWidth(r); }},
      {"UnlinkModule", [](I& b, short& r) { return b.UnlinkModule("{LINKED}", r); }},
      {"ModuleControlMode", [](I& b, short& r) { return b.ModuleControlMode("{LINKED}", r); }},
      {"UpdateControl", [](I& b, short& r) { return b.UpdateControl(r); }},
      {"checkobj", [](I& b, short& r) { return r = 0, b.checkobj(); }},
      {"checkprop put", [](I& b, short& r) { return r = 0, b.put_checkprop("text"); }},
  };
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  // UnlinkModule is later called with this very guid, which shows that even a matching guid leaves
  // the link in place.
  Link(*bridge, "{LINKED}");
  bridge->updateinfo(1.5f, 150.0f, 160.0f, 1.0f, 2.0f, 1, 0, "{VIEW}", kHigh);
  const std::string before = Snapshot(*bridge);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 9 so that a member that failed to write its result would be caught.
    short result = 9;
    EXPECT_EQ(c.call(*bridge, result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Snapshot(*bridge), before);
  }
}

TEST_F(ViewerBridgeTest, LateBoundCallersReachEveryMemberByNameAndDispatchId) {
  // Repeats the ids independently of the dispatch table, so an accidental change there fails here.
  const std::pair<const char*, DISPID> members[] = {
      {"Zoom", 4},           {"PositionXmm", 5},        {"PositionYmm", 6},
      {"AnimRate", 28},      {"ShowLabels", 36},        {"xResolution", 41},
      {"yResolution", 42},   {"ShowText", 47},          {"ZoomWidth", 8},
      {"UnlinkModule", 39},  {"ModuleControlMode", 40}, {"GetHOCRPointer", 43},
      {"UpdateControl", 44}, {"LinkModule", 38},        {"GetActiveControlModule", 45},
      {"checkobj", 101},     {"checkprop", 102},        {"GetLinkedGuid", 103},
      {"GetLinkedCB", 104},  {"updateinfo", 105},
  };
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  for (const auto& [name, dispid] : members) {
    SCOPED_TRACE(name);
    DISPID found = 0;
    EXPECT_EQ(bridge->GetIDsOfNames(name, found), S_OK);
    EXPECT_EQ(found, dispid);
  }

  CVariant result;
  // Only the five addresses and the guid are passed; the out parameter res comes back as the
  // Invoke result.
  const std::vector<CVariant> link = {
      "{MOD}", int64_t{kHigh + 1}, int64_t{kHigh + 2}, int64_t{kHigh + 3}, int64_t{kHigh + 4}, int64_t{kHigh + 5}};
  EXPECT_EQ(bridge->Invoke(38, DISPATCH_METHOD, link, result), S_OK);
  EXPECT_EQ(result, CVariant(int16_t{1}));
  // The caller's starting value for cblong cannot be given here, only the name; the number found
  // is the result.
  const std::vector<CVariant> name = {"cbCursor"};
  EXPECT_EQ(bridge->Invoke(104, DISPATCH_METHOD, name, result), S_OK);
  EXPECT_EQ(result, CVariant(int64_t{kHigh + 3}));
  // Arguments need not have the parameter's exact type: doubles are accepted for the float
  // resolutions and plain ints for the short flags.
  const std::vector<CVariant> view = {2.0f, 300.0, 300.0, 0.0f, 0.0f, 1, 1, "{VIEW}", int64_t{kHigh + 9}};
  EXPECT_EQ(bridge->Invoke(105, DISPATCH_METHOD, view, result), S_OK);
  EXPECT_EQ(bridge->Invoke(103, DISPATCH_METHOD, {}, result), S_OK);
  EXPECT_EQ(result, CVariant("{VIEW}"));
  EXPECT_EQ(bridge->Invoke(45, DISPATCH_METHOD, {}, result), S_OK);
  EXPECT_EQ(result, CVariant("MOD"));
  EXPECT_EQ(bridge->Invoke(43, DISPATCH_METHOD, {}, result), S_OK);
  EXPECT_EQ(result, CVariant(int64_t{kHigh + 9}));

  DISPID unknown = 0;
  EXPECT_EQ(bridge->GetIDsOfNames("ZoomHeight", unknown), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(unknown, DISPID_UNKNOWN);
  // Id 7 belongs to no row, so Invoke has to refuse it instead of reaching a neighbouring member.
  EXPECT_EQ(bridge->Invoke(7, DISPATCH_METHOD, {}, result), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ViewerBridgeTest, ObjectAnswersItsInterfacesWhateverTheIdSpelling) {
  Bridge bridge = NewBridge();
  ASSERT_TRUE(bridge);
  HRESULT hr = E_FAIL;
  // Lower case and braces here, upper case without braces in the constant: both spellings must
  // select the same interface and pointer.
  auto again = bridge.Query<IQmvViewerBridge>("{5a43b5a6-968f-409f-84b3-22fd8d2809b7}", &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(again.get(), bridge.get());
  auto identity = bridge.Query<IUnknown>(IID_IUnknown);
  for (const char* iid : {IID_IDispatch, DIID_Dvarn_imvw, DIID_Dvarn_imvwEvents}) {
    SCOPED_TRACE(iid);
    auto dispatch = bridge.Query<IDispatch>(iid, &hr);
    ASSERT_EQ(hr, S_OK);
    // Equal IUnknown pointers are how COM clients recognise one object behind different
    // interfaces, so every face has to lead back to the same one.
    EXPECT_EQ(dispatch.Query<IUnknown>(IID_IUnknown).get(), identity.get());
    // The image viewer's type library is not part of this system.
    DISPID id = 0;
    CVariant result;
    EXPECT_EQ(dispatch->GetIDsOfNames("Zoom", id), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(dispatch->Invoke(4, DISPATCH_PROPERTYGET, {}, result), TYPE_E_LIBNOTREGISTERED);
  }
  EXPECT_FALSE(bridge.Query<IUnknown>("4727E939-184A-4991-BDA8-A4402DC5B579", &hr));
  EXPECT_EQ(hr, E_NOINTERFACE);
}

TEST_F(ViewerBridgeTest, LibraryCanUnloadOnlyWithoutObjectsAndLocks) {
  EXPECT_EQ(library_->CanUnloadNow(), S_OK);
  Bridge first = NewBridge();
  Bridge second = NewBridge();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(library_->CanUnloadNow(), S_FALSE);
  // A second reference to the first object, not a third object: resetting first leaves that object
  // alive until copy is reset too.
  Bridge copy = first;
  first.Reset();
  EXPECT_EQ(library_->CanUnloadNow(), S_FALSE);
  copy.Reset();
  EXPECT_EQ(library_->CanUnloadNow(), S_FALSE);
  second.Reset();
  EXPECT_EQ(library_->CanUnloadNow(), S_OK);

  void* raw = nullptr;
  ASSERT_EQ(library_->GetClassObject(CLSID_QmvViewerBridge, IID_IClassFactory, &raw), S_OK);
  auto* factory = static_cast<IClassFactory*>(raw);
  EXPECT_EQ(factory->LockServer(true), S_OK);
  // The lock must outlast the factory that took it, so the library still has to refuse unloading
  // after this release.
  factory->Release();
  EXPECT_EQ(library_->CanUnloadNow(), S_FALSE);
  // Any factory of the library can undo the lock, because the count belongs to the module and not
  // to one factory object.
  ASSERT_EQ(library_->GetClassObject(CLSID_QmvViewerBridge, IID_IClassFactory, &raw), S_OK);
  factory = static_cast<IClassFactory*>(raw);
  EXPECT_EQ(factory->LockServer(false), S_OK);
  EXPECT_EQ(library_->CanUnloadNow(), S_FALSE);  // the factory itself is still referenced
  factory->Release();
  EXPECT_EQ(library_->CanUnloadNow(), S_OK);
}

}  // namespace
