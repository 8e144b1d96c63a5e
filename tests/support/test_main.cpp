#include <QApplication>
#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

// The environment every test runs in: offscreen widgets, 15 twips per pixel,
// and where the program folder, the sources and the fixtures are. Values
// already set by the caller win.
static void setDefault(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("ORVANE_TWIPS_PER_PIXEL", "15");
    setDefault("ORVANE_BIN_DIR", ORVANE_TEST_BIN_DIR);
    setDefault("ORVANE_SOURCE_DIR", ORVANE_TEST_SOURCE_DIR);
    setDefault("ORVANE_FIXTURES", ORVANE_TEST_FIXTURES);
    const QList<QByteArray> extra = QByteArray(ORVANE_TEST_EXTRA_ENV).split('\n');
    for (const QByteArray& kv : extra) {
        const int eq = kv.indexOf('=');
        if (eq > 0)
            qputenv(kv.left(eq).constData(), kv.mid(eq + 1));
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
