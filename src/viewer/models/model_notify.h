#pragma once

#include <utility>

namespace qvn {

// Sets `member` to `value` and, when that changed it, emits `changed`, a
// signal of `object` without arguments. Returns whether it changed.
template <typename Object, typename Value, typename Signal>
bool setAndNotify(Object *object, Value &member, Value value, Signal changed) {
    if (member == value)
        return false;
    member = std::move(value);
    emit(object->*changed)();
    return true;
}

} // namespace qvn
