#version 110
// An overlay picture, tinted, at the overlay's opacity.
uniform sampler2D sampler;
uniform float opacity;
varying vec2 v_texcoord;
varying vec4 v_colour;

void main()
{
    vec4 picture = texture2D(sampler, v_texcoord) * v_colour;
    gl_FragColor = vec4(picture.rgb, picture.a * opacity);
}
