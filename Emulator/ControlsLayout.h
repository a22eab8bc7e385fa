#pragma once

// On-screen controls layouts: named items, each with a destination rectangle
// on the screen and named visual states, each state with a picture file and a
// source rectangle in it. Read from XML files through the XML event layer;
// the pictures come from the process-wide texture cache.
//
// A layout file's elements (anything else is accepted and ignored):
//   <item name="..." locked="yes"/>   begins (or empties) the current item
//   <dstRect x= y= w= h=/>            the current item's destination
//   <state name="..."/>               begins (or resets) a state of the item
//   <srcFile><![CDATA[file]]></srcFile> the current state's picture file
//   <srcRect x= y= w= h=/>            the current state's source rectangle
//   </texture>                        ends the current state
//   </element>                        ends the current item

#include "TextureCache.h"
#include "XMLParser.h"

#include <cstdint>
#include <map>
#include <string>

// A rectangle of a layout: left, top, width, height.
struct LayoutRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
};

struct LayoutState {
    Texture* texture = nullptr; // from the texture cache; null until bound
    std::string imageFile;
    LayoutRect source; // in picture pixels
};

struct LayoutItem {
    std::map<std::string, LayoutState> states;
    LayoutRect destination; // in screen pixels
    bool locked = false;
    std::string name;
};

class ControlsLayout {
public:
    // The size the fall-back layout file is written for.
    static constexpr int32_t kDesignWidth = 1024;
    static constexpr int32_t kDesignHeight = 768;
    // Scaled items keep this distance from the window's edges.
    static constexpr int32_t kScreenMargin = 4;

    ControlsLayout() = default;
    // The reading cursor points into the layout's own items, so a layout is
    // not copied whole: `copyItemsFrom` copies what may be shared.
    ControlsLayout(const ControlsLayout&) = delete;
    ControlsLayout& operator=(const ControlsLayout&) = delete;

    // Reads the whole file into the layout: items are added, and items of the
    // same names replaced; a file that fails halfway leaves what was read. A
    // file that cannot be read leaves the layout untouched and gives false;
    // otherwise the textures are bound again and the result is whether the
    // file parsed.
    bool loadFile(const std::string& fileName, TextureCache& cache = textureCache());

    // Fits a layout written for 1024x768 to a window of width x height, the
    // distances to the nearer edges scaled by `factor`; buttons stay square
    // and inside a 4-pixel margin.
    void scaleToScreen(int32_t width, int32_t height, float factor);

    // Once after each load: every state gets the cached texture of its file.
    void bindTextures(TextureCache& cache = textureCache());

    // The destination rectangle of the named item; zero when there is none.
    LayoutRect itemRect(const std::string& name) const;

    // The items and the binding flag of another layout; the textures are
    // shared with it.
    void copyItemsFrom(const ControlsLayout& other);

    // Handlers of the XML events of a load.
    void onBeginElement(XMLParserBeginEvent event);
    void onCData(XMLParserValueEvent event);
    void onCloseElement(XMLParserCloseEvent event);

    std::map<std::string, LayoutItem> items;
    bool texturesBound = false;

private:
    void beginItem(const XMLAttributes& attributes);
    void beginState(const XMLAttributes& attributes);

    // Only while a file is read.
    LayoutItem* currentItem_ = nullptr;
    LayoutState* currentState_ = nullptr;
    std::string currentElement_;
};

// A decimal attribute value as the layout files hold them: optional leading
// blanks and sign, then digits up to the first other character (none gives
// 0), truncated to 16 bits.
int16_t layoutNumber(const std::string& text);

// Stores the given "x", "y", "w", "h" attributes into the rectangle; missing
// ones keep their values.
void readRectAttributes(const XMLAttributes& attributes, LayoutRect& rect);

// The host's two layouts for a window of width x height: the default one from
// "layout_<W>x<H>.xml", else from "layout_1024x768.xml" scaled to the window;
// the active one from "layout_custom.xml", else a copy of the default.
void loadControlsLayouts(ControlsLayout& defaultLayout, ControlsLayout& activeLayout, int32_t width, int32_t height,
                         TextureCache& cache = textureCache());
