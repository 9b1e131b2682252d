// The renderer's question and the choice applied, at start.
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include "app/render_path.h"

namespace pelamir {

QString detect_gl_renderer() {
    QOpenGLContext ctx;
    if (QOpenGLContext* share = QOpenGLContext::globalShareContext()) ctx.setFormat(share->format());
    if (!ctx.create()) return QString();
    QOffscreenSurface surface;
    surface.setFormat(ctx.format());
    surface.create();
    if (!surface.isValid() || !ctx.makeCurrent(&surface)) return QString();
    const GLubyte* name = ctx.functions()->glGetString(GL_RENDERER);
    const QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    ctx.doneCurrent();
    return renderer;
}

bool choose_render_path() {
    QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    if (backend.trimmed().isEmpty()) backend = qgetenv("QMLSCENE_DEVICE");
    const RenderChoice c = choose_render(detect_gl_renderer(), backend, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    // The engine reads its flags when its first profile is made, the scene
    // graph its backend when the first view draws: both come later.
    if (c.software_scene_graph) QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (c.engine_flags) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", *c.engine_flags);
    return c.software_scene_graph || c.engine_flags.has_value();
}

}  // namespace pelamir
