#version 110
// Overlays: positions in window pixels, origin at the top left, mapped to
// clip space; the current GL colour tints the picture.
attribute vec2 position;
attribute vec2 texcoord;
uniform vec2 screenSize;
varying vec2 v_texcoord;
varying vec4 v_colour;

void main()
{
    v_texcoord = texcoord;
    v_colour = gl_Color;
    gl_Position = vec4(position.x / screenSize.x * 2.0 - 1.0, 1.0 - position.y / screenSize.y * 2.0, 0.0, 1.0);
}
