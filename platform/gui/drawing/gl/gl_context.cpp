// The kit's one OpenGL context (EGL, no surface) and the frame buffers of its targets.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/gl_state.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace {

using detail::Call;

// Frame-buffer entry points past OpenGL 1.1, taken from the driver.
struct Fbo_Calls {
    // All null until make_context loads them. It reports success only when every one was found, so
    // code that has checked the context's ok flag may call them without testing each pointer.
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;
};

// The process-wide state of the one context. ready_context fills it on first use, and the rest of
// the code reads ok, or failure for the reason it could not be made.
struct Context {
    bool tried = false;
    bool ok = false;
    std::string failure;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    Fbo_Calls f;
};

// The OpenGL objects behind one target. An fbo of 0 means they are not created yet; width and
// height are those of the storage last allocated, which lets size_frame_buffer skip needless work.
struct Frame_Buffer {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};

Context& context() {
    static Context c;
    return c;
}

// Frame buffers by target (kind, dialog of a field, handle).
using Target_Key = std::tuple<int, int, int>;
// The dialog is part of the key because field handles are looked up within their dialog; windows
// and bitmaps use 0 there.
std::map<Target_Key, Frame_Buffer>& frame_buffers() {
    static std::map<Target_Key, Frame_Buffer> f;
    return f;
}

template <class F>
bool load(F& f, const char* name) {
    f = reinterpret_cast<F>(eglGetProcAddress(name));
    return f != nullptr;
}

// Brings EGL up step by step: display, initialisation, API, configuration, context, then the entry
// points. The first step that fails leaves its reason in c.failure and ends the attempt.
bool make_context(Context& c) {
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_display) c.display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Reached with no display when the extension call is absent or gives none; the default display
    // is then tried.
    if (c.display == EGL_NO_DISPLAY) c.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (c.display == EGL_NO_DISPLAY) {
        c.failure = "no EGL display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(c.display, &major, &minor)) {
        c.failure = "EGL cannot be initialised";
        return false;
    }
    // Must come before eglCreateContext, which makes a context for the API currently bound;
    // without this call EGL would use OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        c.failure = "EGL has no desktop OpenGL";
        return false;
    }
    // A context without a configuration where the driver allows it, else the first one
    // that renders desktop OpenGL.
    EGLConfig config = nullptr;
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(c.display, wanted, &config, 1, &count) || count < 1) config = nullptr;
    c.context = eglCreateContext(c.display, config, EGL_NO_CONTEXT, nullptr);
    if (c.context == EGL_NO_CONTEXT) {
        c.failure = "no OpenGL context";
        return false;
    }
    // With no surface there is no default frame buffer to draw in, so all drawing goes to the
    // frame-buffer objects made below.
    if (!eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context)) {
        c.failure = "the OpenGL context cannot be made current without a surface";
        return false;
    }
    Fbo_Calls& f = c.f;
    if (!load(f.gen_framebuffers, "glGenFramebuffers") || !load(f.delete_framebuffers, "glDeleteFramebuffers") ||
        !load(f.bind_framebuffer, "glBindFramebuffer") || !load(f.gen_renderbuffers, "glGenRenderbuffers") ||
        !load(f.delete_renderbuffers, "glDeleteRenderbuffers") || !load(f.bind_renderbuffer, "glBindRenderbuffer") ||
        !load(f.renderbuffer_storage, "glRenderbufferStorage") ||
        !load(f.framebuffer_renderbuffer, "glFramebufferRenderbuffer") ||
        !load(f.check_framebuffer_status, "glCheckFramebufferStatus")) {
        c.failure = "the OpenGL driver has no frame-buffer objects";
        return false;
    }
    return true;
}

Context& ready_context() {
    Context& c = context();
    if (!c.tried) {
        // Set before the attempt and never reset, so a failed start is not repeated at each call
        // and its reason stays available.
        c.tried = true;
        c.ok = make_context(c);
    }
    return c;
}

// Finds the surface a target draws into, or null when the kind is unknown or the object does not
// exist. Callers look it up afresh each time instead of keeping the pointer.
Surface* target_surface(int kind, int dialog, int handle) {
    if (kind == GlField) {
        Kit_Model& m = model();
        auto d = m.dialogs.find(dialog);
        const Field_State* f = d == m.dialogs.end() ? nullptr : d->second.field(handle);
        if (!f) return nullptr;
        // The field's picture, of the field's size (as IGrSelect makes it).
        Surface& s = m.field_surfaces[{dialog, handle}];
        const int w = std::clamp(f->t.width, 1, max_window_extent), h = std::clamp(f->t.height, 1, max_window_extent);
        // Resized only when the size differs, so the picture survives repeated lookups.
        if (s.raster.width != w || s.raster.height != h) s.raster.resize(w, h);
        return &s;
    }
    if (kind == GlWindow) {
        Window_State* w = find_window(handle);
        // Editor windows are not drawing targets and count as missing.
        return w && !w->editor ? &w->surface : nullptr;
    }
    if (kind == GlBitmap) {
        auto it = model().bitmaps.find(handle);
        return it == model().bitmaps.end() ? nullptr : &it->second;
    }
    return nullptr;
}

// Gives the frame buffer of a target the size of its raster; binds it.
bool size_frame_buffer(Context& c, Frame_Buffer& fb, int width, int height) {
    const Fbo_Calls& f = c.f;
    // The objects are made once per target and kept across size changes; only their storage is
    // allocated anew.
    if (fb.fbo == 0) {
        f.gen_framebuffers(1, &fb.fbo);
        f.gen_renderbuffers(1, &fb.colour);
        f.gen_renderbuffers(1, &fb.depth);
    }
    f.bind_framebuffer(GL_FRAMEBUFFER, fb.fbo);
    // New storage has undefined contents, so a size change loses the frame drawn so far, while an
    // unchanged size keeps it.
    if (fb.width != width || fb.height != height) {
        f.bind_renderbuffer(GL_RENDERBUFFER, fb.colour);
        f.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        f.bind_renderbuffer(GL_RENDERBUFFER, fb.depth);
        // One buffer holds both depth and stencil, which is why it is attached at two points
        // below.
        f.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb.colour);
        f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fb.depth);
        f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb.depth);
        fb.width = width;
        fb.height = height;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Set at each call, since the context is shared and the viewport may still have the size of
    // another target.
    glViewport(0, 0, width, height);
    return f.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void release_frame_buffer(Context& c, Target_Key key) {
    auto& all = frame_buffers();
    auto it = all.find(key);
    if (it == all.end()) return;
    // Unbinds first, so the object being deleted is not the current one.
    c.f.bind_framebuffer(GL_FRAMEBUFFER, 0);
    c.f.delete_framebuffers(1, &it->second.fbo);
    c.f.delete_renderbuffers(1, &it->second.colour);
    c.f.delete_renderbuffers(1, &it->second.depth);
    all.erase(it);
}

}  // namespace

namespace detail {

// The selected target, shared by selection, read-back and resizing. Its kind is GlRelease while
// nothing is selected.
Gl_Target& gl_target() {
    static Gl_Target t;
    return t;
}

// Gives the size of the frame buffer, which can differ from that of the surface once the surface
// has been resized. Width and height stay untouched when it returns false.
bool gl_current_size(int& width, int& height) {
    const Gl_Target& t = gl_target();
    if (t.kind == GlRelease) return false;
    auto it = frame_buffers().find({t.kind, t.dialog, t.handle});
    if (it == frame_buffers().end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

// Copies the frame into a raster of 0xRRGGBB pixels, dropping alpha. It reads whichever frame
// buffer is bound, so the selected target's must still be bound.
bool gl_read_back(Raster& out) {
    int w = 0, h = 0;
    if (!gl_current_size(w, h)) return false;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    // Rows are packed without padding, as the row offsets below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * h);
    // OpenGL rows run from the bottom; the raster's from the top.
    for (int y = 0; y < h; ++y) {
        // With h = 3, raster row 0 comes from OpenGL row 2, and row 2 from row 0.
        const std::uint8_t* row = &rgba[static_cast<std::size_t>(h - 1 - y) * w * 4];
        std::uint32_t* dst = &out.pixels[static_cast<std::size_t>(y) * w];
        for (int x = 0; x < w; ++x)
            dst[x] = (std::uint32_t{row[4 * x]} << 16) | (std::uint32_t{row[4 * x + 1]} << 8) | row[4 * x + 2];
    }
    return true;
}

}  // namespace detail

bool gl_available() { return ready_context().ok; }

// Asking for the reason also starts the context if nothing has yet; the text is empty when OpenGL
// works.
std::string gl_failure() {
    const Context& c = ready_context();
    return c.ok ? std::string() : c.failure;
}

// Makes a surface the target of the OpenGL calls that follow, or releases the current one. A
// refused selection leaves the recorded target as it was. The picture reaches the surface only at
// WglSwapBuffers.
void WglSelect(int kind, int handle, int options) {
    Call c("WglSelect");
    c.i("kind", kind).i("handle", handle).i("options", options);
    detail::Gl_Target& t = detail::gl_target();
    Context& ctx = ready_context();
    // Lets a window's change of size reach the frame buffer through gl_surface_resized.
    surface_resized_hook = gl_surface_resized;
    if (kind == GlRelease) {
        if (ctx.ok && t.kind != GlRelease) {
            // Pending drawing is completed before its frame buffer is deleted.
            glFinish();
            release_frame_buffer(ctx, {t.kind, t.dialog, t.handle});
        }
        t = detail::Gl_Target{};
        c.done();
        return;
    }
    // A field belongs to the dialog current at this moment. The dialog is kept in the target, so
    // later calls find the same field even if another dialog becomes current.
    const int dialog = kind == GlField ? model().current_dialog : 0;
    Surface* s = target_surface(kind, dialog, handle);
    if (kind == GlField) c.i("dialog", dialog);
    // The order of the tests decides the message: an unknown kind also has no surface, so it must
    // be caught before the missing-surface case.
    if (!ctx.ok) {
        c.refuse(ErrBadValue, "no OpenGL: " + ctx.failure);
    } else if (kind != GlWindow && kind != GlBitmap && kind != GlField) {
        c.refuse(ErrBadValue, "unknown OpenGL target");
    } else if (!s) {
        c.refuse(kind == GlWindow ? ErrNoWindow : kind == GlBitmap ? ErrNoBitmap : ErrNoField, "no such drawing surface");
    } else {
        Frame_Buffer& fb = frame_buffers()[{kind, dialog, handle}];
        // An empty raster still gets a buffer of one pixel, since one without area would be
        // incomplete.
        const int w = std::max(1, s->raster.width), h = std::max(1, s->raster.height);
        c.i("width", w).i("height", h);
        if (!size_frame_buffer(ctx, fb, w, h)) {
            c.refuse(ErrBadValue, "the frame buffer is incomplete");
            release_frame_buffer(ctx, {kind, dialog, handle});
        } else {
            // Recorded only after the frame buffer proved complete, so the target does not name
            // one that was just released.
            t.kind = kind;
            t.dialog = dialog;
            t.handle = handle;
            t.options = options;
            // The picture starts as the surface is (a program clears its window first);
            // its first pixel is the clear colour.
            const std::uint32_t p = s->raster.pixels.empty() ? 0xFFFFFFu : s->raster.pixels[0];
            // The channels are scaled to 0 to 1: a first pixel of 0xFF8000 clears to 1.0, about
            // 0.502 and 0.
            glClearColor(((p >> 16) & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, (p & 255) / 255.0f, 1.0f);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    c.done();
}

// Copies the finished frame into the target's surface. The frame buffer is neither cleared nor
// exchanged, so the next frame starts over this one unless the program clears it.
void WglSwapBuffers() {
    Call c("WglSwapBuffers");
    detail::Gl_Target& t = detail::gl_target();
    c.i("kind", t.kind).i("handle", t.handle);
    Surface* s = t.kind == GlRelease ? nullptr : target_surface(t.kind, t.dialog, t.handle);
    Raster frame;
    if (!s) {
        c.refuse(ErrBadValue, "no OpenGL target selected");
    } else if (detail::gl_read_back(frame)) {
        if (frame.width == s->raster.width && frame.height == s->raster.height) {
            // With equal sizes the frame's pixels can be moved in whole, without a copy.
            s->raster.pixels = std::move(frame.pixels);
        } else {
            // The surface changed size since the frame was drawn: copy what overlaps.
            for (int y = 0; y < std::min(frame.height, s->raster.height); ++y)
                for (int x = 0; x < std::min(frame.width, s->raster.width); ++x)
                    s->raster.pixels[static_cast<std::size_t>(y) * s->raster.width + x] = frame.at(x, y);
        }
        // Raised even if the pixels came out the same, marking that the surface was written.
        ++s->revision;
    }
    c.done();
}

void gl_surface_resized(int window_handle) {
    detail::Gl_Target& t = detail::gl_target();
    // Only the selected window matters here; other windows get their size when they are next
    // selected.
    if (t.kind != GlWindow || t.handle != window_handle) return;
    Context& ctx = ready_context();
    Surface* s = target_surface(t.kind, t.dialog, t.handle);
    if (!ctx.ok || !s) return;
    // Also binds the frame buffer and resets the viewport, so drawing continues at the new size on
    // storage that must be painted again.
    size_frame_buffer(ctx, frame_buffers()[{t.kind, t.dialog, t.handle}], std::max(1, s->raster.width),
                      std::max(1, s->raster.height));
}

}  // namespace gui
