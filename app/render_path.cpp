#include "app/render_path.h"

#include <QList>

namespace pelamir {

bool is_software_renderer(const QString& gl_renderer) {
    const QString name = gl_renderer.trimmed();
    if (name.isEmpty()) return true;
    // Mesa's llvmpipe, softpipe and classic swrast, Google's SwiftShader, and
    // the display driver Windows falls back to without a vendor's driver.
    static const char* const software[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader",
                                           "Microsoft Basic Render Driver"};
    for (const char* s : software)
        if (name.contains(QLatin1String(s), Qt::CaseInsensitive)) return true;
    return false;
}

RenderChoice choose_render(const QString& gl_renderer, const QByteArray& quick_backend, const QByteArray& engine_flags) {
    RenderChoice c;
    if (!is_software_renderer(gl_renderer)) return c;
    c.software_scene_graph = quick_backend.trimmed().isEmpty();
    // A flag of the user's about the GPU is his choice; other flags stay and
    // the software one joins them.
    bool gpu_chosen = false;
    for (const QByteArray& f : engine_flags.split(' '))
        for (const char* p : {"--disable-gpu", "--enable-gpu", "--use-gl", "--use-angle", "--ignore-gpu"})
            gpu_chosen |= f.startsWith(p);
    if (!gpu_chosen) {
        const QByteArray own = engine_flags.trimmed();
        c.engine_flags = own.isEmpty() ? QByteArray("--disable-gpu") : own + " --disable-gpu";
    }
    return c;
}

}  // namespace pelamir
