#pragma once
// The late-bound members of one interface: name, dispatch id, call kind and a caller that
// converts the arguments, calls the member through the interface and returns its
// [out, retval] value. Rows are built from member pointers with DispatchRow<&I::Member>.

#include <algorithm>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <common/TextUtils.h>
#include "CVariant.h"
#include "PluginTypes.h"

namespace platform {

template <class Interface>
class CDispatchTable {
 public:
  using Caller = HRESULT (*)(Interface&, std::span<const CVariant>, CVariant&);
  struct Row {
    std::string_view name;
    DISPID dispid;
    uint16_t kind;  // one of the DISPATCH_ flags
    Caller call;
  };

  explicit CDispatchTable(std::vector<Row> rows) : rows_(std::move(rows)) {}

  const std::vector<Row>& Rows() const { return rows_; }

  HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) const {
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return EqualNoCase(r.name, name); });
    dispid = row == rows_.end() ? DISPID_UNKNOWN : row->dispid;
    return row == rows_.end() ? DISP_E_UNKNOWNNAME : S_OK;
  }

  // A property's get and put share their dispatch id; flags choose between them.
  HRESULT Invoke(Interface& object, DISPID dispid, uint16_t flags, std::span<const CVariant> args,
                 CVariant& result) const {
    auto row = std::find_if(rows_.begin(), rows_.end(),
                            [&](const Row& r) { return r.dispid == dispid && (r.kind & flags) != 0; });
    if (row == rows_.end()) return DISP_E_MEMBERNOTFOUND;
    return row->call(object, args, result);
  }

 private:
  std::vector<Row> rows_;
};

namespace dispatch_detail {

// An [out, retval] parameter: a non-const lvalue reference, allowed only in the last place.
template <class P>
constexpr bool kIsOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P>
using Stored = std::decay_t<P>;

template <class... P>
constexpr size_t InputCount() {
  return (size_t{0} + ... + (kIsOut<P> ? 0 : 1));
}

template <class... P>
constexpr bool OutOnlyLast() {
  constexpr bool outs[] = {kIsOut<P>..., false};
  for (size_t i = 0; i + 2 < sizeof...(P) + 1; ++i)
    if (outs[i]) return false;
  return true;
}

template <size_t I, class P, class Values>
bool TakeInput(std::span<const CVariant> args, Values& values) {
  if constexpr (kIsOut<P>) {
    return true;
  } else {
    auto value = args[I].template As<Stored<P>>();
    if (!value) return false;
    std::get<I>(values) = *value;
    return true;
  }
}

template <size_t I, class P, class Values>
void GiveOutput(Values& values, CVariant& result) {
  if constexpr (kIsOut<P>) result = CVariant(std::get<I>(values));
}

template <class C, class... P, size_t... I>
HRESULT Call(HRESULT (C::*member)(P...), C& object, std::span<const CVariant> args, CVariant& result,
             std::index_sequence<I...>) {
  static_assert(OutOnlyLast<P...>(), "only the last parameter may be [out, retval]");
  if (args.size() != InputCount<P...>()) return DISP_E_BADPARAMCOUNT;
  std::tuple<Stored<P>...> values{};
  if (!(TakeInput<I, P>(args, values) && ...)) return DISP_E_TYPEMISMATCH;
  HRESULT hr = (object.*member)(std::get<I>(values)...);
  if (Succeeded(hr)) (GiveOutput<I, P>(values, result), ...);
  return hr;
}

template <class M>
struct MemberOf;
template <class C, class... P>
struct MemberOf<HRESULT (C::*)(P...)> {
  using Class = C;
  static constexpr size_t kArity = sizeof...(P);
};

}  // namespace dispatch_detail

// One row for the member pointer Member (HRESULT I::f(inputs..., [Out&])).
template <auto Member>
typename CDispatchTable<typename dispatch_detail::MemberOf<decltype(Member)>::Class>::Row DispatchRow(
    std::string_view name, DISPID dispid, uint16_t kind) {
  using Traits = dispatch_detail::MemberOf<decltype(Member)>;
  using Interface = typename Traits::Class;
  auto call = [](Interface& object, std::span<const CVariant> args, CVariant& result) {
    return dispatch_detail::Call(Member, object, args, result, std::make_index_sequence<Traits::kArity>{});
  };
  return {name, dispid, kind, call};
}

}  // namespace platform
