/*
 * Exercises late-bound calls through a dispatch table on a small counter object. The table ties
 * names, ids and call kinds to the members of ICounter, and CDispatchImpl serves GetIDsOfNames and
 * Invoke from it. The tests cover name lookup, argument conversion with returned values, and the
 * error code of each refused call.
 */
#include <gtest/gtest.h>
#include <platform/CDispatchImpl.h>
#include <platform/IDispatch.h>

#include <vector>

namespace {

using namespace platform;

// A small dual interface with a method, a property and a member that fails.
class ICounter : public IDispatch {
 public:
  virtual HRESULT Add(int32_t a, short b, int32_t& sum) = 0;
  virtual HRESULT get_Name(std::string& name) = 0;
  virtual HRESULT put_Name(std::string_view name) = 0;
  virtual HRESULT Fail(int32_t& out) = 0;

 protected:
  ~ICounter() = default;
};

// Passed to CDispatchImpl as a template argument; the static is built on the first call and shared
// by all counters. Both Name rows carry id 2, so only the call kind tells the getter from the
// setter.
const CDispatchTable<ICounter>& CounterTable() {
  static const CDispatchTable<ICounter> table({
      DispatchRow<&ICounter::Add>("Add", 1, DISPATCH_METHOD),
      DispatchRow<&ICounter::get_Name>("Name", 2, DISPATCH_PROPERTYGET),
      DispatchRow<&ICounter::put_Name>("Name", 2, DISPATCH_PROPERTYPUT),
      DispatchRow<&ICounter::Fail>("Fail", 3, DISPATCH_METHOD),
  });
  return table;
}

// Lives on the stack: reference counting is not under test here.
class Counter final : public CDispatchImpl<ICounter, &CounterTable> {
 public:
  HRESULT QueryInterface(std::string_view, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT Add(int32_t a, short b, int32_t& sum) override {
    sum = a + b;
    return S_OK;
  }
  HRESULT get_Name(std::string& out) override {
    out = name;
    return S_OK;
  }
  HRESULT put_Name(std::string_view in) override {
    name = in;
    return S_OK;
  }
  HRESULT Fail(int32_t& out) override {
    // Sets the out value before failing, so the tests can check that 99 does not reach the
    // caller's result.
    out = 99;
    return E_FAIL;
  }
  std::string name = "first";
};

TEST(CDispatchTable, NamesResolveWithoutRegardToCase) {
  Counter counter;
  DISPID id = 0;
  EXPECT_EQ(counter.GetIDsOfNames("add", id), S_OK);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(counter.GetIDsOfNames("NAME", id), S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(counter.GetIDsOfNames("Subtract", id), DISP_E_UNKNOWNNAME);
  // A failed lookup must overwrite the 2 left by the previous one.
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST(CDispatchTable, InvokeConvertsArgumentsAndReturnsTheOutValue) {
  Counter counter;
  CVariant result;
  // The double 2.0 has to convert to the short parameter b, giving 40 + 2 = 42.
  std::vector<CVariant> args = {CVariant(40), CVariant(2.0)};
  EXPECT_EQ(counter.Invoke(1, DISPATCH_METHOD, args, result), S_OK);
  // Variant equality compares the held type too, so the sum must come back as a 32-bit integer.
  EXPECT_EQ(result, CVariant(42));

  std::vector<CVariant> name = {CVariant("second")};
  EXPECT_EQ(counter.Invoke(2, DISPATCH_PROPERTYPUT, name, result), S_OK);
  // Of the combined kinds only the property get matches a row with id 2, so the getter runs.
  EXPECT_EQ(counter.Invoke(2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, result), S_OK);
  EXPECT_EQ(result, CVariant("second"));
}

TEST(CDispatchTable, InvokeRefusesWhatDoesNotMatch) {
  struct Case {
    const char* what;
    DISPID id;
    uint16_t flags;
    std::vector<CVariant> args;
    HRESULT expected;
  };
  // The property put case also has too few arguments for Add; expecting DISP_E_MEMBERNOTFOUND
  // there fixes that the member is matched before the arguments are counted. 40000 is refused
  // because a short ends at 32767.
  const Case cases[] = {
      {"unknown dispatch id", 77, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {"method called as property put", 1, DISPATCH_PROPERTYPUT, {CVariant(1)}, DISP_E_MEMBERNOTFOUND},
      {"too few arguments", 1, DISPATCH_METHOD, {CVariant(1)}, DISP_E_BADPARAMCOUNT},
      {"too many arguments", 2, DISPATCH_PROPERTYGET, {CVariant(1)}, DISP_E_BADPARAMCOUNT},
      {"text for a number", 1, DISPATCH_METHOD, {CVariant("1"), CVariant(1)}, DISP_E_TYPEMISMATCH},
      {"number too big for short", 1, DISPATCH_METHOD, {CVariant(1), CVariant(40000)}, DISP_E_TYPEMISMATCH},
      {"number for a text", 2, DISPATCH_PROPERTYPUT, {CVariant(1)}, DISP_E_TYPEMISMATCH},
      {"the member's own failure", 3, DISPATCH_METHOD, {}, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counter counter;
    // A marker value that shows whether a failed call wrote to result.
    CVariant result("untouched");
    EXPECT_EQ(counter.Invoke(c.id, c.flags, c.args, result), c.expected);
    EXPECT_EQ(result, CVariant("untouched"));
    // Shows that the refused property put never reached put_Name.
    EXPECT_EQ(counter.name, "first");
  }
}

}  // namespace
