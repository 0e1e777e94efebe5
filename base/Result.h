#pragma once

#include "Failure.h"

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace base {

// What an operation that can fail returns: its value, or why it failed (a Failure unless the
// operation says otherwise). It reads as std::expected<T, E> does, and becomes it once every
// compiler of the build has that:
//
//     Result<std::string> content = ReadWholeFile(path);
//     if (!content)
//         return content.error();
//     Use(*content);
//
// Result<> carries no value: a default-constructed one is success. The error converts to a failed
// result, so a function returns either `return value;` or `return failure;`.
template <class T = void, class E = Failure> class [[nodiscard]] Result
{
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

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

    const E& error() const
    {
        assert(!has_value());
        return std::get<1>(state_);
    }

private:
    std::variant<T, E> state_;
};

template <class E> class [[nodiscard]] Result<void, E>
{
public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}

    bool has_value() const { return !error_; }
    explicit operator bool() const { return has_value(); }

    const E& error() const
    {
        assert(error_);
        return *error_;
    }

private:
    std::optional<E> error_;
};

} // namespace base
