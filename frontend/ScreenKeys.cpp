/*
 * Keeps a screen's list of held binding keys in step with the shared key handler table, so that a
 * removal reaches the table only for a binding on the list.
 */
#include "ScreenKeys.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares the text, because equal literals in different source files may have different
// addresses.
auto sameKey(const char* bindingKey)
{
    return [bindingKey](const char* held) { return std::strcmp(held, bindingKey) == 0; };
}

} // namespace

void ScreenKeys::hold(const char* bindingKey)
{
    if (std::none_of(held_.begin(), held_.end(), sameKey(bindingKey))) {
        // Only the pointer is stored, so the string must outlive the entry, as a literal does.
        held_.push_back(bindingKey);
    }
}

bool ScreenKeys::release(const char* bindingKey)
{
    const auto found = std::find_if(held_.begin(), held_.end(), sameKey(bindingKey));
    if (found == held_.end()) {
        return false;
    }
    held_.erase(found);
    return true;
}

void ScreenKeys::remove(std::initializer_list<const char*> bindingKeys)
{
    for (const char* bindingKey : bindingKeys) {
        if (release(bindingKey)) {
            keyHandlerTable().removeHandler(bindingKey);
        }
    }
}

void ScreenKeys::removeAll()
{
    // In the order they were put in.
    for (const char* bindingKey : held_) {
        keyHandlerTable().removeHandler(bindingKey);
    }
    held_.clear();
}
