#version 110
// Scale2x: every frame pixel E becomes four. A quarter takes the colour of the
// two neighbours on its side (D or F across, B or H up and down) when they are
// equal and both differ from the neighbours opposite; otherwise it stays E.
// Neighbours beyond the frame's edge are the edge pixel itself.
uniform sampler2D sampler;
uniform vec2 textureSize;
uniform vec2 sourceSize;
varying vec2 v_texcoord;

vec4 frameTexel(vec2 texel)
{
    return texture2D(sampler, (clamp(texel, vec2(0.0), sourceSize - 1.0) + 0.5) / textureSize);
}

void main()
{
    vec2 position = v_texcoord * textureSize;
    vec2 texel = floor(position);
    vec2 quarter = fract(position);
    // Rows grow downwards in the frame: the upper quarter looks at B.
    float across = quarter.x < 0.5 ? -1.0 : 1.0;
    float upDown = quarter.y < 0.5 ? -1.0 : 1.0;

    vec4 e = frameTexel(texel);
    vec4 side = frameTexel(texel + vec2(across, 0.0));
    vec4 vertical = frameTexel(texel + vec2(0.0, upDown));
    vec4 otherSide = frameTexel(texel - vec2(across, 0.0));
    vec4 otherVertical = frameTexel(texel - vec2(0.0, upDown));

    bool corner = side == vertical && vertical != otherSide && side != otherVertical;
    gl_FragColor = corner ? side : e;
}
