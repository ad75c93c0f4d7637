#pragma once
// The one list of a component's fields, and the visitors that walk it.
//
// Every component class declares
//     static constexpr std::string_view kTypeName = "JoystickController";
//     template <class V> void fields(V& v) { v("_speed", _speed); v("_rigidbody", _rigidbody); }
// and that list drives scene loading (FieldReader), copying (copyFields), the remapping of
// references inside a copied tree (remapRefs) and dumps (FieldWriter).
//
// Field types: bool, int, float, std::string, Vec2, Vec3, Vec4, enums with an
// `enumNames(E)` function found by lookup, Ref<Object>, Ref<SomeComponent>, and std::vector
// of any of these.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using element = T;
};

/// Old slot -> new slot, for the objects and components of a copied tree.
using RefRemap = std::unordered_map<const HandleSlot*, HandleSlot*>;

/// Collects the addresses of a component's fields in list order.
struct FieldAddressCollector {
  std::vector<const void*> addresses;
  template <class F>
  void operator()(const char*, const F& field) {
    addresses.push_back(&field);
  }
};

/// Assigns fields from addresses collected on a component of the same class.
struct FieldAssigner {
  const std::vector<const void*>* addresses;
  std::size_t next = 0;
  template <class F>
  void operator()(const char*, F& field) {
    field = *static_cast<const F*>((*addresses)[next++]);
  }
};

/// Points references that target the copied tree at the copy; others stay.
struct RefRemapper {
  const RefRemap* remap;
  template <class F>
  void operator()(const char*, F& field) {
    if constexpr (IsRef<F>::value) {
      if (field.slot() == nullptr || !field) return;
      auto it = remap->find(field.slot());
      if (it != remap->end()) field = F::fromSlot(it->second, it->second->generation);
    } else if constexpr (IsVector<F>::value) {
      if constexpr (IsRef<typename IsVector<F>::element>::value) {
        for (auto& r : field) (*this)("", r);
      }
    }
  }
};

/// What field readers and writers need from the scene-file layer.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  /// Stops the load with a message about the value at `pointer` (a JSON pointer). Throws.
  [[noreturn]] virtual void fail(const std::string& pointer, const std::string& what) = 0;
  /// Resolves `path` once the whole file is built and calls `bind` with the object;
  /// `bind` returns an error text, empty when the object fits.
  virtual void deferReference(std::string path, std::string pointer,
                              std::function<std::string(Object&)> bind) = 0;
  /// The path that names `object` in a written file.
  virtual std::string pathOf(const Object& object) = 0;
};

/// Reads a component's fields from a JSON object. Keys the component does not list are
/// errors; fields the JSON leaves out keep their defaults.
class FieldReader {
 public:
  FieldReader(const nlohmann::json& json, FieldContext& context, std::string pointer)
      : json_(json), context_(context), pointer_(std::move(pointer)) {}

  template <class F>
  void operator()(const char* name, F& field) {
    seen_.push_back(name);
    auto it = json_.find(name);
    if (it == json_.end()) return;
    read(*it, field, pointer_ + "/" + name);
  }

  /// Fails on the first key that no field took. "type" and "enabled" belong to the
  /// component entry itself, not to its fields.
  void finish() {
    for (auto it = json_.begin(); it != json_.end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      bool known = false;
      for (const char* s : seen_) known = known || it.key() == s;
      if (!known)
        context_.fail(pointer_ + "/" + token(it.key()), "unknown field \"" + it.key() + "\"");
    }
  }

 private:
  static std::string kindOf(const nlohmann::json& j) { return j.type_name(); }

  // A JSON pointer token: "~" and "/" in keys are escaped (RFC 6901).
  static std::string token(const std::string& key) {
    std::string out;
    for (const char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
  }

  // Only finite values that a float holds: a double beyond its range would not convert.
  float readFloat(const nlohmann::json& j, const std::string& at) {
    if (!j.is_number()) context_.fail(at, "expected a number, found " + kindOf(j));
    const double v = j.get<double>();
    if (!(std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) {
      context_.fail(at, "number out of float range");
    }
    return static_cast<float>(v);
  }

  template <class F>
  void read(const nlohmann::json& j, F& field, const std::string& at) {
    if constexpr (std::is_same_v<F, bool>) {
      if (!j.is_boolean()) context_.fail(at, "expected a boolean, found " + kindOf(j));
      field = j.get<bool>();
    } else if constexpr (std::is_same_v<F, int>) {
      if (!j.is_number_integer()) context_.fail(at, "expected an integer, found " + kindOf(j));
      // Values above 2^63 arrive unsigned; reading them signed would wrap into range.
      const bool fits =
          j.is_number_unsigned()
              ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
              : j.get<std::int64_t>() >= INT32_MIN && j.get<std::int64_t>() <= INT32_MAX;
      if (!fits) context_.fail(at, "integer out of 32-bit range");
      field = static_cast<int>(j.get<std::int64_t>());
    } else if constexpr (std::is_same_v<F, float>) {
      field = readFloat(j, at);
    } else if constexpr (std::is_same_v<F, std::string>) {
      if (!j.is_string()) context_.fail(at, "expected a string, found " + kindOf(j));
      field = j.get<std::string>();
    } else if constexpr (std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> ||
                         std::is_same_v<F, Vec4>) {
      constexpr int n = F::length();
      if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) {
        context_.fail(at, "expected an array of " + std::to_string(n) + " numbers");
      }
      for (int i = 0; i < n; ++i) field[i] = readFloat(j[i], at + "/" + std::to_string(i));
    } else if constexpr (std::is_enum_v<F>) {
      if (!j.is_string()) context_.fail(at, "expected a string, found " + kindOf(j));
      const auto names = enumNames(F{});
      const auto s = j.get<std::string>();
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == s) {
          field = static_cast<F>(i);
          return;
        }
      }
      std::string options;
      for (auto n : names) options += (options.empty() ? "" : ", ") + std::string(n);
      context_.fail(at, "unknown value \"" + s + "\" (one of: " + options + ")");
    } else if constexpr (IsRef<F>::value) {
      using T = typename IsRef<F>::target;
      if (j.is_null()) {
        field = nullptr;
        return;
      }
      if (!j.is_string()) context_.fail(at, "expected a path string or null, found " + kindOf(j));
      F* target = &field;
      context_.deferReference(j.get<std::string>(), at, [target](Object& o) -> std::string {
        if constexpr (std::is_same_v<T, Object>) {
          *target = Ref<Object>(&o);
          return {};
        } else {
          T* c = o.getComponent<T>();
          if (c == nullptr) return "object has no " + std::string(T::kTypeName) + " component";
          *target = Ref<T>(c);
          return {};
        }
      });
    } else if constexpr (IsVector<F>::value) {
      if (!j.is_array()) context_.fail(at, "expected an array, found " + kindOf(j));
      field.clear();
      field.resize(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        if constexpr (std::is_same_v<typename IsVector<F>::element, bool>) {
          bool b = false;
          read(j[i], b, at + "/" + std::to_string(i));
          field[i] = b;
        } else {
          read(j[i], field[i], at + "/" + std::to_string(i));
        }
      }
    } else {
      static_assert(sizeof(F) == 0, "unsupported field type");
    }
  }

  const nlohmann::json& json_;
  FieldContext& context_;
  std::string pointer_;
  std::vector<const char*> seen_;
};

/// Writes a component's fields into a JSON object, in the forms FieldReader reads.
class FieldWriter {
 public:
  FieldWriter(nlohmann::json& out, FieldContext& context) : out_(out), context_(context) {}

  template <class F>
  void operator()(const char* name, const F& field) {
    out_[name] = write(field);
  }

 private:
  template <class F>
  nlohmann::json write(const F& field) {
    if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
                  std::is_same_v<F, std::string>) {
      return field;
    } else if constexpr (std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> ||
                         std::is_same_v<F, Vec4>) {
      auto a = nlohmann::json::array();
      for (int i = 0; i < F::length(); ++i) a.push_back(field[i]);
      return a;
    } else if constexpr (std::is_enum_v<F>) {
      return std::string(enumNames(F{})[static_cast<std::size_t>(field)]);
    } else if constexpr (IsRef<F>::value) {
      auto* t = field.get();
      if (t == nullptr) return nullptr;
      if constexpr (std::is_same_v<typename IsRef<F>::target, Object>) {
        return context_.pathOf(*t);
      } else {
        return context_.pathOf(t->object());
      }
    } else if constexpr (IsVector<F>::value) {
      auto a = nlohmann::json::array();
      for (const auto& e : field) a.push_back(write(e));
      return a;
    } else {
      static_assert(sizeof(F) == 0, "unsupported field type");
    }
  }

  nlohmann::json& out_;
  FieldContext& context_;
};

}  // namespace engine
