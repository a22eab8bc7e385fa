#pragma once

#include <memory>

namespace Vostra {

// Something the menus can call with no arguments: a key or joystick callback.
class Callable {
public:
    virtual ~Callable() = default;
    virtual void call() = 0;
};

// A member operation of a screen, bound to the screen (not owned). The call
// reads both before it starts the member operation and touches nothing of the
// callable afterwards, so the operation may delete its own callable (a screen
// removing its handlers from inside one of them).
template <class T> class Method : public Callable {
public:
    using Member = void (T::*)();

    Method(T* object, Member member) : object_(object), member_(member) {}

    void call() override
    {
        T* object = object_;
        Member member = member_;
        (object->*member)();
    }

private:
    T* object_;
    Member member_;
};

// The owned callable of a screen's member operation, for the key table.
template <class T> std::unique_ptr<Callable> method(T* object, void (T::*member)())
{
    return std::make_unique<Method<T>>(object, member);
}

} // namespace Vostra
