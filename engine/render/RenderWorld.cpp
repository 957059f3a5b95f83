/*
 * Keeps track of what a scene draws and turns it into one frame. Renderers, cameras, shadows and
 * overlays register here as plain pointers, so each must be removed before it is destroyed. Draw
 * calls BuildFrame, which sets the camera values, skips renderers outside the view, lets the rest
 * fill the queue and builds the batches; then it submits the queue and runs the overlays. The
 * camera values must be set before anything is collected, because renderers measure depth against
 * them. GroundBelow searches the same renderer list.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderWorld& Scene::Render() {
    return Service<RenderWorld>();
}

RenderWorld::RenderWorld(engine::Scene& scene) : scene_(scene) {}

RenderWorld::~RenderWorld() {
    // A renderer may outlive this world; index -1 makes a later Remove on it return at once.
    for (Renderer* r : renderers_) r->worldIndex_ = -1;
}

Camera* RenderWorld::MainCamera() const {
    // The first camera with the tag wins, in the order they were added; without one the earliest
    // still registered is used, or null if there is none.
    for (Camera* c : cameras_)
        if (c->Object().CompareTag("MainCamera")) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

void RenderWorld::Add(Renderer& r) {
    // The index doubles as the mark of being registered, so adding twice does nothing.
    if (r.worldIndex_ >= 0) return;
    r.worldIndex_ = int(renderers_.size());
    renderers_.push_back(&r);
}

void RenderWorld::Remove(Renderer& r) {
    int i = r.worldIndex_;
    if (i < 0 || i >= int(renderers_.size()) || renderers_[size_t(i)] != &r) return;
    // The last renderer takes the freed slot, so removal needs no search, but its stored index
    // must follow. The removed one gets -1 last: when it was itself the last entry, the line that
    // updates the index has just written i into it.
    renderers_[size_t(i)] = renderers_.back();
    renderers_[size_t(i)]->worldIndex_ = i;
    renderers_.pop_back();
    r.worldIndex_ = -1;
}

void RenderWorld::AddCamera(Camera& c) {
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}
void RenderWorld::RemoveCamera(Camera& c) {
    std::erase(cameras_, &c);
}
void RenderWorld::AddShadow(BlobShadow& s) {
    if (std::find(shadows_.begin(), shadows_.end(), &s) == shadows_.end()) shadows_.push_back(&s);
}
void RenderWorld::RemoveShadow(BlobShadow& s) {
    std::erase(shadows_, &s);
}
void RenderWorld::AddOverlay(RenderOverlay* o) {
    if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void RenderWorld::RemoveOverlay(RenderOverlay* o) {
    std::erase(overlays_, o);
}

const Material& RenderWorld::DefaultMaterial(ShaderKind shader) {
    // Built once, on the first call, with one material per kind. A value outside the enum gets the
    // Unlit one.
    static const std::vector<Material> defaults = [] {
        std::vector<Material> v;
        for (int i = 0; i < int(ShaderKind::Count); ++i) v.emplace_back(ShaderKind(i));
        return v;
    }();
    int i = int(shader);
    return defaults[size_t(i >= 0 && i < int(ShaderKind::Count) ? i : int(ShaderKind::Unlit))];
}

const Mesh& RenderWorld::QuadMesh() {
    // All callers share this one mesh, and batches compare meshes by address, so quads from
    // different effects can merge. Its side is 1, so a scale equals the drawn size.
    static const Mesh quad = [] {
        MeshSpec s;
        s.generator = MeshShape::Quad;
        s.size = Vec3(1.0f);
        return GenerateMesh(s);
    }();
    return quad;
}

std::shared_ptr<const Font> RenderWorld::DefaultFont() {
    if (fontTried_) return defaultFont_;
    // Set before the attempt, so a missing or broken font is looked up and logged once, not on
    // each call.
    fontTried_ = true;
    Resources* res = scene_.Assets();
    if (!res) return nullptr;
    try {
        if (res->Exists<Font>("Fonts/Default")) defaultFont_ = res->Load<Font>("Fonts/Default").Shared();
    } catch (const std::exception& e) {
        Log::Error("the default font cannot be loaded: {}", e.what());
    }
    return defaultFont_;
}

bool RenderWorld::GroundBelow(Vec3 p, float maxDrop, const SceneNode* ignore, float& groundY) const {
    bool found = false;
    for (const Renderer* r : renderers_) {
        // Ground is whatever receives shadows, judged by its world box: sloped or hollow shapes
        // count as flat at the top of that box. groundY is left untouched when nothing is found.
        if (!r->receiveShadows) continue;
        const SceneNode& n = r->Node();
        if (ignore && (&n == ignore || n.IsChildOf(*ignore))) continue;
        Bounds b = r->WorldBounds();
        Vec3 mn = b.Min(), mx = b.Max();
        if (p.x < mn.x || p.x > mx.x || p.z < mn.z || p.z > mx.z) continue;
        float top = mx.y;
        // With p.y = 1 and maxDrop = 2, tops from -1 to 1.05 count. The small allowance above lets
        // a point that has sunk slightly into the ground still find it.
        if (top > p.y + 0.05f || top < p.y - maxDrop) continue;
        // Of several surfaces below the point, the highest wins.
        if (!found || top > groundY) groundY = top;
        found = true;
    }
    return found;
}

namespace {
// The six planes of a view-projection, each (n, d) with n.p + d >= 0 inside.
void FrustumPlanes(const Mat4& m, Vec4 planes[6]) {
    // GLM indexes by column first, so these gather the rows. A point is inside when -w <= x, y, z
    // <= w, which makes each plane the w row plus or minus another row. The near plane r3 + r2
    // fits the -1 to 1 depth of perspectiveLH_NO and would have to change with that projection.
    Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
}
bool Visible(const Bounds& b, const Vec4 planes[6]) {
    for (int i = 0; i < 6; ++i) {
        Vec3 n(planes[i]);
        // r is how far the box reaches along the normal, so a box is rejected when it lies wholly
        // behind one plane. For x + 1 >= 0 and centre x = -3, extent 1 gives -1 and is culled,
        // extent 2.5 gives 0.5 and stays. The planes need no normalizing, since just the sign
        // counts.
        float r = glm::dot(b.extents, glm::abs(n));
        if (glm::dot(n, b.center) + planes[i].w + r < 0.0f) return false;
    }
    return true;
}
}  // namespace

void RenderWorld::BuildFrame(int width, int height) {
    queue_.Clear();
    stats_ = {};
    FrameUniforms& f = queue_.frame;
    f = FrameUniforms{};
    // A window of zero size counts as one pixel, which keeps the aspect ratio finite.
    f.viewport = Vec2(float(std::max(1, width)), float(std::max(1, height)));
    float aspect = f.viewport.x / f.viewport.y;
    Quat rot = QuatIdentity();
    Vec3 pos(0, 1, -10);
    float fov = 60.0f, nearPlane = 0.3f, farPlane = 500.0f;
    if (Camera* cam = MainCamera()) {
        rot = cam->Node().Rotation();
        pos = cam->Node().Position();
        fov = cam->fieldOfView;
        nearPlane = cam->nearClipPlane;
        farPlane = cam->farClipPlane;
        f.skyTop = cam->skyTopColor;
        f.skyBottom = cam->skyBottomColor;
    }
    // Built from rotation and position alone, so a scale on the camera's node does not distort the
    // view.
    Mat4 camWorld = glm::mat4_cast(rot);
    camWorld[3] = Vec4(pos, 1.0f);
    f.view = glm::inverse(camWorld);
    f.projection = glm::perspectiveLH_NO(fov * DEG2RAD, aspect, nearPlane, farPlane);
    f.viewProjection = f.projection * f.view;
    // The projection entry is 1 / tan(fov / 2): 60 degrees gives 1.732, and a height of 1280 gives
    // about 1108 pixels per unit at depth 1.
    f.focalPixels = f.projection[1][1] * f.viewport.y * 0.5f;
    f.cameraPosition = pos;
    f.cameraRight = rot * Vec3(1, 0, 0);
    f.cameraUp = rot * Vec3(0, 1, 0);
    f.cameraForward = rot * Vec3(0, 0, 1);
    f.lightDirection = glm::normalize(lightDirection);

    Vec4 planes[6];
    FrustumPlanes(f.viewProjection, planes);
    for (Renderer* r : renderers_) {
        if (!Visible(r->WorldBounds(), planes)) continue;
        ++stats_.renderers;
        r->Collect(queue_);
    }
    // Shadows are collected without the view test applied to renderers.
    for (BlobShadow* s : shadows_) s->Collect(queue_);
    queue_.Build();
    stats_.drawCalls = int(queue_.batches.size()) + 1;  // and the sky
    stats_.instances = int(queue_.sortedInstances.size());
    for (const DrawBatch& b : queue_.batches)
        stats_.triangles += long(b.indexCount / 3) * long(b.instanceCount);
}

void RenderWorld::Draw(GraphicsDevice& device, int width, int height) {
    BuildFrame(width, height);
    device.Submit(queue_);
    // Overlays draw after the submitted scene, in the order they were added. The index and the
    // size read on each turn keep the loop valid if an overlay adds another while drawing.
    for (size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->DrawOverlay(device, width, height);
}

}  // namespace engine
