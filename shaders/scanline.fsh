#version 110
// Scanlines: the 8 x 8 mask's upper left 3 x 6 texels tile the window, one
// texel a window pixel, and each lays its luminance over the frame with its
// alpha.
uniform sampler2D sampler;
uniform sampler2D scanline_sampler;
uniform vec2 screenSize;
varying vec2 v_texcoord;

const vec2 maskTile = vec2(3.0, 6.0);
const float maskSide = 8.0;

void main()
{
    vec4 frame = texture2D(sampler, v_texcoord);
    // Mask rows run from the window's top.
    vec2 windowPixel = floor(vec2(gl_FragCoord.x, screenSize.y - gl_FragCoord.y));
    vec2 maskTexel = mod(windowPixel, maskTile);
    vec4 mask = texture2D(scanline_sampler, (maskTexel + 0.5) / maskSide);
    gl_FragColor = vec4(mix(frame.rgb, mask.rgb, mask.a), frame.a);
}
