/*
 * Exercises the reference counting, identity and aggregation that CObjectRoot gives a small test
 * class, and the lock count that CPluginModule keeps for it. The tests get objects either through
 * a class factory or straight from CreateObject, and both ways feed the same module count, so each
 * lifetime test ends by expecting zero. COuter plays the owner in the aggregation test: it answers
 * for IUnknown itself and passes other ids to the inner object.
 */
#include <gtest/gtest.h>
#include <platform/CPluginModule.h>
#include <platform/IClassFactory.h>

namespace {

using namespace platform;

constexpr char IID_ITestThing[] = "11111111-2222-3333-4444-555555555555";
constexpr char CLSID_TestThing[] = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

class ITestThing : public IUnknown {
 public:
  virtual int Value() = 0;

 protected:
  // Protected and not virtual, so code outside cannot delete through an ITestThing pointer; an
  // object's life ends through Release.
  ~ITestThing() = default;
};

class CTestThing : public CObjectRoot, public ITestThing {
 public:
  CTestThing(CPluginModule& module, IUnknown* outer) : CObjectRoot(module, outer) {}
  int Value() override { return 7; }

 protected:
  void* FindInterface(std::string_view iid) override {
    // The caller casts the void pointer straight back to the interface it asked for, so each
    // branch must return the address of exactly that base. IUnknown is reached through ITestThing
    // each time, which keeps the identity pointer the same for every query.
    auto* thing = static_cast<ITestThing*>(this);
    if (SameId(iid, IID_IUnknown)) return static_cast<IUnknown*>(thing);
    if (SameId(iid, IID_ITestThing)) return thing;
    return nullptr;
  }
};

// An aggregating object: counts its own references and hands ITestThing to its inner object.
class COuter final : public IUnknown {
 public:
  HRESULT QueryInterface(std::string_view iid, void** object) override {
    if (SameId(iid, IID_IUnknown)) {
      AddRef();
      *object = static_cast<IUnknown*>(this);
      return S_OK;
    }
    // The inner pointer must be set before an id other than IUnknown is asked for.
    return inner->QueryInterface(iid, object);
  }
  uint32_t AddRef() override { return ++references; }
  // Only counts: the tests keep this object on the stack, so reaching zero deletes nothing.
  uint32_t Release() override { return --references; }
  uint32_t references = 1;
  IUnknown* inner = nullptr;
};

class ObjectRootTest : public ::testing::Test {
 protected:
  ObjectRootTest()
      : module_({{CLSID_TestThing, "TestThing Class", "Apartment", &CreateObject<CTestThing>}},
                {"99999999-0000-0000-0000-000000000001", "testLib", "1.0", 0x409, {}}) {}

  // The caller owns one reference and must release it. The id is written in braces and lower case,
  // unlike the registered one, so each call also checks that lookup ignores the notation. EXPECT
  // is used because a fatal assertion cannot return from a non-void function.
  IClassFactory* Factory() {
    void* raw = nullptr;
    EXPECT_EQ(module_.GetClassObject("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", IID_IClassFactory, &raw), S_OK);
    return static_cast<IClassFactory*>(raw);
  }

  CPluginModule module_;
};

TEST_F(ObjectRootTest, LockCountFollowsFactoriesObjectsAndServerLocks) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(module_.LockCount(), 1);
  void* raw = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestThing, &raw), S_OK);
  auto* thing = static_cast<ITestThing*>(raw);
  EXPECT_EQ(thing->Value(), 7);
  EXPECT_EQ(factory->LockServer(true), S_OK);
  factory->Release();
  // Factory, object and server lock made three; releasing the factory leaves two.
  EXPECT_EQ(module_.LockCount(), 2);
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
  factory = Factory();
  // A new factory undoes the lock taken through the released one, so the lock belongs to the
  // module.
  EXPECT_EQ(factory->LockServer(false), S_OK);
  factory->Release();
  EXPECT_EQ(module_.LockCount(), 0);
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

TEST_F(ObjectRootTest, RefusedRequestsLeaveNothingAlive) {
  // A non-null start value proves that a refused request clears the pointer.
  void* raw = reinterpret_cast<void*>(1);
  EXPECT_EQ(module_.GetClassObject("AAAAAAAA-BBBB-CCCC-DDDD-000000000000", IID_IClassFactory, &raw),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(raw, nullptr);
  IClassFactory* factory = Factory();
  raw = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, "00000000-0000-0000-0000-000000000009", &raw), E_NOINTERFACE);
  EXPECT_EQ(raw, nullptr);
  COuter outer;
  // With an outer object, the first request has to be for IUnknown; any other id is refused.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ITestThing, &raw), CLASS_E_NOAGGREGATION);
  factory->Release();
  EXPECT_EQ(module_.LockCount(), 0);
}

TEST_F(ObjectRootTest, IdentityIsTheSameForEveryInterface) {
  void* raw = nullptr;
  ASSERT_EQ(CreateObject<CTestThing>(module_, nullptr, IID_ITestThing, &raw), S_OK);
  auto* thing = static_cast<ITestThing*>(raw);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_IUnknown, &first), S_OK);
  ASSERT_EQ(static_cast<IUnknown*>(first)->QueryInterface("{00000000-0000-0000-c000-000000000046}", &second), S_OK);
  EXPECT_EQ(first, second);
  static_cast<IUnknown*>(first)->Release();
  static_cast<IUnknown*>(second)->Release();
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(module_.LockCount(), 0);
}

TEST_F(ObjectRootTest, AggregatedObjectDelegatesToItsOuter) {
  COuter outer;
  void* raw = nullptr;
  ASSERT_EQ(CreateObject<CTestThing>(module_, &outer, IID_IUnknown, &raw), S_OK);
  outer.inner = static_cast<IUnknown*>(raw);
  // Creation takes no reference on the outer, as the two would otherwise keep each other alive.
  EXPECT_EQ(outer.references, 1u);

  void* thingRaw = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_ITestThing, &thingRaw), S_OK);
  auto* thing = static_cast<ITestThing*>(thingRaw);
  EXPECT_EQ(outer.references, 2u);  // the interface's reference is the outer's
  void* identity = nullptr;
  // The query goes to the outer and raises its count to 3; the two releases below bring it back to
  // 1.
  ASSERT_EQ(thing->QueryInterface(IID_IUnknown, &identity), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  static_cast<IUnknown*>(identity)->Release();
  thing->Release();
  EXPECT_EQ(outer.references, 1u);

  EXPECT_EQ(module_.LockCount(), 1);
  // This pointer carries the inner object's own count, so releasing it ends the inner object and
  // leaves the outer's count alone.
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(module_.LockCount(), 0);
}

}  // namespace
