// The start's choice of how the window is drawn: software drawing where
// OpenGL is a software renderer or missing, the hardware path with a real
// graphics card, and the user's own settings kept.
#include <QtTest>

#include "app/render_path.h"

using namespace pelamir;

// Qt runs each _data slot first, then calls the slot of the same name once per row. Both tests
// hand plain text to functions and compare what comes back, so no window or real OpenGL is needed.
class TestRenderPath : public QObject {
    Q_OBJECT
private slots:
    void rendererNames_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Software Rasterizer" << true;
        QTest::newRow("SwiftShader") << "Google SwiftShader" << true;
        // The telling name sits deep inside the text, after a vendor and Vulkan, so a check of the
        // beginning alone would fail this row.
        QTest::newRow("ANGLE over SwiftShader")
            << "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)" << true;
        QTest::newRow("Microsoft basic render driver") << "Microsoft Basic Render Driver" << true;
        // All capitals here, against small letters in the first row: the match has to ignore case.
        QTest::newRow("lower case") << "LLVMPIPE" << true;
        // An empty name means no OpenGL was found and counts as software; the row below asks the
        // same of a name made of blanks.
        QTest::newRow("no OpenGL") << "" << true;
        QTest::newRow("blank") << "  " << true;
        QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1660/PCIe/SSE2" << false;
        QTest::newRow("Intel on Mesa") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        // This card's driver text also holds "LLVM 15.0.6", as llvmpipe's does, so the word LLVM
        // alone must not mean software.
        QTest::newRow("AMD on Mesa") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)" << false;
        QTest::newRow("virtio GPU") << "virgl (AMD Radeon RX 6600)" << false;
    }
    void rendererNames() {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(is_software_renderer(renderer), software);
    }

    // What the start sets, from the renderer and what the user set himself.
    void choice_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("userFlags");
        QTest::addColumn<bool>("softwareSceneGraph");
        // False means the engine flags are to be left alone, which differs from setting them to
        // empty text; the flags column then isn't compared.
        QTest::addColumn<bool>("flagsChange");
        QTest::addColumn<QByteArray>("flags");
        QTest::newRow("software, nothing set") << "llvmpipe (LLVM 15.0.6, 256 bits)" << QByteArray() << QByteArray()
                                               << true << true << QByteArray("--disable-gpu");
        QTest::newRow("no OpenGL") << "" << QByteArray() << QByteArray() << true << true << QByteArray("--disable-gpu");
        // The two blanks at the end of the user's text go before the new flag is joined with a
        // single one.
        QTest::newRow("user's other flags kept") << "llvmpipe" << QByteArray() << QByteArray("--lang=ko  ") << true
                                                 << true << QByteArray("--lang=ko --disable-gpu");
        // The two choices are independent: a backend set by the user stops only the scene graph
        // change, and --disable-gpu is still added.
        QTest::newRow("user's scene graph kept") << "llvmpipe" << QByteArray("opengl") << QByteArray() << false << true
                                                 << QByteArray("--disable-gpu");
        QTest::newRow("user's GPU flag kept") << "llvmpipe" << QByteArray() << QByteArray("--enable-gpu-rasterization")
                                              << true << false << QByteArray();
        // The GL flag comes second, so the whole text has to be searched and not just its start.
        QTest::newRow("user's GL flag kept") << "llvmpipe" << QByteArray() << QByteArray("--lang=ko --use-gl=egl")
                                             << true << false << QByteArray();
        QTest::newRow("already software") << "llvmpipe" << QByteArray("software") << QByteArray("--disable-gpu")
                                          << false << false << QByteArray();
        QTest::newRow("graphics card: nothing changes") << "NVIDIA GeForce GTX 1660/PCIe/SSE2" << QByteArray()
                                                        << QByteArray() << false << false << QByteArray();
    }
    void choice() {
        QFETCH(QString, renderer);
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, userFlags);
        QFETCH(bool, softwareSceneGraph);
        QFETCH(bool, flagsChange);
        QFETCH(QByteArray, flags);
        const RenderChoice c = choose_render(renderer, quickBackend, userFlags);
        QCOMPARE(c.software_scene_graph, softwareSceneGraph);
        // QCOMPARE leaves the slot on a mismatch, so the next line dereferences the optional only
        // when it holds a value.
        QCOMPARE(c.engine_flags.has_value(), flagsChange);
        if (flagsChange) QCOMPARE(*c.engine_flags, flags);
    }
};

QTEST_GUILESS_MAIN(TestRenderPath)
#include "test_render_path.moc"
