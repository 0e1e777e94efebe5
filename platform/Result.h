#pragma once

#include "Failure.h"

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

// What an operation that can fail returns: its value, or the Failure that stopped it. It reads as
// std::expected<T, Failure> does, and becomes it once every compiler of the build has that:
//
//     Result<std::string> content = ReadWholeFile(path);
//     if (!content)
//         return content.error();
//     Use(*content);
//
// Result<> carries no value: a default-constructed one is success. A Failure converts to a failed
// result of any type, so a function returns either `return value;` or `return failure;`.
template <class T = void>
class [[nodiscard]] Result
{
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, failure) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        assert(has_value());
        return std::get<0>(state_);
    }
    const T& value() const&
    {
        assert(has_value());
        return std::get<0>(state_);
    }
    T&& value() &&
    {
        assert(has_value());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Failure& error() const
    {
        assert(!has_value());
        return std::get<1>(state_);
    }

private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : failure_(failure) {}

    bool has_value() const { return !failure_; }
    explicit operator bool() const { return has_value(); }

    const Failure& error() const
    {
        assert(failure_);
        return *failure_;
    }

private:
    std::optional<Failure> failure_;
};

} // namespace platform
