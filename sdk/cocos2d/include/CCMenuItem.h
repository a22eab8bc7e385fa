#pragma once

#include "CCNode.h"
#include "CCProtocols.h"

namespace cocos2d {

class CCLabelTTF;
class CCSprite;

// Something a menu can activate: a target and a selector, called with the
// item when the item is enabled. The target is not retained (it is usually
// the screen that owns the item); it is kept alive only during the call.
class CCMenuItem : public CCNode {
public:
    CCMenuItem();
    ~CCMenuItem() override;

    static CCMenuItem* itemWithTarget(CCObject* target, SEL_MenuHandler selector);
    bool initWithTarget(CCObject* target, SEL_MenuHandler selector);

    // The item's box in its parent's space.
    CCRect rect();

    virtual void activate();
    virtual void selected() { m_bIsSelected = true; }
    virtual void unselected() { m_bIsSelected = false; }
    bool getIsSelected() const { return m_bIsSelected; }
    virtual void setIsEnabled(bool enabled) { m_bIsEnabled = enabled; }
    virtual bool getIsEnabled() const { return m_bIsEnabled; }
    void setTarget(CCObject* target, SEL_MenuHandler selector);

protected:
    CCObject* m_pListener = nullptr;
    SEL_MenuHandler m_pfnSelector = nullptr;
    bool m_bIsEnabled = true;
    bool m_bIsSelected = false;
};

// An item showing a label; it grows while pressed (zoom to 1.2 of its scale)
// and greys its text while disabled.
class CCMenuItemLabel : public CCMenuItem, public CCRGBAProtocol {
public:
    static constexpr int kZoomActionTag = 0xc0c05002;
    static CCMenuItemLabel* itemWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemLabel* itemWithLabel(CCNode* label);
    bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    ~CCMenuItemLabel() override;

    CCNode* getLabel() const { return m_pLabel; }
    void setLabel(CCNode* label);
    void setString(const char* text);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;
    const ccColor3B& getDisabledColor() const { return m_tDisabledColor; }
    void setDisabledColor(const ccColor3B& color) { m_tDisabledColor = color; }

private:
    CCRGBAProtocol* labelRgba() const;

    CCNode* m_pLabel = nullptr;
    ccColor3B m_tColorBackup{255, 255, 255};
    ccColor3B m_tDisabledColor{126, 126, 126};
    float m_fOriginalScale = 1;
};

// An item showing one of up to three sprites: normal, selected (while
// pressed) and disabled. A missing selected or disabled sprite leaves the
// normal one showing.
class CCMenuItemSprite : public CCMenuItem, public CCRGBAProtocol {
public:
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCObject* target,
                                                  SEL_MenuHandler selector);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                                  SEL_MenuHandler selector);
    bool initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                              SEL_MenuHandler selector);

    CCNode* getNormalImage() const { return m_pNormalImage; }
    void setNormalImage(CCNode* image);
    CCNode* getSelectedImage() const { return m_pSelectedImage; }
    void setSelectedImage(CCNode* image);
    CCNode* getDisabledImage() const { return m_pDisabledImage; }
    void setDisabledImage(CCNode* image);

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;

private:
    void replaceImage(CCNode*& slot, CCNode* image);
    void showImages();

    CCNode* m_pNormalImage = nullptr;
    CCNode* m_pSelectedImage = nullptr;
    CCNode* m_pDisabledImage = nullptr;
    ccColor3B m_tColor{255, 255, 255};
    GLubyte m_nOpacity = 255;
};

// A sprite item made from picture files; null when the normal picture does
// not load.
class CCMenuItemImage : public CCMenuItemSprite {
public:
    static CCMenuItemImage* itemFromNormalImage(const char* normal, const char* selected);
    static CCMenuItemImage* itemFromNormalImage(const char* normal, const char* selected, CCObject* target,
                                                SEL_MenuHandler selector);
    static CCMenuItemImage* itemFromNormalImage(const char* normal, const char* selected, const char* disabled,
                                                CCObject* target, SEL_MenuHandler selector);
};

} // namespace cocos2d
