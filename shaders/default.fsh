#version 110
// The frame as it is.
uniform sampler2D sampler;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = texture2D(sampler, v_texcoord);
}
