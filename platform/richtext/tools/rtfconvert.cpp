// rtfconvert IN OUT: loads IN through the rich-text box and writes OUT as
// RTF when its name ends in .rtf, else as the box's plain text in UTF-8.
// A developer's tool for checking the reader and writer by hand.

#include "richtext/rich_text_box.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: rtfconvert IN OUT\n";
        return 2;
    }
    orv::richtext::RichTextBox box;
    QString error;
    if (!box.LoadFile(args[1], orv::richtext::RichTextBox::FileType::Rtf, &error)) {
        err << "rtfconvert: cannot read " << args[1] << ": " << error << "\n";
        return 1;
    }
    const bool rtf = args[2].endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
    const auto result = box.SaveFile(args[2], rtf ? orv::richtext::RichTextBox::FileType::Rtf
                                                  : orv::richtext::RichTextBox::FileType::Text);
    if (!result) {
        err << "rtfconvert: cannot write " << args[2] << ": " << result.error << "\n";
        return 1;
    }
    return 0;
}
