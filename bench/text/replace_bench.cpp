// Replace of one word in every paragraph through the Find/Replace window,
// for documents of 1, 2.5 and 5 MB, beside a plain QString::replace of the
// same Text, in one run. The window's time per MB at 5 MB may be at most
// 1.3 times that at 1 MB.

#include "tools/frm_find_replace_goto.h"

#include "forms/ui_services.h"
#include "mainwindow/editor_host.h"
#include "richtext/rich_text_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices scope(&ui);
    const QString paragraph = QStringLiteral("the quick brown fox jumps over the lazy dog and runs far away\r\n");
    double perMb[3] = {};
    int k = 0;
    for (const double mb : {1.0, 2.5, 5.0}) {
        QString text;
        const qsizetype size = static_cast<qsizetype>(mb * 1024 * 1024 / 2);
        while (text.size() < size)
            text += paragraph;
        orv::richtext::RichTextBox box;
        box.setText(text);
        textorvane::SingleBoxHost host(box);
        textorvane::frmFindReplaceGoto window(host);
        window.txtReplace->setText(QStringLiteral("fox"));
        window.txtReplace2->setText(QStringLiteral("cat"));
        QElapsedTimer t;
        t.start();
        window.cmdReplace_Click();
        const double ours = t.nsecsElapsed() / 1e6;
        t.restart();
        QString plain = box.Text();
        plain.replace(QStringLiteral("cat"), QStringLiteral("dog"), Qt::CaseInsensitive);
        const double reference = t.nsecsElapsed() / 1e6;
        perMb[k++] = ours / mb;
        std::printf("%4.1f MB  window %8.1f ms (%6.1f ms/MB)  QString::replace %6.1f ms  ratio %5.1f\n", mb, ours,
                    ours / mb, reference, ours / reference);
    }
    const double growth = perMb[2] / perMb[0];
    std::printf("per MB at 5 MB / at 1 MB: %.2f (at most 1.3)\n", growth);
    return growth <= 1.3 ? 0 : 1;
}
