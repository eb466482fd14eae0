#pragma once
// The JSON-to-model mapper: fills plain structs from Json objects through one field table per
// model, and writes them back.
//
// Declaring a model (at namespace scope, next to the struct):
//
//   struct Items { std::int64_t amount = 0; std::string desc, mid; ... };
//   PLAT_MODEL(Items, amount, desc, mid, bind, type, name, icon)
//
//   struct KXJHPropsModel { std::string rule_1, ..., ID; ...; std::shared_ptr<Menu_Info> menu_info; };
//   PLAT_MODEL_ID(KXJHPropsModel, ID, rule_1, rule_2, rule_3, ID, game_id, ..., menu_info)
//
// Each member reads the JSON member of its own name; with PLAT_MODEL_ID the named member reads
// "id" instead (ID, Id, gid, msgId...). A table can also be written by hand:
//   constexpr auto platModelFields(std::type_identity<T>) { return std::make_tuple(plat::field("id", &T::ID), ...); }
//
// Filling rules:
// - JSON members without a model member are ignored; a member whose JSON value is missing or
//   null, or of a kind it cannot take, keeps its value (empty or 0 in a new model).
// - std::string takes a text, or a number or boolean in its "%@" form ("id": 7 -> "7").
// - Integers take a number (fraction cut) or a numeric text ("12" -> 12); a value outside the
//   member's range, such as a text that overflows int64, is not a number and leaves 0.
//   double takes a number or numeric text; bool a boolean, number or text (asBool in json.h).
// - Json keeps any value as it is (arrays without a declared element type, free-form data).
// - A model member (by value, or std::shared_ptr for a shared record) takes a JSON object.
// - std::vector<E> takes a JSON array; its element type is the declaration: each element that
//   E can take is converted, in order (for models: each element that is an object), others
//   are left out. std::optional<E> tells "absent" apart from empty. Only the first
//   kModelListLimit elements are read (the rest is dropped and logged once per list), so a
//   hostile reply cannot make the screens build a hundred thousand rows.
//
// Writing (modelToJson) gives an object in table order; absent optionals, null shared records
// and null Json members are left out.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace plat {

// One row of a field table: the JSON key and the member it fills.
template <class Model, class Member>
struct ModelField {
    std::string_view key;
    Member Model::*member;
};

template <class Model, class Member>
constexpr ModelField<Model, Member> field(std::string_view key, Member Model::*member) {
    return {key, member};
}

// A model is a class with a field table, found by argument-dependent lookup.
template <class T>
concept JsonModel = std::is_class_v<T> && requires {
    platModelFields(std::type_identity<T>{});
};

template <JsonModel T>
void fillModel(T& model, const Json& object);

// The most elements a list of a model takes from a reply.
inline constexpr std::size_t kModelListLimit = 500;

namespace detail {

// How many elements of `array` a model list reads; a longer list is logged (once per list).
inline std::size_t listLengthToRead(const Json& array) {
    const std::size_t size = array.size();
    if (size <= kModelListLimit) return size;
    logWarning("model", "a list of " + std::to_string(size) + " entries is cut to " + std::to_string(kModelListLimit));
    return kModelListLimit;
}

template <class T>
struct SharedModel : std::false_type {};
template <JsonModel T>
struct SharedModel<std::shared_ptr<T>> : std::true_type {
    using type = T;
};
template <class T>
struct Vector : std::false_type {};
template <class E, class A>
struct Vector<std::vector<E, A>> : std::true_type {
    using type = E;
};
template <class T>
struct Optional : std::false_type {};
template <class E>
struct Optional<std::optional<E>> : std::true_type {
    using type = E;
};
template <class>
inline constexpr bool kUnsupported = false;

constexpr std::string_view modelKey(std::string_view member, std::string_view idMember) {
    return !idMember.empty() && member == idMember ? std::string_view("id") : member;
}

// Reads json into out; false (out unchanged) when json cannot give a value of that type.
template <class M>
bool readValue(const Json& json, M& out) {
    if constexpr (std::is_same_v<M, std::string>) {
        auto v = asString(json);
        if (v) out = std::move(*v);
        return v.has_value();
    } else if constexpr (std::is_same_v<M, bool>) {
        auto v = asBool(json);
        if (v) out = *v;
        return v.has_value();
    } else if constexpr (std::is_integral_v<M>) {
        const auto v = asInt64(json);
        if (!v) return false;
        if (*v < 0 && std::is_unsigned_v<M>) return false;
        if constexpr (sizeof(M) < sizeof(std::int64_t)) {
            if (*v < static_cast<std::int64_t>(std::numeric_limits<M>::min()) ||
                *v > static_cast<std::int64_t>(std::numeric_limits<M>::max())) {
                return false;
            }
        }
        out = static_cast<M>(*v);
        return true;
    } else if constexpr (std::is_floating_point_v<M>) {
        const auto v = asDouble(json);
        if (v) out = static_cast<M>(*v);
        return v.has_value();
    } else if constexpr (std::is_same_v<M, Json>) {
        if (json.is_null()) return false;
        out = json;
        return true;
    } else if constexpr (JsonModel<M>) {
        if (!json.is_object()) return false;
        out = M{};
        fillModel(out, json);
        return true;
    } else if constexpr (SharedModel<M>::value) {
        if (!json.is_object()) return false;
        auto model = std::make_shared<typename SharedModel<M>::type>();
        fillModel(*model, json);
        out = std::move(model);
        return true;
    } else if constexpr (Optional<M>::value) {
        typename Optional<M>::type value{};
        if (!readValue(json, value)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (Vector<M>::value) {
        if (!json.is_array()) return false;
        out.clear();
        const std::size_t count = listLengthToRead(json);
        for (std::size_t i = 0; i < count; ++i) {
            const Json& element = json[i];
            typename Vector<M>::type value{};
            if (!element.is_null() && readValue(element, value)) out.push_back(std::move(value));
        }
        return true;
    } else {
        static_assert(kUnsupported<M>, "member type has no JSON mapping");
        return false;
    }
}

template <class M>
std::optional<Json> writeValue(const M& value);

template <JsonModel T>
Json writeModel(const T& model) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... fields) {
            (
                (void)[&](const auto& f) {
                    if (auto json = writeValue(model.*(f.member))) object[std::string(f.key)] = std::move(*json);
                }(fields),
                ...);
        },
        platModelFields(std::type_identity<T>{}));
    return object;
}

template <class M>
std::optional<Json> writeValue(const M& value) {
    if constexpr (std::is_same_v<M, Json>) {
        if (value.is_null()) return std::nullopt;
        return value;
    } else if constexpr (std::is_same_v<M, std::string> || std::is_arithmetic_v<M>) {
        return Json(value);
    } else if constexpr (JsonModel<M>) {
        return writeModel(value);
    } else if constexpr (SharedModel<M>::value) {
        if (!value) return std::nullopt;
        return writeModel(*value);
    } else if constexpr (Optional<M>::value) {
        if (!value) return std::nullopt;
        return writeValue(*value);
    } else if constexpr (Vector<M>::value) {
        Json array = Json::array();
        for (const auto& element : value) {
            if (auto json = writeValue(element)) array.push_back(std::move(*json));
        }
        return array;
    } else {
        static_assert(kUnsupported<M>, "member type has no JSON mapping");
        return std::nullopt;
    }
}

}  // namespace detail

// Fills the model's members from a JSON object (nothing happens for another kind of value).
template <JsonModel T>
void fillModel(T& model, const Json& object) {
    if (!object.is_object()) return;
    std::apply(
        [&](const auto&... fields) {
            (
                (void)[&](const auto& f) {
                    const Json* value = findKey(object, f.key);
                    if (value != nullptr && !value->is_null()) detail::readValue(*value, model.*(f.member));
                }(fields),
                ...);
        },
        platModelFields(std::type_identity<T>{}));
}

// A new model filled from the object (an empty model for another kind of value).
template <JsonModel T>
T modelFromJson(const Json& object) {
    T model{};
    fillModel(model, object);
    return model;
}

// A new shared model filled from the object; nullptr when the value is not an object.
template <JsonModel T>
std::shared_ptr<T> makeModel(const Json& object) {
    if (!object.is_object()) return nullptr;
    auto model = std::make_shared<T>();
    fillModel(*model, object);
    return model;
}

// One shared model per element of the array that is an object, in order (at most
// kModelListLimit elements are read).
template <JsonModel T>
std::vector<std::shared_ptr<T>> makeModels(const Json& array) {
    std::vector<std::shared_ptr<T>> models;
    if (!array.is_array()) return models;
    const std::size_t count = detail::listLengthToRead(array);
    for (std::size_t i = 0; i < count; ++i) {
        if (auto model = makeModel<T>(array[i])) models.push_back(std::move(model));
    }
    return models;
}

template <JsonModel T>
Json modelToJson(const T& model) {
    return detail::writeModel(model);
}

}  // namespace plat

// ---- Field-table macros ----
#define PLAT_MODEL(Type, ...) PLAT_MODEL_ID(Type, , __VA_ARGS__)
#define PLAT_MODEL_ID(Type, IdMember, ...)                                        \
    constexpr auto platModelFields(std::type_identity<Type>) {                    \
        return std::make_tuple(PLAT_DETAIL_FIELDS(Type, #IdMember, __VA_ARGS__)); \
    }

// Repeats PLAT_DETAIL_FIELD_STEP for up to 256 members (C++20 __VA_OPT__ recursion).
#define PLAT_DETAIL_PARENS ()
#define PLAT_DETAIL_EXPAND(...) \
    PLAT_DETAIL_EXPAND3(PLAT_DETAIL_EXPAND3(PLAT_DETAIL_EXPAND3(PLAT_DETAIL_EXPAND3(__VA_ARGS__))))
#define PLAT_DETAIL_EXPAND3(...) \
    PLAT_DETAIL_EXPAND2(PLAT_DETAIL_EXPAND2(PLAT_DETAIL_EXPAND2(PLAT_DETAIL_EXPAND2(__VA_ARGS__))))
#define PLAT_DETAIL_EXPAND2(...) \
    PLAT_DETAIL_EXPAND1(PLAT_DETAIL_EXPAND1(PLAT_DETAIL_EXPAND1(PLAT_DETAIL_EXPAND1(__VA_ARGS__))))
#define PLAT_DETAIL_EXPAND1(...) __VA_ARGS__
#define PLAT_DETAIL_FIELDS(Type, Id, ...) __VA_OPT__(PLAT_DETAIL_EXPAND(PLAT_DETAIL_FIELD_STEP(Type, Id, __VA_ARGS__)))
#define PLAT_DETAIL_FIELD_STEP(Type, Id, member, ...)                   \
    ::plat::field(::plat::detail::modelKey(#member, Id), &Type::member) \
        __VA_OPT__(, PLAT_DETAIL_FIELD_AGAIN PLAT_DETAIL_PARENS(Type, Id, __VA_ARGS__))
#define PLAT_DETAIL_FIELD_AGAIN() PLAT_DETAIL_FIELD_STEP
