/*
 * Builds menu items: nodes that call a selector on a listener when activated, and show being
 * selected or disabled. The base item holds the target and the enabled and selected flags; the
 * label variant wraps one child node and answers selection with a zoom, the sprite variant
 * switches between up to three child images, and the image variant loads those from files.
 * Factories create the item, run its init method and autorelease it, so a caller that keeps one
 * outside a parent must retain it.
 */
#include "CCMenuItem.h"

#include "CCActionInterval.h"
#include "CCLabelTTF.h"
#include "CCSprite.h"

namespace cocos2d {

// Item.

CCMenuItem::CCMenuItem()
{
    setAnchorPoint(ccp(0.5f, 0.5f));
}

CCMenuItem::~CCMenuItem() = default;

CCMenuItem* CCMenuItem::itemWithTarget(CCObject* target, SEL_MenuHandler selector)
{
    auto* item = new CCMenuItem();
    item->initWithTarget(target, selector);
    item->autorelease();
    return item;
}

bool CCMenuItem::initWithTarget(CCObject* target, SEL_MenuHandler selector)
{
    setTarget(target, selector);
    m_bIsEnabled = true;
    m_bIsSelected = false;
    return true;
}

void CCMenuItem::setTarget(CCObject* target, SEL_MenuHandler selector)
{
    // The listener is stored without a retain, so it must outlive the item or be replaced here
    // before it goes.
    m_pListener = target;
    m_pfnSelector = selector;
}

CCRect CCMenuItem::rect()
{
    // The box is in the parent's coordinates and leaves out scale and rotation. With position
    // (100, 50), size 40 by 20 and anchor (0.5, 0.5) it starts at (80, 40).
    return CCRect(m_tPosition.x - m_tContentSize.width * m_tAnchorPoint.x,
                  m_tPosition.y - m_tContentSize.height * m_tAnchorPoint.y, m_tContentSize.width,
                  m_tContentSize.height);
}

void CCMenuItem::activate()
{
    if (!m_bIsEnabled || !m_pListener || !m_pfnSelector)
        return;
    // The selector may remove this item, its menu or its scene.
    retain();
    // A local copy keeps retain and release on the same object even if the selector calls
    // setTarget.
    CCObject* listener = m_pListener;
    listener->retain();
    (listener->*m_pfnSelector)(this);
    listener->release();
    release();
}

// Label item.

CCMenuItemLabel* CCMenuItemLabel::itemWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector)
{
    auto* item = new CCMenuItemLabel();
    item->initWithLabel(label, target, selector);
    item->autorelease();
    return item;
}

CCMenuItemLabel* CCMenuItemLabel::itemWithLabel(CCNode* label)
{
    return itemWithLabel(label, nullptr, nullptr);
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector)
{
    initWithTarget(target, selector);
    m_fOriginalScale = 1;
    setLabel(label);
    if (CCRGBAProtocol* rgba = labelRgba())
        m_tColorBackup = rgba->getColor();
    return true;
}

CCMenuItemLabel::~CCMenuItemLabel() = default;

CCRGBAProtocol* CCMenuItemLabel::labelRgba() const
{
    // Gives null both for a missing label and for one without colour support, so callers need a
    // single check.
    return dynamic_cast<CCRGBAProtocol*>(m_pLabel);
}

void CCMenuItemLabel::setLabel(CCNode* label)
{
    if (m_pLabel)
        removeChild(m_pLabel, true);
    m_pLabel = label;
    if (!label)
        return;
    // With its corner on the item's origin, an unscaled label fills exactly the area that the
    // content size, and so rect(), covers.
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
}

void CCMenuItemLabel::setString(const char* text)
{
    if (auto* protocol = dynamic_cast<CCLabelProtocol*>(m_pLabel)) {
        protocol->setString(text);
        // The label's size can change with its text; without this, rect() would keep the old one.
        setContentSize(m_pLabel->getContentSize());
    }
}

void CCMenuItemLabel::activate()
{
    if (m_bIsEnabled) {
        // Undoes the selection zoom at once, before the listener runs; a zoom still running would
        // otherwise overwrite the scale.
        stopActionByTag(kZoomActionTag);
        setScale(m_fOriginalScale);
    }
    CCMenuItem::activate();
}

void CCMenuItemLabel::selected()
{
    if (!m_bIsEnabled)
        return;
    CCMenuItem::selected();
    // A running zoom means the current scale is in between, so the stored one stays. If an item at
    // 1.1 on its way back to 1 were measured again, it would grow to 1.32 instead of 1.2.
    if (CCAction* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    else
        m_fOriginalScale = getScale();
    CCAction* zoom = CCScaleTo::actionWithDuration(0.1f, m_fOriginalScale * 1.2f);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::unselected()
{
    if (!m_bIsEnabled)
        return;
    CCMenuItem::unselected();
    // Both zooms share one tag, so a quick release replaces the growing action instead of
    // competing with it.
    stopActionByTag(kZoomActionTag);
    CCAction* zoom = CCScaleTo::actionWithDuration(0.1f, m_fOriginalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::setIsEnabled(bool enabled)
{
    // Acts only on a change: disabling twice would save the disabled colour as the backup. The
    // base call comes last because this test needs the old flag.
    if (m_bIsEnabled != enabled) {
        if (CCRGBAProtocol* rgba = labelRgba()) {
            if (enabled) {
                rgba->setColor(m_tColorBackup);
            } else {
                m_tColorBackup = rgba->getColor();
                rgba->setColor(m_tDisabledColor);
            }
        }
    }
    CCMenuItem::setIsEnabled(enabled);
}

void CCMenuItemLabel::setColor(const ccColor3B& color)
{
    if (CCRGBAProtocol* rgba = labelRgba())
        rgba->setColor(color);
    m_tColorBackup = color;
}

const ccColor3B& CCMenuItemLabel::getColor()
{
    if (CCRGBAProtocol* rgba = labelRgba())
        return rgba->getColor();
    return m_tColorBackup;
}

GLubyte CCMenuItemLabel::getOpacity()
{
    CCRGBAProtocol* rgba = labelRgba();
    return rgba ? rgba->getOpacity() : 255;
}

void CCMenuItemLabel::setOpacity(GLubyte opacity)
{
    if (CCRGBAProtocol* rgba = labelRgba())
        rgba->setOpacity(opacity);
}

// Sprite item.

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected)
{
    return itemFromNormalSprite(normal, selected, nullptr, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCObject* target,
                                                         SEL_MenuHandler selector)
{
    return itemFromNormalSprite(normal, selected, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                         CCObject* target, SEL_MenuHandler selector)
{
    auto* item = new CCMenuItemSprite();
    item->initFromNormalSprite(normal, selected, disabled, target, selector);
    item->autorelease();
    return item;
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                            SEL_MenuHandler selector)
{
    // Runs first because it sets the enabled and selected flags, which showImages reads from
    // within each image setter.
    initWithTarget(target, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void CCMenuItemSprite::replaceImage(CCNode*& slot, CCNode* image)
{
    // Setting the same image again must stop here, as the removal below could drop its last
    // reference.
    if (slot == image)
        return;
    if (slot)
        removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(ccp(0, 0));
        image->setPosition(ccp(0, 0));
        addChild(image);
    }
    showImages();
}

void CCMenuItemSprite::setNormalImage(CCNode* image)
{
    replaceImage(m_pNormalImage, image);
    setContentSize(image ? image->getContentSize() : CCSizeZero);
}

void CCMenuItemSprite::setSelectedImage(CCNode* image)
{
    replaceImage(m_pSelectedImage, image);
}

void CCMenuItemSprite::setDisabledImage(CCNode* image)
{
    replaceImage(m_pDisabledImage, image);
}

void CCMenuItemSprite::showImages()
{
    // The normal image is the fallback. A disabled item ignores selection: without a disabled
    // image it shows the normal one even while selected.
    CCNode* shown = m_pNormalImage;
    if (!m_bIsEnabled && m_pDisabledImage)
        shown = m_pDisabledImage;
    else if (m_bIsEnabled && m_bIsSelected && m_pSelectedImage)
        shown = m_pSelectedImage;
    for (CCNode* image : {m_pNormalImage, m_pSelectedImage, m_pDisabledImage})
        if (image)
            image->setIsVisible(image == shown);
}

void CCMenuItemSprite::selected()
{
    CCMenuItem::selected();
    showImages();
}

void CCMenuItemSprite::unselected()
{
    CCMenuItem::unselected();
    showImages();
}

void CCMenuItemSprite::setIsEnabled(bool enabled)
{
    CCMenuItem::setIsEnabled(enabled);
    showImages();
}

void CCMenuItemSprite::setColor(const ccColor3B& color)
{
    m_tColor = color;
    // dynamic_cast turns an empty slot into null too, so missing images are skipped.
    for (CCNode* image : {m_pNormalImage, m_pSelectedImage, m_pDisabledImage})
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(image))
            rgba->setColor(color);
}

const ccColor3B& CCMenuItemSprite::getColor()
{
    return m_tColor;
}

GLubyte CCMenuItemSprite::getOpacity()
{
    return m_nOpacity;
}

void CCMenuItemSprite::setOpacity(GLubyte opacity)
{
    m_nOpacity = opacity;
    for (CCNode* image : {m_pNormalImage, m_pSelectedImage, m_pDisabledImage})
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(image))
            rgba->setOpacity(opacity);
}

// Image item.

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const char* normal, const char* selected)
{
    return itemFromNormalImage(normal, selected, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const char* normal, const char* selected, CCObject* target,
                                                      SEL_MenuHandler selector)
{
    return itemFromNormalImage(normal, selected, nullptr, target, selector);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const char* normal, const char* selected, const char* disabled,
                                                      CCObject* target, SEL_MenuHandler selector)
{
    CCSprite* normalSprite = CCSprite::spriteWithFile(normal);
    if (!normalSprite)
        return nullptr;
    // Only the normal image is required; a null path leaves its slot empty, and showImages falls
    // back to the normal image.
    CCSprite* selectedSprite = selected ? CCSprite::spriteWithFile(selected) : nullptr;
    CCSprite* disabledSprite = disabled ? CCSprite::spriteWithFile(disabled) : nullptr;
    auto* item = new CCMenuItemImage();
    item->initFromNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    item->autorelease();
    return item;
}

} // namespace cocos2d
