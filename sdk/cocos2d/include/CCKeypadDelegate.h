#pragma once

namespace cocos2d {

// The keys of the keypad messages; each does nothing by default.
class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    virtual void keyDownClicked() {}
    virtual void keyUpClicked() {}
    virtual void keyLeftClicked() {}
    virtual void keyRightClicked() {}
    virtual void keyEnterClicked() {}
};

// Where layers register and unregister their keypad delegate. The program's
// keypad dispatcher implements it and hands itself to the director
// (CCDirector::setKeypadRegistry); without one, enabling the keypad only sets
// the layer's flag.
class CCKeypadRegistry {
public:
    virtual ~CCKeypadRegistry() = default;
    virtual void addDelegate(CCKeypadDelegate* delegate) = 0;
    virtual void removeDelegate(CCKeypadDelegate* delegate) = 0;
    // The director is purged: the registry lets go of what it keeps (the
    // program's releases its dispatcher and every delegate in it).
    virtual void purge() {}
};

} // namespace cocos2d
