/*
 * Builds the on-screen control layouts from XML and fits them to the window. A load drives the
 * parser's begin, text and close events through a small cursor, the current item and state, so
 * each rectangle or file name lands in whatever was opened last; textures are bound once parsing
 * is over. The cursor points into the items map itself, so code that empties or replaces entries
 * has to reset it first. loadControlsLayouts picks the files and decides when scaling or copying
 * takes the place of a missing one.
 */
#include "ControlsLayout.h"

#include <cstdio>
#include <optional>

namespace {

constexpr const char* kCustomLayoutFile = "layout_custom.xml";
constexpr const char* kDesignLayoutFile = "layout_1024x768.xml";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Integer steps of the fit, which truncate toward zero; wide enough for any
// 16-bit value times any window size.
int32_t scaled(int32_t value, int32_t to, int32_t from)
{
    // The product is formed in 64 bits before the division; dividing first would lose the
    // fraction. For example, 100 from 1024 to 1920 gives 187.5, stored as 187.
    return static_cast<int32_t>(static_cast<int64_t>(value) * to / from);
}

// The position anchored to the nearer edge of a side `size` long, its distance
// to that edge scaled by `factor`.
int32_t anchored(int32_t position, int32_t size, float factor)
{
    // With size 1024, position 1000 and factor 0.5, the distance to the far edge is 24, scaled to
    // 12, so the result is 1012. A position exactly in the middle counts from the near edge.
    const bool farHalf = position > size / 2;
    const int32_t distance = farHalf ? size - position : position;
    const auto scaledDistance = static_cast<int32_t>(static_cast<float>(distance) * factor);
    return farHalf ? size - scaledDistance : scaledDistance;
}

} // namespace

int16_t layoutNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Kept modulo 2^16 throughout, which is what the truncation leaves of any
    // value, however long.
    uint16_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // As an example of the wrap, "70000" ends as 4464, which is 70000 - 65536.
        value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(text[at] - '0'));
    }
    if (negative) {
        value = static_cast<uint16_t>(0u - value);
    }
    return static_cast<int16_t>(value);
}

void readRectAttributes(const XMLAttributes& attributes, LayoutRect& rect)
{
    const std::pair<const char*, int16_t*> fields[] = {{"x", &rect.x}, {"y", &rect.y}, {"w", &rect.w}, {"h", &rect.h}};
    for (const auto& [name, field] : fields) {
        auto found = attributes.find(name);
        if (found != attributes.end()) {
            *field = layoutNumber(found->second);
        }
    }
}

bool ControlsLayout::loadFile(const std::string& fileName, TextureCache& cache)
{
    // Read as bytes, whole; a file that cannot be opened or sized is no file.
    const std::optional<std::string> text = readXMLFile(fileName);
    if (!text) {
        return false;
    }
    // The cursor starts empty, so a rectangle or file name that comes before the first item or
    // state of this file is dropped instead of changing an item from an earlier load.
    currentItem_ = nullptr;
    currentState_ = nullptr;
    currentElement_.clear();
    bool result = false;
    {
        XMLParser parser;
        parser.setBeginHandler(bindXMLHandler(this, &ControlsLayout::onBeginElement));
        parser.setCDataHandler(bindXMLHandler(this, &ControlsLayout::onCData));
        parser.setCloseHandler(bindXMLHandler(this, &ControlsLayout::onCloseElement));
        result = parser.parse(*text);
    }
    currentItem_ = nullptr;
    currentState_ = nullptr;
    // Forces a new pass over all items, including those kept from earlier loads. It runs even when
    // parsing failed, so the items read up to that point get their textures too.
    texturesBound = false;
    bindTextures(cache);
    return result;
}

void ControlsLayout::onBeginElement(XMLParserBeginEvent event)
{
    // Not reset when an element closes, so text is matched against the element opened most
    // recently.
    currentElement_ = event.name;
    if (event.name == "item") {
        beginItem(event.attributes);
    } else if (event.name == "dstRect") {
        if (currentItem_ != nullptr) {
            readRectAttributes(event.attributes, currentItem_->destination);
        }
    } else if (event.name == "state") {
        beginState(event.attributes);
    } else if (event.name == "srcRect") {
        if (currentState_ != nullptr) {
            readRectAttributes(event.attributes, currentState_->source);
        }
    }
}

void ControlsLayout::beginItem(const XMLAttributes& attributes)
{
    auto name = attributes.find("name");
    if (name == attributes.end()) {
        return;
    }
    // Map entries keep their address when others are added, which lets currentItem_ and
    // currentState_ point straight into the maps during the load.
    LayoutItem& item = items[name->second];
    // Emptying the item ends a state of it that is still being read.
    for (auto& entry : item.states) {
        if (&entry.second == currentState_) {
            currentState_ = nullptr;
        }
    }
    item.states.clear();
    item.destination = LayoutRect{};
    item.name = name->second;
    auto locked = attributes.find("locked");
    item.locked = locked != attributes.end() && locked->second == "yes";
    currentItem_ = &item;
}

void ControlsLayout::beginState(const XMLAttributes& attributes)
{
    auto name = attributes.find("name");
    if (currentItem_ == nullptr || name == attributes.end()) {
        return;
    }
    LayoutState& state = currentItem_->states[name->second];
    // A repeated state name starts again from empty values, so a missing srcFile or srcRect does
    // not inherit the earlier ones.
    state = LayoutState{};
    currentState_ = &state;
}

void ControlsLayout::onCData(XMLParserValueEvent event)
{
    if (currentElement_ == "srcFile" && currentState_ != nullptr) {
        currentState_->imageFile = event.text;
    }
}

void ControlsLayout::onCloseElement(XMLParserCloseEvent event)
{
    // The cursor is cleared at the enclosing texture and element tags, not at state and item.
    // Those two close before the sibling tags that describe them arrive, so clearing there would
    // lose the target of srcRect, srcFile and dstRect.
    if (event.name == "texture") {
        currentState_ = nullptr;
    } else if (event.name == "element") {
        currentItem_ = nullptr;
    }
}

void ControlsLayout::bindTextures(TextureCache& cache)
{
    if (texturesBound) {
        return;
    }
    for (auto& [itemName, item] : items) {
        for (auto& [stateName, state] : item.states) {
            state.texture = cache.cachedTexture(state.imageFile);
        }
    }
    texturesBound = true;
}

void ControlsLayout::scaleToScreen(int32_t width, int32_t height, float factor)
{
    for (auto& [name, item] : items) {
        LayoutRect& rect = item.destination;
        const int32_t x1 = scaled(rect.x, width, kDesignWidth);
        const int32_t y1 = scaled(rect.y, height, kDesignHeight);
        int32_t w1 = scaled(rect.w, width, kDesignWidth);
        int32_t h1 = scaled(rect.h, height, kDesignHeight);
        // Different horizontal and vertical ratios would distort a square button, so both sides
        // become the mean. A 200x200 item in a 1920x1080 window scales to 375x281 and ends as
        // 328x328 before the factor.
        if (w1 != h1) {
            w1 = h1 = (w1 + h1) / 2;
        }
        int32_t x = anchored(x1, width, factor);
        int32_t y = anchored(y1, height, factor);
        const auto w = static_cast<int32_t>(static_cast<float>(w1) * factor);
        const auto h = static_cast<int32_t>(static_cast<float>(h1) * factor);
        if (x < kScreenMargin) {
            x = kScreenMargin;
        }
        if (y < kScreenMargin) {
            y = kScreenMargin;
        }
        // Applied after the left and top limits, so the far edge decides when an item is too large
        // for both margins. In a window 1000 wide, an item 100 wide gets x 896 at most.
        if (x + w > width - kScreenMargin) {
            x = width - w - kScreenMargin;
        }
        if (y + h > height - kScreenMargin) {
            y = height - h - kScreenMargin;
        }
        rect = LayoutRect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                          static_cast<int16_t>(h)};
    }
}

LayoutRect ControlsLayout::itemRect(const std::string& name) const
{
    auto found = items.find(name);
    return found == items.end() ? LayoutRect{} : found->second.destination;
}

void ControlsLayout::copyItemsFrom(const ControlsLayout& other)
{
    // Assigning the map below destroys the entries these pointers refer to, so they are dropped
    // first.
    currentItem_ = nullptr;
    currentState_ = nullptr;
    items = other.items;
    texturesBound = other.texturesBound;
}

void loadControlsLayouts(ControlsLayout& defaultLayout, ControlsLayout& activeLayout, int32_t width, int32_t height,
                         TextureCache& cache)
{
    char sized[64];
    std::snprintf(sized, sizeof sized, "layout_%ix%i.xml", static_cast<int>(width), static_cast<int>(height));
    // Scaling happens only when the file for the exact window size did not load and the
    // design-size file did; a layout written for the window is used as it is.
    if (!defaultLayout.loadFile(sized, cache) && defaultLayout.loadFile(kDesignLayoutFile, cache)) {
        defaultLayout.scaleToScreen(width, height, 1.0f);
    }
    if (!activeLayout.loadFile(kCustomLayoutFile, cache)) {
        // The copy replaces the whole map, so items left by a custom file that failed halfway do
        // not mix with the default ones.
        activeLayout.copyItemsFrom(defaultLayout);
    }
}
