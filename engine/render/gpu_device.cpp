// OpenGL behind the renderer. See gpu_device.h.
#include "engine/render/gpu_device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"
#include "engine/render/graphics_context.h"

namespace engine {

namespace {

// Scope timer: the start time is taken when the object is built and the difference is added to
// sink when the scope ends. Where it is declared therefore decides what is measured. In DrawMesh
// it comes after the uniform uploads, so those are left out. The referenced total must outlive the
// timer.
struct DriverTimer {
    double& sink;
    double start = ThreadCpuMicros();
    explicit DriverTimer(double& s) : sink(s) {}
    ~DriverTimer() { sink += ThreadCpuMicros() - start; }
};

GpuDevice* g_current = nullptr;
// Starts at 1 and grows with each device built, so two devices in one run do not share a number
// and 0 belongs to none of them. Resources store this number beside their GL names to tell which
// context a name is valid in.
std::atomic<uint64_t> g_nextGeneration{1};

// A GL name waiting to be deleted. Names are plain integers that different contexts may reuse, so
// the generation is needed to delete the right object: texture 5 of one context may have nothing
// to do with texture 5 of another.
struct PendingRelease {
    GpuResource kind;
    uint32_t name;
    uint64_t generation;
};
// Never destroyed: textures held by static caches release their names during exit, after
// ordinary statics of this file might already be gone.
struct ReleaseQueue {
    std::mutex mutex;
    std::vector<PendingRelease> pending;
    std::vector<uint64_t> liveGenerations;  // devices alive now (their names are kept for them)
};
ReleaseQueue& Releases() {
    // The function static is built on first use, under the language's thread-safe initialisation,
    // so callers from static constructors or other threads find a ready queue.
    static ReleaseQueue* q = new ReleaseQueue();
    return *q;
}

// These numbers must match the layout(location = N) lines written by BuildHeader. The vertex
// arrays are set up from the constants and the shaders read by the literal numbers, so a change on
// one side alone feeds attributes the wrong data.
constexpr GLuint ATTR_POSITION = 0, ATTR_NORMAL = 1, ATTR_UV = 2, ATTR_COLOR = 3, ATTR_SLOT = 4;
// An instanced draw's model matrix: four columns, one location each, advanced per instance.
constexpr GLuint ATTR_INSTANCE_MODEL = 5;

// Interleaved layout that PrepareMesh builds on the CPU and uploads as is. The attribute pointers
// use offsetof and sizeof on this struct, so a new member moves along with them, but a changed
// member type also needs its glVertexAttribPointer call changed.
struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color32 color;
};

// Text placed in front of each shader body. The #version line has to be the very first thing in
// the source, so whatever else is added must follow this header. The fragment stage declares
// u_Model as a uniform even when the vertex stage is instanced, which is the case CanDrawInstanced
// looks out for.
std::string BuildHeader(bool gles, bool vertex, bool instanced = false) {
    std::string s = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    if (vertex) {
        s += "layout(location = 0) in vec3 a_Position;\n"
             "layout(location = 1) in vec3 a_Normal;\n"
             "layout(location = 2) in vec2 a_UV;\n"
             "layout(location = 3) in vec4 a_Color;\n"
             "layout(location = 4) in float a_Slot;\n";
    } else {
        s += "layout(location = 0) out vec4 o_Color;\n";
    }
    // The instanced variant reads the model matrix per instance under the same name, so one
    // body serves both.
    if (vertex && instanced) s += "layout(location = 5) in mat4 i_Model;\n#define u_Model i_Model\n";
    else s += "uniform mat4 u_Model;\n";
    s += "uniform mat4 u_ViewProj;\nuniform mat4 u_InvViewProj;\nuniform vec3 u_CameraPos;\n";
    return s;
}

// Turns the shader's property list into uniform declarations. ProgramFor puts the same text in
// both stages, so a property can be read from either one. Each plain texture also gets a float
// named after it with _Present, which BindMaterial sets to 1 or 0.
std::string PropertyDeclarations(const Shader& shader) {
    std::string s;
    for (const ShaderProperty& p : shader.properties()) {
        switch (p.type) {
            case ShaderPropertyType::Color:
            case ShaderPropertyType::Vector: s += "uniform vec4 " + p.name + ";\n"; break;
            case ShaderPropertyType::Float: s += "uniform float " + p.name + ";\n"; break;
            case ShaderPropertyType::Texture:
                // Slotted shaders read their texture through SampleSlot instead.
                if (!shader.usesTextureSlots()) {
                    s += "uniform sampler2D " + p.name + ";\n";
                    s += "uniform float " + p.name + "_Present;\n";
                }
                break;
        }
    }
    return s;
}

// Samplers in arrays may only be indexed by constants in GLSL ES 3.00 and 3.30, hence the
// chain; the gradients are taken outside it so sampling stays well defined.
std::string SlotSampler(int slots) {
    std::string s = "uniform sampler2D u_Slots[" + std::to_string(slots) + "];\n";
    s += "vec4 SampleSlot(int slot, vec2 uv) {\n    vec2 dx = dFdx(uv);\n    vec2 dy = dFdy(uv);\n";
    // Writes one comparison per slot. With slots = 2 the chain tests slot 0, then slot 1, and
    // anything else falls through to the opaque magenta return below, which makes a wrong slot
    // number visible on screen.
    for (int i = 0; i < slots; ++i)
        s += "    if (slot == " + std::to_string(i) + ") return textureGrad(u_Slots[" + std::to_string(i) +
             "], uv, dx, dy);\n";
    s += "    return vec4(1.0, 0.0, 1.0, 1.0);\n}\n";
    return s;
}

// Returns the shader object, or 0 after logging the driver's message and deleting the failed
// object. The caller owns a nonzero result. Log text past 4095 characters is cut off by the buffer
// size.
GLuint Compile(GLenum type, const std::string& source, const std::string& shaderName) {
    GLuint sh = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char logText[4096] = {};
        glGetShaderInfoLog(sh, sizeof logText, nullptr, logText);
        Log::Error("Shader '" + shaderName + "' (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   ") did not compile: " + logText);
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

// Neither choice uses mipmaps. The uploads in this file fill level 0 alone, and a mipmapping
// minification filter would make such a texture incomplete for sampling.
GLint FilterFor(FilterMode m) { return m == FilterMode::Point ? GL_NEAREST : GL_LINEAR; }
GLint WrapFor(TextureWrapMode m) { return m == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

}  // namespace

double ThreadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // CPU time of the calling thread, so time spent blocked or asleep does not count. As an
    // example, tv_sec = 1 and tv_nsec = 2500 give 1000000 + 2.5 = 1000002.5 microseconds. Only
    // differences between two calls on the same thread mean anything.
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// A linked shader with its uniform locations and a record of what was last sent to it. Uniform
// values belong to the GL program object and survive switching programs, which is why the record
// is kept here and not on the device. An id of 0 marks a shader that failed to build.
struct GpuDevice::Program {
    GLuint id = 0;
    const Shader* shader = nullptr;
    // GL reports -1 for a uniform that the linker dropped because no stage uses it. The upload
    // code tests for >= 0 so that such uniforms are neither sent nor counted.
    GLint model = -1, viewProj = -1, invViewProj = -1, cameraPos = -1;
    GLint tints = -1, color = -1;  // tinting shaders: u_Tints and _Color
    bool tinted = false;           // the last draw loaded tints of a batch
    struct Prop {
        // Points into the shader's own property list, so the shader must stay alive, with that
        // list unmoved, for as long as this program is in use.
        const ShaderProperty* prop;
        GLint location;
        GLint presentLocation;
        int unit;
    };
    std::vector<Prop> props;
    int textureUnits = 0;
    // What was last uploaded, to skip re-sending unchanged uniforms.
    uint64_t materialId = 0, materialVersion = 0, viewSerial = 0;
};

namespace {

// Binds `vao` and lays the batch vertex out in it, reading `vbo` with indices from `ibo`.
void MakeBatchArray(GLuint vao, GLuint vbo, GLuint ibo) {
    // The vertex array must be bound first: the index buffer binding is recorded in it, and each
    // attribute pointer captures whichever GL_ARRAY_BUFFER is bound at that moment. Normals have
    // no array here, so a batch shader that reads a_Normal gets the constant set in the
    // constructor.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(ATTR_POSITION);
    glVertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(ATTR_UV);
    glVertexAttribPointer(ATTR_UV, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(ATTR_COLOR);
    // GL_TRUE normalises the bytes, so 255 arrives in the shader as 1.0 and 0 as 0.0.
    glVertexAttribPointer(ATTR_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, color)));
    glEnableVertexAttribArray(ATTR_SLOT);
    glVertexAttribPointer(ATTR_SLOT, 1, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, slot)));
}

template <typename T>
bool SameBytes(const std::vector<T>& kept, std::span<const T> now) {
    // Compares raw bytes, not values: 0.0 against -0.0 counts as a change and costs one extra
    // upload, while equal bytes mean the buffer already holds the right data. The empty test keeps
    // memcmp away from the null pointers that empty containers may return.
    return kept.size() == now.size() && (now.empty() || std::memcmp(kept.data(), now.data(), now.size_bytes()) == 0);
}

}  // namespace

// Needs a current GL context, since it creates objects straight away. It builds the shared batch,
// instance and sky geometry, sets context-wide state, and at the end registers the device as
// current and its generation as live.
GpuDevice::GpuDevice(bool gles) : isGles(gles), gen(g_nextGeneration++) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // At most 16 slots and at least 1: a driver reporting 32 units gives 16, one reporting 8 gives
    // 8. SlotSampler writes this number into the shader source and BindMaterial loops up to it, so
    // it must not change once a program has been built.
    slotCount = std::clamp(units, 1, 16);

    // Batch geometry: streamed every draw.
    glGenVertexArrays(1, &batchVao);
    glGenBuffers(1, &batchVbo);
    glGenBuffers(1, &batchIbo);
    // Never empty: mesh arrays keep the instance columns enabled, and a plain draw reads
    // its first entry.
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    static const Matrix4x4 identity;
    glBufferData(GL_ARRAY_BUFFER, sizeof identity, identity.Data(), GL_STREAM_DRAW);
    DriverTimer timer(stats.driverMicros);
    MakeBatchArray(batchVao, batchVbo, batchIbo);

    // The sky: one triangle covering the screen.
    const DrawVertex sky[3] = {{{-1, -1, 0}, {0, 0}, {}, 0}, {{3, -1, 0}, {2, 0}, {}, 0}, {{-1, 3, 0}, {0, 2}, {}, 0}};
    // The corners (-1,-1), (3,-1) and (-1,3) enclose the whole clip square: its far corner (1,1)
    // lies exactly on the long edge, where x + y = 2. The uvs run from 0 to 2 so that they read 0
    // to 1 across the visible part.
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyVbo);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(ATTR_POSITION);
    // The null pointer means offset 0, so position has to stay the first member of DrawVertex for
    // this call to be right.
    glVertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), nullptr);
    glBindVertexArray(0);

    // Attributes a layout leaves out read these constants.
    glVertexAttrib3f(ATTR_NORMAL, 0, 0, -1);
    // These current attribute values belong to the context, not to a vertex array, so one setting
    // serves the arrays that leave the attribute disabled, such as the sky's.
    glVertexAttrib4f(ATTR_COLOR, 1, 1, 1, 1);
    glVertexAttrib1f(ATTR_SLOT, 0);
    glVertexAttrib2f(ATTR_UV, 0, 0);

    // TextureName hands out this single white texel when there is no texture to bind. A shader
    // that multiplies by its texture then leaves the colour unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Clockwise triangles face the viewer, as in a left-handed engine.
    glFrontFace(GL_CW);
    // Devices nest: the newest becomes current and remembers the one before it, and its destructor
    // puts that one back.
    previous = g_current;
    g_current = this;
    std::lock_guard lock(Releases().mutex);
    // From here on, CollectReleased on another device keeps this generation's names in the queue
    // instead of dropping them.
    Releases().liveGenerations.push_back(gen);
}

GpuDevice::~GpuDevice() {
    // An abandoned device must make no GL calls, because its names no longer refer to its own
    // objects and could hit those of whatever context is current. It still has to leave the live
    // list, or names queued for it would wait without end.
    if (abandoned) {
        // The context's objects went with it; only the bookkeeping is left.
        std::lock_guard lock(Releases().mutex);
        std::erase(Releases().liveGenerations, gen);
        if (g_current == this) g_current = previous;
        return;
    }
    // Programs that failed to build are cached with id 0 and own no GL object. Deleting otherwise
    // needs this device's context to be current.
    for (auto* map : {&programs, &instancedPrograms})
        for (auto& [shader, p] : *map)
            if (p->id) glDeleteProgram(p->id);
    DestroyScreen();
    glDeleteVertexArrays(1, &batchVao);
    glDeleteBuffers(1, &batchVbo);
    glDeleteBuffers(1, &batchIbo);
    for (const StreamSlot& slot : streamSlots) {
        glDeleteVertexArrays(1, &slot.vao);
        glDeleteBuffers(1, &slot.vbo);
        glDeleteBuffers(1, &slot.ibo);
    }
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteBuffers(1, &skyVbo);
    glDeleteTextures(1, &whiteTexture);
    if (copyFbo) glDeleteFramebuffers(1, &copyFbo);
    DestroyReadbacks();
    // Runs while the generation is still listed as live and the context still exists, so names
    // queued for this device are really deleted. Names released after the generation is erased
    // below are dropped by the next device that collects.
    CollectReleased();
    {
        std::lock_guard lock(Releases().mutex);
        std::erase(Releases().liveGenerations, gen);
    }
    if (g_current == this) g_current = previous;
}

GpuDevice* GpuDevice::Current() { return g_current; }

// Makes no GL call, so it can run on a thread without a context or when another context is
// current. The real deletion happens in CollectReleased on the device whose generation matches.
// Name 0 means nothing was created and is ignored.
void GpuDevice::ReleaseLater(GpuResource kind, uint32_t name, uint64_t generation) {
    if (!name) return;
    std::lock_guard lock(Releases().mutex);
    Releases().pending.push_back({kind, name, generation});
}

void GpuDevice::CollectReleased() {
    std::vector<PendingRelease> list;
    {
        ReleaseQueue& q = Releases();
        std::lock_guard lock(q.mutex);
        // The swap empties the shared queue in one step, so the lock covers the sorting alone and
        // the GL deletions below run without it. Say generations 2 and 3 are live and this device
        // is 2: names of 3 go back into the queue, names of 1 vanish, and names of 2 are deleted.
        list.swap(q.pending);
        // Names of another live device wait for it; names of a context that is gone went with it.
        for (const PendingRelease& r : list)
            if (r.generation != gen &&
                std::find(q.liveGenerations.begin(), q.liveGenerations.end(), r.generation) != q.liveGenerations.end())
                q.pending.push_back(r);
    }
    for (const PendingRelease& r : list) {
        // Skips both the names that were put back for another device and those whose context no
        // longer exists.
        if (r.generation != gen) continue;
        switch (r.kind) {
            case GpuResource::Texture: glDeleteTextures(1, &r.name); break;
            case GpuResource::Buffer: glDeleteBuffers(1, &r.name); break;
            case GpuResource::VertexArray: glDeleteVertexArrays(1, &r.name); break;
            case GpuResource::Framebuffer: glDeleteFramebuffers(1, &r.name); break;
            case GpuResource::Renderbuffer: glDeleteRenderbuffers(1, &r.name); break;
        }
    }
}

// ---- targets ----

void GpuDevice::DestroyScreen() {
    if (screen.fbo) glDeleteFramebuffers(1, &screen.fbo);
    if (screen.color) glDeleteTextures(1, &screen.color);
    if (screen.depth) glDeleteRenderbuffers(1, &screen.depth);
    if (screen.msaaFbo) glDeleteFramebuffers(1, &screen.msaaFbo);
    if (screen.msaaColor) glDeleteRenderbuffers(1, &screen.msaaColor);
    if (screen.msaaDepth) glDeleteRenderbuffers(1, &screen.msaaDepth);
    // Zeroing the names matters as much as deleting them: a zero screen.fbo tells BindTarget,
    // ReadPixels and Present that there is no screen, and a zero msaaFbo means drawing goes
    // straight to the plain framebuffer.
    screen = {};
}

void GpuDevice::SetScreenSize(int width, int height, int samples) {
    // A minimised window may report a size of 0, and an attachment without area would make the
    // framebuffer incomplete, so each side is at least 1.
    width = std::max(1, width);
    height = std::max(1, height);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Zero stands for no multisampling. Asking for 8 where the driver allows 4 gives 4, and asking
    // for 1 gives 0. If the driver allows only 1, the min gives 1 and the next line turns that
    // into 0.
    samples = samples > 1 ? std::min(samples, static_cast<int>(maxSamples)) : 0;
    if (samples < 2) samples = 0;
    // Calling this again with unchanged settings costs one query and keeps the picture. Any
    // difference destroys the old targets, and their contents are lost.
    if (screen.fbo && screen.width == width && screen.height == height && screen.samples == samples) return;
    DestroyScreen();
    screen.width = width;
    screen.height = height;
    screen.samples = samples;

    // The single-sampled framebuffer is made in both modes. Its colour is what ReadPixels and
    // Present read, and with multisampling on it is the destination of ResolveScreen.
    glGenTextures(1, &screen.color);
    glBindTexture(GL_TEXTURE_2D, screen.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &screen.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, screen.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &screen.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screen.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screen.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Screen framebuffer is incomplete");

    if (samples) {
        glGenRenderbuffers(1, &screen.msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, screen.msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &screen.msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, screen.msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &screen.msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, screen.msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screen.msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screen.msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("Multisampled screen framebuffer is incomplete; drawing without multisampling");
            glDeleteFramebuffers(1, &screen.msaaFbo);
            glDeleteRenderbuffers(1, &screen.msaaColor);
            glDeleteRenderbuffers(1, &screen.msaaDepth);
            // Falling back is a matter of clearing these names: RestoreTarget, BindTarget and
            // ResolveScreen test msaaFbo and then use screen.fbo, which is complete on its own.
            screen.msaaFbo = screen.msaaColor = screen.msaaDepth = 0;
            screen.samples = 0;
        }
    }
    // Leaves the window's own framebuffer bound, so BindTarget has to run before anything is drawn
    // to the new screen.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GpuDevice::PrepareRenderTexture(RenderTexture& rt) {
    Texture& base = rt;
    // Creation is lazy and tied to the context: a target already made for this generation returns
    // at once, so this may be called before each use.
    if (base.glName && base.glGeneration == gen && rt.glFramebuffer) return;
    // Old names are forgotten, not deleted. When they come from another context, deleting them
    // here could destroy an unrelated object of this one that has the same number.
    base.glName = 0;
    rt.glFramebuffer = rt.glDepth = 0;
    base.glGeneration = gen;
    glGenTextures(1, &base.glName);
    glBindTexture(GL_TEXTURE_2D, base.glName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterFor(rt.filterMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterFor(rt.filterMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapFor(rt.wrapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapFor(rt.wrapMode));
    base.glFilter = rt.filterMode;
    base.glWrap = rt.wrapMode;
    // The parameters were just sent, so recording them here stops TextureName from sending them
    // again on first use.
    base.glSamplingSet = true;
    glGenFramebuffers(1, &rt.glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, base.glName, 0);
    // Any depth above 0 gets the same 24-bit depth with 8-bit stencil buffer; the requested number
    // of bits is not passed on.
    if (rt.depth() > 0) {
        glGenRenderbuffers(1, &rt.glDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, rt.glDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rt.glDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render texture '" + rt.name + "' framebuffer is incomplete");
    // A new target starts transparent black, as a fresh texture does, unless it shows
    // again what an earlier context kept on the CPU.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The kept copy is used only if it holds exactly one entry per pixel, for example 4096 for a
    // 64 by 64 target. With any other size the target stays as cleared.
    if (rt.keptPixels.size() == static_cast<size_t>(rt.width()) * rt.height()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rt.width(), rt.height(), GL_RGBA, GL_UNSIGNED_BYTE, rt.keptPixels.data());
        ++stats.textureUploads;
    }
    rt.keptPixels.clear();
    rt.keptPixels.shrink_to_fit();
    // TextureName may call this in the middle of preparing a draw, when the shader samples a
    // render texture that does not exist yet. Without putting the framebuffer back, that draw
    // would land in the texture just made.
    RestoreTarget();
}

void GpuDevice::ForgetTarget(RenderTexture* target) {
    // boundTarget is a raw pointer that RestoreTarget follows, so a render texture that is going
    // away has to be cleared from it. After that, null means the screen.
    if (boundTarget == target) boundTarget = nullptr;
}

void GpuDevice::RestoreTarget() {
    // Binds the framebuffer and nothing else; the viewport stays as it was. Screen drawing goes to
    // the multisampled framebuffer when there is one, and the plain one is then filled by
    // ResolveScreen.
    GLuint fbo = boundTarget ? boundTarget->glFramebuffer : (screen.msaaFbo ? screen.msaaFbo : screen.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void GpuDevice::BindTarget(RenderTexture* target) {
    if (target) {
        PrepareRenderTexture(*target);
        // The target is about to be drawn to, which makes a CPU copy of its pixels out of date. It
        // is dropped after PrepareRenderTexture, which may still need it to refill a new texture.
        target->keptPixels.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, target->glFramebuffer);
        glViewport(0, 0, target->width(), target->height());
        viewportRect = {0, 0, target->width(), target->height()};
    } else {
        // Drawing to a screen whose size was never set still needs a framebuffer, so a 1 by 1 one
        // is made.
        if (!screen.fbo) SetScreenSize(1, 1, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, screen.msaaFbo ? screen.msaaFbo : screen.fbo);
        glViewport(0, 0, screen.width, screen.height);
        viewportRect = {0, 0, screen.width, screen.height};
        // The multisampled picture may change from here on, so the next read or present has to
        // resolve it again.
        screenResolved = false;
    }
    viewportIsWhole = true;
    // Set last, because PrepareRenderTexture above ends with RestoreTarget, which goes by the old
    // value. The bind that follows it then selects the new target.
    boundTarget = target;
}

Vector2Int GpuDevice::TargetSize(RenderTexture* target) const {
    if (target) return {target->width(), target->height()};
    return {screen.width, screen.height};
}

void GpuDevice::SetViewport(RectInt v) {
    Vector2Int size = TargetSize(boundTarget);
    // True when the rectangle covers the whole bound target. On an 800 by 600 target, {0, 0, 800,
    // 600} is whole and {0, 0, 400, 600} is not. Clear relies on this to decide whether it must
    // limit itself with the scissor.
    viewportIsWhole = v.x <= 0 && v.y <= 0 && v.xMax() >= size.x && v.yMax() >= size.y;
    viewportRect = v;
    // GL rejects negative sizes with an error and would keep the old viewport, so they are raised
    // to 0.
    glViewport(v.x, v.y, std::max(0, v.width), std::max(0, v.height));
}

void GpuDevice::Clear(bool color, Color c, bool depth) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        // glClear obeys the write masks. ApplyState may have turned depth writes off for the last
        // draw, and without the matching glDepthMask call below, a depth clear would then do
        // nothing.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (viewportIsWhole) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        // glClear ignores the viewport but obeys the scissor, so a partial viewport is turned into
        // a scissor rectangle. This keeps a clear for one half of a split screen from wiping the
        // other.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewportRect.x, viewportRect.y, std::max(0, viewportRect.width), std::max(0, viewportRect.height));
    }
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

void GpuDevice::ResolveScreen() {
    // Does its work at most once until BindTarget selects the screen again, so several reads and a
    // present in a row share one resolve. Without multisampling, the drawing is already in
    // screen.fbo.
    if (screenResolved || !screen.msaaFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen.fbo);
    // Source and destination rectangles are the same because a blit from a multisampled
    // framebuffer may not scale. Scaling to the window is left to Present, which reads the
    // resolved copy.
    glBlitFramebuffer(0, 0, screen.width, screen.height, 0, 0, screen.width, screen.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    screenResolved = true;
    RestoreTarget();
}

void GpuDevice::ReadPixels(RenderTexture* source, RectInt block, Color32* dst, int dstStride) {
    GLuint fbo;
    if (source) {
        PrepareRenderTexture(*source);
        fbo = source->glFramebuffer;
    } else {
        // With no screen there is nothing to read, and dst is left untouched.
        if (!screen.fbo) return;
        ResolveScreen();
        fbo = screen.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // The stride is counted in pixels, not bytes. Reading a block 10 wide with a stride of 100
    // starts each row 100 entries after the last and leaves the 90 between them alone. It goes
    // back to 0 afterwards, since other reads would inherit it.
    glPixelStorei(GL_PACK_ROW_LENGTH, dstStride);
    glReadPixels(block.x, block.y, block.width, block.height, GL_RGBA, GL_UNSIGNED_BYTE, dst);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    RestoreTarget();
}

void GpuDevice::Present(GraphicsContext& context) {
    if (context.hasSurface() && screen.fbo) {
        // Must come before the two binds below, since it changes both framebuffer bindings itself.
        ResolveScreen();
        Vector2Int size = context.DrawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A blit is clipped by the scissor as well, so a rectangle left over from the last batch
        // would cut the picture.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, screen.width, screen.height, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
    // Buffers are swapped even without a surface or a screen picture. After a blit, the window's
    // framebuffer is still bound for drawing, so the next frame has to begin with BindTarget.
    context.SwapBuffers();
}

// ---- resources ----

uint32_t GpuDevice::TextureName(const Texture* constTexture) {
    // Returns a GL name valid in this context, creating, uploading or updating the texture first
    // if needed. It may bind the texture on whichever unit is active, so BindMaterial selects the
    // unit before calling.
    if (!constTexture) return whiteTexture;
    Texture* texture = const_cast<Texture*>(constTexture);
    if (auto* rt = dynamic_cast<RenderTexture*>(texture)) {
        PrepareRenderTexture(*rt);
    } else if (auto* t2d = dynamic_cast<Texture2D*>(texture)) {
        bool fresh = !texture->glName || texture->glGeneration != gen;
        if (fresh) {
            texture->glName = 0;
            glGenTextures(1, &texture->glName);
            texture->glGeneration = gen;
            texture->glSamplingSet = false;
            // A recorded size of 0 forces the full glTexImage2D path below, because the new name
            // has no storage that glTexSubImage2D could fill.
            texture->glWidth = texture->glHeight = 0;
            t2d->uploadedVersion = 0;
        }
        uint64_t version = t2d->appliedVersion.load();
        if (t2d->uploadedVersion != version) {
            glBindTexture(GL_TEXTURE_2D, texture->glName);
            const bool sameSize = texture->glWidth == t2d->width() && texture->glHeight == t2d->height();
            const RectInt dirty = t2d->dirtyRect;
            // A partial upload needs the full pixel array in memory, storage of the same size on
            // the GPU, and a change limited to a non-empty block. If one of these fails, the whole
            // image is sent.
            if (t2d->pixels.size() == static_cast<size_t>(t2d->width()) * t2d->height() && sameSize &&
                !t2d->dirtyWhole && dirty.width > 0 && dirty.height > 0) {
                // Only a block changed since the last upload: send just that block.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, t2d->width());
                // The source starts at the block's first pixel inside the full image. For a block
                // at (2, 3) in an image 100 wide, that is entry 3 * 100 + 2 = 302, and the row
                // length set above makes GL step 100 pixels per row.
                glTexSubImage2D(GL_TEXTURE_2D, 0, dirty.x, dirty.y, dirty.width, dirty.height, GL_RGBA,
                                GL_UNSIGNED_BYTE, t2d->pixels.data() + static_cast<size_t>(dirty.y) * t2d->width() + dirty.x);
                stats.textureBytes += 4LL * dirty.width * dirty.height;
                // The other uploads in this file pass tightly packed rows, which is what 0 means;
                // a leftover width would make them read the wrong pixels.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            } else if (t2d->pixels.size() == static_cast<size_t>(t2d->width()) * t2d->height()) {
                stats.textureBytes += 4LL * t2d->width() * t2d->height();
                // Same size as before: refill the storage instead of making it again.
                if (sameSize) {
                    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t2d->width(), t2d->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                                    t2d->pixels.data());
                } else {
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2d->width(), t2d->height(), 0, GL_RGBA,
                                 GL_UNSIGNED_BYTE, t2d->pixels.data());
                    texture->glWidth = t2d->width();
                    texture->glHeight = t2d->height();
                }
            }
            // Marks the upload as done together with clearing the dirty marks, so the next call
            // with the same version skips this block and later changes gather from an empty
            // rectangle.
            t2d->uploadedVersion = version;
            t2d->dirtyWhole = false;
            t2d->dirtyRect = {};
            ++stats.textureUploads;
            // Frees the CPU copy once it has been sent. The flag is cleared with it, so pixels
            // that are filled in again later are kept unless the flag is set anew.
            if (t2d->dropAfterUpload) {
                t2d->pixels.clear();
                t2d->pixels.shrink_to_fit();
                t2d->dropAfterUpload = false;
            }
        }
    }
    if (!texture->glName) return whiteTexture;
    // Filter and wrap are stored in the texture object, so they are sent only when they differ
    // from what it already has. A texture just created has glSamplingSet false and takes this path
    // once.
    if (!texture->glSamplingSet || texture->glFilter != texture->filterMode || texture->glWrap != texture->wrapMode) {
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterFor(texture->filterMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterFor(texture->filterMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapFor(texture->wrapMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapFor(texture->wrapMode));
        texture->glFilter = texture->filterMode;
        texture->glWrap = texture->wrapMode;
        texture->glSamplingSet = true;
    }
    return texture->glName;
}

// Brings the mesh's GL buffers up to date and returns whether there is anything to draw. False
// covers an empty mesh as well as one whose triangles were all rejected.
bool GpuDevice::PrepareMesh(Mesh& mesh) {
    if (mesh.glGeneration != gen) {
        mesh.glVao = mesh.glVbo = mesh.glIbo = 0;
        mesh.glGeneration = gen;
        mesh.uploadedVersion = 0;
    }
    if (mesh.uploadedVersion == mesh.version && mesh.glVao) return mesh.uploadedIndexCount > 0;
    size_t n = mesh.positions.size();
    std::vector<MeshVertex> verts(n);
    // Positions decide the vertex count; shorter lists are filled with defaults. With 4 positions
    // and 2 uvs, vertices 2 and 3 get uv (0, 0). Missing normals point along -Z and missing
    // colours are white.
    for (size_t i = 0; i < n; ++i) {
        verts[i].position = mesh.positions[i];
        verts[i].normal = i < mesh.normalList.size() ? mesh.normalList[i] : Vector3{0, 0, -1};
        verts[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2{};
        verts[i].color = i < mesh.colorList.size() ? mesh.colorList[i] : Color32(255, 255, 255, 255);
    }
    std::vector<uint32_t> idx;
    idx.reserve(mesh.indices.size());
    bool bad = false;
    // The test on i + 2 drops an unfinished triangle at the end: 7 indices yield two triangles and
    // the last index is ignored. A triangle with an index at or past n is left out whole, since
    // the GPU would read beyond the vertex buffer.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= n || mesh.indices[i + 1] >= n || mesh.indices[i + 2] >= n) {
            bad = true;
            continue;
        }
        idx.insert(idx.end(), {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
    }
    if (bad) Log::Error("Mesh '" + mesh.name + "' has triangle indices past its vertices; those triangles are skipped");
    if (!mesh.glVao) {
        glGenVertexArrays(1, &mesh.glVao);
        glGenBuffers(1, &mesh.glVbo);
        glGenBuffers(1, &mesh.glIbo);
        glBindVertexArray(mesh.glVao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.glVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.glIbo);
        glEnableVertexAttribArray(ATTR_POSITION);
        glVertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(ATTR_NORMAL);
        glVertexAttribPointer(ATTR_NORMAL, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(ATTR_UV);
        glVertexAttribPointer(ATTR_UV, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(ATTR_COLOR);
        glVertexAttribPointer(ATTR_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        // The instance columns come from the device's instance buffer, refilled before
        // every instanced draw.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // A mat4 attribute takes four consecutive locations of one vec4 each. Column 2, for
        // example, is location 7 at byte offset 2 * 4 * 4 = 32. The divisor of 1 advances it once
        // per instance instead of once per vertex.
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(ATTR_INSTANCE_MODEL + column);
            glVertexAttribPointer(ATTR_INSTANCE_MODEL + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  reinterpret_cast<void*>(column * 4 * sizeof(float)));
            glVertexAttribDivisor(ATTR_INSTANCE_MODEL + column, 1);
        }
        // The instance pointers have already captured their buffer. Switching back is needed
        // because the glBufferData call below writes to the bound buffer, which would otherwise be
        // the shared instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, mesh.glVbo);
    } else {
        glBindVertexArray(mesh.glVao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.glVbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
    // Goes to the mesh's own index buffer, because binding its vertex array also brought back the
    // index buffer recorded there.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    stats.bufferBytes += static_cast<long long>(verts.size() * sizeof(MeshVertex) + idx.size() * sizeof(uint32_t));
    // Unbinding keeps a later GL_ELEMENT_ARRAY_BUFFER bind from being recorded in this mesh's
    // vertex array.
    glBindVertexArray(0);
    // Recorded even if no triangle was left, so a bad mesh is rebuilt and logged once per version
    // and not at each draw.
    mesh.uploadedVersion = mesh.version;
    mesh.uploadedIndexCount = static_cast<int>(idx.size());
    return mesh.uploadedIndexCount > 0;
}

GpuDevice::Program* GpuDevice::ProgramFor(const Shader* shader, bool instanced) {
    auto& map = instanced ? instancedPrograms : programs;
    auto it = map.find(shader);
    // A failed build stays in the map with id 0 and returns null from here, so a broken shader is
    // compiled and reported once instead of at each draw.
    if (it != map.end()) return it->second->id ? it->second.get() : nullptr;
    auto p = std::make_unique<Program>();
    p->shader = shader;
    std::string common = PropertyDeclarations(*shader);
    std::string vs = BuildHeader(isGles, true, instanced) + common + shader->vertexBody();
    std::string fs = BuildHeader(isGles, false) + common + (shader->usesTextureSlots() ? SlotSampler(slotCount) : "") +
                     shader->fragmentBody();
    GLuint v = Compile(GL_VERTEX_SHADER, vs, shader->name());
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, shader->name());
    if (v && f) {
        GLuint prog = glCreateProgram();
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char logText[4096] = {};
            glGetProgramInfoLog(prog, sizeof logText, nullptr, logText);
            Log::Error("Shader '" + shader->name() + "' did not link: " + logText);
            glDeleteProgram(prog);
        } else {
            p->id = prog;
        }
    }
    // The linked program keeps what it needs. GL only marks an attached shader for deletion and
    // frees it together with the program.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (p->id) {
        // glUniform calls act on the program in use, so it has to be bound before the set-up
        // below. boundProgram is updated with it, or UseProgram would later skip a switch that is
        // needed.
        glUseProgram(p->id);
        boundProgram = p->id;
        ++stats.programBinds;
        p->model = glGetUniformLocation(p->id, "u_Model");
        p->viewProj = glGetUniformLocation(p->id, "u_ViewProj");
        p->invViewProj = glGetUniformLocation(p->id, "u_InvViewProj");
        p->cameraPos = glGetUniformLocation(p->id, "u_CameraPos");
        if (shader->batchesTints()) {
            p->tints = glGetUniformLocation(p->id, "u_Tints");
            p->color = glGetUniformLocation(p->id, "_Color");
            // GL starts uniforms at zero, which would turn tinted output black, so all entries
            // begin as white. Instanced programs keep these values, since DrawMeshInstanced does
            // not call ApplyTints.
            const std::vector<float> white(4 * Shader::MAX_TINTS, 1.0f);
            if (p->tints >= 0) glUniform4fv(p->tints, Shader::MAX_TINTS, white.data());
        }
        int unit = 0;
        if (shader->usesTextureSlots()) {
            for (int i = 0; i < slotCount; ++i) {
                GLint loc = glGetUniformLocation(p->id, ("u_Slots[" + std::to_string(i) + "]").c_str());
                // Sampler uniforms hold a unit number, not a texture. The assignment does not
                // change afterwards, so it is sent once here and BindMaterial merely binds
                // textures to those units.
                if (loc >= 0) glUniform1i(loc, i);
            }
            unit = slotCount;
        }
        for (const ShaderProperty& prop : shader->properties()) {
            if (prop.type == ShaderPropertyType::Texture && shader->usesTextureSlots()) continue;
            Program::Prop pp{&prop, glGetUniformLocation(p->id, prop.name.c_str()), -1, -1};
            if (prop.type == ShaderPropertyType::Texture) {
                pp.presentLocation = glGetUniformLocation(p->id, (prop.name + "_Present").c_str());
                // Units are handed out in property order: two textures get units 0 and 1. A
                // texture whose uniform was dropped by the linker still uses up its number.
                pp.unit = unit++;
                if (pp.location >= 0) glUniform1i(pp.location, pp.unit);
            }
            p->props.push_back(pp);
        }
        p->textureUnits = unit;
    }
    Program* raw = p.get();
    // The map owns the program through a unique_ptr, so the raw pointer returned here stays valid
    // when the map grows.
    map.emplace(shader, std::move(p));
    return raw->id ? raw : nullptr;
}

// ---- drawing ----

void GpuDevice::UseProgram(const Program& program) {
    // Draws of one shader in a row (the splat meshes, a run of batches) keep it bound.
    if (program.id == boundProgram) return;
    glUseProgram(program.id);
    // This record must match what GL has bound. A glUseProgram call elsewhere that skipped it
    // would make the early return above leave the wrong program in place.
    boundProgram = program.id;
    ++stats.programBinds;
}

void GpuDevice::SetView(const Matrix4x4& viewProjection, Vector3 cameraPosition) {
    // Batches set the view at every flush: the same view again leaves the programs' view
    // uniforms as they are.
    if (std::memcmp(viewProjection.Data(), viewProj.Data(), sizeof(float) * 16) == 0 && cameraPosition == cameraPos)
        return;
    viewProj = viewProjection;
    invViewProj = viewProjection.Inverse();
    cameraPos = cameraPosition;
    // Changes nothing in GL by itself. Each program compares this number with the one it last
    // loaded, and BindMaterial sends the matrices when they differ, so a program that is not used
    // costs nothing.
    ++viewSerial;
}

void GpuDevice::ApplyState(const Shader& shader, bool depthTest) {
    if (shader.blend() == BlendMode::Alpha) {
        glEnable(GL_BLEND);
        // Colour blends normally; alpha accumulates so render textures keep coverage.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a surface drawn later at exactly the same depth replace the earlier
        // one.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Depth is written only if the shader asks for it and the test is on. The mask stays in effect
    // after the draw, which is why Clear turns it on again.
    glDepthMask(shader.depthWrite() && depthTest ? GL_TRUE : GL_FALSE);
    if (shader.cull() == CullMode::Back) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void GpuDevice::BindMaterial(Program& p, const Material& m, std::span<const Texture* const> textures) {
    const Shader& shader = *p.shader;
    // Property values can be skipped if the same material at the same version was loaded into this
    // program last. Another program's draws in between do not matter, since uniforms belong to the
    // program. The program must already be in use here.
    bool sameMaterial = p.materialId == m.GetInstanceID() && p.materialVersion == m.changeVersion();
    if (p.viewSerial != viewSerial) {
        if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.Data());
        if (p.invViewProj >= 0) glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, invViewProj.Data());
        if (p.cameraPos >= 0) glUniform3f(p.cameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
        stats.uniformUploads += (p.viewProj >= 0) + (p.invViewProj >= 0) + (p.cameraPos >= 0);
        p.viewSerial = viewSerial;
    }
    if (shader.usesTextureSlots()) {
        for (int i = 0; i < slotCount; ++i) {
            // With three textures, slots 0 to 2 are bound and the loop stops at 3. With none, slot
            // 0 still gets the material's _MainTex. A null entry in a higher slot becomes the
            // white texture.
            const Texture* t = i < static_cast<int>(textures.size()) ? textures[i] : nullptr;
            if (i >= static_cast<int>(textures.size()) && i > 0) break;
            if (!t && i == 0) t = m.GetTextureRaw("_MainTex");
            // The unit is selected before TextureName runs, because that call may bind the texture
            // to upload it and would otherwise disturb another unit.
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, TextureName(t));
            ++stats.textureBinds;
        }
    }
    for (const Program::Prop& pp : p.props) {
        if (pp.prop->type == ShaderPropertyType::Texture) {
            const Texture* t = m.GetTextureRaw(pp.prop->name);
            // The caller's first texture takes the place of the material's _MainTex, so batches
            // with different pictures can share one material.
            if (pp.prop->name == "_MainTex" && !textures.empty() && textures[0]) t = textures[0];
            glActiveTexture(GL_TEXTURE0 + pp.unit);
            glBindTexture(GL_TEXTURE_2D, TextureName(t));
            ++stats.textureBinds;
            if (pp.presentLocation >= 0) {
                // A missing texture is bound as white, which the shader cannot tell from a real
                // white one; this flag lets it know.
                glUniform1f(pp.presentLocation, t ? 1.0f : 0.0f);
                ++stats.uniformUploads;
            }
            continue;
        }
        // Textures are handled before this test and bound at each draw, since units are shared by
        // all programs. Plain values stop here when they are already loaded.
        if (sameMaterial || pp.location < 0) continue;
        Vector4 v = m.GetVector(pp.prop->name);
        if (pp.prop->type == ShaderPropertyType::Float) glUniform1f(pp.location, v.x);
        else glUniform4f(pp.location, v.x, v.y, v.z, v.w);
        ++stats.uniformUploads;
    }
    p.materialId = m.GetInstanceID();
    p.materialVersion = m.changeVersion();
    // Leaves unit 0 active, so that texture binds made outside this loop do not land on the last
    // unit used.
    glActiveTexture(GL_TEXTURE0);
}

// Draws the mesh whole, or only the given ranges of its index list. Nothing is drawn if the shader
// failed to build or the mesh has no usable triangle.
void GpuDevice::DrawMesh(Mesh& mesh, const Matrix4x4& model, const Material& material,
                         std::span<const MeshRange> ranges) {
    Program* p = ProgramFor(material.shader());
    if (!p || !PrepareMesh(mesh)) return;
    UseProgram(*p);
    ApplyState(*material.shader(), true);
    glDisable(GL_SCISSOR_TEST);
    BindMaterial(*p, material, {});
    ApplyTints(*p, {});
    if (p->model >= 0) {
        glUniformMatrix4fv(p->model, 1, GL_FALSE, model.Data());
        ++stats.uniformUploads;
    }
    glBindVertexArray(mesh.glVao);
    DriverTimer timer(stats.driverMicros);
    // Ranges count in the mesh's own index list; when bad triangles were left out of the
    // upload they no longer line up, so the whole mesh is drawn.
    const auto uploaded = static_cast<uint32_t>(mesh.uploadedIndexCount);
    if (ranges.empty() || uploaded != mesh.indices.size()) {
        glDrawElements(GL_TRIANGLES, mesh.uploadedIndexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += mesh.uploadedIndexCount / 3;
    } else {
        for (const MeshRange& r : ranges) {
            // Also protects the subtraction below: with unsigned numbers, a first index past the
            // end would wrap round to a huge count.
            if (r.firstIndex >= uploaded) continue;
            // Cuts the range at the end of the list and down to whole triangles. With 36 indices
            // uploaded, a range from 30 asking for 10 gets min(10, 6) = 6, and one from 0 asking
            // for 8 also gets 6.
            const uint32_t count = std::min(r.indexCount, uploaded - r.firstIndex) / 3 * 3;
            if (count == 0) continue;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(r.firstIndex) * sizeof(uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(count / 3);
        }
    }
    glBindVertexArray(0);
}

bool GpuDevice::CanDrawInstanced(const Material& material) const {
    // A fragment body that reads u_Model would see the uniform, not the instance's matrix.
    const Shader* shader = material.shader();
    return shader && !shader->usesTextureSlots() && shader->fragmentBody().find("u_Model") == std::string::npos;
}

void GpuDevice::DrawMeshInstanced(Mesh& mesh, std::span<const Matrix4x4> models, const Material& material) {
    if (models.empty()) return;
    // One instance gains nothing from the instanced program, and an unsuitable shader cannot use
    // it, so both take the ordinary path, with one draw call per matrix.
    if (models.size() == 1 || !CanDrawInstanced(material)) {
        for (const Matrix4x4& m : models) DrawMesh(mesh, m, material);
        return;
    }
    Program* p = ProgramFor(material.shader(), true);
    if (!p || !PrepareMesh(mesh)) return;
    UseProgram(*p);
    ApplyState(*material.shader(), true);
    glDisable(GL_SCISSOR_TEST);
    BindMaterial(*p, material, {});
    glBindVertexArray(mesh.glVao);
    DriverTimer timer(stats.driverMicros);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The mesh's vertex array refers to this buffer by name, so it sees the new matrices without
    // being set up again. They stay in the buffer after the draw, which does not affect plain
    // draws, as those take the model matrix from the uniform.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size_bytes()), models.data(), GL_STREAM_DRAW);
    stats.bufferBytes += static_cast<long long>(models.size_bytes());
    glDrawElementsInstanced(GL_TRIANGLES, mesh.uploadedIndexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(models.size()));
    glBindVertexArray(0);
    ++stats.drawCalls;
    // The count covers all instances: 36 indices drawn 10 times add 12 * 10 = 120 triangles.
    stats.triangles += mesh.uploadedIndexCount / 3 * static_cast<int>(models.size());
}

void GpuDevice::DrawSky(const Material& material) {
    Program* p = ProgramFor(material.shader());
    if (!p) return;
    UseProgram(*p);
    // With the depth test and depth writes off, the sky paints over whatever is already in the
    // viewport, so it has to be drawn before the scene's geometry.
    ApplyState(*material.shader(), false);
    glDisable(GL_SCISSOR_TEST);
    BindMaterial(*p, material, {});
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
    ++stats.triangles;
}

static_assert(sizeof(Color) == 4 * sizeof(float), "tints are loaded as packed vec4s");

void GpuDevice::ApplyTints(Program& p, std::span<const Color> tints) {
    if (p.tints < 0) return;
    if (!tints.empty()) {
        // Tints past MAX_TINTS are ignored, since the uniform array has no room for them.
        const size_t n = std::min(tints.size(), static_cast<size_t>(Shader::MAX_TINTS));
        glUniform4fv(p.tints, static_cast<GLsizei>(n), &tints[0].r);
        // Loads white over the material's colour so that the tints alone decide it. This only
        // holds if BindMaterial has run before, as it may load _Color again.
        if (p.color >= 0) glUniform4f(p.color, 1, 1, 1, 1);
        stats.uniformUploads += 1 + (p.color >= 0);
        p.materialId = 0;  // the material's own _Color goes back at its next draw
        p.tinted = true;
    } else if (p.tinted) {
        // Only the first entry goes back to white. The higher ones keep what the last tinted batch
        // loaded, so an untinted draw can rely on entry 0 alone.
        const float white[4] = {1, 1, 1, 1};
        glUniform4fv(p.tints, 1, white);
        ++stats.uniformUploads;
        p.tinted = false;
    }
}

void GpuDevice::DrawBatch(std::span<const DrawVertex> vertices, std::span<const uint32_t> indices,
                          const Material& material, std::span<const Texture* const> textures, bool depthTest,
                          std::optional<RectInt> scissor, std::span<const Color> tints) {
    if (vertices.empty() || indices.empty()) return;
    Program* p = ProgramFor(material.shader());
    if (!p) return;
    UseProgram(*p);
    // Blending, culling and depth writes come from the shader here, while the caller chooses the
    // depth test. DrawBlended is the variant in which the caller's blend replaces the shader's
    // settings.
    ApplyState(*material.shader(), depthTest);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        // GL rejects a negative width or height, so an inverted rectangle becomes an empty one and
        // the batch draws nothing.
        glScissor(scissor->x, scissor->y, std::max(0, scissor->width), std::max(0, scissor->height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    BindMaterial(*p, material, textures);
    ApplyTints(*p, tints);
    DrawStreamed(*p, vertices, indices);
}

void GpuDevice::DrawBlended(std::span<const DrawVertex> vertices, std::span<const uint32_t> indices,
                            const Material& material, std::span<const Texture* const> textures, DrawBlend blend,
                            std::optional<RectInt> scissor) {
    if (vertices.empty() || indices.empty()) return;
    Program* p = ProgramFor(material.shader());
    if (!p) return;
    UseProgram(*p);
    // The shader's own blend, cull and depth settings are passed over: the draw is flat, two-sided
    // and leaves depth alone. The next ApplyState sets all of these again.
    ApplyBlend(blend);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissor->x, scissor->y, std::max(0, scissor->width), std::max(0, scissor->height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    BindMaterial(*p, material, textures);
    ApplyTints(*p, {});
    DrawStreamed(*p, vertices, indices);
}

// Render textures keep straight colour with alpha as coverage; the factors below keep it so
// (see DrawBlend). Multiply expects the shader to have premultiplied its colour.
void GpuDevice::ApplyBlend(DrawBlend blend) {
    if (blend == DrawBlend::Replace) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    switch (blend) {
        // Alpha adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
        case DrawBlend::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case DrawBlend::Premultiplied: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        // The result is dst * (src + 1 - a), with src already multiplied by a. For colour 0.5 at
        // alpha 0.5 over 0.8, that is 0.8 * (0.25 + 0.5) = 0.6. At alpha 0 the target is
        // unchanged, and its own alpha is kept in each case.
        case DrawBlend::Multiply: glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
        case DrawBlend::Add: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE); break;
        // Colour stays and coverage shrinks: erasing with alpha 0.25 turns a target alpha of 0.8
        // into 0.8 * 0.75 = 0.6.
        case DrawBlend::Erase: glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
        case DrawBlend::Replace: break;
    }
}

GpuDevice::TargetState GpuDevice::SaveTarget() const {
    // A copy of the values, except that the target is a plain pointer and must still exist when
    // the state is restored.
    return {boundTarget, viewportRect, viewportIsWhole, viewProj, cameraPos};
}

void GpuDevice::RestoreTarget(const TargetState& state) {
    // Set first, because RestoreTarget binds whatever boundTarget names. BindTarget is not used
    // here since it would reset the viewport to the whole target.
    boundTarget = state.target;
    RestoreTarget();
    viewportRect = state.viewport;
    viewportIsWhole = state.viewportWhole;
    glViewport(viewportRect.x, viewportRect.y, std::max(0, viewportRect.width), std::max(0, viewportRect.height));
    SetView(state.viewProj, state.cameraPos);
}

// Call once at the start of a frame. It makes the first batch meet the buffers of the previous
// frame's first batch; without it the slots would run out and later batches would all be sent
// through the shared buffers.
void GpuDevice::StartFrame() { nextStreamSlot = 0; }

void GpuDevice::DrawStreamed(Program& program, std::span<const DrawVertex> vertices, std::span<const uint32_t> indices) {
    Program* p = &program;
    static const Matrix4x4 identity;
    if (p->model >= 0) {
        // Batch vertices carry their final positions, so the model matrix is set to identity;
        // otherwise the matrix of the last mesh drawn with this program would still apply.
        glUniformMatrix4fv(p->model, 1, GL_FALSE, identity.Data());
        ++stats.uniformUploads;
    }
    DriverTimer timer(stats.driverMicros);
    // Most batches are the same from frame to frame (signs, labels, interface): the n-th
    // batch of a frame keeps its own buffers and a copy of what they hold, and only sends
    // geometry that differs from the n-th batch of the frame before.
    if (nextStreamSlot < MAX_STREAM_SLOTS) {
        // Slots are created the first time a frame gets this far and are then kept until the
        // device is destroyed.
        if (streamSlots.size() <= nextStreamSlot) {
            StreamSlot& fresh = streamSlots.emplace_back();
            glGenVertexArrays(1, &fresh.vao);
            glGenBuffers(1, &fresh.vbo);
            glGenBuffers(1, &fresh.ibo);
            MakeBatchArray(fresh.vao, fresh.vbo, fresh.ibo);
        }
        StreamSlot& slot = streamSlots[nextStreamSlot++];
        // Binding the vertex array also selects its index buffer, which the index upload below
        // relies on. The vertex buffer binding is not part of that state, so it is bound by hand.
        glBindVertexArray(slot.vao);
        // Vertices and indices are compared separately: a label that only moved sends its vertices
        // again and keeps its indices. The copy is updated with the buffer, since a mismatch
        // between them would leave old geometry on screen.
        if (!SameBytes(slot.vertices, vertices)) {
            glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
            slot.vertices.assign(vertices.begin(), vertices.end());
            stats.bufferBytes += static_cast<long long>(vertices.size_bytes());
        }
        if (!SameBytes(slot.indices, indices)) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                         GL_STREAM_DRAW);
            slot.indices.assign(indices.begin(), indices.end());
            stats.bufferBytes += static_cast<long long>(indices.size_bytes());
        }
    } else {
        // Batches past MAX_STREAM_SLOTS share one set of buffers and are sent in full at each
        // draw, with no copy kept. This limits the memory spent on slots.
        glBindVertexArray(batchVao);
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
        // Orphan and refill: the driver hands out fresh storage instead of waiting on the GPU.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                     GL_STREAM_DRAW);
        stats.bufferBytes += static_cast<long long>(vertices.size_bytes() + indices.size_bytes());
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(indices.size() / 3);
}

}  // namespace engine
