#pragma once

#include <vector>

namespace cocos2d {

// A receiver of typed text. Delegates register themselves when made; the one
// attached with attachWithIME receives the text.
class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual bool canDetachWithIME() { return true; }
    virtual void insertText(const char* text, int length) { (void)text, (void)length; }
    virtual void deleteBackward() {}

protected:
    CCIMEDelegate();
};

// Sends the window's typed characters to the attached delegate.
class CCIMEDispatcher {
public:
    static CCIMEDispatcher* sharedDispatcher();

    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();

    void addDelegate(CCIMEDelegate* delegate);
    void removeDelegate(CCIMEDelegate* delegate);
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    bool detachDelegateWithIME(CCIMEDelegate* delegate);
    CCIMEDelegate* attachedDelegate() const { return m_pAttached; }

private:
    std::vector<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pAttached = nullptr;
};

} // namespace cocos2d
