/*
 * Holds the GLSL of the drawing programs and hands it out by Program value. VertexSource joins the
 * shared attribute and uniform block to a program's own body, while fragment bodies are returned
 * as they stand. The slots iColor0 to iColor2 and iParams change meaning from program to program,
 * so a vertex body, its fragment body and the code that fills the instances must change together.
 * The full-screen passes go around the shared block and build their triangle from gl_VertexID.
 */
#include "engine/render/detail/Shaders.h"

#include <string>

namespace engine::detail {

namespace {

// Attributes: the mesh vertex (0-3) and the instance (4-11).
const char* COMMON_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec3 aOutlineNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor0;
layout(location = 9) in vec4 iColor1;
layout(location = 10) in vec4 iColor2;
layout(location = 11) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec2 uViewport;
mat4 Model() { return mat4(iModel0, iModel1, iModel2, iModel3); }
// Normal transform for rotation and (non-uniform) scale: R * S^-1 * n.
vec3 WorldNormal(mat4 m, vec3 n) {
    vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
    return normalize(mat3(m) * (n / max(s2, vec3(1e-8))));
}
)";

// Instance slots here: iColor0 is the lit colour, iColor1 the shadow-side colour and iParams.x the
// hit tint. The view vector is worked out per vertex; interpolation shortens it, which is why
// TOON_FS normalizes it again.
const char* TOON_VS = R"(
out vec3 vNormal;
out vec3 vView;
out vec4 vBase;
out vec4 vDim;
out float vImpact;
void main() {
    mat4 m = Model();
    vec4 world = m * vec4(aPosition, 1.0);
    vNormal = WorldNormal(m, aNormal);
    vView = normalize(uCameraPos - world.xyz);
    vBase = iColor0;
    vDim = iColor1;
    vImpact = iParams.x;
    gl_Position = uViewProj * world;
}
)";

// uLightDir points from the surface towards the light and must have unit length for ndl to be a
// cosine. At ndl = 0 the two colours mix half and half, and beyond 0.03 either way one band is
// pure. The rim is multiplied by lit, so it stays off the shadow side. The hit tint comes last and
// so covers the rim as well: at vImpact 0 nothing of the base colour is left.
const char* TOON_FS = R"(
in vec3 vNormal;
in vec3 vView;
in vec4 vBase;
in vec4 vDim;
in float vImpact;
uniform vec3 uLightDir;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    // Two hard bands: the lit side and the shadow side, with a hair of smoothing.
    float ndl = dot(n, uLightDir);
    float lit = smoothstep(-0.03, 0.03, ndl);
    // Faces turned fully to the light read a touch brighter than grazing ones.
    vec3 color = mix(vDim.rgb, vBase.rgb * (0.9 + 0.1 * clamp(ndl, 0.0, 1.0)), lit);
    // A thin bright rim on the lit side lifts round shapes off the background.
    float rim = pow(1.0 - clamp(dot(n, normalize(vView)), 0.0, 1.0), 4.0);
    color += vec3(0.12) * rim * lit;
    // Hit tint: 1 is the normal look, 0 the full red-white flash.
    vec3 hit = mix(vec3(1.0, 0.32, 0.28), vec3(1.0, 0.92, 0.9), 0.35 + 0.3 * lit);
    color = mix(hit, color, clamp(vImpact, 0.0, 1.0));
    fragColor = vec4(color, 1.0);
}
)";

const char* OUTLINE_VS = R"(
out vec4 vColor;
void main() {
    mat4 m = Model();
    vec4 world = m * vec4(aPosition, 1.0);
    vec3 n = WorldNormal(m, aOutlineNormal);
    vec4 clip = uViewProj * world;
    // Push the hull out along the normal as seen on screen, a fixed width in pixels.
    vec2 dir = (mat3(uViewProj) * n).xy;
    float len = length(dir);
    if (len > 1e-5) clip.xy += dir / len * (iParams.y * 2.0 / uViewport) * clip.w;
    vColor = iColor2;
    gl_Position = clip;
}
)";

// Alpha is forced to 1, so the alpha of iColor2 has no effect.
const char* OUTLINE_FS = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, 1.0); }
)";

// Also serves Program::Shadow, whose fragment body reads the same vUV and vColor. Renaming either
// output breaks both programs.
const char* UNLIT_VS = R"(
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = iColor0;
    gl_Position = uViewProj * (Model() * vec4(aPosition, 1.0));
}
)";

// The texture multiplies the colour, so a plain coloured draw needs a white texture bound to uTex.
const char* UNLIT_FS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUV); }
)";

// Sprites: iColor1 is the texture rectangle (x, y, w, h), iParams.z the shape.
const char* SPRITE_VS = R"(
out vec2 vUV;
out vec2 vTexUV;
out vec4 vColor;
flat out int vShape;
void main() {
    vUV = aUV;
    vTexUV = iColor1.xy + aUV * iColor1.zw;
    vColor = iColor0;
    vShape = int(iParams.z + 0.5);
    gl_Position = uViewProj * (Model() * vec4(aPosition, 1.0));
}
)";

// The mask is computed from vUV, which spans the quad, and not from vTexUV, so a sprite cut from
// an atlas keeps its shape. Shape 0 fills the quad. fwidth gives the change of r over one pixel,
// which keeps the edge about a pixel soft at any size. The star's cosine peaks five times per
// turn, the first at v = 1; its radius runs from 1 at the tips to about 0.45 between them.
const char* SPRITE_FS = R"(
in vec2 vUV;
in vec2 vTexUV;
in vec4 vColor;
flat in int vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec2 p = vUV * 2.0 - 1.0;
    float r = length(p);
    float aa = max(fwidth(r), 1e-4);
    float a = 1.0;
    if (vShape == 1) a = 1.0 - smoothstep(1.0 - aa, 1.0, r);                       // circle
    else if (vShape == 2) a = pow(clamp(1.0 - r, 0.0, 1.0), 1.6);                 // soft glow
    else if (vShape == 3) a = (1.0 - smoothstep(1.0 - aa, 1.0, r)) * smoothstep(0.72 - aa, 0.72, r);  // ring
    else if (vShape == 4) {                                                        // star
        float ang = atan(p.y, p.x);
        float k = 0.55 + 0.45 * cos(5.0 * (ang - 1.5707963));
        float edge = mix(0.45, 1.0, pow(k, 3.0));
        a = 1.0 - smoothstep(edge - aa * 1.5, edge, r);
    }
    fragColor = vColor * texture(uTex, vTexUV) * vec4(1.0, 1.0, 1.0, a);
}
)";

// Radial arc: iParams.x degrees shown (clockwise from the top), iParams.y inner radius.
const char* ARC_FS = R"(
in vec2 vUV;
in vec2 vTexUV;
in vec4 vColor;
flat in int vShape;
in vec4 vBack;
in vec2 vArc;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec2 p = vUV * 2.0 - 1.0;
    float r = length(p);
    float aa = max(fwidth(r), 1e-4);
    float ring = (1.0 - smoothstep(1.0 - aa, 1.0, r)) * smoothstep(vArc.y - aa, vArc.y, r);
    float ang = degrees(atan(p.x, p.y));
    if (ang < 0.0) ang += 360.0;
    float edge = clamp((vArc.x - ang) / max(degrees(fwidth(ang)), 0.01), 0.0, 1.0);
    if (vArc.x >= 360.0) edge = 1.0;
    if (vArc.x <= 0.0) edge = 0.0;
    vec4 c = mix(vBack, vColor, edge);
    fragColor = vec4(c.rgb, c.a * ring) * texture(uTex, vTexUV);
}
)";

// iColor1 holds the back colour here, so there is no slot for a texture rectangle and the texture
// covers the whole quad. ARC_FS swaps the arguments of atan to get an angle that is 0 at the top
// and grows clockwise. With 90 degrees shown, a pixel at 45 takes vColor and one at 200 takes
// vBack; 0 and 360 are set outright so that smoothing leaves no seam at the top.
const char* ARC_VS = R"(
out vec2 vUV;
out vec2 vTexUV;
out vec4 vColor;
flat out int vShape;
out vec4 vBack;
out vec2 vArc;
void main() {
    vUV = aUV;
    vTexUV = aUV;
    vColor = iColor0;
    vBack = iColor1;
    vArc = iParams.xy;
    vShape = 0;
    gl_Position = uViewProj * (Model() * vec4(aPosition, 1.0));
}
)";

// Lines: colour = iColor0 x mix(start iColor1, end iColor2) along uv.x.
const char* LINE_VS = R"(
out vec4 vColor;
out float vAcross;
void main() {
    vColor = iColor0 * mix(iColor1, iColor2, aUV.x);
    vAcross = aUV.y;
    gl_Position = uViewProj * (Model() * vec4(aPosition, 1.0));
}
)";

// d is 0 on the middle of the line and 1 on both borders. The fade lies inside the strip, over its
// last one and a half pixels, so the geometry needs no extra margin.
const char* LINE_FS = R"(
in vec4 vColor;
in float vAcross;
out vec4 fragColor;
void main() {
    float d = abs(vAcross * 2.0 - 1.0);
    float aa = max(fwidth(d), 1e-4);
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(1.0 - aa * 1.5, 1.0, d)));
}
)";

// Particles: camera-facing quads. iModel3.xyz centre, iModel0.x size, iModel0.y turn.
const char* PARTICLE_VS = R"(
out vec2 vUV;
out vec4 vColor;
void main() {
    float c = cos(iModel0.y), s = sin(iModel0.y);
    vec2 corner = vec2(c * aPosition.x - s * aPosition.y, s * aPosition.x + c * aPosition.y) * iModel0.x;
    vec3 world = iModel3.xyz + uCameraRight * corner.x + uCameraUp * corner.y;
    vUV = aUV;
    vColor = iColor0;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// uHasTex is 0 or 1. At 0 the quad becomes a disc, solid out to r = 0.65 and gone at r = 1; at 1
// the texture's own alpha shapes it. The texel is multiplied in either way.
const char* PARTICLE_FS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uHasTex;
out vec4 fragColor;
void main() {
    float r = length(vUV * 2.0 - 1.0);
    float soft = clamp(1.0 - r, 0.0, 1.0);
    float a = mix(smoothstep(0.0, 0.35, soft), 1.0, uHasTex);
    fragColor = vColor * texture(uTex, vUV) * vec4(1.0, 1.0, 1.0, a);
}
)";

// Text from a distance-field atlas: iColor0 face, iColor1 outline, iParams.x outline width.
const char* TEXT_VS = R"(
out vec2 vUV;
out vec4 vFace;
out vec4 vOutline;
out float vOutlineWidth;
void main() {
    vUV = aUV;
    vFace = iColor0;
    vOutline = iColor1;
    vOutlineWidth = iParams.x;
    gl_Position = uViewProj * (Model() * vec4(aPosition, 1.0));
}
)";

// A distance of 0.5 is the letter's edge, and larger values lie inside. The outline moves the
// outer edge down: width 0.5 puts it at 0.25, so d = 0.3 shows the outline colour and d = 0.6 the
// face. The limits on aa keep some smoothing when the text is magnified and stop the blur from
// swallowing letters drawn very small.
const char* TEXT_FS = R"(
in vec2 vUV;
in vec4 vFace;
in vec4 vOutline;
in float vOutlineWidth;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    float d = texture(uTex, vUV).r;
    float aa = clamp(fwidth(d) * 0.75, 0.004, 0.25);
    float face = smoothstep(0.5 - aa, 0.5 + aa, d);
    float edge = 0.5 - vOutlineWidth * 0.5;
    float outer = smoothstep(edge - aa, edge + aa, d);
    vec4 c = vOutlineWidth > 0.0 ? mix(vOutline, vFace, face) : vFace;
    float a = vOutlineWidth > 0.0 ? outer : face;
    fragColor = vec4(c.rgb, c.a * a);
}
)";

// Blob shadow: a soft dark disc.
const char* SHADOW_FS = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUV * 2.0 - 1.0);
    float a = 1.0 - smoothstep(0.3, 1.0, r);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// One triangle over the whole target, at the far plane; vUV is 0..1 across the target.
// Draws the sky, and the edge filter over a finished frame.
const char* FULL_SCREEN_VS = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The glow is strongest at 0.32 of the height and falls to about a third some 0.31 above or below
// that; towards the left and right borders it drops to three quarters.
const char* SKY_FS = R"(
in vec2 vUV;
uniform vec4 uSkyTop;
uniform vec4 uSkyBottom;
out vec4 fragColor;
void main() {
    float t = smoothstep(0.0, 1.0, vUV.y);
    vec3 c = mix(uSkyBottom.rgb, uSkyTop.rgb, t);
    // A soft glow low in the middle, like light over the horizon.
    float glow = exp(-pow((vUV.y - 0.32) * 3.2, 2.0)) * (1.0 - 0.5 * abs(vUV.x - 0.5));
    c += vec3(0.06, 0.05, 0.02) * glow;
    fragColor = vec4(c, 1.0);
}
)";

// Finds edges by the brightness of the four diagonal neighbours, then blends along the
// edge's direction (up to 8 texels) with two or four taps, keeping the narrower blend
// when the wider one would bring in a brightness from beyond the neighbourhood.
const char* EDGE_FS = R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uTexel;
out vec4 fragColor;
float Brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uTex, vUV).rgb;
    float lm = Brightness(m);
    float nw = Brightness(texture(uTex, vUV + vec2(-1.0, -1.0) * uTexel).rgb);
    float ne = Brightness(texture(uTex, vUV + vec2(1.0, -1.0) * uTexel).rgb);
    float sw = Brightness(texture(uTex, vUV + vec2(-1.0, 1.0) * uTexel).rgb);
    float se = Brightness(texture(uTex, vUV + vec2(1.0, 1.0) * uTexel).rgb);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.04, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float damp = max((nw + ne + sw + se) * 0.03125, 0.0078125);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + damp);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 near = 0.5 * (texture(uTex, vUV - dir * (1.0 / 6.0)).rgb + texture(uTex, vUV + dir * (1.0 / 6.0)).rgb);
    vec3 far = 0.5 * near + 0.25 * (texture(uTex, vUV - dir * 0.5).rgb + texture(uTex, vUV + dir * 0.5).rgb);
    float lf = Brightness(far);
    fragColor = vec4((lf < lo || lf > hi) ? near : far, 1.0);
}
)";

}  // namespace

// The returned pointer refers to a static string, built on the first request for p and left
// unchanged afterwards, so it stays valid while the program runs. p has to be below
// Program::Count, because it indexes the array.
const char* VertexSource(Program p) {
    static std::string sources[int(Program::Count)];
    std::string& s = sources[int(p)];
    if (s.empty()) {
        // Programs without a case below, Shadow among them, keep this body.
        const char* body = UNLIT_VS;
        switch (p) {
            case Program::Toon:
                body = TOON_VS;
                break;
            case Program::Outline:
                body = OUTLINE_VS;
                break;
            case Program::Sprite:
                body = SPRITE_VS;
                break;
            case Program::RadialArc:
                body = ARC_VS;
                break;
            case Program::Line:
                body = LINE_VS;
                break;
            case Program::Particle:
                body = PARTICLE_VS;
                break;
            case Program::Text:
                body = TEXT_VS;
                break;
            default:
                break;
        }
        // The shared block goes first because the bodies use its attributes, uniforms and Model().
        s = std::string(COMMON_VS) + body;
    }
    return s.c_str();
}

// A new program needs a case here and, unless the unlit vertex body suits it, in VertexSource too.
// The outputs of one must match the inputs of the other in name and type, or linking fails.
const char* FragmentSource(Program p) {
    switch (p) {
        case Program::Toon:
            return TOON_FS;
        case Program::Outline:
            return OUTLINE_FS;
        case Program::Sprite:
            return SPRITE_FS;
        case Program::RadialArc:
            return ARC_FS;
        case Program::Line:
            return LINE_FS;
        case Program::Particle:
            return PARTICLE_FS;
        case Program::Text:
            return TEXT_FS;
        case Program::Shadow:
            return SHADOW_FS;
        default:
            return UNLIT_FS;
    }
}

// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), which covers the target with one
// triangle and no diagonal seam. No attributes are read, so a draw of three vertices is enough.
const char* FullScreenVertexSource() {
    return FULL_SCREEN_VS;
}
const char* SkyFragmentSource() {
    return SKY_FS;
}
// uTexel is the size of one texel in texture coordinates. Pixels with little contrast pass through
// unchanged: with a brightest neighbour of 0.8 the spread must reach 0.1 before blending starts.
const char* EdgeFilterFragmentSource() {
    return EDGE_FS;
}

}  // namespace engine::detail
