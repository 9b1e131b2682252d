// How the window is drawn. Where OpenGL is done by a software renderer (a
// virtual machine or a remote desktop without a graphics card) or is missing,
// composing every frame through it costs several cores; drawing in software
// outright costs a fraction of that. The program then picks the software
// scene graph and the page engine's software compositing at start, before the
// first web view exists. With a real graphics card nothing changes, and what
// the user set himself (QT_QUICK_BACKEND, the engine's GPU flags) is kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelamir {

// True for the name of a software OpenGL renderer (GL_RENDERER), and for an
// empty name: no OpenGL context at all.
bool is_software_renderer(const QString& gl_renderer);

// What the start changes, from the renderer's name and the user's settings.
struct RenderChoice {
    bool software_scene_graph = false;      // choose Qt Quick's software backend
    std::optional<QByteArray> engine_flags;  // the new QTWEBENGINE_CHROMIUM_FLAGS, when it changes
};
// `quick_backend`: QT_QUICK_BACKEND (or QMLSCENE_DEVICE) as the user set it;
// `engine_flags`: QTWEBENGINE_CHROMIUM_FLAGS as the user set it.
RenderChoice choose_render(const QString& gl_renderer, const QByteArray& quick_backend, const QByteArray& engine_flags);

// GL_RENDERER of an OpenGL context made for the question, empty when none can
// be made. Needs the application object.
QString detect_gl_renderer();

// Applies the choice for this process: call once the application object
// exists and before the first web view is made. True when the software path
// was chosen for anything.
bool choose_render_path();

}  // namespace pelamir
